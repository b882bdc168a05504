// The script file parser: the tables it fills, the tags each script reads through the three
// patterns, and the closure of those tags over the program call graph.

#include "LegacySIFParser.h"

#include "scripts/Script.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QRandomGenerator>
#include <QtTest>

using orvan::LegacySIFParser;

namespace {

// Like its namesake for the security files, but for the folder "sif".
QString fixture(const QString& name)
{
    return QStringLiteral(ORVAN_FIXTURES "/sif/") + name;
}

// Drops order and duplicates, because the order of the tags depends on hash tables. A test that
// cares about duplicates has to look at the size of the list as well.
QSet<QString> usedTags(const Script* script)
{
    const QStringList tags = script->getUsedTags();
    return QSet<QString>(tags.cbegin(), tags.cend());
}

QSet<QString> set(const QStringList& list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

// Parses a file and owns the scripts it made.
struct ParsedFile
{
    LegacySIFParser parser;
    // Runs also when parse() throws or a failed check leaves the test early. The parser is a
    // member and is destroyed after this body, so its tables can still be read here.
    ~ParsedFile()
    {
        qDeleteAll(parser.getGlobalScripts());
        qDeleteAll(parser.getCommandScripts());
    }
};

} // namespace

class tst_SIFParser : public QObject
{
    Q_OBJECT

private slots:
    // Called by Qt Test after each test function and data row, including failed ones.
    void cleanup();

    void dependentTags_data();
    void dependentTags();
    void dependentPrograms_data();
    void dependentPrograms();
    void callScanAgreesWithPattern();

    void readsProgramsAndCommands();
    void closesTagsOverCallGraph_data();
    void closesTagsOverCallGraph();
    void commandsTakeTagsOfCalledPrograms_data();
    void commandsTakeTagsOfCalledPrograms();

    void periodTextGivesZero();
    void longPeriodDoesNotWrap();
    void indentedCdataIsTheSource();
    void notCdataStopsBeforeAnalysis();
    void errors_data();
    void errors();
    void badInputWithoutValidation_data();
    void badInputWithoutValidation();
};

void tst_SIFParser::cleanup()
{
    // The property belongs to the application and would carry over into the next test. An invalid
    // QVariant removes it, which turns validation on again.
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
}

void tst_SIFParser::dependentTags_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("tags");

    QTest::addRow("plain call") << "var s = tag.getTag(\"line1.motor.speed\");"
                                << QStringList{"line1.motor.speed"};
    QTest::addRow("blanks around the dot and inside the parentheses")
        << "tag . getTag ( \"line1.motor.speed\" )" << QStringList{"line1.motor.speed"};
    QTest::addRow("case of the name kept") << "tag.getTag(\"Line1.Valve\")"
                                           << QStringList{"Line1.Valve"};
    // The whole name is refused; the part before the dash is not taken for a tag.
    QTest::addRow("name with a dash is no match") << "tag.getTag(\"bad-name\")" << QStringList{};
    QTest::addRow("single quotes are no match") << "tag.getTag('line1.a')" << QStringList{};
    QTest::addRow("setTag is not a read") << "tag.setTag(\"line1.a\", 1)" << QStringList{};
    // The search itself removes no duplicates. That happens later, when the tags are gathered in
    // sets.
    QTest::addRow("duplicates kept, in order")
        << "tag.getTag(\"b\") + tag.getTag(\"a\") + tag.getTag(\"b\")"
        << QStringList{"b", "a", "b"};
    // Blanks between the parts of a call include line ends, so a call may be spread over several
    // lines.
    QTest::addRow("across lines") << "tag.getTag(\"x\");\n  tag.getTag(\n\"y\"\n)"
                                  << QStringList{"x", "y"};
}

void tst_SIFParser::dependentTags()
{
    QFETCH(QString, source);
    QFETCH(QStringList, tags);
    // Compares lists, so order and repetition count.
    QCOMPARE(orvan::getDependentTags(source), tags);
}

void tst_SIFParser::dependentPrograms_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("programs");

    // The result holds the names from explicit runs, then the names of anything that looks like a
    // call. runScript is itself such a name; it brings tags only if a program is called that.
    QTest::addRow("explicit run first, then the any-call match")
        << "system.runScript(\"Helper\");" << QStringList{"Helper", "runScript"};
    // The dot in the pattern stands for any character, so X is accepted. The any-call search then
    // sees one long word.
    QTest::addRow("any character between system and runScript")
        << "systemXrunScript(\"Helper\")" << QStringList{"Helper", "systemXrunScript"};
    // After "Foo(" the pattern takes everything up to the last ")" of the line, which is "1);
    // Bar(2)". Bar lies inside that match and is not found.
    QTest::addRow("greedy any-call takes the first call of a line")
        << "x = Foo(1); Bar(2)" << QStringList{"Foo"};
    QTest::addRow("one call per line") << "Foo(1);\nBar(2);" << QStringList{"Foo", "Bar"};
    // The argument part cannot cross a line end once it has begun. Blanks directly after the
    // opening parenthesis can.
    QTest::addRow("parenthesis closed on a later line is no call") << "Foo(1,\n2)"
                                                                  << QStringList{};
    // On the first line the match of a reaches to the end and covers the runScript there. The
    // second line has its own match, so runScript appears once, after B and C.
    QTest::addRow("explicit runs all counted before any-call")
        << "a(); system.runScript(\"B\")\nsystem.runScript(\"C\")"
        << QStringList{"B", "C", "a", "runScript"};
}

void tst_SIFParser::dependentPrograms()
{
    QFETCH(QString, source);
    QFETCH(QStringList, programs);
    QCOMPARE(orvan::getDependentPrograms(source), programs);
}

// The call scan replaces the pattern (\w+)(?:\s*\(\s*.*\)), whose backtracking took seconds
// on a line of many "a(": it must find exactly what the pattern finds, on the cases above,
// on blanks and line ends around the parentheses, and on random texts of those characters.
void tst_SIFParser::callScanAgreesWithPattern()
{
    // These two patterns are the reference the scan is measured against. A change to the scan must
    // not be copied into them, or the comparison proves nothing.
    const QString programRun = QStringLiteral("(?:system\\s*.\\s*runScript\\s*\\(\\s*\")([a-zA-Z0-9_.]+)(?:\"\\s*\\))");
    const QString anyCall = QStringLiteral("(\\w+)(?:\\s*\\(\\s*.*\\))");
    // Joins the two results in the order getDependentPrograms() uses: explicit runs first, then
    // any call.
    const auto byPattern = [&](const QString& source) {
        return orvan::runRegEx(programRun, source) + orvan::runRegEx(anyCall, source);
    };
    // Chosen around blanks and line ends: in "Foo (\n\n 2)" the line ends follow the parenthesis
    // and count as blanks, so Foo is found; in "Foo(1,\n2)" the line end comes after an argument,
    // so nothing is.
    QStringList sources{
        "system.runScript(\"Helper\");", "x = Foo(1); Bar(2)", "Foo(1);\nBar(2);", "Foo(1,\n2)",
        "a(); system.runScript(\"B\")\nsystem.runScript(\"C\")", "Foo (\n\n 2)", "Foo\n(x)",
        "Foo(x\r)", "Foo(\r\n)", "a(b(c(d)", "a(b(c(", "f() g()\nh()", "x.y(z) w()", "\u00e9t\u00e9(1)",
        "a\t(\v)", "(a)(b)", "a()b()", "_1(2)3(4)", ""
    };
    // Two hundred openings on one line make the pattern try a great many ways to fail. With the
    // closing parenthesis added below, the same text becomes a single match that starts at the
    // first a.
    QString many;
    for (int i = 0; i < 200; ++i)
        many += QStringLiteral("a(");
    sources << many << many + QLatin1Char(')');
    // Random texts over the characters that matter to the pattern.
    const QString alphabet = QStringLiteral("ab_1 \t\n\r()().\"\u00e9");
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(8);
    for (int i = 0; i < 3000; ++i) {
        QString text;
        // Lengths run from 0 to 23, so the empty text can occur. Both parentheses stand twice in
        // the alphabet, which makes calls more frequent.
        const int length = random.bounded(24);
        for (int c = 0; c < length; ++c)
            text += alphabet.at(random.bounded(alphabet.size()));
        sources << text;
    }
    // Prints the source on failure, since the random text is what is needed to reproduce it.
    for (const QString& source : qAsConst(sources))
        QVERIFY2(orvan::getDependentPrograms(source) == byPattern(source), qPrintable(source));
}

void tst_SIFParser::readsProgramsAndCommands()
{
    ParsedFile file;
    file.parser.parse(fixture("scripts.SIF.xml"));

    // A reference into the parser's table; it stays valid because the file object lives to the end
    // of the test.
    const QHash<QString, Script*>& programs = file.parser.getGlobalScripts();
    QCOMPARE(set(programs.keys()), (QSet<QString>{"Main", "Helper", "Dup"}));

    const Script* main = programs.value("Main");
    QCOMPARE(main->getName(), QString("Main"));
    // The mode is compared as a number, which pins the enumerator values as well as the choice.
    QCOMPARE(int(main->getMode()), 0);
    // Periods are kept in milliseconds.
    QCOMPARE(main->getPeriod(), 2000);
    QVERIFY(main->getScript().startsWith("var s = tag.getTag(\"line1.motor.speed\");\n"));
    // Main reads two tags itself and one through Helper; "bad-name" is no tag name.
    QCOMPARE(usedTags(main), (QSet<QString>{"line1.motor.speed", "Line1.Valve", "helper.level"}));

    const Script* helper = programs.value("Helper");
    QCOMPARE(int(helper->getMode()), 2);
    QCOMPARE(helper->getPeriod(), 1000);
    QCOMPARE(usedTags(helper), QSet<QString>{"helper.level"});

    // The later of two programs with one name wins.
    const Script* dup = programs.value("Dup");
    QCOMPARE(dup->getScript(), QString("second"));
    QCOMPARE(int(dup->getMode()), 3);
    // Mode and period come from the same later program as the text, so the two definitions are not
    // mixed.
    QCOMPARE(dup->getPeriod(), 5000);

    const QHash<int, Script*>& commands = file.parser.getCommandScripts();
    // A hash gives its keys in no fixed order, so they are sorted before the comparison.
    QList<int> indexes = commands.keys();
    std::sort(indexes.begin(), indexes.end());
    QCOMPARE(indexes, (QList<int>{1, 2, 3}));
    for (const Script* command : commands) {
        // Commands carry no name of their own. Their index is what tells them apart.
        QCOMPARE(command->getName(), QString("noname"));
        QCOMPARE(int(command->getMode()), 1);
    }
    QCOMPARE(commands.value(3)->getScript(), QString("later"));
    // Main's three tags, one of which Main itself only has through Helper, plus the command's own.
    // The command therefore receives the full closure of a program, not just the tags in its text.
    QCOMPARE(usedTags(commands.value(1)),
             (QSet<QString>{"line1.motor.speed", "Line1.Valve", "helper.level", "cmd.own"}));
    // A call of something that is no program brings nothing. Its free-text period and
    // priority pass the schema: the parser never reads them.
    QCOMPARE(usedTags(commands.value(2)), QSet<QString>{"c2.t"});
}

void tst_SIFParser::closesTagsOverCallGraph_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("tags");

    // Top reaches Bottom through Left and through Right, but bottom.t must be listed once.
    QTest::addRow("diamond top reaches the shared bottom once")
        << "Top" << QStringList{"top.t", "left.t", "right.t", "bottom.t"};
    QTest::addRow("diamond left, any-call") << "Left" << QStringList{"left.t", "bottom.t"};
    QTest::addRow("diamond right, explicit run") << "Right" << QStringList{"right.t", "bottom.t"};
    QTest::addRow("program names are case-sensitive") << "Bottom" << QStringList{"bottom.t"};
    // The two programs call each other, so following the calls has to stop at programs already
    // visited. Both end up with the union of their tags.
    QTest::addRow("cycle, first") << "CycA" << QStringList{"cyca.t", "cycb.t"};
    QTest::addRow("cycle, second") << "CycB" << QStringList{"cyca.t", "cycb.t"};
    QTest::addRow("self call") << "Self" << QStringList{"self.t"};
    // The first call on the line hides the others, so the tags of later calls on it are missing
    // from the result.
    QTest::addRow("greedy line calls only the first") << "Greedy" << QStringList{"foo.t"};
}

// The closure must not depend on the order the scripts table is walked in: each hash seed
// gives another order (seed 0 a fixed one, -1 a fresh random one).
void tst_SIFParser::closesTagsOverCallGraph()
{
    QFETCH(QString, program);
    QFETCH(QStringList, tags);

    // One round with the fixed order and seven with random ones. A closure that took over a called
    // program's tags before they were complete could pass in one order and fail in another.
    for (int round = 0; round < 8; ++round) {
        // Set before the parser is made, because its tables take their seed when they are first
        // filled.
        qSetGlobalQHashSeed(round == 0 ? 0 : -1);
        ParsedFile file;
        file.parser.parse(fixture("callgraph.SIF.xml"));
        const Script* script = file.parser.getGlobalScripts().value(program);
        // value() gives null for an unknown program, so this has to stand before the pointer is
        // used.
        QVERIFY(script);
        QCOMPARE(usedTags(script), set(tags));
        // Each tag once: the analysis hands over sets.
        QCOMPARE(script->getUsedTags().size(), tags.size());
    }
    // The seed applies to the whole process, so the usual random one is set again for the tests
    // that follow.
    qSetGlobalQHashSeed(-1);
}

void tst_SIFParser::commandsTakeTagsOfCalledPrograms_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("tags");

    // The command has no tags of its own; the four come from Top and everything below it.
    QTest::addRow("run of a program that calls others")
        << 10 << QStringList{"top.t", "left.t", "right.t", "bottom.t"};
    QTest::addRow("call of no program") << 11 << QStringList{"own.t"};
    // Entering the cycle at one program is enough to collect the tags of both.
    QTest::addRow("run written with blanks, into a cycle")
        << 12 << QStringList{"cyca.t", "cycb.t", "c12.t"};
}

void tst_SIFParser::commandsTakeTagsOfCalledPrograms()
{
    QFETCH(int, index);
    QFETCH(QStringList, tags);

    // Repeated with different hash orders for the same reason as for the programs.
    for (int round = 0; round < 4; ++round) {
        qSetGlobalQHashSeed(round == 0 ? 0 : -1);
        ParsedFile file;
        file.parser.parse(fixture("callgraph.SIF.xml"));
        const Script* command = file.parser.getCommandScripts().value(index);
        QVERIFY(command);
        QCOMPARE(usedTags(command), set(tags));
    }
    qSetGlobalQHashSeed(-1);
}

void tst_SIFParser::periodTextGivesZero()
{
    // The schema refuses the text; without validation it reads as 0.
    QCoreApplication::instance()->setProperty("skip-validation", true);
    // Made after the property is set, which has to be in place by the time parse() runs. cleanup()
    // removes it again.
    ParsedFile file;
    file.parser.parse(fixture("invalid-period-text.SIF.xml"));
    const Script* slow = file.parser.getGlobalScripts().value("Slow");
    QVERIFY(slow);
    QCOMPARE(slow->getPeriod(), 0);
}

// 3,000,000 s is more milliseconds than an int holds: the period stays at the longest one
// instead of wrapping to a negative period that never runs.
void tst_SIFParser::longPeriodDoesNotWrap()
{
    ParsedFile file;
    file.parser.parse(fixture("long-period.SIF.xml"));
    const Script* monthly = file.parser.getGlobalScripts().value("Monthly");
    QVERIFY(monthly);
    // 3,000,000 s are 3,000,000,000 ms, while an int ends at 2,147,483,647. Wrapped to 32 bits the
    // value would be -1,294,967,296.
    QCOMPARE(monthly->getPeriod(), std::numeric_limits<int>::max());
}

// The DOM reader drops the whitespace around the section, so the editor's indented layout
// still has the CDATA section as the first child.
void tst_SIFParser::indentedCdataIsTheSource()
{
    ParsedFile file;
    file.parser.parse(fixture("indented-cdata.SIF.xml"));
    const Script* script = file.parser.getGlobalScripts().value("Indented");
    QVERIFY(script);
    // An exact comparison: none of the indentation around the section may get into the text.
    QCOMPARE(script->getScript(), QString("tag.getTag(\"indented.t\");"));
    QCOMPARE(script->getUsedTags(), QStringList{"indented.t"});
}

void tst_SIFParser::notCdataStopsBeforeAnalysis()
{
    ParsedFile file;
    QString message;
    // Caught here because the tables are examined after the failure, while the parser still
    // exists.
    try {
        file.parser.parse(fixture("not-cdata.SIF.xml"));
    } catch (const QString& thrown) {
        message = thrown;
    }
    QCOMPARE(message, QString("Script is not a CDATA section"));
    // What was read before stays; the tag analysis never ran.
    QVERIFY(file.parser.getGlobalScripts().contains("Good"));
    // parse() works in two steps: it first reads all scripts into the tables and then works out
    // their tags. The error ends it in the first step, so the scripts are there but have no used
    // tags.
    QVERIFY(file.parser.getGlobalScripts().value("Good")->getUsedTags().isEmpty());
    QCOMPARE(file.parser.getCommandScripts().keys(), QList<int>{1});
    QVERIFY(file.parser.getCommandScripts().value(1)->getUsedTags().isEmpty());
}

void tst_SIFParser::errors_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("skipValidation");
    QTest::addColumn<QString>("message");

    const QString notValid = QStringLiteral(" is not valid");
    // A failed validation reports the path of the file followed by this text.
    QTest::addRow("schema violation") << fixture("invalid-missing-name.SIF.xml") << false
                                      << fixture("invalid-missing-name.SIF.xml") + notValid;
    // The same file as in the row before. With validation off it gets as far as the parser's own
    // check, which names the missing attribute.
    QTest::addRow("missing Name without validation")
        << fixture("invalid-missing-name.SIF.xml") << true << "Name is NULL";
    QTest::addRow("missing index without validation")
        << fixture("invalid-command-without-index.SIF.xml") << true << "index is NULL";
    // The schema lets this file through, so the error comes from the parser although validation is
    // on.
    QTest::addRow("Period is read, so required") << fixture("no-period.SIF.xml") << false
                                                 << "Period is NULL";
    QTest::addRow("empty program element") << fixture("empty-program.SIF.xml") << false
                                           << "Script is not a CDATA section";
    // From here to the nesting row the files cannot be read as proper XML or are refused while
    // reading. With validation on, all of them are reported as not valid.
    QTest::addRow("not XML") << fixture("hostile-not-xml.SIF.xml") << false
                             << fixture("hostile-not-xml.SIF.xml") + notValid;
    QTest::addRow("truncated") << fixture("hostile-truncated.SIF.xml") << false
                               << fixture("hostile-truncated.SIF.xml") + notValid;
    QTest::addRow("not UTF-8") << fixture("hostile-not-utf8.SIF.xml") << false
                               << fixture("hostile-not-utf8.SIF.xml") + notValid;
    QTest::addRow("entity expansion") << fixture("hostile-entities.SIF.xml") << false
                                      << fixture("hostile-entities.SIF.xml") + notValid;
    QTest::addRow("deep nesting") << fixture("hostile-deep.SIF.xml") << false
                                  << fixture("hostile-deep.SIF.xml") + notValid;
    // Validation is skipped so that the message of opening the file is seen.
    QTest::addRow("missing file without validation") << fixture("no-such.SIF.xml") << true
                                                     << "Project file does not exist";
}

void tst_SIFParser::errors()
{
    QFETCH(QString, file);
    QFETCH(bool, skipValidation);
    QFETCH(QString, message);

    // Set for both values, so each row states its mode and does not depend on the default.
    QCoreApplication::instance()->setProperty("skip-validation", skipValidation);
    // Just these two files cause the warning. It has to be announced before parsing, and a row
    // that announced it without causing it would fail.
    if (file.contains("hostile-entities") || file.contains("hostile-deep"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("declares a DTD or nests too deep"));
    ParsedFile parsed;
    QString thrown;
    try {
        parsed.parser.parse(file);
    } catch (const QString& error) {
        thrown = error;
    }
    QCOMPARE(thrown, message);
}

// The same five files as in the error table, where validation turns them away. Here they reach the
// reader.
void tst_SIFParser::badInputWithoutValidation_data()
{
    QTest::addColumn<QString>("file");
    QTest::addRow("not XML") << fixture("hostile-not-xml.SIF.xml");
    QTest::addRow("truncated") << fixture("hostile-truncated.SIF.xml");
    QTest::addRow("not UTF-8") << fixture("hostile-not-utf8.SIF.xml");
    QTest::addRow("entity expansion") << fixture("hostile-entities.SIF.xml");
    QTest::addRow("deep nesting") << fixture("hostile-deep.SIF.xml");
}

// With validation skipped a broken file reads as an empty one: no scripts, no error.
void tst_SIFParser::badInputWithoutValidation()
{
    QFETCH(QString, file);
    QCoreApplication::instance()->setProperty("skip-validation", true);
    if (file.contains("hostile-entities") || file.contains("hostile-deep"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("declares a DTD or nests too deep"));
    ParsedFile parsed;
    // Not wrapped in a try block: a thrown error would leave the test and fail it, which is how
    // "no error" is checked.
    parsed.parser.parse(file);
    QVERIFY(parsed.parser.getGlobalScripts().isEmpty());
    QVERIFY(parsed.parser.getCommandScripts().isEmpty());
}

QTEST_GUILESS_MAIN(tst_SIFParser)
#include "tst_sifparser.moc"
