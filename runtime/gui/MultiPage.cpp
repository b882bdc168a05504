#include "gui/MultiPage.h"

#include "gui/GUIFactory.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("multipage", MultiPage, "Page")

MultiPage::MultiPage(QObject* parent)
    : Page(parent)
{
    setBackgroundColor(Qt::transparent);
    setVisible(true);
}

void MultiPage::insertPage(int pageNumber, Page& page)
{
    builders.remove(pageNumber);
    pages.insert(pageNumber, &page);
    if (currentPageNumber < 0)
        currentPageNumber = pageNumber;
    updatePageVisibility();
}

void MultiPage::insertDeferredPage(int pageNumber, PageBuilder builder)
{
    pages.remove(pageNumber);
    builders.insert(pageNumber, std::move(builder));
    if (currentPageNumber < 0)
        currentPageNumber = pageNumber;
    // The container's own item follows its page: shown with it, whatever hides or shows it, and
    // on screen once its tree is in a window.
    QQuickItem* item = GUIObject::getItem();
    if (item && !watchingVisibility) {
        watchingVisibility = true;
        connect(item, &QQuickItem::visibleChanged, this, &MultiPage::buildCurrentPageIfShown);
        connect(item, &QQuickItem::windowChanged, this, &MultiPage::buildCurrentPageIfShown);
    }
    buildCurrentPageIfShown();
}

Page* MultiPage::getPage(int pageNumber) const
{
    return pages.value(pageNumber);
}

QList<int> MultiPage::getPageNumbers() const
{
    QList<int> numbers = pages.keys();
    for (auto it = builders.cbegin(); it != builders.cend(); ++it)
        numbers.append(it.key());
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void MultiPage::setCurrentPageNumber(int pageNumber)
{
    if (currentPageNumber == pageNumber)
        return;
    currentPageNumber = pageNumber;
    buildCurrentPageIfShown();
    updatePageVisibility();
    emit currentPageNumberChanged();
}

void MultiPage::setTagValue(const QVariant& value)
{
    setCurrentPageNumber(value.toInt());
}

bool MultiPage::isShown() const
{
    // On screen: in a window and visible there. A tree being torn down lets go of its items,
    // which leave their window first, so nothing is built then.
    const QQuickItem* item = GUIObject::getItem();
    return item && item->window() && item->isVisible();
}

void MultiPage::buildCurrentPageIfShown()
{
    if (isShown())
        buildPage(currentPageNumber);
}

void MultiPage::buildAllPages()
{
    while (!builders.isEmpty())
        buildPage(builders.firstKey());
}

void MultiPage::buildPage(int pageNumber)
{
    const auto waiting = builders.find(pageNumber);
    if (waiting == builders.end())
        return;
    // Taken out first: a builder that shows pages of its own never comes back here for it.
    const PageBuilder builder = waiting.value();
    builders.erase(waiting);
    QQuickItem* area = getItem();
    Page* page = area ? builder(*area) : nullptr;
    if (!page)
        return;
    pages.insert(pageNumber, page);
    updatePageVisibility();
    emit pageBuilt(pageNumber, page);
}

void MultiPage::updatePageVisibility()
{
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        if (it.value())
            it.value()->setVisible(it.key() == currentPageNumber);
    }
}

} // namespace orvan
