/*
 * Feeds XML fixtures to the parser and compares the groups, interests and tags it builds with
 * expected values. A fixture name becomes a path, parse() reads that file, and
 * getAlarmInterestGroups() returns a hash whose groups the test must free. Faulty files have to
 * end in an exception with an exact message. The "skip-validation" property on the application
 * object is state shared by the whole run, so cleanup() clears it after each test.
 */
#include "LegacyITFParser.h"
#include "alarms/AlarmInterest.h"
#include "alarms/AlarmInterestGroup.h"
#include "alarms/AlarmInterestTag.h"

#include "ParserTestSupport.h"

#include <QCoreApplication>
#include <QtTest>

using namespace orvan;

namespace {

QString fixture(const QString& name)
{
    return fixturePath("itf", name);
}

// The tags of one interest as "name:index" in order, for compact comparisons.
QStringList tagsOf(const AlarmInterest* interest)
{
    QStringList tags;
    for (int i = 0; i < interest->alarmInterestTagSize(); ++i) {
        const AlarmInterestTag* tag = interest->getAlarmInterestTag(i);
        tags << tag->getTagName() + ':' + QString::number(tag->getInterestTagIndex());
    }
    return tags;
}

// Frees the groups the parser handed out.
struct GroupsOwner
{
    // The hash holds raw pointers. QCOMPARE and QVERIFY return from the test function when they
    // fail, so freeing in a destructor also covers a test that stops halfway.
    QHash<int, AlarmInterestGroup*> groups;
    ~GroupsOwner() { qDeleteAll(groups); }
};
} // namespace

class tst_ITFParser : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void groupsAndInterestsByPosition_data();
    void groupsAndInterestsByPosition();
    void emptyListGivesEmptyMap();
    void invalidFileThrows_data();
    void invalidFileThrows();
    void missingTagIndexThrowsWhenNotValidated();
};

void tst_ITFParser::cleanup()
{
    // Setting an invalid QVariant removes the dynamic property. Without this, the true set by
    // missingTagIndexThrowsWhenNotValidated() would carry over into tests that rely on validation.
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
}

void tst_ITFParser::groupsAndInterestsByPosition_data()
{
    QTest::addColumn<QString>("file");
    QTest::addRow("plain") << "interests.ITF.xml";
    // Comments between groups, interests and tags take no position.
    QTest::addRow("with comments") << "commented.ITF.xml";
}

void tst_ITFParser::groupsAndInterestsByPosition()
{
    QFETCH(QString, file);
    LegacyITFParser parser;
    parser.parse(fixture(file));
    GroupsOwner owner { parser.getAlarmInterestGroups() };

    // The file numbers its groups 5 and 2; the keys are their positions.
    QCOMPARE(owner.groups.keys().size(), 2);
    QVERIFY(owner.groups.contains(0));
    QVERIFY(owner.groups.contains(1));

    const AlarmInterestGroup* first = owner.groups.value(0);
    QCOMPARE(first->alarmInterestsSize(), 3);
    QCOMPARE(tagsOf(first->getAlarmInterest(0)),
             QStringList({ "tank_level:0", "plant.pump.speed:3" }));
    // An interest without tags still holds its position.
    QCOMPARE(tagsOf(first->getAlarmInterest(1)), QStringList());
    QCOMPARE(tagsOf(first->getAlarmInterest(2)), QStringList({ "flow:7" }));
    // Valid positions are 0 to 2 here; one past the end must give null.
    QVERIFY(!first->getAlarmInterest(3));

    const AlarmInterestGroup* second = owner.groups.value(1);
    QCOMPARE(second->alarmInterestsSize(), 1);
    QCOMPARE(tagsOf(second->getAlarmInterest(0)), QStringList({ "pressure:1" }));
}

void tst_ITFParser::emptyListGivesEmptyMap()
{
    LegacyITFParser parser;
    parser.parse(fixture("empty.ITF.xml"));
    QVERIFY(parser.getAlarmInterestGroups().isEmpty());
}

void tst_ITFParser::invalidFileThrows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addRow("eleven groups") << "invalid-eleven-groups.ITF.xml";
    QTest::addRow("tag without index") << "invalid-tag-without-index.ITF.xml";
    QTest::addRow("truncated") << "hostile-truncated.ITF.xml";
}

void tst_ITFParser::invalidFileThrows()
{
    QFETCH(QString, file);
    const QString path = fixture(file);
    LegacyITFParser parser;
    // The same tag-without-index file is used again below, where skipping validation changes the
    // message from this one to "index is NULL".
    QCOMPARE(thrownMessage([&] { parser.parse(path); }), path + " is not valid");
    QVERIFY(parser.getAlarmInterestGroups().isEmpty());
}

void tst_ITFParser::missingTagIndexThrowsWhenNotValidated()
{
    // The property must be set before parse(), so that the file gets past validation and the
    // parser's own check of the attribute is what throws.
    QCoreApplication::instance()->setProperty("skip-validation", true);
    LegacyITFParser parser;
    QCOMPARE(thrownMessage([&] { parser.parse(fixture("invalid-tag-without-index.ITF.xml")); }), QStringLiteral("index is NULL"));
}

QTEST_GUILESS_MAIN(tst_ITFParser)
#include "tst_itfparser.moc"
