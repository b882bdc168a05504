// The page-link fixture project loaded as the panel loads it and operated in a real window: the
// header linked into every base page, the faceplate a tag chooses among the popups, built only
// when first shown, and the touches, security gate and keypad of the lamps and controls on it.

#include "LegacyProjectParser.h"
#include "Runtime.h"
#include "gui/DelayedItem.h"
#include "gui/GUIFactory.h"
#include "gui/GUIManager.h"
#include "gui/input/Keypad.h"
#include "gui/Lamp.h"
#include "gui/MultiPage.h"
#include "gui/PageManager.h"
#include "scripts/ScriptManager.h"
#include "security/SecurityManager.h"
#include "subscriptions/GUISubscriptionManager.h"
#include "tags/Tag.h"
#include "tags/TagManager.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using namespace orvan;

namespace {

const char* const PanelWindowQml = R"(
import QtQuick 2.12
import QtQuick.Window 2.12
Window {
    width: 800
    height: 480
    function setProgressBarVisible(visible) {}
    function setProgressBar(value) {}
    Item { objectName: "content"; anchors.fill: parent }
}
)";

// The project in a runtime as an embedder has it, with its managers at hand.
struct Panel
{
    bool load()
    {
        QQmlApplicationEngine& engine = *runtime.engine();
        engine.loadData(PanelWindowQml);
        window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (!window || !runtime.load(QStringLiteral(ORVAN_FIXTURES "/projects/pagelinks")))
            return false;
        window->show();
        return QTest::qWaitForWindowExposed(window);
    }
    LegacyProjectParser& loader() const { return *runtime.loader(); }

    // As a device or another panel would: the value reaches the objects with the next frame.
    void write(const QString& tagName, const QVariant& value)
    {
        QVERIFY(tagManager.getTag(tagName));
        QVERIFY(tagManager.getTag(tagName)->setValue(value));
        guiSubscriptionManager.updateSubscriptions();
    }

    QVariant value(const QString& tagName)
    {
        guiSubscriptionManager.updateSubscriptions();
        Tag* tag = tagManager.getTag(tagName);
        return tag ? tag->getValue() : QVariant();
    }

    Page* pageOf(MultiPage& container, int pageNumber)
    {
        guiSubscriptionManager.updateSubscriptions();
        return container.getPage(pageNumber);
    }

    MultiPage* faceplates() const
    {
        const QList<GUIObject*> found = guiManager.getGUIObjects(QStringLiteral("faces"));
        return found.size() == 1 ? qobject_cast<MultiPage*>(found.first()) : nullptr;
    }

    // The object of that name that the operator sees: each linked copy of a page has its own.
    GUIObject* shown(const QString& name) const
    {
        GUIObject* seen = nullptr;
        for (GUIObject* object : guiManager.getGUIObjects(name)) {
            if (object->getItem() && object->getItem()->isVisible()) {
                if (seen)
                    return nullptr;
                seen = object;
            }
        }
        return seen;
    }

    // Where the operator touches it, once it is drawn: an object of a page built while shown
    // gets its content with a later frame.
    QPoint centreOf(const GUIObject& object) const
    {
        QQuickItem* item = object.getItem();
        if (auto* delayed = qobject_cast<DelayedItem*>(item)) {
            if (!QTest::qWaitFor([delayed] { return delayed->getContent() != nullptr; }))
                return QPoint(-1, -1);
            item = delayed->getContent();
        }
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    void tap(const GUIObject& object)
    {
        const QPoint at = centreOf(object);
        QVERIFY2(at.x() >= 0, "never drawn");
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(scriptManager.waitForIdle());
    }

    QString textOf(const GUIObject& object) const { return object.property("textContent").toString(); }

    Runtime runtime;
    TagManager& tagManager = *runtime.tagManager();
    GUISubscriptionManager& guiSubscriptionManager = *runtime.guiSubscriptionManager();
    GUIManager& guiManager = *runtime.guiManager();
    PageManager& pageManager = *runtime.pageManager();
    SecurityManager& securityManager = *runtime.securityManager();
    ::ScriptManager& scriptManager = *runtime.scriptManager();
    QQuickWindow* window = nullptr;
};

Lamp* onlyLampOf(Page& page)
{
    const QList<Lamp*> lamps = page.getItem()->findChildren<Lamp*>();
    return lamps.size() == 1 ? lamps.first() : nullptr;
}

} // namespace

class tst_PageLinkPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void faceplateBuiltOnFirstShowFollowsTagsAndTouches();
    void lampsOfTheStartPage();
    void pageOpensWithThePagesItsTagsChoose();
    void closedWithPagesStillWaiting();
};

void tst_PageLinkPanel::faceplateBuiltOnFirstShowFollowsTagsAndTouches()
{
    Panel panel;
    QVERIFY(panel.load());
    QCOMPARE(panel.pageManager.currentPageName(), QStringLiteral("main"));
    MultiPage* faces = panel.faceplates();
    QVERIFY(faces);
    // "face" starts at 1: the jog faceplate is built, the pump and nest faceplates wait.
    QVERIFY(faces->getPage(1));
    QVERIFY(!faces->getPage(2));
    QVERIFY(!faces->getPage(3));
    QCOMPARE(panel.loader().waitingLinkedPageCount(), 4);

    panel.write(QStringLiteral("speed"), 17);
    panel.write(QStringLiteral("face"), 2);
    Page* pump = faces->getPage(2);
    QVERIFY(pump);
    QVERIFY(pump->isVisible());
    QVERIFY(!faces->getPage(1)->isVisible());
    // Its subscriptions were wired after its host opened, and serve it at once.
    GUIObject* speed = panel.shown(QStringLiteral("speeda"));
    QVERIFY(speed);
    QTRY_COMPARE(panel.textOf(*speed), QStringLiteral("17"));
    panel.write(QStringLiteral("speed"), 18);
    QTRY_COMPARE(panel.textOf(*speed), QStringLiteral("18"));

    // A plain touch control writes.
    GUIObject* valve = panel.shown(QStringLiteral("valveopen"));
    QVERIFY(valve);
    panel.tap(*valve);
    QTRY_COMPARE(panel.value(QStringLiteral("valve")), QVariant(true));

    // The lamp and the keypad need level 5: refused without a user, granted to the engineer.
    Lamp* lamp = onlyLampOf(*pump);
    QVERIFY(lamp);
    panel.write(QStringLiteral("pump"), true);
    QTRY_COMPARE(lamp->property("state").toInt(), 1);
    GUIObject* entry = panel.shown(QStringLiteral("levelentry"));
    QVERIFY(entry);
    auto* keypad = pump->getItem()->findChild<Keypad*>();
    QVERIFY(keypad);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("touch refused, it needs security level 5")));
    panel.tap(*lamp);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("touch refused, it needs security level 5")));
    panel.tap(*entry);
    QCOMPARE(panel.value(QStringLiteral("pump")), QVariant(true));
    QVERIFY(!keypad->getVisibility());

    QVERIFY(panel.securityManager.login(QStringLiteral("engineer"), QStringLiteral("5555")));
    panel.tap(*lamp);
    QTRY_COMPARE(panel.value(QStringLiteral("pump")), QVariant(false));
    QTRY_COMPARE(lamp->property("state").toInt(), 0);
    panel.tap(*entry);
    QTRY_VERIFY(keypad->getVisibility());
    QObject* dialog = keypad->getItem()->findChild<QObject*>(QStringLiteral("dialog"));
    QVERIFY(dialog);
    dialog->setProperty("value", QStringLiteral("42"));
    keypad->submit();
    QTRY_COMPARE(panel.value(QStringLiteral("level")).toInt(), 42);

    // The nest faceplate holds its own multi link; both levels wait until shown.
    panel.write(QStringLiteral("sub"), 2);
    panel.write(QStringLiteral("face"), 3);
    Page* nest = faces->getPage(3);
    QVERIFY(nest);
    auto* inner = qobject_cast<MultiPage*>(panel.shown(QStringLiteral("inner")));
    QVERIFY(inner);
    // Its tag is served from the next frame on.
    QTRY_VERIFY(panel.pageOf(*inner, 2));
    GUIObject* innerValve = panel.shown(QStringLiteral("valveopen"));
    QVERIFY(innerValve);
    QVERIFY(innerValve != valve);
    panel.write(QStringLiteral("valve"), false);
    panel.tap(*innerValve);
    QTRY_COMPARE(panel.value(QStringLiteral("valve")), QVariant(true));
    GUIObject* innerSpeed = panel.shown(QStringLiteral("speeda"));
    QVERIFY(innerSpeed);
    QTRY_COMPARE(panel.textOf(*innerSpeed), QStringLiteral("18"));
}

void tst_PageLinkPanel::lampsOfTheStartPage()
{
    Panel panel;
    QVERIFY(panel.load());
    const QList<Lamp*> lamps = panel.pageManager.getPage(QStringLiteral("main"))->getItem()->findChildren<Lamp*>();
    // Four of its own and the one of the jog faceplate shown in it.
    QCOMPARE(lamps.size(), 5);
    auto lampAt = [&](int x, int y) -> Lamp* {
        for (Lamp* lamp : lamps) {
            if (lamp->getX() == x && lamp->getY() == y)
                return lamp;
        }
        return nullptr;
    };
    Lamp* run = lampAt(20, 60);
    Lamp* mode = lampAt(120, 60);
    Lamp* jog = lampAt(220, 60);
    Lamp* next = lampAt(20, 120);
    QVERIFY(run && mode && jog && next);

    // Press writes a constant.
    panel.tap(*run);
    QTRY_COMPARE(panel.value(QStringLiteral("pump")), QVariant(true));
    QTRY_COMPARE(run->property("state").toInt(), 1);

    // Momentary: the press writes 1, the release 0.
    QTest::mousePress(panel.window, Qt::LeftButton, Qt::NoModifier, panel.centreOf(*jog));
    QTRY_COMPARE(panel.value(QStringLiteral("jog")), QVariant(true));
    QTest::mouseRelease(panel.window, Qt::LeftButton, Qt::NoModifier, panel.centreOf(*jog));
    QTRY_COMPARE(panel.value(QStringLiteral("jog")), QVariant(false));

    // The release runs the command script; the value tag picks the state.
    panel.tap(*mode);
    QTRY_COMPARE(panel.value(QStringLiteral("presses")).toInt(), 1);
    for (int state : { 2, 1, 0 }) {
        panel.write(QStringLiteral("mode"), state);
        QTRY_COMPARE(mode->property("state").toInt(), state);
    }

    // Opens another base page, which has the header too.
    panel.tap(*next);
    QTRY_COMPARE(panel.pageManager.currentPageName(), QStringLiteral("second"));
    GUIObject* title = panel.shown(QStringLiteral("title"));
    QVERIFY(title);
    QCOMPARE(panel.textOf(*title), QStringLiteral("PLANT"));
}

// The panel goes away with faceplates never shown: none is built on the way out, when the page
// trees come apart after the loader and their containers seem shown for a moment.
// The values a page's tags hold reach it as it opens, before it shows: its multi links build
// the pages their tags choose, not the ones they start on, and so do the links inside those.
void tst_PageLinkPanel::pageOpensWithThePagesItsTagsChoose()
{
    Panel panel;
    QVERIFY(panel.load());
    MultiPage* faces = panel.faceplates();
    QVERIFY(faces);
    QVERIFY(panel.pageManager.openPage(QStringLiteral("second")));
    // Main is closed: its link hears nothing of these.
    panel.write(QStringLiteral("face"), 3);
    panel.write(QStringLiteral("sub"), 2);
    QVERIFY(!faces->getPage(3));

    QVERIFY(panel.pageManager.openPage(QStringLiteral("main")));
    Page* nest = faces->getPage(3);
    QVERIFY2(nest, "built as Main opened, with no frame in between");
    QVERIFY(nest->isVisible());
    const QList<MultiPage*> inner = nest->getItem()->findChildren<MultiPage*>();
    QCOMPARE(inner.size(), 1);
    QCOMPARE(inner.first()->getCurrentPageNumber(), 2);
    QVERIFY(inner.first()->getPage(2));
    QVERIFY2(!inner.first()->getPage(1), "the page it starts on is never built");
}

void tst_PageLinkPanel::closedWithPagesStillWaiting()
{
    QPointer<MultiPage> faces;
    {
        Panel panel;
        QVERIFY(panel.load());
        faces = panel.faceplates();
        QVERIFY(faces);
        QCOMPARE(panel.loader().waitingLinkedPageCount(), 4);
        QCOMPARE(panel.runtime.guiFactory()->getCreatedCounts().value(QStringLiteral("lamp")), 8);
    }
    QVERIFY(!faces);
}

QTEST_MAIN(tst_PageLinkPanel)
#include "tst_pagelinkpanel.moc"
