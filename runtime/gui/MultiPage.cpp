#include "gui/MultiPage.h"

#include "gui/GUIFactory.h"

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
    pages.insert(pageNumber, &page);
    if (currentPageNumber < 0)
        currentPageNumber = pageNumber;
    updatePageVisibility();
}

Page* MultiPage::getPage(int pageNumber) const
{
    return pages.value(pageNumber);
}

QList<int> MultiPage::getPageNumbers() const
{
    return pages.keys();
}

void MultiPage::setCurrentPageNumber(int pageNumber)
{
    if (currentPageNumber == pageNumber)
        return;
    currentPageNumber = pageNumber;
    updatePageVisibility();
    emit currentPageNumberChanged();
}

void MultiPage::setTagValue(const QVariant& value)
{
    setCurrentPageNumber(value.toInt());
}

void MultiPage::updatePageVisibility()
{
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        if (it.value())
            it.value()->setVisible(it.key() == currentPageNumber);
    }
}

} // namespace orvan
