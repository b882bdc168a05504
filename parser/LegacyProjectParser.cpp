#include "LegacyProjectParser.h"
#include "LegacyXPGParser.h"

#include "LegacyAIFParser.h"
#include "LegacyDBXParser.h"
#include "LegacyGLBParser.h"
#include "LegacyITFParser.h"
#include "LegacyLGRParser.h"
#include "LegacyLIFParser.h"
#include "LegacyMBSParser.h"
#include "LegacyPGSParser.h"
#include "LegacySDFParser.h"
#include "LegacySECParser.h"
#include "LegacySIFParser.h"
#include "LegacyXDVParser.h"
#include "LegacyXPGParser.h"
#include "PageDocuments.h"
#include "PageFileCheck.h"
#include "ProjectFilePool.h"
#include "LegacyXPRParser.h"
#include "LegacyXSFParser.h"
#include "LoadReport.h"
#include "ParserLogging.h"

#include "gui/GUIFactory.h"
#include "gui/Page.h"
#include "gui/ImageProperties.h"
#include "gui/ImageProvider.h"
#include "gui/MultiPage.h"
#include "gui/PageManager.h"
#include "gui/Popup.h"
#include "logging/RuntimeLogging.h"
#include "scripts/Script.h"
#include "scripts/ScriptManager.h"
#include "storage/StorageWatcher.h"
#include "subscriptions/GUISubscription.h"
#include "subscriptions/GUISubscriptionManager.h"
#include "tags/Subscription.h"
#include "subscriptions/SubscriptionManager.h"
#include "tags/Tag.h"
#include "tags/TagManager.h"
#include "trend/TrendContainer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTimer>

#include <exception>
#include <new>

namespace orvan {

namespace {
constexpr char ExceptionPrefix[] = "Exception: ";
constexpr int CommandScriptMode = 1;
// Should no frame be shown (a window never exposed), the later pages are checked after this.
constexpr int LaterPageCheckFallbackMs = 2000;
} // namespace

LegacyProjectParser::LegacyProjectParser(QQmlApplicationEngine* engine)
    : engine(engine)
{
}

LegacyProjectParser::~LegacyProjectParser()
{
    laterPageCheck.reset();
    // Torn down after this loader, a page tree shows its containers for a moment as their
    // hidden ancestors let go of them.
    for (const QPointer<MultiPage>& container : qAsConst(waitingPageLinks)) {
        if (container)
            container->dropDeferredPages();
    }
}

bool LegacyProjectParser::guarded(CategoryFunction category, const char* prefix,
                                  const std::function<void()>& step)
{
    QString message;
    try {
        step();
        return true;
    } catch (const QString& thrown) {
        message = thrown;
    } catch (const std::bad_alloc&) {
        // Anything else a step throws stops it like a parser's message, never the process.
        message = QStringLiteral("Unexpected failure: out of memory");
    } catch (const std::exception& exception) {
        message = QStringLiteral("Unexpected failure: ") + QString::fromLocal8Bit(exception.what());
    } catch (...) {
        message = QStringLiteral("Unexpected failure of an unknown kind");
    }
    if (category)
        qCWarning(category) << prefix << message;
    else
        qWarning() << prefix << message;
    if (loadReport)
        loadReport->failStep(message);
    return false;
}

QStringList LegacyProjectParser::findFiles(QDir& directory, const QString& pattern)
{
    directory.setNameFilters({pattern});
    return directory.entryList();
}

QString LegacyProjectParser::findFile(QDir& directory, const QString& pattern,
                                      const QString& missingMessage)
{
    const QStringList entries = findFiles(directory, pattern);
    if (entries.isEmpty())
        throw missingMessage;
    const QString path = absolute + QLatin1Char('/') + entries.first();
    if (loadReport)
        loadReport->setStepFile(entries.first());
    return path;
}

void LegacyProjectParser::endStepTiming()
{
    if (loadReport)
        loadReport->endStep();
}

bool LegacyProjectParser::stopHere()
{
    stopped = true;
    if (loadReport)
        loadReport->markStopped();
    return !continueAfterStop;
}

void LegacyProjectParser::beginStep(const QString& step, const QString& file)
{
    if (loadReport)
        loadReport->beginStep(step, file);
}

Tag* LegacyProjectParser::tagOf(Subscription* subscription)
{
    if (loadReport)
        loadReport->addSubscriptions(1);
    Tag* tag = tagManager->getTag(subscription->getTagName());
    if (!tag)
        qWarning().noquote() << "Subscription skipped: unknown tag" << subscription->getTagName();
    return tag;
}

void LegacyProjectParser::attachSubscription(Subscription* subscription)
{
    // The manager owns every subscription handed over, served or skipped, unless the parser
    // gave it a parent already. One made by a manager's factory goes to that manager, so that
    // it never outlives the manager it reaches back into (the trend pens' GUI subscriptions).
    SubscriptionManager* owner = subscription->getManager() ? subscription->getManager() : subscriptionManager;
    owner->addSubscription(subscription);
    if (Tag* tag = tagOf(subscription))
        tag->addSubscription(*subscription);
}

void LegacyProjectParser::attachSubscriptions(const QList<Subscription*>& subscriptions)
{
    for (Subscription* subscription : subscriptions)
        attachSubscription(subscription);
}

void LegacyProjectParser::parse(const QString& projectDirectory)
{
    // 1. Main window and the item every page goes under.
    QObject* root = engine && !engine->rootObjects().isEmpty() ? engine->rootObjects().first() : nullptr;
    if (!root)
        throw QStringLiteral("The QML engine has no root object");
    auto* window = qobject_cast<QQuickWindow*>(root);
    if (!window)
        throw QStringLiteral("The root QML object is not a window");
    auto* content = window->findChild<QQuickItem*>(QStringLiteral("content"));
    if (!content)
        throw QStringLiteral("The main window has no item named \"content\"");
    const QVariant fullscreen = QCoreApplication::instance()->property("fullscreen");
    if (fullscreen.isValid() && fullscreen.toBool())
        window->showFullScreen();

    // 2. Directory.
    QDir directory(projectDirectory);
    absolute = directory.absolutePath();
    stopped = false;
    pageSetup = PageSetup();
    pageSubscriptions.clear();
    trendPages.clear();
    laterPageCheck.reset();
    laterPageFiles.clear();
    const LoadReport::Recording recording(loadReport);
    if (loadReport)
        loadReport->setProjectDirectory(absolute);
    beginStep(QStringLiteral("directory"), projectDirectory);
    if (!guarded(XPRParser, ExceptionPrefix, [&] {
            if (!directory.exists())
                throw QStringLiteral("Project directory does not exist");
        }))
        return;
    // Page files are read, validated and parsed on other threads while the steps before the
    // pages run; each page parser then takes its file, in the loader's order, from the pool.
    // With the start page first, only the pages built before the first frame are prepared,
    // once the project file has named them.
    const QVariant skipValidation = QCoreApplication::instance()->property("skip-validation");
    validatePages = !(skipValidation.isValid() && skipValidation.toBool());
    ProjectFilePool pageFilePool(QStringLiteral(":/xsd/XPG.xsd"), validatePages);
    const QStringList pageFiles = findFiles(directory, QStringLiteral("*.XPG.xml"));
    const auto preparePages = [&](const QStringList& files) {
        QStringList paths;
        for (const QString& entry : files)
            paths.append(absolute + QLatin1Char('/') + entry);
        pageFilePool.prepare(paths);
    };
    if (!startPageFirst)
        preparePages(pageFiles);

    // 3. Project file.
    LegacyXPRParser xprParser;
    beginStep(QStringLiteral("project"));
    if (!guarded(XPRParser, ExceptionPrefix, [&] {
            const QString path = findFile(directory, QStringLiteral("*.XPR.xml"),
                                          QStringLiteral("Invalid project name: Cannot open XPR.xml file"));
            xprParser.parse(path);
            uuid = xprParser.getUUID();
        }) && stopHere())
        return;
    const QString initPageName = xprParser.getInitPageName();
    const QString selectorTagName = xprParser.getMultiLanguageSelectorTagName();
    QHash<int, QString>* fonts = xprParser.getMultiLanguageFonts();
    const QSet<QString> preloadPages = xprParser.getPreloadPages();
    pageSetup.preloadPages = preloadPages;
    const QStringList pagesNow = startPageFirst ? firstPageFiles(pageFiles, initPageName) : pageFiles;
    if (startPageFirst)
        preparePages(pagesNow);
    window->setWidth(xprParser.getWindowWidth());
    window->setHeight(xprParser.getWindowHeight());
    setProgressBarVisible(true);
    setProgressBar(1);

    // 4. Device files; there may be none.
    for (const QString& entry : findFiles(directory, QStringLiteral("*.XDV.xml"))) {
        LegacyXDVParser xdvParser(ioDeviceManager);
        beginStep(QStringLiteral("devices"), entry);
        if (!guarded(XDVParser, ExceptionPrefix,
                     [&] { xdvParser.parse(absolute + QLatin1Char('/') + entry); })
            && stopHere())
            return;
    }
    setProgressBar(2);

    // 5. Tag database.
    LegacyDBXParser dbxParser;
    dbxParser.setTagManager(tagManager);
    dbxParser.setDeviceManager(ioDeviceManager);
    beginStep(QStringLiteral("tags"));
    const bool tagsRead = guarded(DBXParser, ExceptionPrefix, [&] {
        dbxParser.parse(findFile(directory, QStringLiteral("*.DBX.xml"),
                                 QStringLiteral("Invalid project name: Cannot open DBX.xml file")));
    });
    // The tag registry owns every tag read, those of a file that failed half-way too.
    tagManager->init(dbxParser.getTagList());
    if (!tagsRead && stopHere())
        return;
    setProgressBar(3);

    // 6. Scripts; every tag a running global script reads is served from the start.
    LegacySIFParser sifParser;
    beginStep(QStringLiteral("scripts"));
    const bool scriptsRead = guarded(SIFParser, ExceptionPrefix, [&] {
        sifParser.parse(findFile(directory, QStringLiteral("*.SIF.xml"),
                                 QStringLiteral("Invalid project name: Cannot open SIF.xml file")));
    });
    // The script manager owns every script read, those of a file that failed half-way too.
    scriptManager->adoptScripts(sifParser.getGlobalScripts().values()
                                + sifParser.getCommandScripts().values());
    if (!scriptsRead && stopHere())
        return;
    QHash<QString, Script*>* globalScripts = &sifParser.getGlobalScripts();
    QHash<int, Script*>* commandScripts = &sifParser.getCommandScripts();
    if (loadReport) {
        loadReport->setCount(QStringLiteral("globalScripts"), globalScripts->size());
        loadReport->setCount(QStringLiteral("commandScripts"), commandScripts->size());
    }
    for (Script* script : qAsConst(*globalScripts)) {
        if (script->getMode() == CommandScriptMode)
            continue;
        for (const QString& name : script->getUsedTags())
            attachSubscription(new Subscription(name, nullptr, nullptr));
    }

    // 7. Security.
    LegacySECParser secParser(securityManager, scriptManager);
    secParser.insertCommandScripts(*commandScripts);
    beginStep(QStringLiteral("security"));
    if (!guarded(SIFParser, ExceptionPrefix, [&] {
            secParser.parse(findFile(directory, QStringLiteral("*.SEC.xml"),
                                     QStringLiteral("Invalid project name: Cannot open SEC.xml file")));
            attachSubscriptions(secParser.getSubscriptions());
        }) && stopHere())
        return;
    setProgressBar(4);

    // 8. Modbus server, then the global scripts are registered.
    LegacyMBSParser mbsParser;
    mbsParser.setTagManager(tagManager);
    mbsParser.setDeviceManager(ioDeviceManager);
    beginStep(QStringLiteral("modbus server"));
    if (!guarded(nullptr, "MBSParser: ", [&] {
            mbsParser.parse(findFile(directory, QStringLiteral("*.MBS.xml"),
                                     QStringLiteral("Invalid project name: Cannot open MBS.xml file")));
            attachSubscriptions(mbsParser.getModbusServerSubscriptions());
        }) && stopHere())
        return;
    setProgressBar(5);
    for (Script* script : qAsConst(*globalScripts))
        scriptManager->addScript(*script);

    // 9. Alarm interest groups: a failure leaves whatever groups were read.
    LegacyITFParser itfParser;
    beginStep(QStringLiteral("alarm interests"));
    guarded(AIFParser, ExceptionPrefix, [&] {
        itfParser.parse(findFile(directory, QStringLiteral("*.ITF.xml"),
                                 QStringLiteral("Invalid project name: Cannot open ITF.xml file")));
    });
    setProgressBar(6);
    auto interestGroups = itfParser.getAlarmInterestGroups();

    // 10. String table.
    LegacyXSFParser xsfParser;
    xsfParser.setMultiLanguageFonts(fonts);
    xsfParser.setStringTable(stringTable);
    beginStep(QStringLiteral("strings"));
    if (!guarded(XSFParser, ExceptionPrefix, [&] {
            xsfParser.parse(findFile(directory, QStringLiteral("*.XSF.xml"),
                                     QStringLiteral("Invalid project name: Cannot open XSF.xml file")));
        }) && stopHere())
        return;
    setProgressBar(7);

    // 11. Alarm information.
    LegacyAIFParser aifParser;
    aifParser.insertAlarmInterestGroups(interestGroups);
    aifParser.setSubscriptionFactory(guiSubscriptionManager->getFactory());
    aifParser.setScriptManager(*scriptManager);
    aifParser.setStringTable(stringTable);
    aifParser.setMultiLanguageSelectorTagName(selectorTagName);
    aifParser.setAlarmManager(*alarmManager);
    aifParser.insertCommandScripts(*commandScripts);
    beginStep(QStringLiteral("alarms"));
    guarded(AIFParser, ExceptionPrefix, [&] {
        aifParser.parse(findFile(directory, QStringLiteral("*.AIF.xml"),
                                 QStringLiteral("Invalid project name: Cannot open AIF.xml file")));
    });
    setProgressBar(8);
    for (Subscription* subscription : aifParser.getAlarmSubscriptions())
        guarded(nullptr, ExceptionPrefix, [&] { attachSubscription(subscription); });

    // 12. Page list.
    LegacyPGSParser pgsParser;
    beginStep(QStringLiteral("page list"));
    if (!guarded(PGSParser, ExceptionPrefix, [&] {
            pgsParser.parse(findFile(directory, QStringLiteral("*.PGS.xml"),
                                     QStringLiteral("Invalid project name: Cannot open PGS.xml file")));
        }) && stopHere())
        return;
    setProgressBar(9);
    QHash<int, QString>* basePages = pgsParser.getBasePagesIndices();
    QHash<int, QString>* popupPages = pgsParser.getPopupPagesIndices();

    // 13. Switch-lamp image library, always under its fixed name.
    LegacyGLBParser glbParser;
    beginStep(QStringLiteral("switch lamp images"), QStringLiteral("SwitchLamp.GLB.xml"));
    const bool lampImagesRead = guarded(GLBParser, "HMI::loadXML() Exception: ", [&] {
        glbParser.parse(absolute + QLatin1String("/SwitchLamp.GLB.xml"));
    });
    QHash<int, ImageProperties*>* lampImages = &glbParser.getImagePropertiesMap();
    // Lamps of every page share these images: the page manager owns them, and the image
    // provider serves them, as it serves every image a template shows.
    for (ImageProperties* image : qAsConst(*lampImages)) {
        image->setParent(pageManager);
        if (imageProvider)
            imageProvider->addImageProperties(image->getRelativeImagePath(), *image);
    }
    if (!lampImagesRead && stopHere())
        return;
    setProgressBar(10);

    // 14. Data logger: optional.
    LegacyLGRParser lgrParser;
    lgrParser.setSubscriptionFactory(subscriptionManager->getFactory());
    lgrParser.setDataLoggerManager(*dataLoggerManager);
    beginStep(QStringLiteral("data logger"));
    guarded(nullptr, ExceptionPrefix, [&] {
        lgrParser.parse(findFile(directory, QStringLiteral("*.LGR.xml"),
                                 QStringLiteral("Invalid project name: Cannot open LGR.xml file")));
    });
    setProgressBar(11);
    attachSubscriptions(lgrParser.getSubscriptions());
    QStringList* modelNames = lgrParser.getModelNames();
    const QList<QStringList> loggerTagNames = lgrParser.getInOrderTagNames();
    const QList<QStringList> loggerDisplayNames = lgrParser.getInOrderDisplayNames();

    // 15. Pages, one parser each.
    if (pageFiles.isEmpty()) {
        beginStep(QStringLiteral("page"));
        const QString missing = QStringLiteral("Invalid project name: Cannot open XPG.xml file");
        // This leaves parse(); a check that goes on after a stop reads the files after the pages.
        if (!continueAfterStop)
            throw missing;
        if (loadReport)
            loadReport->failStep(missing);
        stopHere();
    }
    // What every page parser is given, kept for pages parsed again after the load.
    pageSetup = PageSetup{*commandScripts, *lampImages, selectorTagName, *basePages, *popupPages, *modelNames,
                          loggerTagNames, loggerDisplayNames, preloadPages, content};
    // Trend names may repeat across pages: every container of a name is kept.
    QMultiHash<QString, GUIObject*> allTrendObjects;
    // Pages embedded by page links are read once, whichever pages embed them; the pages of
    // multi links and the pages built on first opening take theirs from here too.
    pageDocuments = std::make_shared<PageDocuments>();
    const int pageCount = pagesNow.size();
    int k = 1;
    for (const QString& fileName : pagesNow) {
        beginStep(QStringLiteral("page"), fileName);
        if (!buildPage(fileName, &pageFilePool, allTrendObjects)) {
            if (stopHere())
                return;
            continue;
        }
        setProgressBar(11.0 + double(k) / double(pageCount + 1));
        ++k;
    }
    if (startPageFirst)
        deferPages(pageFiles, pagesNow);
    setProgressBar(12);

    // 16. Page indices.
    for (auto it = basePages->cbegin(); it != basePages->cend(); ++it)
        pageManager->setPageIndex(it.key(), it.value(), static_cast<Page::Type>(0));
    for (auto it = popupPages->cbegin(); it != popupPages->cend(); ++it)
        pageManager->setPageIndex(it.key(), it.value(), static_cast<Page::Type>(1));

    // 17. System data.
    LegacySDFParser sdfParser;
    sdfParser.setPageManager(pageManager);
    sdfParser.setScriptManager(scriptManager);
    beginStep(QStringLiteral("system data"));
    if (!guarded(SDFParser, ExceptionPrefix, [&] {
            sdfParser.parse(findFile(directory, QStringLiteral("*.SDF.xml"),
                                     QStringLiteral("Invalid project name: Cannot open SDF.xml file")));
            attachSubscriptions(sdfParser.getSubscriptions());
        }) && stopHere())
        return;
    setProgressBar(13);

    endStepTiming();

    // 18. GUI subscriptions are applied once per rendered frame.
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, guiSubscriptionManager,
                     &GUISubscriptionManager::updateSubscriptions);

    // 19. Trend logging, only when some page holds a trend.
    if (!allTrendObjects.isEmpty()) {
        beginStep(QStringLiteral("trend logging"));
        logTrends(allTrendObjects);
    }

    endStepTiming();
    // A load that went on after a stopping step only reports: it does not start the project.
    if (stopped)
        return;

    // 20. Finish.
    setProgressBar(15);
    StorageWatcher::instance()->initializeAllStorage();
    setProgressBarVisible(false);
    pageManager->openPage(initPageName);
    if (loadReport)
        loadReport->setCompleted(true);
    if (!laterPageFiles.isEmpty())
        scheduleLaterPageCheck(*window);
}

void LegacyProjectParser::logTrends(const QMultiHash<QString, GUIObject*>& trendObjects)
{
    LegacyLIFParser lifParser;
    lifParser.setSubscriptionFactory(guiSubscriptionManager->getFactory());
    lifParser.setTrendObjects(trendObjects);
    QDir directory(absolute);
    guarded(LIFParser, ExceptionPrefix, [&] {
        const QString path = findFile(directory, QStringLiteral("*.LIF.xml"),
                                      QStringLiteral("Invalid project name: Cannot open LIF.xml file"));
        lifParser.setPersistentTrendManager(persistentTrendManager);
        lifParser.parse(path);
    });
    for (Subscription* subscription : *lifParser.getTrendSubscriptions())
        guarded(nullptr, ExceptionPrefix, [&] { attachSubscription(subscription); });
}

bool LegacyProjectParser::buildPage(const QString& fileName, ProjectFilePool* pool,
                                    QMultiHash<QString, GUIObject*>& trendObjects)
{
    LegacyXPGParser xpgParser;
    configurePageParser(xpgParser, fileName);
    xpgParser.setPageDocuments(pageDocuments);
    if (!guarded(XPGParser, ExceptionPrefix, [&] { parsePageFile(xpgParser, fileName); })) {
        // What the page made before it failed stays in the item tree; its subscriptions
        // get their owner too.
        for (Subscription* subscription : xpgParser.getSubscriptions())
            guiSubscriptionManager->addSubscription(subscription);
        waitingPageLinks.append(xpgParser.getWaitingPageLinks());
        return false;
    }

    QDomDocument ownDocument = pageDocuments->releaseUnshared(absolute + QLatin1Char('/') + fileName);
    if (pool) {
        pool->dispose(ownDocument);
        pool->dispose(xpgParser.takeDocument());
    }
    const QHash<QString, GUIObject*> pageTrendObjects = xpgParser.getTrendObjects();
    for (auto it = pageTrendObjects.cbegin(); it != pageTrendObjects.cend(); ++it)
        trendObjects.insert(it.key(), it.value());

    xpgParser.getPage()->setVisible(false);
    if (!guarded(gui, ExceptionPrefix, [&] { registerPage(xpgParser); }))
        return false;
    wirePageSubscriptions(xpgParser);
    connectTrends(xpgParser);
    return true;
}

QStringList LegacyProjectParser::firstPageFiles(const QStringList& pageFiles, const QString& initPageName) const
{
    QStringList first;
    for (const QString& fileName : pageFiles) {
        if (QFileInfo(fileName).baseName().toLower() == initPageName
            || pageSetup.preloadPages.contains(fileName.toLower()))
            first.append(fileName);
    }
    return first;
}

void LegacyProjectParser::deferPages(const QStringList& pageFiles, const QStringList& builtFiles)
{
    for (const QString& fileName : pageFiles) {
        const QString name = QFileInfo(fileName).baseName().toLower();
        // Two files of one name differ only in case; a page built already keeps the name.
        if (!builtFiles.contains(fileName) && !pageManager->getPage(name) && !pageManager->getPopup(name))
            laterPageFiles.insert(name, fileName);
    }
    const std::weak_ptr<int> alive = lifeToken;
    pageManager->setPageBuilder([this, alive](const QString& name) {
        if (!alive.expired())
            buildLaterPage(name);
    });
}

void LegacyProjectParser::scheduleLaterPageCheck(QObject& window)
{
    auto* quickWindow = qobject_cast<QQuickWindow*>(&window);
    const std::weak_ptr<int> alive = lifeToken;
    const auto start = [this, alive] {
        if (!alive.expired())
            startLaterPageCheck();
    };
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(quickWindow, &QQuickWindow::frameSwapped, quickWindow, [connection, start] {
        QObject::disconnect(*connection);
        start();
    }, Qt::QueuedConnection);
    QTimer::singleShot(LaterPageCheckFallbackMs, quickWindow, start);
}

void LegacyProjectParser::startLaterPageCheck()
{
    if (laterPageCheck)
        return;
    laterPageCheck = std::make_unique<PageFileCheck>(QStringLiteral(":/xsd/XPG.xsd"), validatePages);
    QObject::connect(laterPageCheck.get(), &PageFileCheck::failed, laterPageCheck.get(),
                     [this](const QString& path) { laterPageFileFailed(path); });
    QStringList paths;
    for (const QString& fileName : laterPageFiles)
        paths.append(absolute + QLatin1Char('/') + fileName);
    paths.sort(Qt::CaseInsensitive);
    laterPageCheck->start(paths);
}

bool LegacyProjectParser::laterPageCheckFinished() const
{
    return laterPageCheck && laterPageCheck->isFinished();
}

void LegacyProjectParser::laterPageFileFailed(const QString& path)
{
    // Built on its first opening already, it reported then.
    const QString name = QFileInfo(path).baseName().toLower();
    if (laterPageFiles.value(name) == QFileInfo(path).fileName())
        buildLaterPage(name);
}

void LegacyProjectParser::buildLaterPage(const QString& lowerName)
{
    const QString fileName = laterPageFiles.take(lowerName);
    if (fileName.isEmpty())
        return;
    if (laterPageCheckFinished())
        laterPageReports.clear();
    laterPageReports.emplace_back();
    LoadReport& pageReport = laterPageReports.back();
    pageReport.setProjectDirectory(absolute);
    pageReport.beginStep(QStringLiteral("page"), fileName);
    // The page's failure is its own report's, not the load's, which was over.
    LoadReport* const loadReportOfLoad = loadReport;
    loadReport = &pageReport;
    const auto restore = qScopeGuard([&] { loadReport = loadReportOfLoad; });
    bool built = false;
    {
        const LoadReport::Recording recording(&pageReport);
        guarded(XPGParser, ExceptionPrefix, [&] {
            QMultiHash<QString, GUIObject*> trendObjects;
            built = buildPage(fileName, nullptr, trendObjects);
            if (!trendObjects.isEmpty())
                logTrends(trendObjects);
        });
    }
    if (!built && laterPageFailed)
        laterPageFailed(pageReport);
}

void LegacyProjectParser::configurePageParser(LegacyXPGParser& xpgParser, const QString& fileName)
{
    xpgParser.insertCommandScripts(pageSetup.commandScripts);
    xpgParser.setAlarmManager(*alarmManager);
    xpgParser.setDataLoggerManager(*dataLoggerManager);
    xpgParser.setScriptManager(*scriptManager);
    xpgParser.setSecurityManager(securityManager);
    xpgParser.setImageProvider(imageProvider);
    xpgParser.setGUIFactory(*guiFactory);
    xpgParser.setGUIManager(*guiManager);
    xpgParser.setSubscriptionFactory(guiSubscriptionManager->getFactory());
    xpgParser.setRootQMLParent(*pageSetup.content);
    xpgParser.setSwitchLampImageProperties(pageSetup.lampImages);
    xpgParser.setMultiLanguageSelectorTagName(pageSetup.selectorTagName);
    xpgParser.setStringTable(stringTable);
    xpgParser.setBasePageIndexMap(pageSetup.basePages);
    xpgParser.setPopupPageIndexMap(pageSetup.popupPages);
    xpgParser.setModelNames(pageSetup.modelNames);
    xpgParser.setInOrderDataLoggerTagNames(pageSetup.loggerTagNames);
    xpgParser.setDataLoggerDisplayNames(pageSetup.loggerDisplayNames);
    xpgParser.delayLoadingQml(!pageSetup.preloadPages.contains(fileName.toLower()));
    xpgParser.setPreloadMap(pageSetup.preloadPages);
    xpgParser.setLinkedPageAdopter(linkedPageAdopter(QFileInfo(fileName).baseName().toLower()));
}

LegacyXPGParser::LinkedPageAdopter LegacyProjectParser::linkedPageAdopter(const QString& pageName)
{
    // A page may be shown after this loader is gone (an embedding program's teardown): its
    // subscriptions then have no one to serve them.
    const std::weak_ptr<int> alive = lifeToken;
    return [this, alive, pageName](QList<Subscription*>& subscriptions, const QList<QPointer<MultiPage>>& waiting) {
        if (alive.expired()) {
            qDeleteAll(subscriptions);
            subscriptions.clear();
            return;
        }
        adoptLinkedPage(pageName, subscriptions, waiting);
    };
}

void LegacyProjectParser::adoptLinkedPage(const QString& pageName, const QList<Subscription*>& subscriptions,
                                          const QList<QPointer<MultiPage>>& waiting)
{
    waitingPageLinks.append(waiting);
    Page* page = pageManager->getPage(pageName);
    if (!page)
        page = pageManager->getPopup(pageName);
    if (!page) {
        for (Subscription* subscription : subscriptions)
            guiSubscriptionManager->addSubscription(subscription);
        return;
    }
    // Built while its page is shown: the page opened before these existed.
    const bool open = pageManager->currentPageName() == pageName || pageManager->isPopupOpen(pageName);
    QList<QPointer<Subscription>>& kept = pageSubscriptions[pageName];
    QList<QPointer<Subscription>> subscribed;
    for (Subscription* subscription : subscriptions) {
        if (wirePageSubscription(*page, kept, subscription) && open) {
            subscription->subscribe();
            subscribed.append(subscription);
        }
    }
    // The new page shows with its values, and its own multi links build the pages their tags
    // choose.
    applyPendingValues(subscribed);
}

void LegacyProjectParser::buildWaitingLinkedPages()
{
    // Built pages add their own multi links to the list; the embedding budget of each
    // project page bounds how many there are.
    for (int i = 0; i < waitingPageLinks.size(); ++i) {
        if (const QPointer<MultiPage> container = waitingPageLinks.at(i))
            container->buildAllPages();
    }
}

int LegacyProjectParser::waitingLinkedPageCount() const
{
    int count = 0;
    for (const QPointer<MultiPage>& container : waitingPageLinks) {
        if (container)
            count += container->getDeferredPageCount();
    }
    return count;
}

void LegacyProjectParser::parsePageFile(LegacyXPGParser& xpgParser, const QString& fileName)
{
    const QString path = absolute + QLatin1Char('/') + fileName;
    xpgParser.parse(path);
    // Unvalidated, a file without "FileInformation" (or not XML at all) makes no page.
    if (!xpgParser.getPage())
        throw QString(path + QLatin1String(" holds no page"));
}

void LegacyProjectParser::registerPage(LegacyXPGParser& xpgParser)
{
    const QString name = xpgParser.getPageName().toLower();
    if (auto* popup = qobject_cast<Popup*>(xpgParser.getPage()))
        pageManager->registerPopupPage(name, popup);
    else
        pageManager->registerPage(name, xpgParser.getPage());
}

void LegacyProjectParser::wirePageSubscriptions(LegacyXPGParser& xpgParser)
{
    Page* page = xpgParser.getPage();
    QList<QPointer<Subscription>>& kept = pageSubscriptions[xpgParser.getPageName().toLower()];
    for (Subscription* subscription : xpgParser.getSubscriptions())
        wirePageSubscription(*page, kept, subscription);
    waitingPageLinks.append(xpgParser.getWaitingPageLinks());
    // Connected after the subscriptions: the values they receive as the page opens reach their
    // objects before it shows, so its first frame shows them and a multi link builds the page
    // its tag chooses, not the one it starts on.
    const QString name = xpgParser.getPageName().toLower();
    const std::weak_ptr<int> alive = lifeToken;
    QObject::connect(page, &Page::opening, page, [this, alive, name] {
        if (!alive.expired())
            applyPendingValues(pageSubscriptions.value(name));
    });
}

void LegacyProjectParser::applyPendingValues(const QList<QPointer<Subscription>>& subscriptions)
{
    for (const QPointer<Subscription>& subscription : subscriptions) {
        if (auto* gui = qobject_cast<GUISubscription*>(subscription.data()))
            gui->applyPendingValue();
    }
}

bool LegacyProjectParser::wirePageSubscription(Page& page, QList<QPointer<Subscription>>& kept,
                                               Subscription* subscription)
{
    kept.append(subscription);
    bool wired = false;
    // A page's subscriptions serve their tags only while the page is open.
    guarded(nullptr, ExceptionPrefix, [&] {
        // The manager owns it, served or skipped for an unknown tag.
        guiSubscriptionManager->addSubscription(subscription);
        Tag* tag = tagOf(subscription);
        if (!tag)
            return;
        QObject::connect(&page, &Page::opening, subscription, &Subscription::subscribe);
        QObject::connect(subscription, &Subscription::subscribing, tag,
                         [tag, subscription] { tag->addSubscription(*subscription); });
        QObject::connect(&page, &Page::closing, subscription, &Subscription::unsubscribe);
        QObject::connect(subscription, &Subscription::unsubscribing, tag,
                         [tag, subscription] { tag->removeSubscription(*subscription); });
        wired = true;
    });
    return wired;
}

void LegacyProjectParser::connectTrends(LegacyXPGParser& xpgParser)
{
    Page* page = xpgParser.getPage();
    const QHash<QString, GUIObject*> trends = xpgParser.getTrendObjects();
    if (!trends.isEmpty())
        trendPages.insert(xpgParser.getPageName().toLower());
    for (GUIObject* object : trends) {
        auto* trend = qobject_cast<TrendContainer*>(object);
        if (!trend)
            continue;
        QObject::connect(page, &Page::opening, trend, [trend] { trend->setSuspendUpdate(false); });
        QObject::connect(page, &Page::closing, trend, [trend] { trend->setSuspendUpdate(true); });
    }
}

bool LegacyProjectParser::reloadPage(const QString& fileName)
{
    if (!pageSetup.content)
        throw QStringLiteral("No project is loaded");
    LegacyXPGParser xpgParser;
    configurePageParser(xpgParser, fileName);
    try {
        parsePageFile(xpgParser, fileName);
    } catch (...) {
        discardPage(xpgParser);
        throw;
    }
    const QString name = xpgParser.getPageName().toLower();
    // Not built yet, it is built from the new file now, never from the old one later.
    laterPageFiles.remove(name);
    // Trend logging holds the trend containers of the load: such a page is not swapped alone.
    if (trendPages.contains(name) || !xpgParser.getTrendObjects().isEmpty()) {
        discardPage(xpgParser);
        return false;
    }

    QPointer<Page> old = pageManager->getPage(name);
    if (!old)
        old = pageManager->getPopup(name);
    const bool shown = pageManager->currentPageName() == name || pageManager->isPopupOpen(name);
    // Closing takes the old page's subscriptions off their tags.
    if (shown)
        pageManager->closePage(name);
    const QList<QPointer<Subscription>> oldSubscriptions = pageSubscriptions.take(name);

    xpgParser.getPage()->setVisible(false);
    registerPage(xpgParser);
    wirePageSubscriptions(xpgParser);
    for (const QPointer<Subscription>& subscription : oldSubscriptions)
        delete subscription.data();
    // The old page takes its objects, their actions and its scripts with it.
    delete old.data();
    if (shown)
        pageManager->openPage(name);
    return true;
}

void LegacyProjectParser::discardPage(LegacyXPGParser& xpgParser)
{
    qDeleteAll(xpgParser.getSubscriptions());
    xpgParser.getSubscriptions().clear();
    delete xpgParser.getPage();
}

QUuid LegacyProjectParser::quickParseUUID(const QString& projectDirectory)
{
    QDir directory(projectDirectory);
    if (!directory.exists())
        throw QStringLiteral("Project directory does not exist");
    LegacyXPRParser xprParser;
    directory.setNameFilters({QStringLiteral("*.XPR.xml")});
    const QStringList entries = directory.entryList();
    if (entries.isEmpty())
        throw QStringLiteral("Invalid project name: Cannot open XPR file");
    return xprParser.parseUUID(directory.absolutePath() + QLatin1Char('/') + entries.first());
}

static QObject* progressTarget(QQmlApplicationEngine* engine)
{
    if (!engine || engine->rootObjects().isEmpty())
        return nullptr;
    return engine->rootObjects().first();
}

void LegacyProjectParser::setProgressBarVisible(bool visible)
{
    QObject* root = progressTarget(engine);
    if (!root)
        return;
    QMetaObject::invokeMethod(root, "setProgressBarVisible", Q_ARG(QVariant, QVariant(visible)));
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void LegacyProjectParser::setProgressBar(const QVariant& value)
{
    QObject* root = progressTarget(engine);
    if (!root)
        return;
    QMetaObject::invokeMethod(root, "setProgressBar", Q_ARG(QVariant, value));
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace orvan
