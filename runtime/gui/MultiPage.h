#pragma once

#include "gui/Page.h"

#include <QMap>
#include <QPointer>

namespace orvan {

// A page area that shows one of several embedded pages, chosen by page number.
class MultiPage : public Page
{
    Q_OBJECT
    Q_PROPERTY(int currentPageNumber READ getCurrentPageNumber WRITE setCurrentPageNumber NOTIFY currentPageNumberChanged)

public:
    explicit MultiPage(QObject* parent = nullptr);

    void insertPage(int pageNumber, Page& page);
    Page* getPage(int pageNumber) const;
    QList<int> getPageNumbers() const;
    int getCurrentPageNumber() const { return currentPageNumber; }
    // Shows the page of that number and hides the others; a number without a page hides all.
    void setCurrentPageNumber(int pageNumber);
    void setTagValue(const QVariant& value) override;

signals:
    void currentPageNumberChanged();

private:
    void updatePageVisibility();

    QMap<int, QPointer<Page>> pages;
    int currentPageNumber = -1;
};

} // namespace orvan
