/*
 * Turns tag changes into page-opening scripts, emitted through runCmd.
 */
#include "CurrentPageSubscription.h"

#include "gui/input/ScriptLiteral.h"

namespace orvan {

CurrentPageSubscription::CurrentPageSubscription(const QString& tagName, SubscriptionManager* manager,
                                                 QObject* parent)
    : Subscription(tagName, manager, parent)
{
}

CurrentPageSubscription::~CurrentPageSubscription()
{
    detachFromTags();
}

void CurrentPageSubscription::update(const QVariant& value)
{
    Subscription::update(value);
    // The exchange returns the old flag, so just the first update is dropped.
    if (!seenFirst.exchange(true))
        return;
    bool ok = false;
    const int index = value.toInt(&ok);
    // Read once, so the check and the script agree even if setReset is called in between.
    const bool resets = reset.load();
    // With reset, the script's own 0 comes back as an update and must stop here. Without it, 0
    // opens index 0.
    if (!ok || (resets && index == 0))
        return;
    QString script = QStringLiteral("page.openPageByIndex(%1, %2)").arg(index).arg(int(pageType.load()));
    if (resets)
        script += QStringLiteral("; tag.setTag(%1, 0)").arg(scriptStringLiteral(getTagName()));
    emit runCmd(script, QString());
}

} // namespace orvan
