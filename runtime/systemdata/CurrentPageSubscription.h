#pragma once

#include "gui/Page.h"
#include "tags/Subscription.h"

#include <atomic>

namespace orvan {

// Lets a controller choose the page shown: when its tag changes to a page number, it sends
// the script that opens that page. With reset, the script also writes 0 back to the tag, so
// the same number can be chosen again; 0 is then the idle value and opens nothing.
class CurrentPageSubscription : public Subscription
{
    Q_OBJECT
public:
    CurrentPageSubscription(const QString& tagName, SubscriptionManager* manager,
                            QObject* parent = nullptr);
    ~CurrentPageSubscription() override;

    void setPageType(Page::Type type) { pageType.store(type); }
    Page::Type getPageType() const { return pageType.load(); }
    void setReset(bool on) { reset.store(on); }
    bool getReset() const { return reset.load(); }

    // The value the tag has when the subscription is added is no choice; changes are.
    void update(const QVariant& value) override;

signals:
    void runCmd(const QString& script, const QString& condition);

private:
    std::atomic<Page::Type> pageType { Page::Base };
    std::atomic<bool> reset { false };
    std::atomic<bool> seenFirst { false };
};

} // namespace orvan
