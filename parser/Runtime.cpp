/*
 * Builds the managers of one panel and the QML engine, wires them together, loads one project into
 * them and then runs it. A load hands the managers to the project loader, reads the extra server
 * files once that has completed, and leaves its outcome in one shared report. What runs afterwards
 * is a list of named steps: start() walks it forward and counts how far it came, stop() walks that
 * count back and closes storage last. Settings are only stored by their setters and take effect
 * when load() or start() reads them, so each must be set before that call.
 */
#include "Runtime.h"

#include "LegacyGPSParser.h"
#include "LegacyProjectParser.h"
#include "LegacyXSVAParser.h"

#include "alarms/AlarmManager.h"
#include "buzzer/BuzzerHandler.h"
#include "datalogger/DataLoggerManager.h"
#include "devices/IODeviceManager.h"
#include "devices/gpcomm/GPCommServerDevice.h"
#include "devices/modbus/ModbusServerDevice.h"
#include "gui/GUIFactory.h"
#include "gui/GUIManager.h"
#include "gui/ImageProvider.h"
#include "gui/input/KeyPress.h"
#include "gui/Page.h"
#include "gui/PageManager.h"
#include "gui/PanelLanguage.h"
#include "scripts/ScriptManager.h"
#include "security/AuditTrail.h"
#include "security/SecurityManager.h"
#include "storage/StorageWatcher.h"
#include "strings/StringTable.h"
#include "subscriptions/GUISubscriptionManager.h"
#include "subscriptions/SubscriptionManager.h"
#include "tags/Tag.h"
#include "tags/TagManager.h"
#include "trend/PersistentTrendManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlContext>

#include <exception>

namespace orvan {

namespace {

Q_LOGGING_CATEGORY(runtimeLog, "orvan.runtime")

// How long stop() lets scripts already running finish their tag writes.
constexpr int ScriptDrainMs = 5000;

} // namespace

// The managers exist before the body runs, so the body can hand them to one another in any order.
// The body also fills the step list, which puts every step an application adds later behind the
// built-in ones.
Runtime::Runtime(QObject* parent)
    : QObject(parent)
    , tags(new TagManager)
    , devices(new IODeviceManager)
    , subscriptions(new SubscriptionManager)
    , guiSubscriptions(new GUISubscriptionManager)
    , scripts(new ::ScriptManager)
    , security(new SecurityManager)
    , strings(new StringTable)
    , alarms(new AlarmManager)
    , dataLoggers(new DataLoggerManager)
    , factory(new GUIFactory)
    , guiObjects(new GUIManager)
    , pages(new PageManager)
    , trends(new PersistentTrendManager)
    , qmlEngine(new QQmlApplicationEngine)
{
    images = new ImageProvider;
    qmlEngine->addImageProvider(QStringLiteral("bitmaps"), images);
    // Context properties are set while the engine has no window yet, so the first bindings
    // evaluated already find the name.
    qmlEngine->rootContext()->setContextProperty(QStringLiteral("Buzzer"), BuzzerHandler::instance());
    factory->setEngine(qmlEngine.get());
    language.reset(new PanelLanguage(qmlEngine.get()));
    scripts->setTagManager(tags.get());
    scripts->setDeviceManager(devices.get());
    scripts->setSecurityManager(security.get());
    // The audit trail is made here, on the GUI thread, before anything records into it.
    AuditTrail::instance();
    // Who is logged in, for the window's user indicator and login dialog and for templates.
    qmlEngine->rootContext()->setContextProperty(QStringLiteral("Security"), security.get());
    connectScriptRequests();
    addBuiltInSteps();
}

Runtime::~Runtime()
{
    // Done in the body, while every member still exists: the steps' functions capture this and use
    // the managers, which are destroyed after it.
    stop();
}

void Runtime::connectScriptRequests()
{
    // Scripts may run on worker threads: page changes they ask for are queued to this thread.
    PageManager* pageManager = pages.get();
    // The page manager is also the connection's context object, so the function runs in its thread
    // and a request still queued when it is destroyed is dropped.
    connect(scripts.get(), &::ScriptManager::openPageRequested, pageManager,
            [pageManager](const QString& name) { pageManager->openPage(name); }, Qt::QueuedConnection);
    connect(scripts.get(), &::ScriptManager::closePageRequested, pageManager,
            [pageManager](const QString& name) { pageManager->closePage(name); }, Qt::QueuedConnection);
    // The page type crosses the signal as a plain int and is cast back here without a range check,
    // so the emitter has to send a value of Page::Type.
    connect(scripts.get(), &::ScriptManager::openPageByIndexRequested, pageManager,
            [pageManager](int index, int type) { pageManager->openPageByIndex(index, static_cast<Page::Type>(type)); },
            Qt::QueuedConnection);
    connect(scripts.get(), &::ScriptManager::closePageByIndexRequested, pageManager,
            [pageManager](int index, int type) { pageManager->closePageByIndex(index, static_cast<Page::Type>(type)); },
            Qt::QueuedConnection);
    connect(scripts.get(), &::ScriptManager::openPopupByIndexRequested, pageManager,
            [pageManager](int index, int x, int y) { pageManager->openPopupByIndex(index, x, y); },
            Qt::QueuedConnection);
    // keyboard.sendKeyEvent(key) types into whatever has the focus in the window.
    connect(scripts.get(), &::ScriptManager::keyEventRequested, this, [this](int key) {
        // value(0) gives null when no window has been loaded, and the key is then dropped;
        // rootObjects().first() would not allow an empty list.
        QObject* window = qmlEngine->rootObjects().value(0);
        if (!window)
            return;
        postKeyPress(window, key);
    }, Qt::QueuedConnection);
    // Unlike the requests above, these keep the default connection type: emitted in the script
    // manager's own thread, the command is handed over before the emit returns.
    connect(security.get(), &SecurityManager::runCmd, scripts.get(), &::ScriptManager::runCmd);
    connect(pages.get(), &PageManager::runCmd, scripts.get(), &::ScriptManager::runCmd);
}

// The order is the point: servers learn their address and token before they listen, scripts
// run before devices deliver their first values, and stop() undoes it from the end, so the
// devices are quiet before the scripts stop and both before storage is flushed.
void Runtime::addBuiltInSteps()
{
    // Who does what is recorded while the panel runs, not the writes of a load, check or export.
    addStep(QStringLiteral("audit trail"), [] { AuditTrail::instance()->setRecording(true); },
            [] { AuditTrail::instance()->setRecording(false); });
    addStep(QStringLiteral("server access"), [this] { applyServerAccess(); });
    // The stop function blocks for at most ScriptDrainMs, here 5 seconds. When that runs out it
    // only logs a warning, and the remaining steps are stopped all the same.
    addStep(QStringLiteral("scripts"), [this] { scripts->start(); }, [this] {
        scripts->stop();
        // Runs in flight still write their tags; those writes reach storage too.
        if (!scripts->waitForIdle(ScriptDrainMs))
            qCWarning(runtimeLog) << "Scripts still running at the stop after" << ScriptDrainMs << "ms";
    });
    addStep(QStringLiteral("device status"), [this] { devices->publishStatus(*tags); });
    addStep(QStringLiteral("devices"), [this] { devices->startAll(); }, [this] { devices->stopAll(); });
}

void Runtime::addStep(const QString& name, std::function<void()> start, std::function<void()> stop)
{
    // startedSteps counts from the front of the list, so the list has to stay as it is from
    // start() on. The assertion is checked in debug builds only.
    Q_ASSERT_X(!running && !stopped, "Runtime::addStep", "steps are added before start()");
    steps.append(Step { name, std::move(start), std::move(stop) });
}

QStringList Runtime::stepNames() const
{
    QStringList names;
    for (const Step& step : steps)
        names.append(step.name);
    return names;
}

void Runtime::setStorageDirectory(const QString& directory, const QString& databaseUrl)
{
    storageDirectory = directory;
    storageDatabaseUrl = databaseUrl;
}

// Runs once, at the beginning of load(). The two flags are passed as they are at this moment, so
// changing them later does not reach the loader.
void Runtime::configureLoader()
{
    projectLoader.reset(new LegacyProjectParser(qmlEngine.get()));
    projectLoader->setAlarmManager(alarms.get());
    projectLoader->setDataLoggerManager(dataLoggers.get());
    projectLoader->setIODeviceManager(devices.get());
    projectLoader->setSubscriptionManager(subscriptions.get());
    projectLoader->setGUIFactory(factory.get());
    projectLoader->setGUIManager(guiObjects.get());
    projectLoader->setGUISubscriptionManager(guiSubscriptions.get());
    projectLoader->setPageManager(pages.get());
    projectLoader->setTagManager(tags.get());
    projectLoader->setSecurityManager(security.get());
    projectLoader->setScriptManager(scripts.get());
    projectLoader->setStringTable(strings.get());
    projectLoader->setImageProvider(images);
    projectLoader->setPersistentTrendManager(trends.get());
    // The loader writes into the runtime's own report, the one load() adds its failures and the
    // server file steps to.
    projectLoader->setLoadReport(&loadReport);
    projectLoader->setContinueAfterStop(continueAfterStop);
    // A check reads every page before it reports.
    projectLoader->setShowStartPageFirst(startPageFirst && !continueAfterStop);
    projectLoader->setLaterPageFailureHandler(laterPageFailed);
}

bool Runtime::load(const QString& projectDirectory)
{
    Q_ASSERT_X(!projectLoader, "Runtime::load", "one load per runtime");
    configureLoader();
    // Without a folder the process-wide storage settings are left untouched.
    if (!storageDirectory.isEmpty()) {
        StorageSettings settings;
        settings.databaseUrl = storageDatabaseUrl;
        const QHash<PersistentDataHandler::StorageType, QString> media {
            { PersistentDataHandler::InternalMemory, QStringLiteral("internal") },
            { PersistentDataHandler::USB, QStringLiteral("usb") },
            { PersistentDataHandler::SD, QStringLiteral("sd") },
        };
        for (auto it = media.cbegin(); it != media.cend(); ++it) {
            // With "/data" as the storage directory, the USB medium gets "/data/usb"; mkpath()
            // creates missing parents and accepts a folder that is already there.
            const QString folder = QDir(storageDirectory).absoluteFilePath(it.value());
            QDir().mkpath(folder);
            settings.directories.insert(it.key(), folder);
        }
        try {
            // The project's id is read ahead of the full parse because the storage settings carry
            // it and must be in place before parse() runs. A failure here costs the history, not
            // the load.
            settings.projectUuid = projectLoader->quickParseUUID(projectDirectory).toString(QUuid::WithoutBraces);
        } catch (const QString& message) {
            qCWarning(runtimeLog).noquote() << "No history is kept:" << message;
        }
        // QUuid turns text that is not a valid id into a null one, so this one test covers both a
        // malformed id and a null one.
        if (!QUuid(settings.projectUuid).isNull())
            StorageWatcher::instance()->setSettings(settings);
    }
    try {
        projectLoader->parse(projectDirectory);
        // A check of every problem builds the linked pages too, that would wait for a show.
        if (continueAfterStop)
            projectLoader->buildWaitingLinkedPages();
    } catch (const QString& message) {
        // Failures the loader does not catch itself still end the load with a named step.
        loadReport.failStep(message);
        loadReport.markStopped();
        qCWarning(runtimeLog).noquote() << message;
    } catch (const std::exception& exception) {
        const QString message = QStringLiteral("Unexpected failure: ") + QString::fromLocal8Bit(exception.what());
        loadReport.failStep(message);
        qCWarning(runtimeLog).noquote() << message;
    }
    // The server files are read only on top of a completed load. The language selector is looked
    // up after them, and a project without that tag keeps the language as it is.
    if (loadReport.isCompleted()) {
        loadServerFiles(projectDirectory);
        if (Tag* selector = tags->getTag(projectLoader->getLanguageSelectorTagName()))
            language->followSelector(*selector, *strings);
    }
    return loadReport.isCompleted();
}

QUuid Runtime::projectUuid() const
{
    return projectLoader ? projectLoader->getUuid() : QUuid();
}

// Works with any class that has parse(path) and reports failure by throwing a QString; both uses
// are in this file, so the definition can stay here.
template<typename Parser>
void Runtime::runServerFileStep(const QString& projectDirectory, const QString& step, const QString& pattern,
                                Parser& parser)
{
    // Sorted by name, so the choice is the same on every run: of "A.GPS.xml" and "B.GPS.xml" only
    // the first is read. Without a match the report gets no step at all.
    const QStringList files = QDir(projectDirectory).entryList({ pattern }, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return;
    loadReport.beginStep(step, files.first());
    try {
        parser.parse(QDir(projectDirectory).filePath(files.first()));
    } catch (const QString& message) {
        loadReport.failStep(message);
        // As the loader words the failure of a step.
        qWarning() << "Exception: " << message;
    }
    // Reached after a failure too, so each beginStep() is paired with an endStep().
    loadReport.endStep();
}

void Runtime::loadServerFiles(const QString& projectDirectory)
{
    LegacyGPSParser servers;
    servers.setTagManager(tags.get());
    servers.setDeviceManager(devices.get());
    runServerFileStep(projectDirectory, QStringLiteral("general-purpose server"), QStringLiteral("*.GPS.xml"), servers);
    LegacyXSVAParser systemVariables;
    systemVariables.setTagManager(tags.get());
    runServerFileStep(projectDirectory, QStringLiteral("system variables"), QStringLiteral("*.XSVA.xml"),
                      systemVariables);
}

void Runtime::applyServerAccess()
{
    // Runs as a start step, so an address, token or allow list set after load() still counts.
    // Every server gets the address; the casts give null for other types, so the token goes to tag
    // servers and the allow list to Modbus servers only.
    for (ServerDevice* server : devices->getServerDevices()) {
        server->setListenAddress(serverListenAddress);
        if (auto* tagServer = qobject_cast<GPCommServerDevice*>(server))
            tagServer->setAccessToken(token);
        if (qobject_cast<ModbusServerDevice*>(server))
            server->setAllowedPeers(modbusAllowList);
    }
}

void Runtime::start()
{
    if (running || stopped)
        return;
    // Set before the first step, so isRunning() is already true inside the steps' start functions.
    running = true;
    for (const Step& step : qAsConst(steps)) {
        if (step.start)
            step.start();
        // Counted even when the step has no start function, so a step with only a stop function
        // still gets its turn in stop().
        ++startedSteps;
    }
    emit started();
}

void Runtime::stop()
{
    if (stopped)
        return;
    // Set before anything else happens, so a stop() called from a stopping() handler or from a
    // step returns at once. It also bars a later start().
    stopped = true;
    if (running)
        emit stopping();
    running = false;
    while (startedSteps > 0) {
        // The count is lowered first and then used as the index: with the five built-in steps and
        // one added, it runs from 5 down to 0. A runtime that never started has a count of 0 and
        // goes straight to closing storage.
        const Step& step = steps.at(--startedSteps);
        if (step.stop)
            step.stop();
    }
    // What waits to be written reaches the media before anything goes.
    StorageWatcher::instance()->close();
}

} // namespace orvan
