// Users keep only a salted hash of their password; levels decide what may be touched; login
// and logout hand their commands to the script manager.

#include "scripts/ScriptManager.h"
#include "security/SecurityManager.h"
#include "security/SecurityUser.h"
#include "tags/AnalogTag.h"
#include "tags/StringTag.h"
#include "tags/TagDataType.h"
#include "tags/TagManager.h"

#include <QSignalSpy>
#include <QtTest>

// The tests build users directly in code, register them with a SecurityManager and watch its
// state, its signals and the log while they log in and out. Where commands have to run, a
// ScriptManager with a small set of tags is joined to it, and the tag values show what the scripts
// did. The order within a test matters: expected warnings are announced before the call that logs
// them, and signal spies are created once the setup is done, so that they count just the steps
// under test.
class tst_Security : public QObject
{
    Q_OBJECT

private slots:
    void passwordIsKeptHashed();
    void checkPassword_data();
    void checkPassword();
    void permissionCheck_data();
    void permissionCheck();
    void loginAndLogoutCommands();
    void failedLoginChangesNothing();
    void loginCommandRunsInScriptManager();
    void laterUserReplacesEarlier();
    void scriptsLogInAndOutFromWorkers();
    void failuresInARowLockTheName();
};

void tst_Security::passwordIsKeptHashed()
{
    const QString password = QStringLiteral("secret");
    SecurityUser first(QStringLiteral("op"), password, 1);
    SecurityUser second(QStringLiteral("op2"), password, 1);

    // Checked first, because an empty hash would pass the next check without proving anything.
    QVERIFY(!first.getPasswordHash().isEmpty());
    QVERIFY(!first.getPasswordHash().contains(password.toUtf8()));
    // A lower bound, so a longer salt also passes.
    QVERIFY(first.getSalt().size() >= 16);
    // Random salts: the same password gives different hashes.
    QVERIFY(first.getSalt() != second.getSalt());
    QVERIFY(first.getPasswordHash() != second.getPasswordHash());
}

// The rows pin down an exact comparison: no case folding, no trimming, no match on a prefix. An
// empty attempt is accepted only where the password itself is empty. The non-ASCII rows rely on
// this source being saved as UTF-8, which is how QString decodes plain literals.
void tst_Security::checkPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("attempt");
    QTest::addColumn<bool>("accepted");

    QTest::addRow("same text") << "secret" << "secret" << true;
    QTest::addRow("other case") << "secret" << "Secret" << false;
    QTest::addRow("trailing blank") << "secret" << "secret " << false;
    QTest::addRow("prefix") << "secret" << "secre" << false;
    QTest::addRow("empty attempt") << "secret" << "" << false;
    QTest::addRow("empty password") << "" << "" << true;
    QTest::addRow("non-ASCII") << "pässwörd" << "pässwörd" << true;
    QTest::addRow("non-ASCII differs") << "pässwörd" << "passwort" << false;
}

void tst_Security::checkPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, attempt);
    QFETCH(bool, accepted);

    const SecurityUser user(QStringLiteral("op"), password, 1);
    QCOMPARE(user.checkPassword(attempt), accepted);
}

// All rows follow one rule: a level is allowed if it is not above the current user's, and nobody
// counts as 0. The engineer at 3 passes 2 and 3, the operator at 1 fails 2, and -1 passes even
// with nobody logged in, since -1 is below 0.
void tst_Security::permissionCheck_data()
{
    QTest::addColumn<QString>("loggedIn"); // empty: nobody
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("allowed");

    QTest::addRow("level 0, nobody") << "" << 0 << true;
    QTest::addRow("level 1, nobody") << "" << 1 << false;
    QTest::addRow("level 0, operator") << "operator" << 0 << true;
    QTest::addRow("below the user's level") << "engineer" << 2 << true;
    QTest::addRow("at the user's level") << "engineer" << 3 << true;
    QTest::addRow("above the user's level") << "operator" << 2 << false;
    QTest::addRow("negative level, nobody") << "" << -1 << true;
}

void tst_Security::permissionCheck()
{
    QFETCH(QString, loggedIn);
    QFETCH(int, level);
    QFETCH(bool, allowed);

    orvan::SecurityManager security;
    security.registerUser(new SecurityUser(QStringLiteral("operator"), QStringLiteral("op"), 1));
    security.registerUser(new SecurityUser(QStringLiteral("engineer"), QStringLiteral("eng"), 3));
    // An empty name takes neither branch and leaves nobody logged in. QVERIFY expands to a single
    // statement, which is why it can stand before the else without braces.
    if (loggedIn == QLatin1String("operator"))
        QVERIFY(security.login(loggedIn, QStringLiteral("op")));
    else if (loggedIn == QLatin1String("engineer"))
        QVERIFY(security.login(loggedIn, QStringLiteral("eng")));

    QCOMPARE(security.permissionCheck(level), allowed);
}

void tst_Security::loginAndLogoutCommands()
{
    orvan::SecurityManager security;
    auto* op = new SecurityUser(QStringLiteral("operator"), QStringLiteral("op"), 1);
    op->setLoginCmd(QStringLiteral("opIn();"));
    op->setLogoutCmd(QStringLiteral("opOut();"));
    auto* eng = new SecurityUser(QStringLiteral("engineer"), QStringLiteral("eng"), 3);
    // The engineer gets no logout command, so that logging him out shows that an unset command
    // sends no request.
    eng->setLoginCmd(QStringLiteral("engIn();"));
    security.registerUser(op);
    security.registerUser(eng);
    // Users come back in the order of registration, as the same pointers.
    QCOMPARE(security.getUsers(), (QList<SecurityUser*>{op, eng}));

    QSignalSpy commands(&security, &orvan::SecurityManager::runCmd);
    QSignalSpy loggedIn(&security, &orvan::SecurityManager::loggedIn);
    QSignalSpy loggedOut(&security, &orvan::SecurityManager::loggedOut);

    QVERIFY(security.login(QStringLiteral("operator"), QStringLiteral("op")));
    QCOMPARE(security.currentUser(), op);
    QCOMPARE(security.currentLevel(), 1);
    // Switching user logs the first one out before the second one's login command.
    QVERIFY(security.login(QStringLiteral("engineer"), QStringLiteral("eng")));
    QCOMPARE(security.currentLevel(), 3);
    security.logout();
    QCOMPARE(security.currentUser(), nullptr);
    QCOMPARE(security.currentLevel(), 0);
    // With nobody logged in this has to do nothing; the count of two for loggedOut below would
    // otherwise be three.
    security.logout();

    // In order: the operator logs in, is logged out by the switch, and the engineer logs in. The
    // engineer's own logout adds no entry. The second argument of the signal is empty in each
    // case.
    const QList<QVariantList> expected = {{"opIn();", ""}, {"opOut();", ""}, {"engIn();", ""}};
    // The conversion gives QCOMPARE two operands of the same type, as a QSignalSpy is a list with
    // more to it.
    QCOMPARE(QList<QVariantList>(commands), expected);
    QCOMPARE(loggedIn.count(), 2);
    QCOMPARE(loggedIn.at(1).at(0).toString(), QStringLiteral("engineer"));
    // One from switching users and one from the first explicit logout.
    QCOMPARE(loggedOut.count(), 2);
    QCOMPARE(loggedOut.at(0).at(0).toString(), QStringLiteral("operator"));
}

void tst_Security::failedLoginChangesNothing()
{
    orvan::SecurityManager security;
    auto* op = new SecurityUser(QStringLiteral("operator"), QStringLiteral("op"), 1);
    op->setLoginCmd(QStringLiteral("opIn();"));
    op->setLogoutCmd(QStringLiteral("opOut();"));
    security.registerUser(op);
    QVERIFY(security.login(QStringLiteral("operator"), QStringLiteral("op")));

    // Created after the successful login, whose own command would otherwise be counted.
    QSignalSpy commands(&security, &orvan::SecurityManager::runCmd);
    QSignalSpy failed(&security, &orvan::SecurityManager::loginFailed);
    // The exact text: the attempted password never appears in the log.
    QTest::ignoreMessage(QtWarningMsg, "Login failed for user \"operator\"");
    QVERIFY(!security.login(QStringLiteral("operator"), QStringLiteral("wrong")));
    // An unknown name gives the same wording as a wrong password, so the log line does not tell
    // the two cases apart.
    QTest::ignoreMessage(QtWarningMsg, "Login failed for user \"nobody\"");
    QVERIFY(!security.login(QStringLiteral("nobody"), QStringLiteral("op")));

    // No command at all means that the operator's logout command did not run either: a failed
    // attempt leaves the present session alone instead of ending it first.
    QCOMPARE(commands.count(), 0);
    QCOMPARE(failed.count(), 2);
    QCOMPARE(security.currentUser(), op);
}

void tst_Security::loginCommandRunsInScriptManager()
{
    orvan::TagManager tags;
    QVariant zero(0);
    tags.init({new orvan::AnalogTag(QStringLiteral("user.level"), orvan::TagDataType::Int32, zero,
                                    false, QString(), 0, 0, false, false, 1, 0)});
    ScriptManager scripts;
    scripts.setTagManager(&tags);
    orvan::SecurityManager security;
    // Both objects live in this thread, so the default connection calls runCmd() directly, inside
    // login() and logout().
    connect(&security, &orvan::SecurityManager::runCmd, &scripts, &ScriptManager::runCmd);

    auto* user = new SecurityUser(QStringLiteral("engineer"), QStringLiteral("eng"), 3);
    user->setLoginCmd(QStringLiteral("tag.setTag('user.level', 3);"));
    user->setLogoutCmd(QStringLiteral("tag.setTag('user.level', 0);"));
    security.registerUser(user);

    QVERIFY(security.login(QStringLiteral("engineer"), QStringLiteral("eng")));
    // Read without waiting: the command has finished by the time login() returns. This differs
    // from the worker tests, which need waitForIdle() first.
    QCOMPARE(tags.getTag(QStringLiteral("user.level"))->getValue(), QVariant(3));
    security.logout();
    // The tag began at 0 too, so this check means something only because 3 was seen in between.
    QCOMPARE(tags.getTag(QStringLiteral("user.level"))->getValue(), QVariant(0));
}

void tst_Security::laterUserReplacesEarlier()
{
    orvan::SecurityManager security;
    security.registerUser(new SecurityUser(QStringLiteral("op"), QStringLiteral("old"), 1));
    // Logged in on purpose, so that the replacement hits the user who is current at that moment.
    QVERIFY(security.login(QStringLiteral("op"), QStringLiteral("old")));
    auto* replacement = new SecurityUser(QStringLiteral("op"), QStringLiteral("new"), 2);
    QTest::ignoreMessage(QtWarningMsg, "User \"op\" is defined twice; the later one is kept");
    security.registerUser(replacement);

    QCOMPARE(security.getUsers(), QList<SecurityUser*>{replacement});
    // Replacing the current user ends the session, so the manager does not go on pointing to the
    // earlier object. The new one has to log in with the new password.
    QCOMPARE(security.currentUser(), nullptr);
    QVERIFY(security.login(QStringLiteral("op"), QStringLiteral("new")));
    QCOMPARE(security.currentLevel(), 2);
}

// security.login/logout/currentUser/currentLevel from a worker thread: the result is the
// script's at once, the signals come on the manager's thread.
void tst_Security::scriptsLogInAndOutFromWorkers()
{
    orvan::TagManager tags;
    QVariant zero(0), empty{QString()};
    tags.init({new orvan::AnalogTag(QStringLiteral("level"), orvan::TagDataType::Int32, zero, false, QString(), 0, 0,
                                    false, false, 1, 0),
               new orvan::StringTag(QStringLiteral("who"), orvan::TagDataType::String, empty, false, QString(), 0)});
    orvan::SecurityManager security;
    ScriptManager scripts;
    scripts.setTagManager(&tags);
    scripts.setSecurityManager(&security);
    security.registerUser(new SecurityUser(QStringLiteral("engineer"), QStringLiteral("eng"), 3));
    QSignalSpy changed(&security, &orvan::SecurityManager::userChanged);
    QThread* signalThread = nullptr;
    connect(&security, &orvan::SecurityManager::loggedIn, this, [&] { signalThread = QThread::currentThread(); });

    QTest::ignoreMessage(QtWarningMsg, "Login failed for user \"engineer\"");
    // The tag starts at 0 and -1 marks a refusal, so the value tells three cases apart: the script
    // did not run, it was refused, or it got in and wrote 1.
    scripts.runCmdInThreadPool(QStringLiteral("tag.setTag('level', security.login('engineer', 'nope') ? 1 : -1);"),
                               QString());
    QVERIFY(scripts.waitForIdle());
    QCOMPARE(tags.getTag(QStringLiteral("level"))->getValue(), QVariant(-1));

    // Level and name are read back within the same script run, so the login has to take effect
    // before the call returns to the script. Here currentUser() gives a name, whereas the C++
    // method gives a pointer.
    scripts.runCmdInThreadPool(QStringLiteral("if (security.login('engineer', 'eng')) {"
                                              " tag.setTag('level', security.currentLevel());"
                                              " tag.setTag('who', security.currentUser()); }"),
                               QString());
    QVERIFY(scripts.waitForIdle());
    QCOMPARE(tags.getTag(QStringLiteral("level"))->getValue(), QVariant(3));
    QCOMPARE(tags.getTag(QStringLiteral("who"))->getValue(), QVariant(QStringLiteral("engineer")));
    // The signal may still wait in this thread's event queue when the script is done, so the check
    // polls while events are processed. A count of 1 also shows that the refused login before it
    // announced no change.
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(signalThread, QThread::currentThread());

    // This goes through the sequential route instead of the thread pool, so both ways of running a
    // script are covered for these calls.
    scripts.runCmdSequentially(QStringLiteral("security.logout(); tag.setTag('level', security.currentLevel());"
                                              " tag.setTag('who', security.currentUser());"),
                               QString());
    QVERIFY(scripts.waitForIdle());
    QCOMPARE(tags.getTag(QStringLiteral("level"))->getValue(), QVariant(0));
    // After the logout a script sees an empty name, the counterpart of the null pointer in C++.
    QCOMPARE(tags.getTag(QStringLiteral("who"))->getValue(), QVariant(QString()));
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(security.currentUser(), nullptr);
}

void tst_Security::failuresInARowLockTheName()
{
    orvan::SecurityManager security;
    // One second keeps the lock short enough for the test to wait until it ends.
    security.setLockoutSeconds(1);
    security.registerUser(new SecurityUser(QStringLiteral("op"), QStringLiteral("right"), 1));
    QSignalSpy locked(&security, &orvan::SecurityManager::nameLocked);
    // Each wrong attempt has to log exactly this warning and return Refused. A mismatch inside the
    // lambda marks the test as failed but leaves just the lambda, so the lines after the call
    // still run.
    const auto fail = [&](const QString& name, int times) {
        for (int i = 0; i < times; ++i) {
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Login failed for user \"%1\"").arg(name)));
            QCOMPARE(security.tryLogin(name, QStringLiteral("wrong")), orvan::SecurityManager::Refused);
        }
    };

    // A success in between starts the count again.
    fail(QStringLiteral("op"), orvan::SecurityManager::LockoutFailures - 1);
    QCOMPARE(security.tryLogin(QStringLiteral("op"), QStringLiteral("right")), orvan::SecurityManager::LoggedIn);
    security.logout();
    fail(QStringLiteral("op"), orvan::SecurityManager::LockoutFailures - 1);
    QCOMPARE(security.lockedSeconds(QStringLiteral("op")), 0);
    QCOMPARE(locked.count(), 0);

    // The failure that reaches the limit is itself still answered with Refused; Locked comes from
    // the next attempt on.
    fail(QStringLiteral("op"), 1);
    QCOMPARE(locked.count(), 1);
    // The time left may already be slightly under a second here, and it still has to read as 1,
    // not 0, while the lock holds.
    QCOMPARE(security.lockedSeconds(QStringLiteral("op")), 1);
    QTest::ignoreMessage(QtWarningMsg, "Login refused for user \"op\": locked for 1 s after failed logins");
    // Even the right password is turned away during the lock, with a result of its own so that a
    // caller can tell it from a wrong password.
    QCOMPARE(security.tryLogin(QStringLiteral("op"), QStringLiteral("right")), orvan::SecurityManager::Locked);
    QCOMPARE(security.currentUser(), nullptr);

    // A name nobody has locks the same way, so a refusal does not tell which names exist.
    fail(QStringLiteral("ghost"), orvan::SecurityManager::LockoutFailures);
    QCOMPARE(security.lockedSeconds(QStringLiteral("ghost")), 1);

    // The limit of 3000 ms leaves room beyond the one-second lock on a slow machine; polling ends
    // as soon as the lock is over.
    QTRY_COMPARE_WITH_TIMEOUT(security.lockedSeconds(QStringLiteral("op")), 0, 3000);
    // The lock runs out by itself: no call is needed to lift it before the name can log in again.
    QCOMPARE(security.tryLogin(QStringLiteral("op"), QStringLiteral("right")), orvan::SecurityManager::LoggedIn);
}

// Runs the tests under a QCoreApplication, which gives the polling macros and queued signals an
// event loop without needing a display.
QTEST_GUILESS_MAIN(tst_Security)
#include "tst_security.moc"
