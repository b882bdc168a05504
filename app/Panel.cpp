/*
 * Builds the runtime managers, connects them to each other and to the QML engine, and fills them
 * from one project directory. load() hands the managers to a loader and collects failures in a
 * report instead of letting them escape as text or standard exceptions from the parse; start()
 * then sets scripts and devices running, which a report or a screenshot does without. The loader
 * stays alive after the load, since reloadPage() needs it to build a single page again. Warnings
 * are gathered from the beginning and also reach the window's banner when there is a window and
 * the banner is enabled.
 */
#include "Panel.h"

#include "LegacyGPSParser.h"
#include "LegacyProjectParser.h"
#include "LegacyXSVAParser.h"

#include "alarms/AlarmManager.h"
#include "buzzer/BuzzerHandler.h"
#include "datalogger/DataLoggerManager.h"
#include "devices/IODeviceManager.h"
#include "devices/gpcomm/GPCommServerDevice.h"
#include "gui/GUIFactory.h"
#include "gui/GUIManager.h"
#include "gui/ImageProvider.h"
#include "gui/Page.h"
#include "gui/PageManager.h"
#include "scripts/ScriptManager.h"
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
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>

#include <exception>

namespace orvan {

Panel::Panel(QObject* parent)
    : QObject(parent)
    , tagManager(new TagManager)
    , ioDeviceManager(new IODeviceManager)
    , subscriptionManager(new SubscriptionManager)
    , guiSubscriptionManager(new GUISubscriptionManager)
    , scriptManager(new ::ScriptManager)
    , securityManager(new SecurityManager)
    , stringTable(new StringTable)
    , alarmManager(new AlarmManager)
    , dataLoggerManager(new DataLoggerManager)
    , guiFactory(new GUIFactory)
    , guiManager(new GUIManager)
    , pageManager(new PageManager)
    , persistentTrendManager(new PersistentTrendManager)
{
    // The engine takes ownership here, so the plain pointer stays valid as long as the engine does
    // and must not be deleted by the panel.
    imageProvider = new ImageProvider;
    qmlEngine.addImageProvider(QStringLiteral("bitmaps"), imageProvider);
    // Set on the root context before createWindow() loads the QML, so bindings find the name the
    // first time they are evaluated.
    qmlEngine.rootContext()->setContextProperty(QStringLiteral("Buzzer"), BuzzerHandler::instance());
    guiFactory->setEngine(&qmlEngine);
    scriptManager->setTagManager(tagManager.get());
    scriptManager->setDeviceManager(ioDeviceManager.get());
    wireRuntime();
}

// This body runs before any member is destroyed, so the managers still exist while close() does
// its work.
Panel::~Panel()
{
    // What waits to be written reaches the disk before the runtime goes.
    StorageWatcher::instance()->close();
}

void Panel::wireRuntime()
{
    // Scripts may run on worker threads: page changes they ask for are queued to this thread.
    connect(scriptManager.get(), &::ScriptManager::openPageRequested, pageManager.get(),
            [this](const QString& name) { pageManager->openPage(name); }, Qt::QueuedConnection);
    connect(scriptManager.get(), &::ScriptManager::closePageRequested, pageManager.get(),
            [this](const QString& name) { pageManager->closePage(name); }, Qt::QueuedConnection);
    // The page type travels as a plain int, which a queued connection can copy without registering
    // a type, and is turned back into the enum on arrival.
    connect(scriptManager.get(), &::ScriptManager::openPageByIndexRequested, pageManager.get(),
            [this](int index, int type) { pageManager->openPageByIndex(index, static_cast<Page::Type>(type)); },
            Qt::QueuedConnection);
    connect(scriptManager.get(), &::ScriptManager::closePageByIndexRequested, pageManager.get(),
            [this](int index, int type) { pageManager->closePageByIndex(index, static_cast<Page::Type>(type)); },
            Qt::QueuedConnection);
    connect(scriptManager.get(), &::ScriptManager::openPopupByIndexRequested, pageManager.get(),
            [this](int index, int x, int y) { pageManager->openPopupByIndex(index, x, y); },
            Qt::QueuedConnection);
    // keyboard.sendKeyEvent(key) types into whatever has the focus in the panel window.
    connect(scriptManager.get(), &::ScriptManager::keyEventRequested, this, [this](int key) {
        // value(0) gives null when no window was loaded, and the key is then dropped.
        QObject* window = qmlEngine.rootObjects().value(0);
        if (!window)
            return;
        // postEvent() takes ownership, so both events must come from the heap. They are delivered
        // in the order posted, press before release.
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    }, Qt::QueuedConnection);
    // These two use the default connection type: a direct call when emitted on the script
    // manager's own thread, queued from another one.
    connect(securityManager.get(), &SecurityManager::runCmd, scriptManager.get(), &::ScriptManager::runCmd);
    connect(pageManager.get(), &PageManager::runCmd, scriptManager.get(), &::ScriptManager::runCmd);
}

// The engine does not return a load failure; it only leaves its list of root objects empty, so
// that list is what gets tested.
bool Panel::createWindow()
{
    qmlEngine.load(QUrl(QStringLiteral("qrc:/app/Main.qml")));
    return !qmlEngine.rootObjects().isEmpty();
}

void Panel::showWindow()
{
    if (auto* window = qobject_cast<QQuickWindow*>(qmlEngine.rootObjects().value(0)))
        window->show();
}

void Panel::addWarning(const QString& text)
{
    // Stored before the window is looked for, so a warning is kept even without a window or with
    // the banner switched off.
    collectedWarnings.append(text);
    QObject* root = qmlEngine.rootObjects().isEmpty() ? nullptr : qmlEngine.rootObjects().first();
    // The call is queued, so the banner changes only once the event loop runs. The argument is a
    // QVariant because functions written in QML take their untyped parameters that way.
    if (root && bannerEnabled)
        QMetaObject::invokeMethod(root, "notify", Qt::QueuedConnection, Q_ARG(QVariant, text));
}

// Everything the loader needs is set before parse(), including the report and whether to go on
// after a stop. The calling thread parses the project while a worker may read the references, and
// both are finished before this returns.
void Panel::load(const QString& projectDirectory)
{
    // The loader only borrows the managers. It is declared after them and after the engine in the
    // class, so it is destroyed first and never holds pointers to managers already gone.
    loader.reset(new LegacyProjectParser(&qmlEngine));
    loader->setAlarmManager(alarmManager.get());
    loader->setDataLoggerManager(dataLoggerManager.get());
    loader->setIODeviceManager(ioDeviceManager.get());
    loader->setSubscriptionManager(subscriptionManager.get());
    loader->setGUIFactory(guiFactory.get());
    loader->setGUIManager(guiManager.get());
    loader->setGUISubscriptionManager(guiSubscriptionManager.get());
    loader->setPageManager(pageManager.get());
    loader->setTagManager(tagManager.get());
    loader->setSecurityManager(securityManager.get());
    loader->setScriptManager(scriptManager.get());
    loader->setStringTable(stringTable.get());
    loader->setImageProvider(imageProvider);
    loader->setPersistentTrendManager(persistentTrendManager.get());
    loader->setLoadReport(&loadReport);
    loader->setContinueAfterStop(continueAfterStop);
    // The references are read from the files by a reader of their own: on another thread,
    // while the load runs.
    QFuture<QList<ProjectReferences::Reference>> references;
    if (checkReferences) {
        // The directory is captured by copy, but the worker also writes referencesTime through
        // this. Nothing here may read that field before result() below has waited for the worker.
        references = QtConcurrent::run([this, projectDirectory] {
            QElapsedTimer timer;
            timer.start();
            const QList<ProjectReferences::Reference> found = ProjectReferences(projectDirectory).check();
            // Nanoseconds to milliseconds with the fraction kept: 2500000 becomes 2.5.
            referencesTime = double(timer.nsecsElapsed()) / 1e6;
            return found;
        });
    }
    try {
        loader->parse(projectDirectory);
        // A check of every problem builds the linked pages too, that would wait for a show.
        if (continueAfterStop)
            loader->buildWaitingLinkedPages();
    } catch (const QString& message) {
        // Failures the loader does not catch itself still end the load with a named step.
        loadReport.failStep(message);
        loadReport.markStopped();
        addWarning(message);
    } catch (const std::exception& exception) {
        const QString message = QStringLiteral("Unexpected failure: ") + QString::fromLocal8Bit(exception.what());
        loadReport.failStep(message);
        addWarning(message);
    }
    // result() blocks until the worker is done. It stands after the try block so that a failed
    // parse still waits and still gets its references.
    if (checkReferences)
        projectReferences = references.result();
    // The server files come after the project because their parsers are given the same tag and
    // device managers the loader worked on. After a load that did not complete they are not read
    // at all.
    if (loadReport.isCompleted())
        loadServerFiles(projectDirectory);
    // A null id becomes an empty string, not a row of zeros, so callers can test it with
    // isEmpty().
    projectUuid = loader->getUuid().isNull() ? QString()
                                             : loader->getUuid().toString(QUuid::WithoutBraces);
}

// Uses a report of its own, so the report of the project load keeps its steps and its completed
// state whatever happens to this page. Without an earlier load() there is no loader and the answer
// is false with no problem added.
bool Panel::reloadPage(const QString& fileName, QStringList* problems)
{
    if (!loader)
        return false;
    LoadReport pageReport;
    pageReport.setProjectDirectory(loader->getProjectDirectory());
    pageReport.beginStep(QStringLiteral("page"), fileName);
    try {
        // Lives only inside the try block: it is destroyed on return, and also when an exception
        // leaves the block, before the catch clauses below add their failure.
        const LoadReport::Recording recording(&pageReport);
        if (loader->reloadPage(fileName))
            return true;
        // ProjectWatcher::rebuildPages() recognises this case by a single problem ending in
        // "loaded again". Changing the wording here without changing it there would turn a project
        // reload into a rejected page.
        if (problems)
            problems->append(fileName + QLatin1String(" holds trends: the project is loaded again"));
        return false;
    } catch (const QString& message) {
        pageReport.failStep(message);
    } catch (const std::exception& exception) {
        pageReport.failStep(QStringLiteral("Unexpected failure: ") + QString::fromLocal8Bit(exception.what()));
    }
    if (problems) {
        for (const LoadReport::Diagnostic& diagnostic : pageReport.getDiagnostics()) {
            QString where = diagnostic.file;
            if (diagnostic.line > 0)
                where += QLatin1Char(':') + QString::number(diagnostic.line);
            problems->append(where + QLatin1String(": ") + diagnostic.message);
        }
    }
    return false;
}

// Works with any parser that has a parse() taking a path and throwing a QString on failure. Such a
// failure is recorded and goes no further, so the next step still runs.
template<typename Parser>
void Panel::runServerFileStep(const QString& projectDirectory, const QString& step, const QString& pattern,
                              Parser& parser)
{
    // Sorted by name so that the choice is the same on each run: with A.GPS.xml and B.GPS.xml,
    // only A is read. With no match the step is never begun and leaves no trace in the report.
    const QStringList files = QDir(projectDirectory).entryList({ pattern }, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return;
    loadReport.beginStep(step, files.first());
    try {
        // entryList() returns bare names, so the directory has to be put in front again.
        parser.parse(QDir(projectDirectory).filePath(files.first()));
    } catch (const QString& message) {
        loadReport.failStep(message);
        // As the loader words the failure of a step.
        qWarning() << "Exception: " << message;
    }
    // Reached after a failure as well, so a step that was begun is also ended.
    loadReport.endStep();
}

void Panel::loadServerFiles(const QString& projectDirectory)
{
    LegacyGPSParser servers;
    servers.setTagManager(tagManager.get());
    servers.setDeviceManager(ioDeviceManager.get());
    runServerFileStep(projectDirectory, QStringLiteral("general-purpose server"), QStringLiteral("*.GPS.xml"), servers);
    LegacyXSVAParser systemVariables;
    systemVariables.setTagManager(tagManager.get());
    runServerFileStep(projectDirectory, QStringLiteral("system variables"), QStringLiteral("*.XSVA.xml"),
                      systemVariables);
}

// Only stores the two values; start() passes them to the server devices, so a call after start()
// does not reach servers already started.
void Panel::setServerAccess(const QHostAddress& listenAddress, const QByteArray& token)
{
    serverListenAddress = listenAddress;
    serverToken = token;
}

void Panel::start()
{
    // Address and token must be in place before startAll() below. The cast gives null for other
    // kinds of device, which are skipped.
    for (ClientDevice* device : ioDeviceManager->getDevices()) {
        if (auto* server = qobject_cast<GPCommServerDevice*>(device)) {
            server->setListenAddress(serverListenAddress);
            server->setAccessToken(serverToken);
        }
    }
    scriptManager->start();
    // Devices talk only on a running panel, not for a report or a screenshot.
    ioDeviceManager->publishStatus(*tagManager);
    ioDeviceManager->startAll();
}

// The name is lower-cased for each lookup, so "Main" and "MAIN" open the same page. The check
// comes first because openPage() on the manager gives no answer here that could tell the caller
// the page is unknown.
bool Panel::openPage(const QString& name)
{
    if (!pageManager->getPage(name.toLower()) && !pageManager->getPopup(name.toLower()))
        return false;
    pageManager->openPage(name.toLower());
    return true;
}

// The tag is looked up by its lower-cased name, while the messages repeat the name as the caller
// typed it. error is written only on failure and otherwise keeps its old content.
bool Panel::writeTag(const QString& name, const QString& value, QString& error)
{
    Tag* tag = tagManager->getTag(name.toLower());
    if (!tag) {
        error = QStringLiteral("no tag named ") + name;
        return false;
    }
    if (!tag->setValue(QVariant(value))) {
        error = QStringLiteral("tag ") + name + QStringLiteral(" cannot take the value ") + value;
        return false;
    }
    return true;
}

// True while an image of a shown item is still being decoded.
static bool imagesLoading(QQuickItem* item)
{
    // isVisible() is also false for an item under a hidden parent, so a hidden branch is left out
    // whole and an image nobody sees cannot hold up a screenshot.
    if (!item || !item->isVisible())
        return false;
    constexpr int ImageLoading = 2; // QQuickImageBase::Loading
    // The class is private to Qt Quick, so it is matched by name and its status read as a property
    // instead of through a cast.
    if (item->inherits("QQuickImageBase") && item->property("status").toInt() == ImageLoading)
        return true;
    const QList<QQuickItem*> children = item->childItems();
    // Walks the tree depth first and stops at the first image still loading.
    return std::any_of(children.cbegin(), children.cend(), imagesLoading);
}

bool Panel::saveScreenshot(const QString& fileName)
{
    auto* window = qobject_cast<QQuickWindow*>(qmlEngine.rootObjects().value(0));
    if (!window)
        return false;
    window->show();
    // The open page made its content when it opened; pending tag values reach their objects
    // and the images it shows finish decoding (no fixed wait: a limit only for one that hangs).
    guiSubscriptionManager->updateSubscriptions();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QElapsedTimer timer;
    timer.start();
    // Two ways out: no visible image is loading, or 5000 ms have passed. In the second case the
    // picture is taken anyway, with whatever has been decoded.
    while (imagesLoading(window->contentItem()) && timer.elapsed() < 5000) {
        // Half a millisecond of rest keeps the loop from using a whole core. The events must be
        // processed each round, since a finished image reports its new status through them.
        QThread::usleep(500);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Repeated because tag values may have changed while the images were awaited.
    guiSubscriptionManager->updateSubscriptions();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QImage image = window->grabWindow();
    // The software scene graph cannot read back its own window on the offscreen platform;
    // the screen can, from the window's backing store.
    if (image.isNull() && window->screen())
        image = window->screen()->grabWindow(window->winId()).toImage();
    // True only when there is a picture and it was written to the file.
    return !image.isNull() && image.save(fileName, "PNG");
}

QJsonObject Panel::counts() const
{
    QJsonObject counts;
    // The registry always holds the virtual device; the project's own devices are the rest.
    counts.insert(QStringLiteral("devices"), ioDeviceManager->getDevices().size() - 1);
    counts.insert(QStringLiteral("tags"), tagManager->getTags().size());
    // The script counts come from the load report, where a missing key counts as 0; most other
    // numbers are read from the managers at the moment of the call.
    const QMap<QString, int>& loaderCounts = loadReport.getCounts();
    counts.insert(QStringLiteral("globalScripts"), loaderCounts.value(QStringLiteral("globalScripts")));
    counts.insert(QStringLiteral("commandScripts"), loaderCounts.value(QStringLiteral("commandScripts")));
    counts.insert(QStringLiteral("users"), securityManager->getUsers().size());
    counts.insert(QStringLiteral("stringGroups"), stringTable->getStringGroups().size());
    counts.insert(QStringLiteral("alarmGroups"), alarmManager->getAlarmSummaryGroups().size());
    counts.insert(QStringLiteral("alarms"), alarmManager->alarmCount());
    counts.insert(QStringLiteral("dataLoggerModels"), dataLoggerManager->getModels().size());
    counts.insert(QStringLiteral("pages"), pageManager->getPageNames().size());
    counts.insert(QStringLiteral("popups"), pageManager->getPopupNames().size());
    const QMap<QString, int> kinds = guiFactory->getCreatedCounts();
    int objects = 0;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
        // Pages and popups have counts of their own above, so they are left out here: 3 pages, 5
        // lamps and 2 buttons give 7 objects. Lamps are also listed separately below, so the two
        // numbers must not be added.
        if (it.key() != QLatin1String("page") && it.key() != QLatin1String("popup"))
            objects += it.value();
    }
    counts.insert(QStringLiteral("objects"), objects);
    counts.insert(QStringLiteral("lamps"), kinds.value(QStringLiteral("lamp")));
    // Pages of multi page links are built when first shown; these still wait.
    counts.insert(QStringLiteral("waitingLinkedPages"), loader ? loader->waitingLinkedPageCount() : 0);
    counts.insert(QStringLiteral("subscriptions"), loadReport.getSubscriptionCount());
    return counts;
}

QJsonObject Panel::objectsByKind() const
{
    QJsonObject kinds;
    const QMap<QString, int> created = guiFactory->getCreatedCounts();
    for (auto it = created.cbegin(); it != created.cend(); ++it) {
        // Leaves out the same two kinds as counts(), so the values here add up to its "objects"
        // number.
        if (it.key() != QLatin1String("page") && it.key() != QLatin1String("popup"))
            kinds.insert(it.key(), it.value());
    }
    return kinds;
}

} // namespace orvan
