/*
 * Reads small page-list fixtures with LegacyPGSParser and compares the number-to-name maps it
 * holds afterwards, one for base pages and one for popups. Each test makes its own parser, so the
 * state they share is the application's skip-validation property, which cleanup() resets. While
 * the property is unset, an invalid file is refused with an exception that names its path; when it
 * is true, the same content is read as it stands.
 */
#include "LegacyPGSParser.h"
#include "ParserTestSupport.h"

#include <QCoreApplication>
#include <QtTest>

using namespace orvan;

namespace {
QString fixture(const QString& name)
{
    return fixturePath("pgs", name);
}
} // namespace

class tst_PGSParser : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void baseAndPopupIndices();
    void emptyListsGiveEmptyMaps();
    void commentInListThrowsAndKeepsEarlierEntries();
    void keyNotNumberIsZeroWhenNotValidated();
    void invalidFileThrows_data();
    void invalidFileThrows();
};

void tst_PGSParser::cleanup()
{
    // An invalid QVariant removes the dynamic property, so a test that turned validation off does
    // not let the next one's invalid files through.
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
}

void tst_PGSParser::baseAndPopupIndices()
{
    LegacyPGSParser parser;
    parser.parse(fixture("pages.PGS.xml"));

    // Names keep their case; the later of two entries with one number wins; keypads are not
    // read; number 1 is both a base page and a popup.
    const QHash<int, QString> base { { 1, "Main" }, { 2, "Trends" }, { 5, "TankDetail" } };
    const QHash<int, QString> popups { { 1, "AlarmPopup" }, { 30, "Help" } };
    QCOMPARE(*parser.getBasePagesIndices(), base);
    QCOMPARE(*parser.getPopupPagesIndices(), popups);
}

void tst_PGSParser::emptyListsGiveEmptyMaps()
{
    LegacyPGSParser parser;
    parser.parse(fixture("empty.PGS.xml"));
    QVERIFY(parser.getBasePagesIndices()->isEmpty());
    QVERIFY(parser.getPopupPagesIndices()->isEmpty());
}

void tst_PGSParser::commentInListThrowsAndKeepsEarlierEntries()
{
    // Every child node of a list is read as a page, a comment too.
    LegacyPGSParser parser;
    // The file passes validation; the failure comes from the reading itself, after the entry
    // before the comment was stored.
    QCOMPARE(thrownMessage([&] { parser.parse(fixture("comment-in-list.PGS.xml")); }), QStringLiteral("key is NULL"));
    const QHash<int, QString> base { { 1, "Main" } };
    QCOMPARE(*parser.getBasePagesIndices(), base);
}

void tst_PGSParser::keyNotNumberIsZeroWhenNotValidated()
{
    QCoreApplication::instance()->setProperty("skip-validation", true);
    LegacyPGSParser parser;
    parser.parse(fixture("invalid-key-not-number.PGS.xml"));
    // The same file is refused in invalidFileThrows(); unvalidated, its key text becomes number 0.
    const QHash<int, QString> base { { 0, "Main" } };
    QCOMPARE(*parser.getBasePagesIndices(), base);
}

void tst_PGSParser::invalidFileThrows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addRow("key not a number") << "invalid-key-not-number.PGS.xml";
    QTest::addRow("keypad list missing") << "invalid-no-keypad-list.PGS.xml";
    QTest::addRow("truncated") << "hostile-truncated.PGS.xml";
}

void tst_PGSParser::invalidFileThrows()
{
    QFETCH(QString, file);
    const QString path = fixture(file);
    LegacyPGSParser parser;
    QCOMPARE(thrownMessage([&] { parser.parse(path); }), path + " is not valid");
    // A refused file leaves no partial entries, unlike a failure in the middle of a list.
    QVERIFY(parser.getBasePagesIndices()->isEmpty());
    QVERIFY(parser.getPopupPagesIndices()->isEmpty());
}

QTEST_GUILESS_MAIN(tst_PGSParser)
#include "tst_pgsparser.moc"
