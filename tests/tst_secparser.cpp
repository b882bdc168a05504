// The security file parser: users with their levels, login and logout commands taken from the
// command scripts, the subscriptions for the tags those commands read, and the connection
// that lets the security manager have commands run.

#include "LegacySECParser.h"
#include "LegacySIFParser.h"

#include "scripts/Script.h"
#include "scripts/ScriptManager.h"
#include "security/SecurityManager.h"
#include "security/SecurityUser.h"
#include "tags/Subscription.h"
#include "tags/DigitalTag.h"
#include "tags/TagManager.h"

#include <QRegularExpression>
#include <QtTest>

using orvan::LegacySECParser;
using orvan::SecurityManager;
using orvan::Subscription;

namespace {

// The macro is pasted onto "/sec/" as adjacent string literals, so ORVAN_FIXTURES has to be
// defined as a quoted literal, not as a QString or a variable.
QString fixture(const QString& name)
{
    return QStringLiteral(ORVAN_FIXTURES "/sec/") + name;
}

// Keeps the order of getUsers(), so comparing the result checks the sequence of the users and not
// just who is there.
QStringList userNames(const SecurityManager& manager)
{
    QStringList names;
    for (const SecurityUser* user : manager.getUsers())
        names.append(user->getName());
    return names;
}

// The parser reports errors by throwing a QString. Catching it here lets a test compare the text
// like a value, with an empty string standing for a parse that threw nothing. An exception of
// another type passes through to the caller.
QString parseError(LegacySECParser& parser, const QString& file)
{
    try {
        parser.parse(file);
    } catch (const QString& error) {
        return error;
    }
    return QString();
}

// Qt takes a plain function pointer as message handler, which cannot capture state, so the
// messages collect at file level. The list outlives a test and has to be cleared before each use.
QStringList capturedMessages;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedMessages.append(message);
}

} // namespace

// Each test parses a fixture into its own SecurityManager, mostly with the command table that
// init() builds. Tests whose parse yields subscriptions to check store them in the member, because
// cleanup() frees what it finds there.
class tst_SECParser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registersUsersWithCommands();
    void subscribesTagsOfEachCommandUse();
    void commandsFromScriptFile();
    void passwordIsNeitherKeptNorLogged();
    void loginRunsCommandThroughScriptManager();
    void noSchema();
    void errors_data();
    void errors();
    void unreadableInputRegistersNobody_data();
    void unreadableInputRegistersNobody();

private:
    // Keyed by the number that a user's login or logout action gives in the file. The scripts
    // belong to the test: the parser is lent the pointers, and cleanup() deletes them.
    QHash<int, Script*> commands;
    QList<Subscription*> subscriptions;
};

void tst_SECParser::init()
{
    // The commands read two tags, one tag and none, so the list of subscribed tags shows which
    // command was used and how often.
    auto* both = new Script("noname", "tag.setTag(\"login.count\", 1)", Script::Command);
    both->insertUsedTag({"line1.a", "line1.b"});
    auto* logout = new Script("noname", "engineerOut()", Script::Command);
    logout->insertUsedTag({"line1.c"});
    auto* quiet = new Script("noname", "operatorOut()", Script::Command);
    // Key 0 is left out on purpose of the checks below: an action of 0, or one whose text is no
    // number, then finds no command.
    commands = {{2, both}, {3, logout}, {7, quiet}};
}

// Qt Test calls this after each test function and each data row, also after a failure. Both
// containers are emptied after the deletes, since a test that stores no subscriptions would
// otherwise have the previous ones deleted a second time.
void tst_SECParser::cleanup()
{
    qDeleteAll(subscriptions);
    subscriptions.clear();
    qDeleteAll(commands);
    commands.clear();
}

void tst_SECParser::registersUsersWithCommands()
{
    SecurityManager security;
    ScriptManager scripts;
    LegacySECParser parser(&security, &scripts);
    // The table goes in before parse(), which looks the commands up while it builds the users.
    parser.insertCommandScripts(commands);
    parser.parse(fixture("users.SEC.xml"));
    subscriptions = parser.getSubscriptions();

    QCOMPARE(userNames(security), (QStringList{"operator", "engineer", "admin", "guest"}));
    const SecurityUser* op = security.getUser("operator");
    QCOMPARE(op->getLevel(), 1);
    // "LoginAction" 0 names no command here.
    QCOMPARE(op->getLoginCmd(), QString());
    // This text belongs to command 7 alone, so it also proves that the lookup goes by key and not
    // by position in the table.
    QCOMPARE(op->getLogoutCmd(), QString("operatorOut()"));

    const SecurityUser* engineer = security.getUser("engineer");
    QCOMPARE(engineer->getLevel(), 5);
    QCOMPARE(engineer->getLoginCmd(), commands.value(2)->getScript());
    QCOMPARE(engineer->getLogoutCmd(), QString("engineerOut()"));

    const SecurityUser* admin = security.getUser("admin");
    QCOMPARE(admin->getLevel(), 9);
    QCOMPARE(admin->getLoginCmd(), commands.value(2)->getScript());
    QCOMPARE(admin->getLogoutCmd(), commands.value(2)->getScript());

    // Texts that are no number read as 0: level 0, and no command 0.
    const SecurityUser* guest = security.getUser("guest");
    QCOMPARE(guest->getLevel(), 0);
    QCOMPARE(guest->getLoginCmd(), QString());
    QCOMPARE(guest->getLogoutCmd(), QString());
}

void tst_SECParser::subscribesTagsOfEachCommandUse()
{
    SecurityManager security;
    // A null script manager is accepted: users and subscriptions come out the same, there is just
    // nothing to run the commands.
    LegacySECParser parser(&security, nullptr);
    parser.insertCommandScripts(commands);
    parser.parse(fixture("users.SEC.xml"));
    subscriptions = parser.getSubscriptions();

    // The engineer's login and logout, then the admin's login and logout of the same command.
    QStringList tagNames;
    for (const Subscription* subscription : qAsConst(subscriptions)) {
        tagNames.append(subscription->getTagName());
        // With neither a manager nor a QObject parent, nothing else will delete these objects, so
        // whoever takes the list has to do it.
        QVERIFY(!subscription->getManager());
        QVERIFY(!subscription->parent());
    }
    // Command 2 gives two tags and command 3 one: 2 + 1 for the engineer and 2 + 2 for the admin
    // make seven entries. The operator's command 7 reads no tags and adds none. Repeated tags are
    // not merged.
    QCOMPARE(tagNames, (QStringList{"line1.a", "line1.b", "line1.c",
                                    "line1.a", "line1.b", "line1.a", "line1.b"}));

    // Without command scripts nobody gets a command and nothing is subscribed.
    SecurityManager bare;
    LegacySECParser withoutCommands(&bare, nullptr);
    withoutCommands.parse(fixture("users.SEC.xml"));
    QCOMPARE(bare.getUsers().size(), 4);
    QVERIFY(withoutCommands.getSubscriptions().isEmpty());
    QCOMPARE(bare.getUser("admin")->getLoginCmd(), QString());
}

// With the command table of a parsed script file, a login command that runs a program
// subscribes the tags of that program and of the programs it calls.
void tst_SECParser::commandsFromScriptFile()
{
    orvan::LegacySIFParser scriptFile;
    scriptFile.parse(QStringLiteral(ORVAN_FIXTURES "/sif/scripts.SIF.xml"));
    SecurityManager security;
    LegacySECParser parser(&security, nullptr);
    parser.insertCommandScripts(scriptFile.getCommandScripts());
    parser.parse(fixture("script-file-user.SEC.xml"));
    subscriptions = parser.getSubscriptions();

    const SecurityUser* shift = security.getUser("shift");
    // Stops the test here if the user is absent, before the pointer is followed.
    QVERIFY(shift);
    QCOMPARE(shift->getLevel(), 3);
    QCOMPARE(shift->getLoginCmd(), scriptFile.getCommandScripts().value(1)->getScript());
    QCOMPARE(shift->getLogoutCmd(), QString("later"));
    QStringList tagNames;
    for (const Subscription* subscription : qAsConst(subscriptions))
        tagNames.append(subscription->getTagName());
    // Sorting makes the check independent of the order in which the programs' tags were gathered.
    // The comparison is case-sensitive, so the capital in "Line1.Valve" puts it before "cmd.own".
    tagNames.sort();
    QCOMPARE(tagNames, (QStringList{"Line1.Valve", "cmd.own", "helper.level", "line1.motor.speed"}));

    // The script file's tables are not covered by cleanup(), so they are freed here, after the
    // last comparison that reads a script's text.
    qDeleteAll(scriptFile.getGlobalScripts());
    qDeleteAll(scriptFile.getCommandScripts());
}

void tst_SECParser::passwordIsNeitherKeptNorLogged()
{
    SecurityManager security;
    LegacySECParser parser(&security, nullptr);
    parser.insertCommandScripts(commands);
    capturedMessages.clear();
    // Only the parse runs under the capturing handler. Restoring the previous one straight
    // afterwards lets Qt Test see later messages again.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    parser.parse(fixture("users.SEC.xml"));
    qInstallMessageHandler(previous);
    subscriptions = parser.getSubscriptions();

    for (const QString& message : qAsConst(capturedMessages))
        QVERIFY2(!message.contains("op-1234") && !message.contains("eng pass"), qPrintable(message));

    const SecurityUser* op = security.getUser("operator");
    // Accepting the right password shows that the parser did read it from the file; without that,
    // its absence from the log would prove little.
    QVERIFY(op->checkPassword("op-1234"));
    QVERIFY(!op->checkPassword("OP-1234"));
    QVERIFY(!op->getPasswordHash().contains("op-1234"));
    QVERIFY(security.getUser("engineer")->checkPassword("eng pass"));
    // An empty password is a password like any other.
    QVERIFY(security.getUser("admin")->checkPassword(""));
    QVERIFY(!security.getUser("admin")->checkPassword("x"));
}

// The parser connects the security manager's requests to the script manager: logging in runs
// the login command, which writes a tag.
void tst_SECParser::loginRunsCommandThroughScriptManager()
{
    orvan::TagManager tags;
    QVariant off(false);
    // The tag starts as false, so reading true at the end can only come from a write.
    tags.init({new orvan::DigitalTag("login.count", 1, off, false, QString())});
    SecurityManager security;
    ScriptManager scripts;
    scripts.setTagManager(&tags);
    LegacySECParser parser(&security, &scripts);
    parser.insertCommandScripts(commands);
    parser.parse(fixture("users.SEC.xml"));
    subscriptions = parser.getSubscriptions();

    QVERIFY(security.login("engineer", "eng pass"));
    QVERIFY(scripts.waitForIdle());
    // The engineer's login command is number 2, which writes 1, and a digital tag shows that as
    // true. The macro keeps the event loop running while it polls, so a value delivered through a
    // queued call still arrives.
    QTRY_COMPARE(tags.getTag("login.count")->getValue().toBool(), true);
}

void tst_SECParser::noSchema()
{
    SecurityManager security;
    LegacySECParser parser(&security, nullptr);
    QCOMPARE(parser.getXSDFilePath(), QString());
}

// An empty message stands for a parse without error. The last column lists the users expected in
// the manager afterwards, which shows what a failed parse leaves behind.
void tst_SECParser::errors_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("withManager");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("registered");

    QTest::addRow("no security manager") << fixture("users.SEC.xml") << false
                                         << "LegacySECParser not initialized correctly"
                                         << QStringList{};
    // The file is opened before the manager is checked.
    QTest::addRow("missing file is reported first") << fixture("no-such.SEC.xml") << false
                                                    << "Project file does not exist"
                                                    << QStringList{};
    // Users are registered one by one as they are read, and an error does not take back those
    // before it.
    QTest::addRow("attribute missing, earlier users stay")
        << fixture("missing-logout.SEC.xml") << true << "LogoutAction is NULL"
        << QStringList{"first"};
    QTest::addRow("a comment counts as a user") << fixture("comment-in-userlists.SEC.xml")
                                                << true << "UserID is NULL"
                                                << QStringList{"first"};
    QTest::addRow("no UserLists is no error") << fixture("no-userlists.SEC.xml") << true
                                              << QString() << QStringList{};
}

void tst_SECParser::errors()
{
    QFETCH(QString, file);
    QFETCH(bool, withManager);
    QFETCH(QString, message);
    QFETCH(QStringList, registered);

    SecurityManager security;
    // The parser is built outside parseError(), so a null manager has to be accepted by the
    // constructor and reported by parse().
    LegacySECParser parser(withManager ? &security : nullptr, nullptr);
    parser.insertCommandScripts(commands);
    QCOMPARE(parseError(parser, file), message);
    QCOMPARE(userNames(security), registered);
}

void tst_SECParser::unreadableInputRegistersNobody_data()
{
    QTest::addColumn<QString>("file");
    QTest::addRow("not XML") << fixture("hostile-not-xml.SEC.xml");
    QTest::addRow("truncated") << fixture("hostile-truncated.SEC.xml");
    QTest::addRow("external entity") << fixture("hostile-external-entity.SEC.xml");
}

// Unreadable files read as empty documents: no "UserLists", so nobody and no error.
void tst_SECParser::unreadableInputRegistersNobody()
{
    QFETCH(QString, file);
    // An announced message that does not arrive fails the test, so it is announced just for the
    // row that causes it, chosen by the fixture's name, and before the parse.
    if (file.contains("entity"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("declares a DTD or nests too deep"));
    SecurityManager security;
    LegacySECParser parser(&security, nullptr);
    QCOMPARE(parseError(parser, file), QString());
    QVERIFY(security.getUsers().isEmpty());
}

QTEST_GUILESS_MAIN(tst_SECParser)
#include "tst_secparser.moc"
