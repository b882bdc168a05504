#pragma once

#include <orvan/OrvanExport.h>

#include "Page.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace orvan {

class Popup;

// Shows one base page at a time, with any open popups above it, and emits the page
// signals: closing on the page that goes, then opening and opened on the one that comes.
class ORVAN_EXPORT PageManager : public QObject
{
    Q_OBJECT

public:
    explicit PageManager(QObject* parent = nullptr);

    void registerPage(const QString& lowerName, Page* page);
    void registerPopupPage(const QString& lowerName, Popup* popup);
    // Called with the lower-cased name of a page that is opened before it is registered: it
    // may build and register the page then (a project whose pages are built on first show).
    void setPageBuilder(std::function<void(const QString& lowerName)> builder) { pageBuilder = std::move(builder); }
    // Whether a page or popup of that name is registered, after the builder had its chance.
    bool ensurePage(const QString& name);
    // Page numbers of the page lists: type Base or Popup.
    void setPageIndex(int index, const QString& name, Page::Type type);

    Page* getPage(const QString& name) const;
    Popup* getPopup(const QString& name) const;
    QStringList getPageNames() const;
    QStringList getPopupNames() const;
    QString getPageName(int index, Page::Type type) const;
    // The page number of a page, or -1.
    int getPageIndex(const QString& name, Page::Type type) const;
    QHash<int, QString> getPageIndexes(Page::Type type) const;

    // The base page shown, or null.
    Page* currentPage() const;
    QString currentPageName() const;
    int currentPageIndex() const;
    // The popups shown, in the order they were opened (the last one on top).
    QStringList openPopups() const;
    bool isPopupOpen(const QString& name) const;

public slots:
    // Opens a base page (closing the one shown) or a popup (above everything shown). An
    // unknown name is ignored with a warning; opening what is open does nothing.
    bool openPage(const QString& name);
    bool openPageByIndex(int index, Page::Type type);
    bool closePageByIndex(int index, Page::Type type);
    // Opens the popup of that number with its top left corner at x, y.
    bool openPopupByIndex(int index, int x, int y);
    // Closes a popup, or the base page when it is the one shown.
    bool closePage(const QString& name);

signals:
    void pageChanged();
    // Scripts the app hands to the script manager. Page open and close scripts are not sent
    // here: the page parser connects them to the page's opened and closing signals.
    void runCmd(const QString& script, const QString& condition);

private:
    void show(Page* page, int z);
    void hide(Page* page);

    std::function<void(const QString&)> pageBuilder;
    QHash<QString, QPointer<Page>> pages;
    QHash<QString, QPointer<Popup>> popups;
    QHash<int, QString> baseIndexes;
    QHash<int, QString> popupIndexes;
    QString current;
    QStringList shownPopups;
};

} // namespace orvan
