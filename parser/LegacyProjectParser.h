#pragma once

#include <orvan/OrvanExport.h>

#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <list>
#include <memory>

class QDir;
class QQmlApplicationEngine;
class QQuickItem;
class Script;
class ScriptManager;

namespace orvan {

class AlarmManager;
class DataLoggerManager;
class GUIFactory;
class GUIManager;
class GUIObject;
class GUISubscriptionManager;
class ImageProvider;
class ImageProperties;
class IODeviceManager;
class LegacyXPGParser;
class LoadReport;
class PageDocuments;
class PageFileCheck;
class ProjectFilePool;
class MultiPage;
class Page;
class PageManager;
class PersistentTrendManager;
class SecurityManager;
class StringTable;
class Subscription;
class SubscriptionManager;
class Tag;
class TagManager;

// Loads a project directory: finds each file kind, runs its parser in the fixed order, and wires
// what the parsers produced into the runtime managers, moving the root object's progress bar.
class ORVAN_EXPORT LegacyProjectParser
{
public:
    explicit LegacyProjectParser(QQmlApplicationEngine* engine);
    // Pages still waiting in multi links are never built after this: their build reads the
    // page setup of this loader.
    ~LegacyProjectParser();

    void setAlarmManager(AlarmManager* manager) { alarmManager = manager; }
    void setDataLoggerManager(DataLoggerManager* manager) { dataLoggerManager = manager; }
    void setIODeviceManager(IODeviceManager* manager) { ioDeviceManager = manager; }
    void setSubscriptionManager(SubscriptionManager* manager) { subscriptionManager = manager; }
    void setGUIFactory(GUIFactory* factory) { guiFactory = factory; }
    void setGUIManager(GUIManager* manager) { guiManager = manager; }
    void setGUISubscriptionManager(GUISubscriptionManager* manager) { guiSubscriptionManager = manager; }
    void setPageManager(PageManager* manager) { pageManager = manager; }
    void setTagManager(TagManager* manager) { tagManager = manager; }
    void setSecurityManager(SecurityManager* manager) { securityManager = manager; }
    void setScriptManager(ScriptManager* manager) { scriptManager = manager; }
    void setStringTable(StringTable* table) { stringTable = table; }
    void setImageProvider(ImageProvider* provider) { imageProvider = provider; }
    void setPersistentTrendManager(PersistentTrendManager* manager) { persistentTrendManager = manager; }

    // Optional: records each step, its file and its outcome for a load report.
    void setLoadReport(LoadReport* report) { loadReport = report; }
    // For checking a project: after a step that stops the load, go on reading every file that
    // can be read on its own, so that one run finds every problem. Such a load never starts
    // the project (no storage, no start page).
    void setContinueAfterStop(bool enabled) { continueAfterStop = enabled; }
    // For a panel: only the start page and the pages it needs (preloaded ones; embedded ones
    // come with the page that embeds them) are built during parse(). The other page files are
    // read and checked on worker threads once the window has shown its first frame, and each
    // page is built when it is first opened, at once when it is opened before its check.
    // A later page that fails is not in the load report: it goes to the handler.
    void setShowStartPageFirst(bool enabled) { startPageFirst = enabled; }
    // Called on the GUI thread with the report of a later page that failed, its one step and
    // its diagnostics, once its check or its first opening found the failure.
    void setLaterPageFailureHandler(std::function<void(const LoadReport&)> handler)
    {
        laterPageFailed = std::move(handler);
    }
    // Page files left to build on first opening, and whether their check has finished.
    int laterPageCount() const { return laterPageFiles.size(); }
    bool laterPageCheckFinished() const;

    void parse(const QString& projectDirectory);
    // After a parse that reached the pages: parses that page file again and puts its page in
    // place of the old one (objects, subscriptions and scripts replaced; tags, the other pages
    // and the runtime go on). A file that fails throws its message and changes nothing.
    // False, with nothing changed, for a page that holds trends, which trend logging
    // reaches from the rest of the project: such a change needs the whole project loaded.
    bool reloadPage(const QString& fileName);
    QUuid getUuid() const { return uuid; }
    // The lower-cased name of the tag that selects the language column; empty for none.
    QString getLanguageSelectorTagName() const { return pageSetup.selectorTagName; }
    // The absolute project directory of the last parse.
    QString getProjectDirectory() const { return absolute; }
    QUuid quickParseUUID(const QString& projectDirectory);

    // Pages of multi page links left to be built when first shown, at this moment.
    int waitingLinkedPageCount() const;
    // Builds them all now, and the pages of the multi links inside them: for a check of the
    // whole project, whose counts and warnings then hold every linked page.
    void buildWaitingLinkedPages();

    void setProgressBarVisible(bool visible);
    void setProgressBar(const QVariant& value);

private:
    using CategoryFunction = const QLoggingCategory& (*)();

    // Runs one guarded step: a thrown QString becomes one warning "<prefix><message>" in the
    // category (the default one when null). Returns false when the step threw.
    bool guarded(CategoryFunction category, const char* prefix, const std::function<void()>& step);
    // First entry of the kind's pattern, as absolute path; throws missingMessage when none.
    QString findFile(QDir& directory, const QString& pattern, const QString& missingMessage);
    QStringList findFiles(QDir& directory, const QString& pattern);
    // The tag a handed-over subscription serves (counted for the report); null, with a warning
    // naming it, for a tag the registry does not know.
    Tag* tagOf(Subscription* subscription);
    void attachSubscription(Subscription* subscription);
    void attachSubscriptions(const QList<Subscription*>& subscriptions);
    void beginStep(const QString& step, const QString& file = QString());
    // The page loop's parts, shared with reloadPage.
    void configurePageParser(LegacyXPGParser& xpgParser, const QString& fileName);
    void parsePageFile(LegacyXPGParser& xpgParser, const QString& fileName);
    // Builds, registers and wires the page of the file, adding its trends to trendObjects;
    // false when it failed (logged and recorded). The pool frees its documents when given.
    bool buildPage(const QString& fileName, ProjectFilePool* pool, QMultiHash<QString, GUIObject*>& trendObjects);
    // The page files built during parse() when the start page comes first, in file order.
    QStringList firstPageFiles(const QStringList& pageFiles, const QString& initPageName) const;
    // Keeps the other page files to build on first opening.
    void deferPages(const QStringList& pageFiles, const QStringList& builtFiles);
    void scheduleLaterPageCheck(QObject& window);
    void startLaterPageCheck();
    // Builds a page kept for its first opening; a failure goes to the handler.
    void buildLaterPage(const QString& lowerName);
    void laterPageFileFailed(const QString& path);
    // Trend logging for these trend containers.
    void logTrends(const QMultiHash<QString, GUIObject*>& trendObjects);
    void registerPage(LegacyXPGParser& xpgParser);
    void wirePageSubscriptions(LegacyXPGParser& xpgParser);
    // Ties one subscription of the page to its tag while the page is open; false when the
    // tag is unknown.
    bool wirePageSubscription(Page& page, QList<QPointer<Subscription>>& kept, Subscription* subscription);
    // What a page of a multi link made when it was first shown, handed to the loader's wiring.
    std::function<void(QList<Subscription*>&, const QList<QPointer<MultiPage>>&)>
    linkedPageAdopter(const QString& pageName);
    // Applies at once the values that reached these subscriptions (the GUI ones).
    static void applyPendingValues(const QList<QPointer<Subscription>>& subscriptions);
    void adoptLinkedPage(const QString& pageName, const QList<Subscription*>& subscriptions,
                         const QList<QPointer<MultiPage>>& waiting);
    void connectTrends(LegacyXPGParser& xpgParser);
    // Deletes what a page parser made when its page is not used.
    static void discardPage(LegacyXPGParser& xpgParser);
    // The steps' times end here; what follows (wiring, the start page) is no file's.
    void endStepTiming();
    // A step that stops the load failed: true when the load stops here.
    bool stopHere();

    QUuid uuid;
    QQmlApplicationEngine* engine = nullptr;
    AlarmManager* alarmManager = nullptr;
    DataLoggerManager* dataLoggerManager = nullptr;
    IODeviceManager* ioDeviceManager = nullptr;
    GUIFactory* guiFactory = nullptr;
    GUIManager* guiManager = nullptr;
    SubscriptionManager* subscriptionManager = nullptr;
    GUISubscriptionManager* guiSubscriptionManager = nullptr;
    PageManager* pageManager = nullptr;
    TagManager* tagManager = nullptr;
    SecurityManager* securityManager = nullptr;
    ScriptManager* scriptManager = nullptr;
    StringTable* stringTable = nullptr;
    ImageProvider* imageProvider = nullptr;
    PersistentTrendManager* persistentTrendManager = nullptr;
    LoadReport* loadReport = nullptr;
    bool continueAfterStop = false;
    bool startPageFirst = false;
    bool validatePages = true;
    bool stopped = false;
    QString absolute;

    // What every page parser is given, copied from the parsers of the load.
    struct PageSetup
    {
        QHash<int, Script*> commandScripts;
        QHash<int, ImageProperties*> lampImages;
        QString selectorTagName;
        QHash<int, QString> basePages;
        QHash<int, QString> popupPages;
        QStringList modelNames;
        QList<QStringList> loggerTagNames;
        QList<QStringList> loggerDisplayNames;
        QSet<QString> preloadPages;
        QQuickItem* content = nullptr;
    };
    PageSetup pageSetup;
    // By lower-cased page name: the subscriptions handed over, and the pages with trends.
    QHash<QString, QList<QPointer<Subscription>>> pageSubscriptions;
    QSet<QString> trendPages;
    // Multi page links that left pages to build on first show.
    QList<QPointer<MultiPage>> waitingPageLinks;
    // Pages embedded by page links are read once, whichever pages embed them.
    std::shared_ptr<PageDocuments> pageDocuments;
    // Page files not built yet, by lower-cased page name, and their check.
    QHash<QString, QString> laterPageFiles;
    std::unique_ptr<PageFileCheck> laterPageCheck;
    std::function<void(const LoadReport&)> laterPageFailed;
    // The reports of later pages stay while the check runs: its threads' validation times
    // go to whichever report is recording.
    std::list<LoadReport> laterPageReports;
    // Expires with the loader, for page builds that outlive it.
    std::shared_ptr<int> lifeToken = std::make_shared<int>(0);
};

} // namespace orvan
