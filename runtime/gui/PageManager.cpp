/*
 * Tracks which base page is shown and which popups are open, and takes pages through their opening
 * and closing signals. Names are matched in lower case; numbers are turned into names through one
 * table for base pages and another for popups, and then follow the same path as names. Opening an
 * unknown page first gives the builder a chance to make it. A new base page replaces the previous
 * one, while open popups stay.
 */
#include "gui/PageManager.h"

#include "gui/Popup.h"
#include "logging/RuntimeLogging.h"

namespace orvan {

namespace {
// Popups are stacked above the base page in the order they open.
constexpr int basePageZ = 0;
constexpr int firstPopupZ = 1000;
} // namespace

PageManager::PageManager(QObject* parent)
    : QObject(parent)
{
}

// The key is stored as given, so the caller must pass it in lower case; lookups lower their own
// argument and would miss "Main".
void PageManager::registerPage(const QString& lowerName, Page* page)
{
    pages.insert(lowerName, page);
}

void PageManager::registerPopupPage(const QString& lowerName, Popup* popup)
{
    popups.insert(lowerName, popup);
}

void PageManager::setPageIndex(int index, const QString& name, Page::Type type)
{
    (type == Page::Popup ? popupIndexes : baseIndexes).insert(index, name.toLower());
}

Page* PageManager::getPage(const QString& name) const
{
    return pages.value(name.toLower());
}

Popup* PageManager::getPopup(const QString& name) const
{
    return popups.value(name.toLower());
}

bool PageManager::ensurePage(const QString& name)
{
    const QString lowerName = name.toLower();
    // The builder's return value is not used: it has to register what it makes, which the second
    // lookup then finds.
    if (!pages.value(lowerName) && !popups.value(lowerName) && pageBuilder)
        pageBuilder(lowerName);
    return pages.value(lowerName) || popups.value(lowerName);
}

QStringList PageManager::getPageNames() const
{
    return pages.keys();
}

QStringList PageManager::getPopupNames() const
{
    return popups.keys();
}

QString PageManager::getPageName(int index, Page::Type type) const
{
    return (type == Page::Popup ? popupIndexes : baseIndexes).value(index);
}

int PageManager::getPageIndex(const QString& name, Page::Type type) const
{
    const QHash<int, QString>& indexes = type == Page::Popup ? popupIndexes : baseIndexes;
    const QString lowerName = name.toLower();
    // Searches by value in hash order, so with one name under two numbers either may be returned.
    for (auto it = indexes.cbegin(); it != indexes.cend(); ++it) {
        if (it.value() == lowerName)
            return it.key();
    }
    return -1;
}

QHash<int, QString> PageManager::getPageIndexes(Page::Type type) const
{
    return type == Page::Popup ? popupIndexes : baseIndexes;
}

Page* PageManager::currentPage() const
{
    return current.isEmpty() ? nullptr : pages.value(current).data();
}

QString PageManager::currentPageName() const
{
    // Empty as well when the name is still set but its page no longer exists.
    return currentPage() ? current : QString();
}

int PageManager::currentPageIndex() const
{
    return currentPage() ? getPageIndex(current, Page::Base) : -1;
}

QStringList PageManager::openPopups() const
{
    return shownPopups;
}

bool PageManager::isPopupOpen(const QString& name) const
{
    return shownPopups.contains(name.toLower());
}

bool PageManager::openPage(const QString& name)
{
    const QString lowerName = name.toLower();
    ensurePage(lowerName);
    // Popups are looked up first, so a popup wins over a base page of the same name.
    if (Popup* popup = popups.value(lowerName)) {
        if (shownPopups.contains(lowerName))
            return true;
        emit popup->opening();
        shownPopups.append(lowerName);
        show(popup, firstPopupZ + shownPopups.size());
        emit popup->opened();
        emit pageChanged();
        return true;
    }

    Page* page = pages.value(lowerName);
    if (!page) {
        qCWarning(gui).noquote() << "No page named" << name;
        return false;
    }
    // Reopening the visible current page emits no signals; if it was hidden in the meantime, the
    // full sequence runs.
    if (lowerName == current && page->isVisible())
        return true;

    // Handlers of closing still see the old page as current and visible; handlers of opening below
    // already see the new one as current.
    if (Page* previous = currentPage()) {
        emit previous->closing();
        hide(previous);
    }
    current = lowerName;
    emit page->opening();
    show(page, basePageZ);
    emit page->opened();
    emit pageChanged();
    return true;
}

bool PageManager::openPageByIndex(int index, Page::Type type)
{
    const QString name = getPageName(index, type);
    if (name.isEmpty()) {
        qCWarning(gui) << "No page number" << index;
        return false;
    }
    return openPage(name);
}

bool PageManager::closePageByIndex(int index, Page::Type type)
{
    const QString name = getPageName(index, type);
    if (name.isEmpty()) {
        qCWarning(gui) << "No page number" << index;
        return false;
    }
    return closePage(name);
}

bool PageManager::openPopupByIndex(int index, int x, int y)
{
    ensurePage(getPageName(index, Page::Popup));
    Popup* popup = popups.value(getPageName(index, Page::Popup));
    if (!popup) {
        qCWarning(gui) << "No popup number" << index;
        return false;
    }
    // Placed before it is shown, so it does not appear at its old position first. A popup that is
    // already open is just moved, as openPage then returns early.
    popup->setX(x);
    popup->setY(y);
    return openPage(getPageName(index, Page::Popup));
}

bool PageManager::closePage(const QString& name)
{
    const QString lowerName = name.toLower();
    if (shownPopups.contains(lowerName)) {
        Popup* popup = popups.value(lowerName);
        // Removed before closing is emitted, so isPopupOpen is already false in its handlers. The
        // entry goes even when the popup object no longer exists.
        shownPopups.removeAll(lowerName);
        if (popup) {
            emit popup->closing();
            hide(popup);
        }
        emit pageChanged();
        return true;
    }
    if (!current.isEmpty() && lowerName == current) {
        // Fetched before the name is cleared, because currentPage looks the page up by that name.
        Page* page = currentPage();
        current.clear();
        if (page) {
            emit page->closing();
            hide(page);
        }
        emit pageChanged();
        return true;
    }
    // Neither an open popup nor the current page: nothing is emitted.
    return false;
}

void PageManager::show(Page* page, int z)
{
    page->setZ(z);
    page->setVisible(true);
}

void PageManager::hide(Page* page)
{
    page->setVisible(false);
}

} // namespace orvan
