// The project file parser: settings read from the root, language tag and fonts, the preload
// set, the quick UUID read, missing attributes and bad input.

#include "LegacyXPRParser.h"
#include "buzzer/BuzzerHandler.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "ParserTestSupport.h"

using orvan::BuzzerHandler;
using orvan::LegacyXPRParser;

namespace {

QString fixture(const QString& name)
{
    return fixturePath(QStringLiteral("xpr"), name);
}

} // namespace

// Two things outlive a single test here: the application property "skip-validation" and the
// BuzzerHandler singleton. The property is reset around every test, while the buzzer is not, so a
// test that checks the buzzer first sets it to a known state.
class tst_XPRParser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsProjectSettings();
    void initPageName_data();
    void initPageName();
    void beepParam_data();
    void beepParam();
    void uuidForms_data();
    void uuidForms();
    void sizeThatIsNotANumberIsZero();
    void preloadPagesOnlyWithoutValidation();
    void missingAttributeKeepsEarlierValues_data();
    void missingAttributeKeepsEarlierValues();
    void quickUuidRead();
    void quickUuidReadErrors();
    void badInput_data();
    void badInput();

private:
    // A copy of the valid project file with one root attribute replaced.
    QString projectWith(const QString& attribute, const QString& value);

    // The folder and its copies are deleted together with the test object, after the last test.
    QTemporaryDir temp;
    // Counts over the whole run, so each copy gets its own file name and no data row reads the
    // file of an earlier one.
    int copies = 0;
};

void tst_XPRParser::init()
{
    // An invalid QVariant removes the dynamic property. Files are then validated, which the tests
    // expecting "is not valid" rely on without setting anything themselves.
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
}

// Runs after a failed test as well, so a test may switch validation off and return early without
// affecting the next one.
void tst_XPRParser::cleanup()
{
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
}

// Returns an empty string when the project file cannot be opened, the attribute is not in it or
// the copy cannot be written. Callers must check for that before parsing.
QString tst_XPRParser::projectWith(const QString& attribute, const QString& value)
{
    QFile source(fixture(QStringLiteral("project.XPR.xml")));
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(source.readAll());
    // The leading blank ties the match to a whole attribute name: " UUID=" does not match inside a
    // longer name that merely ends in UUID. The value part runs up to the next double quote.
    const QRegularExpression pattern(QLatin1Char(' ') + attribute + QStringLiteral("=\"[^\"]*\""));
    // Without this check a misspelt attribute would yield an unchanged copy, and the test would
    // quietly check the original value.
    if (!text.contains(pattern))
        return QString();
    // Escaping turns characters such as quotes, "<" and "&" into entities, so the copy stays
    // well-formed XML whatever value a test passes.
    text.replace(pattern, QLatin1Char(' ') + attribute + QStringLiteral("=\"") + value.toHtmlEscaped()
                 + QLatin1Char('"'));
    const QString path = temp.filePath(QStringLiteral("copy%1.XPR.xml").arg(++copies));
    QFile copy(path);
    if (!copy.open(QIODevice::WriteOnly))
        return QString();
    // The file is flushed and closed when "copy" goes out of scope on return, so the caller's
    // parser sees the complete text.
    copy.write(text.toUtf8());
    return path;
}

void tst_XPRParser::readsProjectSettings()
{
    // Switched off first, so that finding it enabled below proves that the parse did it.
    BuzzerHandler::instance()->setEnable(false);
    LegacyXPRParser parser;
    // The schema path is available before anything has been parsed.
    QCOMPARE(parser.getXSDFilePath(), QStringLiteral(":/xsd/XPR.xsd"));
    parser.parse(fixture(QStringLiteral("project.XPR.xml")));

    QCOMPARE(parser.getInitPageName(), QStringLiteral("main"));
    QCOMPARE(parser.getWindowWidth(), 800);
    QCOMPARE(parser.getWindowHeight(), 480);
    QCOMPARE(parser.getUUID(), QUuid(QStringLiteral("6f1c2a9e-3b4d-4e5f-8a7b-1c2d3e4f5a6b")));
    QVERIFY(BuzzerHandler::instance()->isEnabled());
    QCOMPARE(parser.getMultiLanguageSelectorTagName(), QStringLiteral("system.language"));

    // FontOffset3 is empty: that column has no entry.
    const QHash<int, QString> expectedFonts = {
        {0, "DejaVu Sans"}, {1, "DejaVu Serif"}, {2, "Liberation Sans"}, {4, "Noto Sans"},
        {5, "Noto Serif"}, {6, "Noto Mono"}, {7, "FreeSans"}, {8, "FreeSerif"}, {9, "FreeMono"}};
    // Ten font attributes, 0 to 9, give nine entries: an empty one is left out of the map and not
    // stored as an empty name.
    QCOMPARE(*parser.getMultiLanguageFonts(), expectedFonts);
    // The loader hands on the parser's own map, not a copy.
    parser.getMultiLanguageFonts()->insert(3, QStringLiteral("Added"));
    QCOMPARE(parser.getMultiLanguageFonts()->value(3), QStringLiteral("Added"));
    // The valid project has nothing to preload; the entries need a file that does not pass
    // validation, which has its own test below.
    QVERIFY(parser.getPreloadPages().isEmpty());
}

void tst_XPRParser::initPageName_data()
{
    // The name is lower-cased and cut at the first ".xpg", in whatever case that is written.
    // "Alarm.XPG.xml" loses ".XPG.xml" and becomes "alarm". "a.xpg.xpg" becomes "a", where a cut
    // at the last suffix would leave "a.xpg". "Line.1" contains no such suffix and is only
    // lower-cased.
    QTest::addColumn<QString>("initPage");
    QTest::addColumn<QString>("name");
    QTest::addRow("suffix cut") << "Main.xpg" << "main";
    QTest::addRow("no suffix") << "START" << "start";
    QTest::addRow("cut at the first suffix") << "a.xpg.xpg" << "a";
    QTest::addRow("file name") << "Alarm.XPG.xml" << "alarm";
    QTest::addRow("other dots kept") << "Line.1" << "line.1";
    QTest::addRow("empty") << "" << "";
}

void tst_XPRParser::initPageName()
{
    QFETCH(QString, initPage);
    QFETCH(QString, name);
    const QString path = projectWith(QStringLiteral("InitPage"), initPage);
    // An empty path means that the copy could not be made, which is a problem of the test setup
    // and not of the parser.
    QVERIFY(!path.isEmpty());
    LegacyXPRParser parser;
    // Validation is on, so every value in the table must also pass the schema; otherwise parse
    // would throw here.
    parser.parse(path);
    QCOMPARE(parser.getInitPageName(), name);
}

void tst_XPRParser::beepParam_data()
{
    // The attribute is compared as text with exactly "1". A numeric conversion would also accept
    // "01", so these rows keep the comparison from being turned into one.
    QTest::addColumn<QString>("beepParam");
    QTest::addColumn<bool>("enabled");
    QTest::addRow("1") << "1" << true;
    QTest::addRow("0") << "0" << false;
    QTest::addRow("leading zero") << "01" << false;
    QTest::addRow("leading blank") << " 1" << false;
    QTest::addRow("2") << "2" << false;
}

void tst_XPRParser::beepParam()
{
    QFETCH(QString, beepParam);
    QFETCH(bool, enabled);
    const QString path = projectWith(QStringLiteral("BeepParam"), beepParam);
    QVERIFY(!path.isEmpty());
    // The buzzer starts in the opposite state, so both outcomes need an action by the parser. With
    // "0" it starts enabled and must be switched off, not just left alone.
    BuzzerHandler::instance()->setEnable(!enabled);
    LegacyXPRParser parser;
    parser.parse(path);
    QCOMPARE(BuzzerHandler::instance()->isEnabled(), enabled);
}

void tst_XPRParser::uuidForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QUuid>("uuid");
    // The id that the first three rows share: braces and letter case make no difference to QUuid.
    // Text that is not a UUID gives the null UUID and no error.
    const QUuid id(QStringLiteral("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"));
    QTest::addRow("braces") << "{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}" << id;
    QTest::addRow("no braces") << "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d" << id;
    QTest::addRow("upper case") << "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D" << id;
    QTest::addRow("not a UUID") << "project-7" << QUuid();
    QTest::addRow("empty") << "" << QUuid();
}

// The full parse and the quick read agree on every form.
void tst_XPRParser::uuidForms()
{
    QFETCH(QString, text);
    QFETCH(QUuid, uuid);
    const QString path = projectWith(QStringLiteral("UUID"), text);
    QVERIFY(!path.isEmpty());
    LegacyXPRParser parser;
    parser.parse(path);
    QCOMPARE(parser.getUUID(), uuid);
    // A second parser does the quick read, so its result cannot come from a field filled by the
    // full parse above.
    QCOMPARE(LegacyXPRParser().parseUUID(path), uuid);
}

void tst_XPRParser::sizeThatIsNotANumberIsZero()
{
    // Validation has to be off for the bad width to reach the number conversion at all.
    QCoreApplication::instance()->setProperty("skip-validation", true);
    LegacyXPRParser parser;
    parser.parse(fixture(QStringLiteral("invalid-width-not-integer.XPR.xml")));
    QCOMPARE(parser.getWindowWidth(), 0);
    // The height is still read after the bad width, so a failed conversion does not stop the
    // parse.
    QCOMPARE(parser.getWindowHeight(), 480);
}

void tst_XPRParser::preloadPagesOnlyWithoutValidation()
{
    const QString path = fixture(QStringLiteral("invalid-preload.XPR.xml"));
    {
        // First with validation on: the file is refused as a whole and nothing of it reaches the
        // preload set. The block ends this parser's life, so the second half starts with a new
        // one.
        LegacyXPRParser parser;
        QCOMPARE(thrownMessage([&] { parser.parse(path); }), path + QStringLiteral(" is not valid"));
        QVERIFY(parser.getPreloadPages().isEmpty());
    }

    QCoreApplication::instance()->setProperty("skip-validation", true);
    LegacyXPRParser parser;
    parser.parse(path);
    // Only "Page" and "PopUp" children count, names matched case-sensitively.
    const QSet<QString> expected = {QStringLiteral("alarm.xpg.xml"), QStringLiteral("keys.xpg.xml")};
    // Preload entries keep their ".xpg.xml" ending, unlike the name of the initial page, which is
    // cut before it.
    QCOMPARE(parser.getPreloadPages(), expected);
    QCOMPARE(parser.getInitPageName(), QStringLiteral("main"));
    QCOMPARE(*parser.getMultiLanguageFonts(), (QHash<int, QString>{{0, QStringLiteral("Sans")}}));
}

void tst_XPRParser::missingAttributeKeepsEarlierValues_data()
{
    // The rows show the order in which the root's attributes take effect. Page name, size and UUID
    // come before BeepParam, so they are set in both rows. Without BeepParam the buzzer, language
    // tag and fonts are not reached. Without FontOffset9 the buzzer and tag are already set and
    // the map holds the nine fonts 0 to 8.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("initPage");
    QTest::addColumn<bool>("buzzer");
    QTest::addColumn<QString>("languageTag");
    QTest::addColumn<int>("fonts");
    QTest::addRow("no BeepParam") << "invalid-no-beepparam.XPR.xml" << "BeepParam is NULL"
                                  << "start" << false << "" << 0;
    QTest::addRow("no FontOffset9") << "invalid-no-fontoffset9.XPR.xml" << "FontOffset9 is NULL"
                                    << "start" << true << "lang" << 9;
}

void tst_XPRParser::missingAttributeKeepsEarlierValues()
{
    QFETCH(QString, file);
    QFETCH(QString, error);
    QFETCH(QString, initPage);
    QFETCH(bool, buzzer);
    QFETCH(QString, languageTag);
    QFETCH(int, fonts);

    QCoreApplication::instance()->setProperty("skip-validation", true);
    // The first row expects false because the parse stops before touching the buzzer, so the
    // starting state must be known.
    BuzzerHandler::instance()->setEnable(false);
    LegacyXPRParser parser;
    // thrownMessage hands the exception back as text, so the same parser can be examined after the
    // failure. Values read before it are not rolled back.
    QCOMPARE(thrownMessage([&] { parser.parse(fixture(file)); }), error);
    QCOMPARE(parser.getInitPageName(), initPage);
    QCOMPARE(parser.getWindowWidth(), 320);
    QCOMPARE(parser.getWindowHeight(), 240);
    QCOMPARE(parser.getUUID(), QUuid(QStringLiteral("6f1c2a9e-3b4d-4e5f-8a7b-1c2d3e4f5a6b")));
    QCOMPARE(BuzzerHandler::instance()->isEnabled(), buzzer);
    QCOMPARE(parser.getMultiLanguageSelectorTagName(), languageTag);
    QCOMPARE(parser.getMultiLanguageFonts()->size(), fonts);
}

void tst_XPRParser::quickUuidRead()
{
    LegacyXPRParser parser;
    // This first read runs with validation on; the files further down do not pass it and need it
    // switched off.
    QCOMPARE(parser.parseUUID(fixture(QStringLiteral("project.XPR.xml"))),
             QUuid(QStringLiteral("6f1c2a9e-3b4d-4e5f-8a7b-1c2d3e4f5a6b")));
    // The quick read leaves the fields alone.
    QVERIFY(parser.getUUID().isNull());
    QVERIFY(parser.getInitPageName().isEmpty());
    QCOMPARE(parser.getWindowWidth(), 0);

    // Another root gives the null UUID, also when it carries a "UUID".
    QCoreApplication::instance()->setProperty("skip-validation", true);
    QCOMPARE(parser.parseUUID(fixture(QStringLiteral("invalid-wrong-root.XPR.xml"))), QUuid());
    // A prefixed root is another element too, as for the full parse, which does not find it.
    const QString prefixed = fixture(QStringLiteral("invalid-prefixed-root.XPR.xml"));
    QCOMPARE(parser.parseUUID(prefixed), QUuid());
    // The full parse reports a missing InitPage, since it finds no root element to read attributes
    // from, where the quick read returns a null UUID without throwing.
    QCOMPARE(thrownMessage([&] { LegacyXPRParser().parse(prefixed); }), QStringLiteral("InitPage is NULL"));
}

void tst_XPRParser::quickUuidReadErrors()
{
    const QString invalid = fixture(QStringLiteral("invalid-order.XPR.xml"));
    // The quick read validates the file too, even though it needs only one attribute of the root.
    QCOMPARE(thrownMessage([&] { LegacyXPRParser().parseUUID(invalid); }),
             invalid + QStringLiteral(" is not valid"));
    QCoreApplication::instance()->setProperty("skip-validation", true);
    QCOMPARE(thrownMessage([&] { LegacyXPRParser().parseUUID(fixture(QStringLiteral("none.XPR.xml"))); }),
             QStringLiteral("Project file does not exist"));
    // The path names the fixture folder itself: it exists, so the first check passes, but a folder
    // cannot be opened as a file. That separates this message from the one for a missing file.
    QCOMPARE(thrownMessage([&] { LegacyXPRParser().parseUUID(QStringLiteral(ORVAN_FIXTURES "/xpr")); }),
             QStringLiteral("Cannot open project file"));
    QCOMPARE(thrownMessage([&] { LegacyXPRParser().parse(fixture(QStringLiteral("none.XPR.xml"))); }),
             QStringLiteral("Project file does not exist"));
}

void tst_XPRParser::badInput_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("skippedError");
    // Tells whether the quick read still finds a UUID with validation skipped. For the truncated
    // and the deeply nested file it does, although the full parse of the same file already fails
    // at its first attribute. The two ways of reading therefore differ on damaged files, and a
    // change to either shows up here.
    QTest::addColumn<bool>("quickUuid");
    QTest::addRow("truncated") << "hostile-truncated.XPR.xml" << "InitPage is NULL" << true;
    QTest::addRow("not XML") << "hostile-not-xml.XPR.xml" << "InitPage is NULL" << false;
    QTest::addRow("not UTF-8") << "hostile-not-utf8.XPR.xml" << "InitPage is NULL" << false;
    QTest::addRow("deep nesting") << "hostile-deep-nesting.XPR.xml" << "InitPage is NULL" << true;
    QTest::addRow("entity expansion") << "hostile-entity-expansion.XPR.xml" << "InitPage is NULL" << false;
    // Its outside DTD would supply the missing BeepParam.
    QTest::addRow("DOCTYPE outside") << "hostile-outside-doctype.XPR.xml" << "InitPage is NULL" << false;
}

// Validated, every bad file is rejected; with validation skipped, the DOM reader refuses what is
// not a plain document, so the first attribute read is missing.
void tst_XPRParser::badInput()
{
    QFETCH(QString, file);
    QFETCH(QString, skippedError);
    QFETCH(bool, quickUuid);
    const QString path = fixture(file);

    // Both entry points must refuse the file with the same message while validation is on. Each
    // call uses its own parser.
    QCOMPARE(thrownMessage([&] { LegacyXPRParser().parse(path); }), path + QStringLiteral(" is not valid"));
    QCOMPARE(thrownMessage([&] { LegacyXPRParser().parseUUID(path); }), path + QStringLiteral(" is not valid"));

    QCoreApplication::instance()->setProperty("skip-validation", true);
    LegacyXPRParser parser;
    QCOMPARE(thrownMessage([&] { parser.parse(path); }), skippedError);
    // Compares only whether a UUID was found, not which one. The parser is the one whose full
    // parse has just thrown, so it must remain usable afterwards.
    QCOMPARE(parser.parseUUID(path).isNull(), !quickUuid);
}

// Creates a QCoreApplication only, as no GUI is needed. It exists before the first init call,
// which uses the application instance without a null check.
QTEST_GUILESS_MAIN(tst_XPRParser)
#include "tst_xprparser.moc"
