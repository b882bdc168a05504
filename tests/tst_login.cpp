// Operators log in through the panel's login dialog in a real window, with its on-screen keys,
// at an operator's speed: the touch gate offers the login, the level opens controls, logout and
// the idle logout end it, and failed logins lock the name.

#include "PageWindow.h"
#include "StorageTestSupport.h"
#include "XPGTestHarness.h"

#include "gui/input/AbstractKeyboard.h"
#include "security/AuditTrail.h"
#include "security/IdleLogout.h"
#include "security/SecurityUser.h"
#include "tags/AnalogTag.h"
#include "tags/DigitalTag.h"
#include "tags/Tag.h"
#include "tags/TagDataType.h"
#include "tags/TagManager.h"

#include <QQmlComponent>
#include <QQmlProperty>
#include <QSignalSpy>
#include <QtTest>

using namespace orvan;

namespace {

// The gap between two presses of an operator.
constexpr int OperatorPause = 100;

QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name && item->isVisible())
        return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The page of tests/fixtures/xpg/login.XPG.xml with its tags, users of levels 2 and 3, and
// the login dialog over it, offered for every refused touch as the panel window does.
class LoginPanel : public XPGTestHarness
{
public:
    LoginPanel()
    {
        QVariant off(false), zero(0.0);
        tags.init({ new DigitalTag(QStringLiteral("pump.run"), TagDataType::Bool, off, false, QString()),
                    new DigitalTag(QStringLiteral("purge.run"), TagDataType::Bool, off, false, QString()),
                    new AnalogTag(QStringLiteral("tank.level"), TagDataType::Float, zero, false, QString(), 0, 100,
                                  false, false, 1, 0) });
        scriptManager.setTagManager(&tags);
        securityManager.registerUser(new SecurityUser(QStringLiteral("viewer"), QStringLiteral("look"), 1));
        securityManager.registerUser(new SecurityUser(QStringLiteral("operator"), QStringLiteral("pump42"), 2));
        securityManager.registerUser(new SecurityUser(QStringLiteral("engineer"), QStringLiteral("Eng!"), 3));
    }

    ~LoginPanel() { scriptManager.waitForIdle(); }

    bool build()
    {
        if (!parseError(QStringLiteral("login.XPG.xml")).isEmpty())
            return false;
        for (Subscription* subscription : qAsConst(parser->getSubscriptions())) {
            if (Tag* tag = tags.getTag(subscription->getTagName()))
                tag->addSubscription(*subscription);
        }
        shown.reset(new PageWindow(*this));
        shown->window.resize(800, 480);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/LoginDialog.qml")));
        dialog = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            { { QStringLiteral("security"), QVariant::fromValue<QObject*>(&securityManager) } }));
        if (!dialog) {
            qWarning() << component.errors();
            return false;
        }
        // The window owns the dialog, as the panel window's QML does.
        dialog->setParent(shown->window.contentItem());
        dialog->setParentItem(shown->window.contentItem());
        dialog->setSize(QSizeF(800, 480));
        QObject::connect(&securityManager, &SecurityManager::touchRefused, dialog, [this](int level) {
            QMetaObject::invokeMethod(dialog, "offer", Q_ARG(QVariant, level));
        });
        return shown->exposed;
    }

    bool dialogShown() const { return dialog && dialog->isVisible(); }
    QString dialogMessage() const { return findItem(dialog, QStringLiteral("loginMessage"))->property("text").toString(); }

    // A tap on the named item of the dialog; false when it shows none.
    bool tapDialog(const QString& name)
    {
        // The pause also lets the dialog lay out what it just showed.
        QTest::qWait(OperatorPause);
        QQuickItem* item = findItem(dialog, name);
        if (!item)
            return false;
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(&shown->window, Qt::LeftButton, Qt::NoModifier, centre);
        return true;
    }

    // One character on the dialog's keys: a capital through Shift, a digit or symbol on the
    // symbols keys (the layer key switches between them and the letters).
    bool typeCharacter(const QChar c)
    {
        const QString key(c);
        if (findItem(dialog, QStringLiteral("key ") + key))
            return tapDialog(QStringLiteral("key ") + key);
        const QString lower = key.toLower();
        if (c.isUpper() && findItem(dialog, QStringLiteral("key ") + lower))
            return tapDialog(QStringLiteral("key Shift")) && tapDialog(QStringLiteral("key ") + lower);
        return tapDialog(QStringLiteral("key Symbols")) && tapDialog(QStringLiteral("key ") + key);
    }

    // The password typed key by key on the dialog's keys, then "Enter".
    bool typePassword(const QString& password)
    {
        for (const QChar c : password) {
            if (!typeCharacter(c))
                return false;
        }
        return tapDialog(QStringLiteral("key Enter"));
    }

    bool logInThroughDialog(const QString& user, const QString& password)
    {
        return tapDialog(QStringLiteral("user ") + user) && typePassword(password);
    }

    // A tap on a key of the page's shown entry dialog (keypad or keyboard).
    bool tapEntryKey(const QString& key)
    {
        QTest::qWait(OperatorPause);
        QQuickItem* entry = findItem(shown->window.contentItem(), QStringLiteral("dialog"));
        QQuickItem* item = findItem(entry, QStringLiteral("key ") + key);
        if (!item)
            return false;
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(&shown->window, Qt::LeftButton, Qt::NoModifier, centre);
        return true;
    }

    void tap(int objectIndex)
    {
        QTest::qWait(OperatorPause);
        shown->tap(*object(objectIndex));
        scriptManager.waitForIdle();
    }

    bool value(const QString& tag) const { return tags.getTag(tag)->getValue().toBool(); }

    TagManager tags;
    std::unique_ptr<PageWindow> shown;
    QQuickItem* dialog = nullptr;
};

// An entry as the export lists it, without its time.
QString describe(const AuditTrail::Entry& entry)
{
    return QStringList { entry.event, entry.source, entry.user, QString::number(entry.level), entry.page, entry.object,
                         entry.tag, entry.oldValue, entry.newValue }
        .join(QLatin1Char('|'));
}

void ignoreRefusal(const QString& object, int level, int current)
{
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("login:%1 : touch refused, it needs security level "
                                                                 "%2 and the current user has %3")
                                                      .arg(object).arg(level).arg(current)));
}

} // namespace

class tst_Login : public QObject
{
    Q_OBJECT

private slots:
    void refusedTouchOffersLoginThatOpensTheLevel();
    void dialogFillsTheWindowWithItsKeysInside_data();
    void dialogFillsTheWindowWithItsKeysInside();
    void logoutEndsTheLevel();
    void idleLogoutEndsTheLevelAndClosesItsDialog();
    void fiveWrongPasswordsLockTheName();
    void auditTrailRecordsWhoDidWhat();
};

void tst_Login::refusedTouchOffersLoginThatOpensTheLevel()
{
    LoginPanel panel;
    QVERIFY(panel.build());
    QVERIFY(!panel.dialogShown());

    ignoreRefusal(QStringLiteral("start"), 2, 0);
    panel.tap(1);
    QVERIFY(!panel.value(QStringLiteral("pump.run")));
    QTRY_VERIFY(panel.dialogShown());
    QCOMPARE(panel.dialogMessage(), QStringLiteral("This needs level 2. Log in?"));

    QVERIFY(panel.logInThroughDialog(QStringLiteral("operator"), QStringLiteral("pump42")));
    QTRY_VERIFY(!panel.dialogShown());
    QCOMPARE(panel.securityManager.currentUserName(), QStringLiteral("operator"));

    // Level 2 now acts; level 3 is still refused and offers the login again.
    panel.tap(1);
    QTRY_VERIFY(panel.value(QStringLiteral("pump.run")));
    ignoreRefusal(QStringLiteral("purge"), 3, 2);
    panel.tap(2);
    QVERIFY(!panel.value(QStringLiteral("purge.run")));
    QTRY_VERIFY(panel.dialogShown());
    QCOMPARE(panel.dialogMessage(), QStringLiteral("This needs level 3. Log in?"));

    // A password with a shifted key, for the engineer.
    QVERIFY(panel.logInThroughDialog(QStringLiteral("engineer"), QStringLiteral("Eng!")));
    QTRY_VERIFY(!panel.dialogShown());
    panel.tap(2);
    QTRY_VERIFY(panel.value(QStringLiteral("purge.run")));
}

// Filling the panel window as its QML does, whatever the window's size: the frame centred, 96 %
// by 94 % of it, and the user list, the password field and the keys inside the frame.
void tst_Login::dialogFillsTheWindowWithItsKeysInside_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QSizeF>("frameSize");

    QTest::addRow("800 x 480") << QSize(800, 480) << QSizeF(768, 451.2);
    QTest::addRow("1280 x 800") << QSize(1280, 800) << QSizeF(1228.8, 752);
    QTest::addRow("640 x 480") << QSize(640, 480) << QSizeF(614.4, 451.2);
    QTest::addRow("480 x 640, upright") << QSize(480, 640) << QSizeF(460.8, 601.6);
}

void tst_Login::dialogFillsTheWindowWithItsKeysInside()
{
    QFETCH(QSize, windowSize);
    QFETCH(QSizeF, frameSize);

    LoginPanel panel;
    QVERIFY(panel.build());
    QQuickItem* content = panel.shown->window.contentItem();
    QVERIFY(QQmlProperty::write(panel.dialog, QStringLiteral("anchors.fill"), QVariant::fromValue(content)));
    panel.shown->window.resize(windowSize);
    QTRY_COMPARE(content->size(), QSizeF(windowSize));
    QMetaObject::invokeMethod(panel.dialog, "open", Q_ARG(QVariant, QString()));
    QTRY_VERIFY(panel.dialogShown());
    QTest::qWait(OperatorPause); // laid out by the first frames

    const auto sceneRect = [](const QQuickItem* item) {
        return QRectF(item->mapToScene(QPointF(0, 0)), item->size());
    };
    QCOMPARE(sceneRect(panel.dialog), QRectF(QPointF(0, 0), QSizeF(windowSize)));
    QQuickItem* shownFrame = findItem(panel.dialog, QStringLiteral("loginFrame"));
    QVERIFY(shownFrame);
    // Centred to the pixel grid: within half a pixel of the window's centre.
    const QRectF frame = sceneRect(shownFrame);
    QCOMPARE(frame.size(), frameSize);
    const QPointF offCentre = frame.center() - QRectF(QPointF(0, 0), QSizeF(windowSize)).center();
    QVERIFY2(qAbs(offCentre.x()) <= 0.5 && qAbs(offCentre.y()) <= 0.5,
             qPrintable(QStringLiteral("frame centre off by %1, %2").arg(offCentre.x()).arg(offCentre.y())));
    for (const char* name : { "user viewer", "user engineer", "loginPassword", "key q", "key Space", "key Enter",
                              "key Log in", "key Cancel" }) {
        QQuickItem* item = findItem(panel.dialog, QLatin1String(name));
        QVERIFY2(item, name);
        const QRectF placed = sceneRect(item);
        QVERIFY2(!placed.isEmpty() && frame.contains(placed),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4 x %5").arg(QLatin1String(name)).arg(placed.x())
                                .arg(placed.y()).arg(placed.width()).arg(placed.height())));
    }
}

void tst_Login::logoutEndsTheLevel()
{
    LoginPanel panel;
    QVERIFY(panel.build());
    QVERIFY(panel.securityManager.login(QStringLiteral("operator"), QStringLiteral("pump42")));
    QMetaObject::invokeMethod(panel.dialog, "open", Q_ARG(QVariant, QString()));
    QVERIFY(panel.dialogShown());
    QCOMPARE(panel.dialogMessage(), QStringLiteral("Logged in: operator (level 2)"));

    QVERIFY(panel.tapDialog(QStringLiteral("key Log out")));
    QTRY_VERIFY(!panel.dialogShown());
    QCOMPARE(panel.securityManager.currentLevel(), 0);
    ignoreRefusal(QStringLiteral("start"), 2, 0);
    panel.tap(1);
    QVERIFY(!panel.value(QStringLiteral("pump.run")));
}

void tst_Login::idleLogoutEndsTheLevelAndClosesItsDialog()
{
    LoginPanel panel;
    QVERIFY(panel.build());
    IdleLogout idle(&panel.securityManager);
    idle.watch(&panel.shown->window);
    idle.setTimeoutSeconds(0);
    QSignalSpy loggedOut(&panel.securityManager, &SecurityManager::loggedOut);

    QVERIFY(panel.securityManager.login(QStringLiteral("operator"), QStringLiteral("pump42")));
    QVERIFY(!idle.isRunning());
    // The keypad of a level-2 entry is open when the time runs out.
    panel.tap(3);
    AbstractKeyboard* keypad = panel.root->findChild<AbstractKeyboard*>();
    QVERIFY(keypad);
    QTRY_VERIFY(keypad->getVisibility());
    idle.setTimeoutSeconds(1);
    QVERIFY(idle.isRunning());

    QTRY_COMPARE_WITH_TIMEOUT(loggedOut.count(), 1, 5000);
    QCOMPARE(loggedOut.at(0).at(1).value<SecurityManager::LogoutCause>(), SecurityManager::Idle);
    QCOMPARE(panel.securityManager.currentLevel(), 0);
    QTRY_VERIFY(!keypad->getVisibility());
    QVERIFY(!idle.isRunning());

    // A login starts the time again; 0 stops it.
    QVERIFY(panel.securityManager.login(QStringLiteral("operator"), QStringLiteral("pump42")));
    QVERIFY(idle.isRunning());
    idle.setTimeoutSeconds(0);
    QVERIFY(!idle.isRunning());
}

void tst_Login::fiveWrongPasswordsLockTheName()
{
    LoginPanel panel;
    QVERIFY(panel.build());
    QMetaObject::invokeMethod(panel.dialog, "open", Q_ARG(QVariant, QString()));

    for (int attempt = 1; attempt <= SecurityManager::LockoutFailures; ++attempt) {
        QTest::ignoreMessage(QtWarningMsg, "Login failed for user \"operator\"");
        QVERIFY(panel.logInThroughDialog(QStringLiteral("operator"), QStringLiteral("pump41")));
        QVERIFY(panel.dialogShown());
        // The attempt's text is gone from the field and shown nowhere.
        QCOMPARE(findItem(panel.dialog, QStringLiteral("loginPassword"))->property("text").toString(), QString());
        QVERIFY(!panel.dialogMessage().contains(QStringLiteral("pump41")));
    }
    QVERIFY2(panel.dialogMessage().startsWith(QStringLiteral("operator is locked for 30 s")),
             qPrintable(panel.dialogMessage()));

    // The right password is refused while the name is locked; another name is not locked.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Login refused for user \"operator\": locked")));
    QVERIFY(panel.logInThroughDialog(QStringLiteral("operator"), QStringLiteral("pump42")));
    QVERIFY(panel.dialogShown());
    QVERIFY(panel.dialogMessage().contains(QStringLiteral("locked")));
    QCOMPARE(panel.securityManager.currentLevel(), 0);
    QVERIFY(panel.logInThroughDialog(QStringLiteral("viewer"), QStringLiteral("look")));
    QTRY_VERIFY(!panel.dialogShown());
    QCOMPARE(panel.securityManager.currentUserName(), QStringLiteral("viewer"));
}

// Logins, a refused touch and the operator's writes by touch and keypad, in order, with user,
// page and object; a script's write is marked as the script's; no password anywhere.
void tst_Login::auditTrailRecordsWhoDidWhat()
{
    StorageFixture storage;
    storage.start();
    StorageWatcher::instance()->initializeAllStorage();
    const QDateTime begin = QDateTime::currentDateTime();
    LoginPanel panel;
    AuditTrail::instance()->setRecording(true);
    const auto stopRecording = qScopeGuard([] { AuditTrail::instance()->setRecording(false); });
    QVERIFY(panel.build());

    ignoreRefusal(QStringLiteral("start"), 2, 0);
    panel.tap(1);
    QTRY_VERIFY(panel.dialogShown());
    QTest::ignoreMessage(QtWarningMsg, "Login failed for user \"operator\"");
    QVERIFY(panel.logInThroughDialog(QStringLiteral("operator"), QStringLiteral("pump41")));
    QVERIFY(panel.logInThroughDialog(QStringLiteral("operator"), QStringLiteral("pump42")));
    QTRY_VERIFY(!panel.dialogShown());
    panel.tap(1);
    QTRY_VERIFY(panel.value(QStringLiteral("pump.run")));
    panel.tap(3);
    QVERIFY(panel.tapEntryKey(QStringLiteral("4")));
    QVERIFY(panel.tapEntryKey(QStringLiteral("2")));
    QVERIFY(panel.tapEntryKey(QStringLiteral("Enter")));
    QTRY_COMPARE(panel.tags.getTag(QStringLiteral("tank.level"))->getValue().toDouble(), 42.0);
    panel.securityManager.logout();
    panel.scriptManager.runCmd(QStringLiteral("tag.setTag('purge.run', true);"), QString());
    QVERIFY(panel.scriptManager.waitForIdle());
    QVERIFY(storage.flush());

    const QList<AuditTrail::Entry> entries = AuditTrail::instance()->readEntries(begin, QDateTime::currentDateTime());
    QStringList described;
    for (const AuditTrail::Entry& entry : entries) {
        described.append(describe(entry));
        QVERIFY(entry.time >= begin);
    }
    const QStringList expected {
        QStringLiteral("refused|||2|login|start|||"),
        QStringLiteral("login failed||operator|0|||||"),
        QStringLiteral("login||operator|2|||||"),
        QStringLiteral("write|operator|operator|0|login|start|pump.run|false|true"),
        QStringLiteral("write|operator|operator|0|login|setpoint|tank.level|0|42"),
        QStringLiteral("logout||operator|2|||||"),
        QStringLiteral("write|script||0|||purge.run|false|true"),
    };
    QCOMPARE(described, expected);
    QVERIFY(!described.join(QString()).contains(QStringLiteral("pump4")));
}

QTEST_MAIN(tst_Login)
#include "tst_login.moc"
