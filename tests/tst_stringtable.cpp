// The string table: groups of rows, single- and multi-column lookups with their fallbacks,
// re-created groups and column fonts.

#include "strings/StringGroup.h"
#include "strings/StringTable.h"

#include <QtTest>

// Qt Test calls init() and cleanup() around each test function, and around each data row of
// getString(), so a test may re-create groups or add fonts without the next one seeing it.
class tst_StringTable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void getString_data();
    void getString();
    void groups();
    void recreatedGroupKeepsItsObject();
    void stringForUnknownGroupIsDropped();
    void columnFonts();

private:
    orvan::StringTable* table = nullptr;
};

void tst_StringTable::init()
{
    table = new orvan::StringTable;
    // The groups come before their texts, since a text for a group that does not exist is dropped.
    // Arguments of insertString() are text, group, row, column.
    table->createStringGroup(3, true);
    // A later text of the same cell replaces the earlier one; a single column has only column 0.
    table->insertString(QStringLiteral("Replaced"), 3, 0, 2);
    table->insertString(QStringLiteral("Off"), 3, 0, 0);
    table->insertString(QStringLiteral("On"), 3, 1, 0);
    table->createStringGroup(1, false);
    // Goes to column 1, so "Pumpe" overwrites it, while "Pump" in column 0 leaves it alone.
    table->insertString(QStringLiteral("Replaced"), 1, 10, 1);
    table->insertString(QStringLiteral("Pump"), 1, 10, 0);
    table->insertString(QStringLiteral("Pumpe"), 1, 10, 1);
    table->insertString(QStringLiteral("Pompe"), 1, 10, 2);
    // Row 11 gets column 0 alone, which sets up the fallback case of getString().
    table->insertString(QStringLiteral("Valve"), 1, 11, 0);
}

void tst_StringTable::cleanup()
{
    delete table;
    table = nullptr;
}

void tst_StringTable::getString_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

    QTest::addRow("single column, column 0") << 3 << 1 << 0 << "On";
    // Row 0 was filled last through column 0, yet asking for column 2 finds the same "Off".
    QTest::addRow("single column ignores the column") << 3 << 0 << 2 << "Off";
    QTest::addRow("multi column, first language") << 1 << 10 << 0 << "Pump";
    QTest::addRow("multi column, second language") << 1 << 10 << 1 << "Pumpe";
    QTest::addRow("multi column, third language") << 1 << 10 << 2 << "Pompe";
    QTest::addRow("missing translation falls back to column 0") << 1 << 11 << 2 << "Valve";
    // An empty expected text also matches a null QString, so these two rows do not tell one from
    // the other.
    QTest::addRow("unknown row") << 1 << 12 << 0 << "";
    QTest::addRow("unknown group") << 7 << 0 << 0 << "";
}

void tst_StringTable::getString()
{
    QFETCH(int, group);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, expected);

    QCOMPARE(table->getString(group, row, column), expected);
    // The group must give the same answer as the table. Group 7 has no object, so that row checks
    // the table alone.
    if (orvan::StringGroup* stringGroup = table->getStringGroup(group))
        QCOMPARE(stringGroup->getString(row, column), expected);
}

void tst_StringTable::groups()
{
    QCOMPARE(table->getStringGroup(7), nullptr);
    const QList<orvan::StringGroup*> groups = table->getStringGroups();
    QCOMPARE(groups.size(), 2);
    // Group 3 was created first but is listed second: the order follows the group numbers.
    QCOMPARE(groups.at(0), table->getStringGroup(1));
    QCOMPARE(groups.at(1), table->getStringGroup(3));

    const orvan::StringGroup* single = table->getStringGroup(3);
    QVERIFY(single->getIsSingleColumn());
    // Three inserts, two rows: two of the texts went to row 0.
    QCOMPARE(single->getRowCount(), 2);
    QCOMPARE(single->getColumnCount(), 1);
    const orvan::StringGroup* multi = table->getStringGroup(1);
    QVERIFY(!multi->getIsSingleColumn());
    QCOMPARE(multi->getRows(), (QList<int>{10, 11}));
    QCOMPARE(multi->getColumnCount(), 3);
    QVERIFY(multi->hasString(10, 2));
    // Looks for a text of the cell's own, without the fallback that makes getString() return
    // "Valve" here.
    QVERIFY(!multi->hasString(11, 2));
}

void tst_StringTable::recreatedGroupKeepsItsObject()
{
    orvan::StringGroup* before = table->getStringGroup(1);
    table->createStringGroup(1, true);
    // Column 4 ends up as column 0 now that the group is single column.
    table->insertString(QStringLiteral("Motor"), 1, 10, 4);

    QCOMPARE(table->getStringGroup(1), before);
    QVERIFY(before->getIsSingleColumn());
    QCOMPARE(before->getRowCount(), 1);
    QCOMPARE(table->getString(1, 10, 0), QStringLiteral("Motor"));
    // Row 11 went with the group's earlier contents.
    QCOMPARE(table->getString(1, 11, 0), QString());
}

void tst_StringTable::stringForUnknownGroupIsDropped()
{
    // Must precede the insert; the test also fails if this exact warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "String for unknown string group 9 dropped");
    table->insertString(QStringLiteral("Lost"), 9, 0, 0);
    QCOMPARE(table->getStringGroup(9), nullptr);
    QCOMPARE(table->getString(9, 0, 0), QString());
}

void tst_StringTable::columnFonts()
{
    table->insertColumnFont(QStringLiteral("DejaVu Sans"), 0);
    table->insertColumnFont(QStringLiteral("Noto Sans"), 2);
    table->insertColumnFont(QStringLiteral("Noto Sans CJK"), 2);

    QCOMPARE(table->getColumnFont(0), QStringLiteral("DejaVu Sans"));
    QCOMPARE(table->getColumnFont(2), QStringLiteral("Noto Sans CJK"));
    QCOMPARE(table->getColumnFont(1), QString());
    // Three inserts leave two entries, as the second font for column 2 replaced the first.
    QCOMPARE(table->getColumnFonts().size(), 2);
}

QTEST_GUILESS_MAIN(tst_StringTable)
#include "tst_stringtable.moc"
