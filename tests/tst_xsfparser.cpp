/*
 * Checks how LegacyXSFParser turns XML string files into the groups, rows, texts, column names and
 * column fonts of a StringTable, and which messages it throws when it fails. A test usually
 * creates its own table and parser, connects them with setStringTable() before parse(), and then
 * reads the table back. Failures go through thrownMessage(), whose result is compared with the
 * expected text. The tests share one piece of state, the skip-validation property of the
 * application object, which some of them set to true to get files past validation.
 */
#include "LegacyXSFParser.h"
#include "strings/StringTable.h"

#include "ParserTestSupport.h"

#include <QCoreApplication>
#include <QtTest>

using namespace orvan;

namespace {
QString fixture(const QString& name)
{
    return fixturePath("xsf", name);
}
} // namespace

class tst_XSFParser : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void groupsRowsAndTexts();
    void columnFontsFollowTheLanguageMap();
    void emptyListsInsertNothing();
    void withoutFontMapNoColumnFont();
    void withoutStringTableThrows();
    void missingAttributeThrowsAndKeepsEarlierStrings_data();
    void missingAttributeThrowsAndKeepsEarlierStrings();
    void unknownGroupTypeSkippedWhenNotValidated();
    void contentOfAnEntryIsNotReadAsEntries();
    void invalidFileThrows_data();
    void invalidFileThrows();
    void missingFileThrows();
};

void tst_XSFParser::cleanup()
{
    // An invalid QVariant removes a dynamic property. Qt Test calls cleanup() after every test
    // function and data row, even a failed one, so a test that switched validation off cannot
    // affect the next.
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
}

void tst_XSFParser::groupsRowsAndTexts()
{
    StringTable table;
    LegacyXSFParser parser;
    parser.setStringTable(&table);
    parser.parse(fixture("strings.XSF.xml"));

    StringGroup* single = table.getStringGroup(4);
    QVERIFY(single);
    QVERIFY(single->getIsSingleColumn());
    // Only a single-column row's first text counts, and always in column 0.
    QCOMPARE(table.getString(4, 0, 0), QStringLiteral("Stopped"));
    QCOMPARE(table.getString(4, 1, 0), QStringLiteral("Running"));
    QCOMPARE(single->getRowCount(), 2);

    StringGroup* multi = table.getStringGroup(9);
    QVERIFY(multi);
    QVERIFY(!multi->getIsSingleColumn());
    QCOMPARE(table.getString(9, 2, 0), QStringLiteral("Pump"));
    QCOMPARE(table.getString(9, 2, 1), QStringLiteral("Pumpe"));
    QCOMPARE(table.getString(9, 2, 2), QStringLiteral("Pompe"));
    // Row 3 exists with an empty text. getString() alone would not prove that, because an empty
    // result can also mean that nothing was stored.
    QVERIFY(multi->hasString(3, 0));
    QCOMPARE(table.getString(9, 3, 0), QString());
    QCOMPARE(table.getStringGroups().size(), 2);
}

void tst_XSFParser::columnFontsFollowTheLanguageMap()
{
    StringTable table;
    QHash<int, QString> fonts { { 0, "Sans" }, { 1, "Arial" }, { 2, "" }, { 3, "Serif" } };
    LegacyXSFParser parser;
    parser.setStringTable(&table);
    // The parser receives a pointer, so the map has to stay alive until parse() has returned.
    parser.setMultiLanguageFonts(&fonts);
    parser.parse(fixture("strings.XSF.xml"));

    // Column 1 gets language 1's font, then language 3's; language 2 has an empty font and
    // language 7 none, so columns 2 and 3 get none.
    const QHash<int, QString> expected { { 0, "Sans" }, { 1, "Serif" } };
    // The whole map is compared, so even an empty font entry for column 2 or 3 would fail.
    QCOMPARE(table.getColumnFonts(), expected);
}

void tst_XSFParser::emptyListsInsertNothing()
{
    StringTable table;
    // The font map is filled so that the missing column fonts can only come from the file's empty
    // lists.
    QHash<int, QString> fonts { { 0, "Sans" } };
    LegacyXSFParser parser;
    parser.setStringTable(&table);
    parser.setMultiLanguageFonts(&fonts);
    parser.parse(fixture("empty.XSF.xml"));
    QVERIFY(table.getStringGroups().isEmpty());
    QVERIFY(table.getColumnFonts().isEmpty());
}

void tst_XSFParser::withoutFontMapNoColumnFont()
{
    StringTable table;
    LegacyXSFParser parser;
    parser.setStringTable(&table);
    parser.parse(fixture("strings.XSF.xml"));
    QVERIFY(table.getColumnFonts().isEmpty());
    // Shows that the file was really read, so the empty font list is not the result of a parse
    // that did nothing.
    QCOMPARE(table.getStringGroups().size(), 2);
}

void tst_XSFParser::withoutStringTableThrows()
{
    LegacyXSFParser parser;
    // The same file parses without error in other tests, so the message is due to the missing
    // table alone.
    QCOMPARE(thrownMessage([&] { parser.parse(fixture("strings.XSF.xml")); }), QStringLiteral("StringTable instance does not exist"));
}

void tst_XSFParser::missingAttributeThrowsAndKeepsEarlierStrings_data()
{
    // Each file is valid; group 1 row 0 ("kept") is read before the failure.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // What group 2, row 0, column 0 holds after the throw: "first" when that text was stored
    // before the failing one, empty when nothing was.
    QTest::addColumn<QString>("group2Row0");
    QTest::addRow("multi-column text without col")
        << "multi-text-without-col.XSF.xml" << "col is NULL" << "first";
    QTest::addRow("single-column row without text")
        << "single-row-without-text.XSF.xml" << "String is NULL" << "";
    QTest::addRow("comment among the groups")
        << "comment-among-groups.XSF.xml" << "Type is NULL" << "";
}

void tst_XSFParser::missingAttributeThrowsAndKeepsEarlierStrings()
{
    QFETCH(QString, file);
    StringTable table;
    LegacyXSFParser parser;
    parser.setStringTable(&table);
    // QTEST fetches the expected value from the data column by name, so "message" needs no QFETCH.
    QTEST(thrownMessage([&] { parser.parse(fixture(file)); }), "message");
    // What was inserted before the failure stays.
    QCOMPARE(table.getString(1, 0, 0), QStringLiteral("kept"));
    QTEST(table.getString(2, 0, 0), "group2Row0");
}

void tst_XSFParser::unknownGroupTypeSkippedWhenNotValidated()
{
    // invalidFileThrows() shows that validation rejects this file, so the group type is reached
    // only with validation off.
    QCoreApplication::instance()->setProperty("skip-validation", true);
    StringTable table;
    LegacyXSFParser parser;
    parser.setStringTable(&table);
    parser.parse(fixture("invalid-type-capitalised.XSF.xml"));
    QVERIFY(!table.getStringGroup(1));
    // The unknown type costs only its own group: the parse neither throws nor stops, and group 2
    // is still read.
    QCOMPARE(table.getString(2, 0, 0), QStringLiteral("b"));
}

// The table is read as a stream: what an entry holds must be passed over, not read as the
// entries after it.
void tst_XSFParser::contentOfAnEntryIsNotReadAsEntries()
{
    QCoreApplication::instance()->setProperty("skip-validation", true);
    StringTable table;
    LegacyXSFParser parser;
    parser.setStringTable(&table);
    parser.parse(fixture("invalid-nested-entries.XSF.xml"));
    QCOMPARE(table.getString(1, 0, 0), QStringLiteral("outer"));
    // The negative checks look where nested content would land if it were read: column 1 of the
    // row, group 3 and the name of column 1.
    QVERIFY(!table.getStringGroup(1)->hasString(0, 1));
    QCOMPARE(table.getString(2, 0, 0), QStringLiteral("first"));
    QVERIFY(!table.getStringGroup(3));
    // Reading has to resume at the right place after the skipped content, or this later group
    // would be lost.
    QCOMPARE(table.getString(4, 5, 0), QStringLiteral("after"));
    QCOMPARE(table.getColumnName(0), QStringLiteral("English"));
    QCOMPARE(table.getColumnName(1), QString());
}

void tst_XSFParser::invalidFileThrows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("dtdWarning");
    QTest::addRow("group type with a capital") << "invalid-type-capitalised.XSF.xml" << false;
    QTest::addRow("lists out of order") << "invalid-languages-after-groups.XSF.xml" << false;
    QTest::addRow("row without value") << "invalid-row-without-value.XSF.xml" << false;
    QTest::addRow("truncated") << "hostile-truncated.XSF.xml" << false;
    QTest::addRow("not XML") << "hostile-not-xml.XSF.xml" << false;
    QTest::addRow("entity expansion") << "hostile-entity-expansion.XSF.xml" << true;
}

void tst_XSFParser::invalidFileThrows()
{
    QFETCH(QString, file);
    QFETCH(bool, dtdWarning);
    const QString path = fixture(file);
    // The expectation must be registered before the parse. It is set only for the row that needs
    // it, because Qt Test fails a test whose expected message never arrives.
    if (dtdWarning)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("declares a DTD"));
    StringTable table;
    LegacyXSFParser parser;
    parser.setStringTable(&table);
    QCOMPARE(thrownMessage([&] { parser.parse(path); }), path + " is not valid");
    // Validation comes before any insertion, so the table stays empty. A valid file that fails
    // later keeps its earlier strings, as missingAttributeThrowsAndKeepsEarlierStrings() shows.
    QVERIFY(table.getStringGroups().isEmpty());
}

void tst_XSFParser::missingFileThrows()
{
    // Validation fails first: the file cannot be opened for it.
    const QString path = fixture("absent.XSF.xml");
    QTest::ignoreMessage(QtWarningMsg, "Cannot open XML file");
    LegacyXSFParser parser;
    // No string table is set, yet both messages are about the file, so the file is checked before
    // the table.
    QCOMPARE(thrownMessage([&] { parser.parse(path); }), path + " is not valid");
    // With validation off, the same path gets as far as the parser's own existence check, which
    // throws a different message.
    QCoreApplication::instance()->setProperty("skip-validation", true);
    QCOMPARE(thrownMessage([&] { parser.parse(path); }), QStringLiteral("Project file does not exist"));
}

// These tests need no GUI, so a QCoreApplication is enough and no display is required.
QTEST_GUILESS_MAIN(tst_XSFParser)
#include "tst_xsfparser.moc"
