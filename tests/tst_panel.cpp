// The panel window as the operator sees it: the load overlay and its bar from the first frame
// to the start page, the fault screen of a project that cannot start, and the notification
// badge with its list, read back from grabs of the window and from synthesized touches.

#include "FaultScreen.h"
#include "IndicatorPlacement.h"
#include "Notifications.h"
#include "OperatorNotices.h"
#include "Panel.h"
#include "PanelRun.h"

#include "LegacyProjectParser.h"
#include "Runtime.h"
#include "gui/GUIManager.h"
#include "gui/GUIObject.h"
#include "gui/PageManager.h"
#include "subscriptions/GUISubscriptionManager.h"
#include "tags/Tag.h"
#include "tags/TagManager.h"

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace orvan;

namespace {

const QColor OverlayColor(QStringLiteral("#202428"));
const QColor BarFillColor(QStringLiteral("#4fa3e0"));
const QColor BarTrackColor(QStringLiteral("#3c444c"));
const QColor FaultHeadColor(QStringLiteral("#b3261e"));

QQuickWindow* windowOf(Panel& panel)
{
    return qobject_cast<QQuickWindow*>(panel.engine()->rootObjects().value(0));
}

QQuickItem* itemNamed(Panel& panel, const char* name)
{
    QQuickWindow* window = windowOf(panel);
    return window ? window->findChild<QQuickItem*>(QLatin1String(name)) : nullptr;
}

// The panel's window, shown as on a panel before the load; null when it is not.
QQuickWindow* shownWindow(Panel& panel)
{
    if (!panel.createWindow())
        return nullptr;
    panel.showWindow();
    return QTest::qWaitForWindowExposed(windowOf(panel)) ? windowOf(panel) : nullptr;
}

// What the window shows now: the software scene graph cannot read its own window back on the
// offscreen platform, the screen can.
QImage grab(QQuickWindow* window)
{
    QImage image = window->grabWindow();
    if (image.isNull() && window->screen())
        image = window->screen()->grabWindow(window->winId()).toImage();
    return image.convertToFormat(QImage::Format_RGB32);
}

bool near(QColor seen, const QColor& expected)
{
    return qAbs(seen.red() - expected.red()) < 12 && qAbs(seen.green() - expected.green()) < 12
            && qAbs(seen.blue() - expected.blue()) < 12;
}

// The drawn items of that name under the item: delegates of views are visual children only.
QList<QQuickItem*> drawnItems(QQuickItem* item, const QString& name)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << drawnItems(child, name);
    }
    return found;
}

QPoint pointIn(QQuickItem* item, qreal xShare)
{
    return item->mapToScene(QPointF(item->width() * xShare, item->height() / 2)).toPoint();
}

// A copy of the minimal project with a page file of that name whose page has an attribute
// value its schema refuses (the start page by default).
bool writeBrokenProject(const QString& target, const QString& brokenPage = QStringLiteral("Main.XPG.xml"))
{
    if (!copyProjectFiles(QStringLiteral(ORVAN_FIXTURES "/projects/minimal"), target))
        return false;
    QFile page(target + QStringLiteral("/Main.XPG.xml"));
    if (!page.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = page.readAll();
    page.close();
    const QByteArray color = "PageColor=\"#ffffff\"";
    if (!text.contains(color))
        return false;
    text.replace(color, "PageColor=\"#zz\"");
    QFile broken(target + QLatin1Char('/') + brokenPage);
    return broken.open(QIODevice::WriteOnly | QIODevice::Truncate) && broken.write(text) == text.size();
}

// What serves each tag now (the open pages' subscriptions among them), and all the panel holds.
QMap<QString, int> servedTags(Panel& panel)
{
    QMap<QString, int> served;
    for (Tag* tag : panel.runtime()->tagManager()->getTags())
        served.insert(tag->getName(), tag->getSubscriptions().size());
    served.insert(QStringLiteral("(GUI subscriptions)"),
                  panel.runtime()->guiSubscriptionManager()->getSubscriptions().size());
    return served;
}

// Opens every page and popup of the names in order, then closes the popups.
void openAll(Panel& panel, const QStringList& names)
{
    for (const QString& name : names)
        QVERIFY2(panel.openPage(name), qPrintable(name));
    PageManager* pages = panel.runtime()->pageManager();
    for (const QString& popup : pages->openPopups())
        pages->closePage(popup);
}

} // namespace

class tst_Panel : public QObject
{
    Q_OBJECT

private slots:
    void progressShownFromFirstFrameToStartPage();
    void faultScreenShowsEveryProblem();
    void laterPagesAreBuiltOnFirstOpening();
    void demoPagesBuiltAndDestroyedAgainAndAgain();
    void laterPageFailureReachesNotificationsAndLog_data();
    void laterPageFailureReachesNotificationsAndLog();
    void repeatsAreCountedAndDismissedStaysDismissed();
    void badgeCountsUnreadAndOpensTheList();
    void deviceOfflineAndBack();
    void refusedTouchInPlainWords();
    void alarmsRaisedAndCleared();
    void indicatorsGoWhereTheyHideNothing_data();
    void indicatorsGoWhereTheyHideNothing();
    void indicatorsLeaveTheDemoClockAlone();
    void valueNotCurrentIsDrawnFaded();
};

void tst_Panel::progressShownFromFirstFrameToStartPage()
{
    Panel panel;
    QQuickWindow* window = shownWindow(panel);
    QVERIFY(window);
    QQuickItem* bar = itemNamed(panel, "loadProgress");
    QVERIFY(bar);

    // Before the load has begun, the overlay and its empty bar are there.
    QTRY_VERIFY(near(grab(window).pixelColor(5, 5), OverlayColor));
    QVERIFY(near(grab(window).pixelColor(pointIn(bar, 0.9)), BarTrackColor));

    // Grabs whenever the load lets events through, that is after each of its steps.
    struct Seen
    {
        QList<bool> overlay; // per grab: the overlay covers the window
        int filling = 0;     // the bar partly filled: its left part lit, its right end not yet
    } seen;
    QTimer grabber;
    grabber.setInterval(0);
    connect(&grabber, &QTimer::timeout, [&] {
        const QImage image = grab(window);
        seen.overlay << near(image.pixelColor(5, 5), OverlayColor);
        seen.filling += near(image.pixelColor(pointIn(bar, 0.02)), BarFillColor)
                        && near(image.pixelColor(pointIn(bar, 0.98)), BarTrackColor) ? 1 : 0;
    });
    grabber.start();
    panel.load(QStringLiteral(ORVAN_SOURCE_DIR "/examples/demo"));
    grabber.stop();
    QVERIFY(panel.report().isCompleted());
    // The overlay stays until the load hands over to the start page, and then never returns.
    const int covered = seen.overlay.indexOf(false) < 0 ? seen.overlay.size() : seen.overlay.indexOf(false);
    QVERIFY2(covered >= 10, qPrintable(QStringLiteral("%1 of %2 grabs").arg(covered).arg(seen.overlay.size())));
    QVERIFY(!seen.overlay.mid(covered).contains(true));
    QVERIFY2(seen.filling >= covered / 2, qPrintable(QStringLiteral("%1 of %2").arg(seen.filling).arg(covered)));

    // Then the start page, with no overlay left over it.
    QTRY_VERIFY(!near(grab(window).pixelColor(window->width() / 2, window->height() / 2), OverlayColor));
    QVERIFY(!itemNamed(panel, "loadOverlay")->isVisible());
}

void tst_Panel::faultScreenShowsEveryProblem()
{
    QTemporaryDir dir;
    QVERIFY(writeBrokenProject(dir.path()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Main.XPG.xml is not valid")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot open (ITF|AIF|LGR).xml file")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot open (ITF|AIF|LGR).xml file")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot open (ITF|AIF|LGR).xml file")));
    Panel panel;
    QVERIFY(panel.createWindow());
    panel.showWindow();
    panel.load(dir.path());
    QVERIFY(!panel.report().isCompleted());

    QQuickItem* fault = itemNamed(panel, "faultScreen");
    QVERIFY(fault);
    QTRY_VERIFY(fault->isVisible());
    QTRY_VERIFY(near(grab(windowOf(panel)).pixelColor(5, 5), FaultHeadColor));

    // Every diagnostic of the report is a row, the schema's complaint first, where --check puts it.
    const QVariantList problems = fault->property("problems").toList();
    QCOMPARE(problems.size(), panel.report().getDiagnostics().size());
    const QVariantMap first = problems.first().toMap();
    QCOMPARE(first.value(QStringLiteral("file")).toString(), QStringLiteral("Main.XPG.xml"));
    QCOMPARE(first.value(QStringLiteral("line")).toInt(), 3);
    QCOMPARE(first.value(QStringLiteral("column")).toInt(), 3);
    QCOMPARE(first.value(QStringLiteral("severity")).toString(), QStringLiteral("error"));
    QVERIFY(first.value(QStringLiteral("reason")).toString().contains(QLatin1String("'#zz' is not accepted")));
    QVERIFY(!first.value(QStringLiteral("reason")).toString().contains(QLatin1String("[facet")));
    QCOMPARE(fault->property("stoppedAt").toString(), QStringLiteral("the step \"page\", file Main.XPG.xml"));

    // The rows are drawn: their reasons are on screen, in plain words, without machine paths.
    QStringList shown;
    for (QQuickItem* text : drawnItems(fault, QStringLiteral("faultReason")))
        shown << text->property("text").toString();
    QVERIFY(shown.contains(first.value(QStringLiteral("reason")).toString()));
    QVERIFY(shown.contains(QStringLiteral("The project has no *.ITF.xml file.")));
    QVERIFY(!shown.join(QLatin1Char('\n')).contains(dir.path()));
}

void tst_Panel::laterPagesAreBuiltOnFirstOpening()
{
    const QString demo = QStringLiteral(ORVAN_SOURCE_DIR "/examples/demo");
    Panel whole;
    QVERIFY(whole.createWindow());
    whole.load(demo);
    QVERIFY(whole.report().isCompleted());
    PageManager* wholePages = whole.runtime()->pageManager();
    QStringList names = wholePages->getPageNames() + wholePages->getPopupNames();
    names.sort();

    Panel panel;
    QVERIFY(panel.createWindow());
    panel.setShowStartPageFirst(true);
    panel.load(demo);
    QVERIFY(panel.report().isCompleted());
    PageManager* pages = panel.runtime()->pageManager();
    QCOMPARE(pages->currentPageName(), wholePages->currentPageName());
    // Only the start page and the preloaded ones are built; the others wait for their opening.
    const int waiting = panel.runtime()->loader()->laterPageCount();
    QVERIFY(waiting > 0);
    QCOMPARE(pages->getPageNames().size() + pages->getPopupNames().size() + waiting, names.size());

    // Opened before the check has read them, each is built at once, as the whole load built it:
    // the same objects, and the page shown.
    QVERIFY(!panel.runtime()->loader()->laterPageCheckFinished());
    openAll(panel, names);
    openAll(whole, names);
    QCOMPARE(panel.runtime()->loader()->laterPageCount(), 0);
    QCOMPARE(panel.objectsByKind(), whole.objectsByKind());
    QCOMPARE(servedTags(panel), servedTags(whole));
    QCOMPARE(pages->currentPageName(), wholePages->currentPageName());
    QVERIFY(pages->currentPage()->isVisible());

    // Opened again, a page is not built twice.
    const QJsonObject built = panel.objectsByKind();
    openAll(panel, names);
    QCOMPARE(panel.objectsByKind(), built);
}

// Twenty panels in a row, each running the demo: every page and popup is built and shown while
// the later pages' check runs on its workers, every page file is then rebuilt in place (the
// old page deleted), everything is opened again, and the panel goes with all its pages. Run
// under ThreadSanitizer, this is the page life cycle across the panel's threads.
void tst_Panel::demoPagesBuiltAndDestroyedAgainAndAgain()
{
    const QString demo = QStringLiteral(ORVAN_SOURCE_DIR "/examples/demo");
    QStringList names;
    {
        Panel whole;
        QVERIFY(whole.createWindow());
        whole.load(demo);
        QVERIFY(whole.report().isCompleted());
        names = whole.runtime()->pageManager()->getPageNames() + whole.runtime()->pageManager()->getPopupNames();
    }
    const QStringList pageFiles = QDir(demo).entryList({ QStringLiteral("*.XPG.xml") }, QDir::Files);
    QVERIFY(!pageFiles.isEmpty());

    for (int round = 0; round < 20; ++round) {
        Panel panel;
        QVERIFY(shownWindow(panel));
        panel.setShowStartPageFirst(true);
        panel.load(demo);
        QVERIFY(panel.report().isCompleted());
        panel.start();
        openAll(panel, names);
        const int objects = panel.runtime()->guiManager()->getGUIObjects().size();
        const QMap<QString, int> served = servedTags(panel);

        int rebuilt = 0;
        for (const QString& file : pageFiles) {
            QStringList problems;
            if (panel.reloadPage(file, &problems))
                ++rebuilt;
            else
                QVERIFY2(problems.value(0).endsWith(QLatin1String("holds trends: the project is loaded again")),
                         qPrintable(file + QLatin1String(": ") + problems.join(QLatin1Char('\n'))));
        }
        QVERIFY(rebuilt > 0);
        openAll(panel, names);
        // The new pages replace the old ones: their objects and subscriptions are gone.
        QCOMPARE(panel.runtime()->guiManager()->getGUIObjects().size(), objects);
        QCOMPARE(servedTags(panel), served);
        QVERIFY(panel.runtime()->pageManager()->currentPage()->isVisible());
    }
}

void tst_Panel::laterPageFailureReachesNotificationsAndLog_data()
{
    QTest::addColumn<bool>("openedBeforeCheck");
    QTest::addRow("found by the check after the first frame") << false;
    QTest::addRow("opened before the check reached it") << true;
}

void tst_Panel::laterPageFailureReachesNotificationsAndLog()
{
    QFETCH(bool, openedBeforeCheck);
    QTemporaryDir dir;
    QVERIFY(writeBrokenProject(dir.path(), QStringLiteral("Later.XPG.xml")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Later.XPG.xml is not valid")));
    for (int missing = 0; missing < 3; ++missing)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot open (ITF|AIF|LGR).xml file")));
    Panel panel;
    QQuickWindow* window = shownWindow(panel);
    QVERIFY(window);
    panel.setShowStartPageFirst(true);
    panel.load(dir.path());
    // The start page is good: the load completes and shows it, whatever a later page holds.
    QVERIFY(panel.report().isCompleted());
    QCOMPARE(panel.runtime()->pageManager()->currentPageName(), QStringLiteral("main"));
    QCOMPARE(panel.notifications().rowCount(), 0);
    if (openedBeforeCheck)
        QVERIFY(!panel.openPage(QStringLiteral("Later")));

    // As the fault screen shows it: file, line and the schema's complaint in plain words.
    const QString expected = QStringLiteral("Page Later cannot be shown: Later.XPG.xml:3: ");
    QTRY_COMPARE(panel.notifications().rowCount(), 1);
    QVERIFY2(panel.notifications().textAt(0).startsWith(expected), qPrintable(panel.notifications().textAt(0)));
    QVERIFY(panel.notifications().textAt(0).contains(QLatin1String("'#zz' is not accepted")));
    bool logged = false;
    for (int row = 0; row < panel.log().rowCount(); ++row)
        logged = logged || panel.log().textAt(row) == panel.notifications().textAt(0).mid(expected.indexOf(QLatin1String("Later.XPG")));
    QVERIFY(logged);
    // The load's own report still holds only the pages it read.
    for (const LoadReport::Diagnostic& diagnostic : panel.report().getDiagnostics())
        QVERIFY(!diagnostic.file.contains(QLatin1String("Later")));

    // Reported once, whichever found it first; the start page stays.
    QTRY_VERIFY(panel.runtime()->loader()->laterPageCheckFinished());
    QVERIFY(!panel.openPage(QStringLiteral("Later")));
    QCOMPARE(panel.notifications().rowCount(), 1);
    QCOMPARE(panel.notifications().repeats(panel.notifications().textAt(0)), 1);
    QCOMPARE(panel.runtime()->pageManager()->currentPageName(), QStringLiteral("main"));
}

void tst_Panel::repeatsAreCountedAndDismissedStaysDismissed()
{
    Notifications list;
    list.post(QStringLiteral("PLC1 is offline"));
    list.post(QStringLiteral("Tank high"));
    list.post(QStringLiteral("PLC1 is offline"));
    // Newest first: the repeat moved its row to the top, counted, not added.
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.textAt(0), QStringLiteral("PLC1 is offline"));
    QCOMPARE(list.repeats(QStringLiteral("PLC1 is offline")), 2);
    QCOMPARE(list.unreadCount(), 2);

    list.markAllRead();
    QCOMPARE(list.unreadCount(), 0);
    list.post(QStringLiteral("Tank high"));
    QCOMPARE(list.unreadCount(), 1);
    QCOMPARE(list.textAt(0), QStringLiteral("Tank high"));

    list.dismiss(0);
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.unreadCount(), 0);
    list.post(QStringLiteral("Tank high"));
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.unreadCount(), 0);
    QVERIFY(list.isDismissed(QStringLiteral("Tank high")));
    QCOMPARE(list.repeats(QStringLiteral("Tank high")), 3);

    // A key names the notification when its wording changes.
    list.post(QStringLiteral("PLC2 offline since 10:00"), QString(), QStringLiteral("plc2"));
    list.post(QStringLiteral("PLC2 offline since 10:05"), QString(), QStringLiteral("plc2"));
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.textAt(0), QStringLiteral("PLC2 offline since 10:05"));

    // The oldest rows go beyond the capacity.
    Notifications small(2);
    for (const char* text : {"a", "b", "c"})
        small.post(QString::fromLatin1(text));
    QCOMPARE(small.rowCount(), 2);
    QCOMPARE(small.textAt(1), QStringLiteral("b"));
    QCOMPARE(small.unreadCount(), 2);
}

void tst_Panel::badgeCountsUnreadAndOpensTheList()
{
    Panel panel;
    QQuickWindow* window = shownWindow(panel);
    QVERIFY(window);

    panel.notifications().post(QStringLiteral("PLC1 is offline since 10:00:00"));
    panel.notifications().post(QStringLiteral("Alarm at 10:00:02: tank high"));
    panel.notifications().post(QStringLiteral("PLC1 is offline since 10:00:00"));
    QQuickItem* badge = itemNamed(panel, "badge");
    QVERIFY(badge);
    QTRY_COMPARE(itemNamed(panel, "badgeCount")->property("text").toString(), QStringLiteral("2"));

    // A corner badge: a few pixels of an 800 x 480 page at its top, beside the user indicator.
    const QRectF area = badge->mapRectToScene(QRectF(0, 0, badge->width(), badge->height()));
    QVERIFY2(area.width() * area.height() <= 40 * 30, qPrintable(QStringLiteral("%1 x %2").arg(area.width()).arg(area.height())));
    QQuickItem* user = itemNamed(panel, "userIndicator");
    QVERIFY(user);
    const QRectF userArea = user->mapRectToScene(QRectF(0, 0, user->width(), user->height()));
    QVERIFY(area.top() < 10 && area.right() <= userArea.left() && area.right() > window->width() - 200);

    // A touch opens the list, newest first, and reads it.
    QQuickItem* list = itemNamed(panel, "operatorList");
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, area.center().toPoint());
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(panel.notifications().unreadCount(), 0);
    QTRY_COMPARE(itemNamed(panel, "badgeCount")->property("text").toString(), QStringLiteral("\u2713"));

    QList<QQuickItem*> rows;
    QTRY_VERIFY((rows = drawnItems(list, QStringLiteral("notificationRow"))).size() == 2);
    std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    QCOMPARE(drawnItems(rows.first(), QStringLiteral("notificationText")).value(0)->property("text").toString(),
             QStringLiteral("PLC1 is offline since 10:00:00"));

    // Dismissed from the list, and the same one again does not come back.
    QQuickItem* dismiss = drawnItems(rows.first(), QStringLiteral("dismiss")).value(0);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, pointIn(dismiss, 0.5));
    QTRY_COMPARE(panel.notifications().rowCount(), 1);
    panel.notifications().post(QStringLiteral("PLC1 is offline since 10:00:00"));
    QCOMPARE(panel.notifications().rowCount(), 1);
    QCOMPARE(panel.notifications().unreadCount(), 0);

    // The author's log opens from the list; warnings reach it, not the operator's list.
    panel.addWarning(QStringLiteral("Start:btnwrite : touch refused"));
    QTRY_COMPARE(panel.log().rowCount(), 1);
    QCOMPARE(panel.notifications().rowCount(), 1);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, pointIn(drawnItems(list, QStringLiteral("otherList")).value(0), 0.5));
    QTRY_VERIFY(itemNamed(panel, "logList")->isVisible());
    QVERIFY(!list->isVisible());
}

void tst_Panel::deviceOfflineAndBack()
{
    Notifications list;
    OperatorNotices notices(list);
    notices.setOfflineGrace(0);
    const QDateTime start(QDate(2027, 1, 1), QTime(10, 0, 0));
    notices.deviceStatusChanged(QStringLiteral("PLC1"), 1, start); // connecting: nothing to say yet
    QCOMPARE(list.rowCount(), 0);
    notices.deviceStatusChanged(QStringLiteral("PLC1"), 2, start.addSecs(1));
    notices.deviceStatusChanged(QStringLiteral("PLC1"), 4, start.addSecs(5)); // still offline
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.textAt(0), QStringLiteral("PLC1 is offline since 10:00:01: no connection can be made to it. "
                                            "Its values on screen are not current."));
    notices.deviceStatusChanged(QStringLiteral("PLC1"), 0, start.addSecs(66));
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.textAt(0), QStringLiteral("PLC1 is back online since 10:01:06 (it was offline for 1 min 5 s)."));
    // Working again is no news; a new outage is.
    notices.deviceStatusChanged(QStringLiteral("PLC1"), 0, start.addSecs(70));
    notices.deviceStatusChanged(QStringLiteral("PLC1"), 3, start.addSecs(80));
    QCOMPARE(list.rowCount(), 3);
    QVERIFY(list.textAt(0).startsWith(QLatin1String("PLC1 is offline since 10:01:20: the connection to it was lost")));

    // With a grace, a connection made again at once is no news; one that stays lost is, from
    // when it was lost.
    Notifications graced;
    OperatorNotices patient(graced);
    patient.setOfflineGrace(50);
    patient.deviceStatusChanged(QStringLiteral("PLC2"), 3, start);
    patient.deviceStatusChanged(QStringLiteral("PLC2"), 0, start);
    QTest::qWait(100);
    QCOMPARE(graced.rowCount(), 0);
    patient.deviceStatusChanged(QStringLiteral("PLC2"), 3, start.addSecs(2));
    QCOMPARE(graced.rowCount(), 0);
    QTRY_COMPARE(graced.rowCount(), 1);
    QVERIFY(graced.textAt(0).startsWith(QLatin1String("PLC2 is offline since 10:00:02")));
}

void tst_Panel::refusedTouchInPlainWords()
{
    Notifications list;
    OperatorNotices notices(list);
    notices.accessRefused(2, 0);
    notices.accessRefused(2, 0);
    notices.accessRefused(3, 1);
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.textAt(1), QStringLiteral("Not allowed: this needs a login with level 2 or higher (nobody is logged in)."));
    QCOMPARE(list.repeats(list.textAt(1)), 2);
    QCOMPARE(list.textAt(0), QStringLiteral("Not allowed: this needs a login with level 3 or higher "
                                            "(the user logged in has level 1)."));
}

void tst_Panel::alarmsRaisedAndCleared()
{
    Notifications list;
    OperatorNotices notices(list);
    AlarmSummaryGroup group;
    group.setGroupIndex(1);
    notices.watchAlarmGroup(group);
    const QDateTime start(QDate(2027, 1, 1), QTime(10, 0, 0));
    const auto event = [](int handler, const QDateTime& at) {
        return QVariantMap{{QStringLiteral("handlerIndex"), handler}, {QStringLiteral("time"), at},
                           {QStringLiteral("description"), QStringLiteral("Tank %1 high").arg(handler)}};
    };

    group.createAlarmSetRow(event(3, start));
    group.createAlarmClearedRow(event(3, start.addSecs(5)));
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.textAt(0), QStringLiteral("Alarm cleared at 10:00:05: Tank 3 high"));
    QCOMPARE(list.textAt(1), QStringLiteral("Alarm at 10:00:00: Tank 3 high"));
    // Acknowledging the cleared row clears nothing again.
    group.acknowledgeRow(group.firstRow());
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.repeats(QStringLiteral("cleared:1:3")), 1);

    // The same alarm raised and cleared again: a new raise, its clear counted on the first.
    group.createAlarmSetRow(event(3, start.addSecs(60)));
    group.createAlarmClearedRow(event(3, start.addSecs(90)));
    QCOMPARE(list.rowCount(), 3);
    QCOMPARE(list.textAt(0), QStringLiteral("Alarm cleared at 10:01:30: Tank 3 high"));
    QCOMPARE(list.repeats(QStringLiteral("cleared:1:3")), 2);
    // A clear whose raise is not kept is told too.
    group.createAlarmClearedRow(event(4, start.addSecs(100)));
    QCOMPARE(list.textAt(0), QStringLiteral("Alarm cleared at 10:01:40: Tank 4 high"));
}

using Obstacles = QList<IndicatorPlacement::Obstacle>;
Q_DECLARE_METATYPE(Obstacles)

void tst_Panel::indicatorsGoWhereTheyHideNothing_data()
{
    QTest::addColumn<QSizeF>("window");
    QTest::addColumn<Obstacles>("obstacles");
    // Where the indicators (150 x 22) must lie entirely.
    QTest::addColumn<QRectF>("within");

    const IndicatorPlacement::Obstacle header{QRectF(0, 0, 800, 44), true};
    const IndicatorPlacement::Obstacle clock{QRectF(540, 0, 252, 44), false};
    const IndicatorPlacement::Obstacle title{QRectF(6, 2, 190, 40), false};
    const IndicatorPlacement::Obstacle footer{QRectF(0, 440, 800, 40), false};
    const IndicatorPlacement::Obstacle leftColumn{QRectF(0, 44, 160, 396), false};
    const IndicatorPlacement::Obstacle rightColumn{QRectF(640, 44, 160, 396), false};
    QTest::newRow("room beside the page") << QSizeF(1024, 600) << Obstacles{clock} << QRectF(800, 0, 224, 40);
    QTest::newRow("room below the page only") << QSizeF(800, 600) << Obstacles{clock} << QRectF(0, 480, 800, 120);
    QTest::newRow("empty page: top right") << QSizeF(800, 480) << Obstacles{} << QRectF(640, 0, 160, 30);
    QTest::newRow("over a backdrop, not its clock") << QSizeF(800, 480) << Obstacles{header, clock, title}
                                                    << QRectF(196, 0, 344, 44);
    QTest::newRow("top full: bottom edge") << QSizeF(800, 480)
                                           << Obstacles{{QRectF(0, 0, 800, 44), false}} << QRectF(0, 44, 800, 436);
    // Only a gap between two columns of objects, above a footer.
    QTest::newRow("a gap at the side") << QSizeF(800, 480)
                                       << Obstacles{{QRectF(0, 0, 800, 44), false}, footer, leftColumn, rightColumn}
                                       << QRectF(160, 44, 480, 396);
    // A line (no area) is seen too.
    QTest::newRow("a line across the corner") << QSizeF(800, 480)
                                              << Obstacles{{QRectF(600, 10, 200, 0), false}} << QRectF(0, 0, 600, 30);
    // Nowhere free: the least hidden, over a row of small lamps rather than the text above.
    Obstacles crowded{{QRectF(0, 0, 800, 440), false}};
    for (int x = 0; x < 800; x += 40)
        crowded.append({QRectF(x, 450, 20, 20), false});
    QTest::newRow("nothing free") << QSizeF(800, 480) << crowded << QRectF(0, 440, 800, 40);
}

void tst_Panel::indicatorsGoWhereTheyHideNothing()
{
    QFETCH(QSizeF, window);
    QFETCH(Obstacles, obstacles);
    QFETCH(QRectF, within);
    const QSizeF size(150, 22);
    const QPointF at = IndicatorPlacement::place(window, QRectF(0, 0, 800, 480), obstacles, size, 2);
    const QRectF area(at, size);
    QVERIFY2(within.contains(area), qPrintable(QStringLiteral("at %1, %2").arg(at.x()).arg(at.y())));
    QVERIFY(QRectF(QPointF(0, 0), window).contains(area));
}

// The demo's header clock looks the same with the indicators shown as without them.
void tst_Panel::indicatorsLeaveTheDemoClockAlone()
{
    Panel panel;
    QQuickWindow* window = shownWindow(panel);
    QVERIFY(window);
    panel.load(QStringLiteral(ORVAN_SOURCE_DIR "/examples/demo"));
    QVERIFY(panel.report().isCompleted());
    QQuickItem* indicators = itemNamed(panel, "operatorIndicators");
    QVERIFY(indicators);
    QTRY_VERIFY(!itemNamed(panel, "loadOverlay")->isVisible());
    QCOMPARE(window->size(), QSize(800, 480));

    // The clock of the header linked at the top of every base page (Header.XPG.xml).
    const QRect clock(540, 0, 252, 44);
    // The clock region with and without the indicators, from grabs within one second of the
    // clock: the first and last (shown) grabs being alike, the middle one is of the same time.
    const auto clockWith = [&](QImage* without) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            indicators->setVisible(true);
            const QImage before = grab(window).copy(clock);
            indicators->setVisible(false);
            *without = grab(window).copy(clock);
            indicators->setVisible(true);
            if (grab(window).copy(clock) == before)
                return before;
        }
        return QImage();
    };
    QTRY_VERIFY(!indicators->mapRectToScene(QRectF(0, 0, indicators->width(), indicators->height())).intersects(clock));
    QImage without;
    const QImage shown = clockWith(&without);
    QVERIFY(!shown.isNull());
    QVERIFY2(shown == without, qPrintable(QStringLiteral("indicators at %1, %2").arg(indicators->x()).arg(indicators->y())));

    // The same check sees indicators put over the clock, where they used to be.
    indicators->setPosition(QPointF(window->width() - indicators->width() - 2, 2));
    const QImage covered = clockWith(&without);
    QVERIFY(!covered.isNull());
    QVERIFY(covered != without);
}

// The mean colour of that part of the window.
QColor meanColour(const QImage& image, const QRect& area)
{
    qint64 red = 0, green = 0, blue = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
        }
    }
    const qint64 count = qMax<qint64>(1, qint64(area.width()) * area.height());
    return QColor(int(red / count), int(green / count), int(blue / count));
}

// A demo lamp as the operator sees it while its tag is current, and while it is not (its
// device offline, as a subscription reports it): faded over what is behind it.
void tst_Panel::valueNotCurrentIsDrawnFaded()
{
    Panel panel;
    QQuickWindow* window = shownWindow(panel);
    QVERIFY(window);
    panel.load(QStringLiteral(ORVAN_SOURCE_DIR "/examples/demo"));
    QVERIFY(panel.report().isCompleted());
    QTRY_VERIFY(!itemNamed(panel, "loadOverlay")->isVisible());

    // A shown lamp, by its item (or the content of its stand-in, made when first shown).
    QList<QQuickItem*> items{window->contentItem()};
    for (int i = 0; i < items.size(); ++i)
        items << items.at(i)->childItems();
    GUIObject* lamp = nullptr;
    QQuickItem* item = nullptr;
    for (QQuickItem* candidate : qAsConst(items)) {
        QObject* owner = candidate->parent();
        if (owner && owner->inherits("orvan::DelayedItem"))
            owner = owner->parent();
        auto* object = qobject_cast<GUIObject*>(owner);
        if (object && object->inherits("orvan::Lamp") && candidate->isVisible() && candidate->opacity() == 1
            && candidate->width() >= 16 && candidate->height() >= 16) {
            lamp = object;
            item = candidate;
            break;
        }
    }
    QVERIFY(lamp);
    const QRect area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect()
                               .intersected(QRect(QPoint(0, 0), window->size()));
    QVERIFY(area.width() >= 16 && area.height() >= 16);
    const QColor fresh = meanColour(grab(window), area);
    item->setVisible(false);
    QColor behind;
    QTRY_VERIFY((behind = meanColour(grab(window), area)) != fresh);
    item->setVisible(true);
    QTRY_COMPARE(meanColour(grab(window), area), fresh);

    QObject source;
    lamp->setSourceCurrent(&source, false);
    QColor stale;
    QTRY_VERIFY((stale = meanColour(grab(window), area)) != fresh);
    // What is behind it shows through: nearer to that than the fresh lamp is, by far.
    const auto distance = [](const QColor& a, const QColor& b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
    };
    QVERIFY2(distance(stale, behind) < distance(fresh, behind) * 0.7,
             qPrintable(QStringLiteral("%1 -> %2 over %3").arg(fresh.name(), stale.name(), behind.name())));

    // Current again: drawn as before.
    lamp->setSourceCurrent(&source, true);
    QTRY_COMPARE(meanColour(grab(window), area), fresh);
}

QTEST_MAIN(tst_Panel)
#include "tst_panel.moc"
