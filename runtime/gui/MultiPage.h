#pragma once

#include "gui/Page.h"

#include <QMap>
#include <QPointer>

#include <functional>

class QQuickItem;

namespace orvan {

// A page area that shows one of several embedded pages, chosen by page number. A page may wait
// unbuilt until it is first shown: its builder runs when the container is visible in a window
// and that page is (or becomes) the current one.
class MultiPage : public Page
{
    Q_OBJECT
    Q_PROPERTY(int currentPageNumber READ getCurrentPageNumber WRITE setCurrentPageNumber NOTIFY currentPageNumberChanged)

public:
    // Makes the page under the given item (the container's page area); null when it cannot.
    using PageBuilder = std::function<Page*(QQuickItem& pageArea)>;

    explicit MultiPage(QObject* parent = nullptr);

    void insertPage(int pageNumber, Page& page);
    void insertDeferredPage(int pageNumber, PageBuilder builder);
    // The page of that number once built; null while it waits or when there is none.
    Page* getPage(int pageNumber) const;
    // Built and waiting pages, in ascending order.
    QList<int> getPageNumbers() const;
    int getDeferredPageCount() const { return builders.size(); }
    // Builds every waiting page now, shown or not (a check of the whole project).
    void buildAllPages();
    // Forgets the waiting pages, when what builds them goes away: they are never shown.
    void dropDeferredPages() { builders.clear(); }
    int getCurrentPageNumber() const { return currentPageNumber; }
    // Shows the page of that number and hides the others; a number without a page hides all.
    void setCurrentPageNumber(int pageNumber);
    void setTagValue(const QVariant& value) override;

signals:
    void currentPageNumberChanged();
    void pageBuilt(int pageNumber, orvan::Page* page);

private:
    bool isShown() const;
    void buildCurrentPageIfShown();
    // Builds the waiting page of that number, if there is one.
    void buildPage(int pageNumber);
    void updatePageVisibility();

    QMap<int, QPointer<Page>> pages;
    QMap<int, PageBuilder> builders;
    int currentPageNumber = -1;
    bool watchingVisibility = false;
};

} // namespace orvan
