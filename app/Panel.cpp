/*
 * Joins the runtime with a window, two notification lists and the load report, largely by passing
 * calls on to the runtime. createWindow() comes first, since showFault(), showWindow() and
 * saveScreenshot() look for the window as the engine's first root object and show nothing without
 * it. Then comes load(), then start(), which connects the notices to the devices and alarm groups
 * now present. A later page that fails goes to the author's log problem by problem, and to the
 * operator's list as one notification.
 */
#include "Panel.h"

#include "FaultScreen.h"
#include "IndicatorPlacement.h"
#include "Notifications.h"
#include "OperatorNotices.h"

#include "LegacyProjectParser.h"
#include "Runtime.h"

#include "alarms/AlarmManager.h"
#include "datalogger/DataLoggerManager.h"
#include "devices/IODeviceManager.h"
#include "gui/GUIFactory.h"
#include "gui/PageManager.h"
#include "security/IdleLogout.h"
#include "security/SecurityManager.h"
#include "storage/StorageWatcher.h"
#include "strings/StringTable.h"
#include "subscriptions/GUISubscriptionManager.h"
#include "tags/Tag.h"
#include "tags/TagManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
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

// The order of the members in the class, not of this list, decides what is made first: the
// notifications must precede the notices, and the runtime the idle logout, as each is handed to
// the next.
Panel::Panel(QObject* parent)
    : QObject(parent)
    , operatorNotifications(new Notifications)
    , authorLog(new Notifications)
    , operatorNotices(new OperatorNotices(*operatorNotifications))
    , panelRuntime(new Runtime)
    , idleLogout(new IdleLogout(panelRuntime->securityManager()))
{
    // Set before createWindow() loads the QML, so that its bindings find the names from the start.
    // The context holds plain pointers; the lists stay owned by this class.
    engine()->rootContext()->setContextProperty(QStringLiteral("operatorNotifications"), operatorNotifications.get());
    engine()->rootContext()->setContextProperty(QStringLiteral("authorLog"), authorLog.get());
    // Connected here, not in start(), so that trouble with storage during a load is told too.
    operatorNotices->watchSecurity(*panelRuntime->securityManager());
    operatorNotices->watchStorage(*StorageWatcher::instance());
}

Panel::~Panel() = default;

void Panel::setIdleLogoutSeconds(int seconds)
{
    idleLogout->setTimeoutSeconds(seconds);
}

QQmlApplicationEngine* Panel::engine()
{
    return panelRuntime->engine();
}

const DataLoggerManager& Panel::dataLoggers() const
{
    return *panelRuntime->dataLoggerManager();
}

const LoadReport& Panel::report() const
{
    return panelRuntime->report();
}

void Panel::setContinueAfterStop(bool enabled)
{
    panelRuntime->setContinueAfterStop(enabled);
}

void Panel::setShowStartPageFirst(bool enabled)
{
    panelRuntime->setShowStartPageFirst(enabled);
    panelRuntime->setLaterPageFailureHandler([this](const LoadReport& pageReport) { reportLaterPage(pageReport); });
}

void Panel::reportLaterPage(const LoadReport& pageReport)
{
    // Each problem as the fault screen lists it, errors first: all of them in the author's log,
    // the first in the operator's notification of the page.
    QStringList texts;
    for (const QVariant& row : FaultScreen::problems(pageReport)) {
        const QVariantMap problem = row.toMap();
        QString where = problem.value(QStringLiteral("file")).toString();
        // With a line number the text reads "file:12: reason", without one "file: reason".
        if (problem.value(QStringLiteral("line")).toInt() > 0)
            where += QLatin1Char(':') + problem.value(QStringLiteral("line")).toString();
        texts.append(where + QLatin1String(": ") + problem.value(QStringLiteral("reason")).toString());
        authorLog->post(texts.last(), QStringLiteral("log"));
    }
    if (texts.isEmpty())
        return;
    // value(0) gives an empty step when the report has none, so the page name is then empty
    // instead of an access past the end. baseName() cuts at the first dot.
    const QString page = QFileInfo(pageReport.getSteps().value(0).file).baseName();
    operatorNotifications->post(QStringLiteral("Page %1 cannot be shown: %2").arg(page, texts.first()),
                                QStringLiteral("fault"));
}

bool Panel::continuesAfterStop() const
{
    return panelRuntime->continuesAfterStop();
}

bool Panel::createWindow()
{
    engine()->load(QUrl(QStringLiteral("qrc:/app/Main.qml")));
    // Every touch and key in the window counts as activity for the idle logout.
    idleLogout->watch(engine()->rootObjects().value(0));
    // A root object that is no QQuickWindow gets no indicator placement, yet the result is still
    // true.
    if (auto* window = qobject_cast<QQuickWindow*>(engine()->rootObjects().value(0)))
        indicatorPlacement.reset(new IndicatorPlacement(*window, *panelRuntime->pageManager()));
    return !engine()->rootObjects().isEmpty();
}

void Panel::showWindow()
{
    if (auto* window = qobject_cast<QQuickWindow*>(engine()->rootObjects().value(0)))
        window->show();
}

void Panel::addWarning(const QString& text)
{
    collectedWarnings.append(text);
    if (bannerEnabled) {
        Notifications* log = authorLog.get();
        // The list may only change on its own thread, so the post waits for that thread's event
        // loop. The lambda holds its own copy of the text, and a call still waiting is dropped if
        // the list is destroyed.
        QMetaObject::invokeMethod(log, [log, text] { log->post(text, QStringLiteral("log")); }, Qt::QueuedConnection);
    }
}

void Panel::showFault(const QString& reason)
{
    QObject* root = engine()->rootObjects().value(0);
    if (!root)
        return;
    const LoadReport& loadReport = report();
    QVariantList problems = FaultScreen::problems(loadReport);
    if (!reason.isEmpty())
        problems.prepend(FaultScreen::problem(QString(), 0, 0, QStringLiteral("error"), reason));
    const QString directory = loadReport.getProjectDirectory();
    const QString project = directory.isEmpty() ? QString() : QDir(directory).dirName();
    // The QML function is found by name and takes its arguments as QVariant, so each must be
    // passed as that type or the call finds no match.
    QMetaObject::invokeMethod(root, "showFault", Q_ARG(QVariant, project),
                              Q_ARG(QVariant, FaultScreen::stoppedAt(loadReport)), Q_ARG(QVariant, problems));
}

// setCheckReferences() must come before this call, which reads the flag on both sides of the load.
// An incomplete load puts up the fault screen, provided createWindow() has made the window.
void Panel::load(const QString& projectDirectory)
{
    // The references come from the load's own reading of the files; the files it did not read
    // are read once it is done.
    ProjectReferences references(projectDirectory);
    if (checkReferences)
        references.startBesideLoad();
    panelRuntime->load(projectDirectory);
    if (checkReferences) {
        projectReferences = references.finish();
        referencesTime = references.milliseconds();
    }
    const QUuid uuid = panelRuntime->projectUuid();
    // toString() of a null uuid would give a row of zeros, so a project without one gets an empty
    // string instead.
    projectUuid = uuid.isNull() ? QString() : uuid.toString(QUuid::WithoutBraces);
    if (!report().isCompleted())
        showFault();
}

// Collects into a report of its own, apart from the one report() returns. Without a loader it
// returns false and adds no problem.
bool Panel::reloadPage(const QString& fileName, QStringList* problems)
{
    LegacyProjectParser* loader = panelRuntime->loader();
    if (!loader)
        return false;
    LoadReport pageReport;
    pageReport.setProjectDirectory(loader->getProjectDirectory());
    pageReport.beginStep(QStringLiteral("page"), fileName);
    try {
        const LoadReport::Recording recording(&pageReport);
        if (loader->reloadPage(fileName))
            return true;
        // Not a failure of the file but a page that is not replaced in place. The load the message
        // speaks of is left to the caller.
        if (problems)
            problems->append(fileName + QLatin1String(" holds trends: the project is loaded again"));
        return false;
    } catch (const QString& message) {
        pageReport.failStep(message);
    } catch (const std::exception& exception) {
        pageReport.failStep(QStringLiteral("Unexpected failure: ") + QString::fromLocal8Bit(exception.what()));
    }
    // Reached only after a failure was caught. The caller may pass null when it wants just the
    // result.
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

void Panel::setServerAccess(const QHostAddress& listenAddress, const QByteArray& token)
{
    panelRuntime->setListenAddress(listenAddress);
    panelRuntime->setServerToken(token);
}

void Panel::setModbusAllowList(const QList<QPair<QHostAddress, int>>& subnets)
{
    panelRuntime->setModbusAllowList(subnets);
}

// Needs the loaded project, whose devices and alarm groups are gone through here. The notices
// connect before the runtime starts, so the first error codes and alarms are not missed.
void Panel::start()
{
    operatorNotices->watchDevices(*panelRuntime->ioDeviceManager());
    operatorNotices->watchAlarms(*panelRuntime->alarmManager());
    panelRuntime->start();
}

void Panel::stop()
{
    panelRuntime->stop();
}

bool Panel::openPage(const QString& name)
{
    PageManager* pages = panelRuntime->pageManager();
    if (!pages->ensurePage(name))
        return false;
    pages->openPage(name.toLower());
    return true;
}

// The lookup uses the lower-case name, the messages the name as given. error is written only on
// failure.
bool Panel::writeTag(const QString& name, const QString& value, QString& error)
{
    Tag* tag = panelRuntime->tagManager()->getTag(name.toLower());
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
    // A hidden item ends the search for its whole subtree, whose items are not shown either.
    if (!item || !item->isVisible())
        return false;
    // QQuickImageBase is a private Qt class, hence the number here and the check by class name
    // below. An image that failed has another status, so it does not hold up the wait.
    constexpr int ImageLoading = 2; // QQuickImageBase::Loading
    if (item->inherits("QQuickImageBase") && item->property("status").toInt() == ImageLoading)
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), imagesLoading);
}

bool Panel::saveScreenshot(const QString& fileName)
{
    auto* window = qobject_cast<QQuickWindow*>(engine()->rootObjects().value(0));
    if (!window)
        return false;
    window->show();
    // The open page made its content when it opened; pending tag values reach their objects
    // and the images it shows finish decoding (no fixed wait: a limit only for one that hangs).
    panelRuntime->guiSubscriptionManager()->updateSubscriptions();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QElapsedTimer timer;
    timer.start();
    // Images finish through events, so each round sleeps half a millisecond and then handles them.
    // After 5000 ms the picture is taken with whatever has arrived.
    while (imagesLoading(window->contentItem()) && timer.elapsed() < 5000) {
        QThread::usleep(500);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // The events handled above may have changed tag values, so these are brought to their objects
    // once more before the grab.
    panelRuntime->guiSubscriptionManager()->updateSubscriptions();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QImage image = window->grabWindow();
    // The software scene graph cannot read back its own window on the offscreen platform;
    // the screen can, from the window's backing store.
    if (image.isNull() && window->screen())
        image = window->screen()->grabWindow(window->winId()).toImage();
    return !image.isNull() && image.save(fileName, "PNG");
}

QJsonObject Panel::counts() const
{
    const Runtime& runtime = *panelRuntime;
    QJsonObject counts;
    // The registry always holds the virtual device; the project's own devices are the rest.
    counts.insert(QStringLiteral("devices"), runtime.ioDeviceManager()->getDevices().size() - 1);
    counts.insert(QStringLiteral("tags"), runtime.tagManager()->getTags().size());
    const QMap<QString, int>& loaderCounts = runtime.report().getCounts();
    counts.insert(QStringLiteral("globalScripts"), loaderCounts.value(QStringLiteral("globalScripts")));
    counts.insert(QStringLiteral("commandScripts"), loaderCounts.value(QStringLiteral("commandScripts")));
    counts.insert(QStringLiteral("users"), runtime.securityManager()->getUsers().size());
    counts.insert(QStringLiteral("stringGroups"), runtime.stringTable()->getStringGroups().size());
    counts.insert(QStringLiteral("alarmGroups"), runtime.alarmManager()->getAlarmSummaryGroups().size());
    counts.insert(QStringLiteral("alarms"), runtime.alarmManager()->alarmCount());
    counts.insert(QStringLiteral("dataLoggerModels"), runtime.dataLoggerManager()->getModels().size());
    counts.insert(QStringLiteral("pages"), runtime.pageManager()->getPageNames().size());
    counts.insert(QStringLiteral("popups"), runtime.pageManager()->getPopupNames().size());
    const QMap<QString, int> kinds = runtime.guiFactory()->getCreatedCounts();
    int objects = 0;
    // Pages and popups are counted above, so they stay out of the sum: page 2, lamp 5 and button 3
    // give 8 objects. The lamps reported below are part of that sum.
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
        if (it.key() != QLatin1String("page") && it.key() != QLatin1String("popup"))
            objects += it.value();
    }
    counts.insert(QStringLiteral("objects"), objects);
    counts.insert(QStringLiteral("lamps"), kinds.value(QStringLiteral("lamp")));
    // Pages of multi page links are built when first shown; these still wait.
    counts.insert(QStringLiteral("waitingLinkedPages"), runtime.loader() ? runtime.loader()->waitingLinkedPageCount() : 0);
    counts.insert(QStringLiteral("subscriptions"), runtime.report().getSubscriptionCount());
    return counts;
}

// Leaves out the same kinds as counts(), so the values here add up to its "objects".
QJsonObject Panel::objectsByKind() const
{
    QJsonObject kinds;
    const QMap<QString, int> created = panelRuntime->guiFactory()->getCreatedCounts();
    for (auto it = created.cbegin(); it != created.cend(); ++it) {
        if (it.key() != QLatin1String("page") && it.key() != QLatin1String("popup"))
            kinds.insert(it.key(), it.value());
    }
    return kinds;
}

} // namespace orvan
