/*
 * Checks what LegacyAIFParser builds from fixture files: summary groups with alarm handlers in an
 * AlarmManager, and the subscriptions that tie those handlers to tags. Most tests make a Setup,
 * which connects a parser to managers of its own, parse one file and read the result back by group
 * and position. Interest groups and the language selector are optional and have to be given to the
 * parser before parse(). The failing cases compare the thrown message, and several also check what
 * was registered up to then; those about a missing collaborator put their parser together by hand.
 */
#include "LegacyAIFParser.h"
#include "LegacyITFParser.h"
#include "alarms/AlarmEventHandler.h"
#include "alarms/AlarmEventHandlerGroup.h"
#include "alarms/AlarmInterest.h"
#include "alarms/AlarmInterestGroup.h"
#include "alarms/AlarmInterestTag.h"
#include "alarms/AlarmInterestTagSubscription.h"
#include "alarms/AlarmManager.h"
#include "alarms/AlarmMultiLanguageStringSubscription.h"
#include "alarms/AlarmSummaryGroup.h"
#include "alarms/AlarmTagSubscription.h"
#include "scripts/Script.h"
#include "scripts/ScriptManager.h"
#include "strings/StringTable.h"
#include "subscriptions/SubscriptionManager.h"
#include "tags/DigitalTag.h"
#include "tags/TagManager.h"

#include "ParserTestSupport.h"

#include <QCoreApplication>
#include <QtTest>

using namespace orvan;

namespace {

QString aif(const QString& name)
{
    return fixturePath("aif", name);
}

// What one parse needs, built fresh for each test.
struct Setup
{
    // The order of the members matters: the parser comes last and so is destroyed first, while the
    // managers, scripts and strings it was given still exist.
    AlarmManager alarms;
    SubscriptionManager subscriptions;
    ScriptManager scripts;
    StringTable strings;
    // Each script sets a tag of its own, so a test can tell from the tags which of them ran.
    Script raise { "raise", "tag.setTag('raised', 1);", Script::Command };
    Script clear { "clear", "tag.setTag('cleared', 1);", Script::Command };
    Script ack { "ack", "tag.setTag('acked', 1);", Script::Command };
    // The keys are the numbers by which alarms in the files refer to a command. A number that is
    // not in here leaves the alarm with an empty script.
    QHash<int, Script*> commands { { 1, &raise }, { 2, &clear }, { 3, &ack } };
    LegacyAIFParser parser;

    Setup()
    {
        // Group 9, row 2 holds one text in two languages: column 0 is "Pump", column 1 "Pumpe".
        // The string table tests rely on these numbers.
        strings.createStringGroup(9, false);
        strings.insertString("Pump", 9, 2, 0);
        strings.insertString("Pumpe", 9, 2, 1);
        parser.setAlarmManager(alarms);
        parser.setScriptManager(scripts);
        parser.setStringTable(&strings);
        parser.setSubscriptionFactory(subscriptions.getFactory());
        parser.insertCommandScripts(commands);
    }
    // The parser hands out its subscriptions without deleting them. This body runs before the
    // members are destroyed, so the parser and the alarm handlers are still there, and it also
    // runs when a failed check leaves the test early.
    ~Setup() { qDeleteAll(parser.getAlarmSubscriptions()); }

    // Null when the group does not exist. The position is passed on unchecked.
    AlarmEventHandler* handler(int group, int position) const
    {
        AlarmSummaryGroup* summary = alarms.getAlarmSummaryGroup(group);
        return summary ? summary->getAlarmEventHandlerGroup()->getAlarmEventHandler(position) : nullptr;
    }

    // Picks the subscriptions of one class and keeps the parser's order, which some tests compare.
    // The const_cast is there because the getter is not const.
    template<typename T>
    QList<T*> subscriptionsOf() const
    {
        QList<T*> found;
        for (Subscription* subscription : const_cast<LegacyAIFParser&>(parser).getAlarmSubscriptions()) {
            if (auto* typed = qobject_cast<T*>(subscription))
                found << typed;
        }
        return found;
    }
};
} // namespace

class tst_AIFParser : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void groupsByPosition();
    void alarmSettings_data();
    void alarmSettings();
    void handlersAreConnected();
    void tagSubscriptionsInOrder();
    void interestsMappedToAlarmsByPosition();
    void surplusAndUnmatchedInterestsIgnored();
    void descriptionFromStringTable();
    void descriptionThroughLanguageSelector();
    void unreadAttributesMayBeMissing();
    void raiseScriptAttributeMissingThrows();
    void notInitializedThrows_data();
    void notInitializedThrows();
    void missingCollaboratorThrowsInsteadOfCrashing();
    void invalidFileThrows_data();
    void invalidFileThrows();
};

void tst_AIFParser::cleanup()
{
    // An invalid QVariant removes the dynamic property. As this runs after each test, even a
    // failed one, a test that turns validation off does not affect those after it.
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
}

void tst_AIFParser::groupsByPosition()
{
    Setup setup;
    setup.parser.parse(aif("alarms.AIF.xml"));

    QCOMPARE(setup.alarms.getAlarmSummaryGroups().size(), 2);
    AlarmSummaryGroup* tanks = setup.alarms.getAlarmSummaryGroup(0);
    AlarmSummaryGroup* motors = setup.alarms.getAlarmSummaryGroup(1);
    // Checked before the first use: a failed QVERIFY returns from the test instead of letting it
    // dereference null.
    QVERIFY(tanks && motors);
    QCOMPARE(tanks->getGroupIndex(), 0);
    QCOMPARE(tanks->getDescription(), QStringLiteral("Tanks"));
    QVERIFY(tanks->getSaveAlarmEvents());
    QCOMPARE(tanks->getRegisteredAlarmTriggerCount(), 3);
    QCOMPARE(tanks->getAlarmEventHandlerGroup()->alarmEventHandlerSize(), 3);
    QCOMPARE(motors->getGroupIndex(), 1);
    QCOMPARE(motors->getDescription(), QStringLiteral("Motors"));
    QVERIFY(!motors->getSaveAlarmEvents());
    QCOMPARE(motors->getAlarmEventHandlerGroup()->alarmEventHandlerSize(), 1);
    QCOMPARE(setup.alarms.alarmCount(), 4);
    // Handler indexes start again in each group: the last of the three tank alarms has 2, the only
    // motor alarm 0.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(setup.handler(0, i)->getHandlerIndex(), i);
    QCOMPARE(setup.handler(1, 0)->getHandlerIndex(), 0);
}

void tst_AIFParser::alarmSettings_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("tagName");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("level");
    QTest::addColumn<float>("conditionValue");
    QTest::addColumn<int>("conditionOperator");
    QTest::addColumn<QString>("onScript");
    QTest::addColumn<QString>("offScript");
    QTest::addColumn<QString>("ackScript");

    QTest::addRow("command scripts, device, greater than")
        << 0 << 0 << "tank.level" << "D100" << "Level high" << 2 << 12.7f << int(GreaterThan)
        << "tag.setTag('raised', 1);" << "tag.setTag('cleared', 1);" << "tag.setTag('acked', 1);";
    // The first script opens a page, so it does not come from the command hash. The commands for
    // clear and ack are not in the hash and leave empty scripts. QString treats null and empty as
    // equal, so "" here matches either.
    QTest::addRow("open page, no device, unknown clear and ack commands")
        << 0 << 1 << "tank.level" << "" << "Level low" << 1 << 1.5f << int(LessThan)
        << "page.openPage('Overview');" << "" << "";
    // The file names a device for this alarm, but it is empty, and the address stays empty too.
    // Having no action affects only the raise script; clear and ack still get theirs.
    QTest::addRow("no action, equal, empty device of a real driver")
        << 0 << 2 << "pump_trip" << "" << "Pump tripped" << 5 << 1.0f << int(EqualTo)
        << "" << "tag.setTag('cleared', 1);" << "tag.setTag('acked', 1);";
    QTest::addRow("second group")
        << 1 << 0 << "motor.temp" << "" << "Motor hot" << 3 << 80.0f << int(GreaterThan)
        << "" << "tag.setTag('cleared', 1);" << "tag.setTag('acked', 1);";
}

void tst_AIFParser::alarmSettings()
{
    QFETCH(int, group);
    QFETCH(int, position);
    Setup setup;
    setup.parser.parse(aif("alarms.AIF.xml"));
    const AlarmEventHandler* handler = setup.handler(group, position);
    QVERIFY(handler);
    QTEST(handler->getTagname(), "tagName");
    QTEST(handler->getDeviceAddress(), "device");
    QTEST(handler->getAlarmDescription(), "description");
    QTEST(handler->getAlarmLevel(), "level");
    // Handed over as a float, not a double.
    QCOMPARE(int(handler->getConditionValue().type()), int(QMetaType::Float));
    // toFloat() would convert a double just as well, so only the type check above notices a change
    // of type.
    QTEST(handler->getConditionValue().toFloat(), "conditionValue");
    QTEST(int(handler->getConditionOperator()), "conditionOperator");
    QTEST(handler->getOnScript(), "onScript");
    QTEST(handler->getOffScript(), "offScript");
    QTEST(handler->getAckScript(), "ackScript");
}

void tst_AIFParser::handlersAreConnected()
{
    Setup setup;
    TagManager tags;
    QVariant off(false);
    // The names are those that the three scripts in Setup write to. All start as false, so a true
    // later on proves that the script ran.
    tags.init({ new DigitalTag("raised", 1, off, false, ""), new DigitalTag("cleared", 1, off, false, ""),
                new DigitalTag("acked", 1, off, false, "") });
    setup.scripts.setTagManager(&tags);
    setup.parser.parse(aif("alarms.AIF.xml"));
    AlarmEventHandler* handler = setup.handler(0, 0);
    AlarmSummaryGroup* tanks = setup.alarms.getAlarmSummaryGroup(0);

    // Raising reaches the summary group's rows, and the raise script the script manager,
    // which runs it against the tags.
    handler->updateValue(20.0);
    QCOMPARE(tanks->rowCount(), 1);
    QVERIFY(tanks->getRows().first().isActive());
    QCOMPARE(tanks->getRows().first().description, QStringLiteral("Level high"));
    // The scripts do not run within updateValue(), so the tags may be read only once the script
    // manager is idle. The script writes 1, which the digital tag gives back as true.
    QVERIFY(setup.scripts.waitForIdle());
    QCOMPARE(tags.getTag("raised")->getValue(), QVariant(true));
    QCOMPARE(tags.getTag("cleared")->getValue(), QVariant(false));

    // 3.0 is below 12.7 and clears the alarm. The row stays in the list and only turns inactive,
    // so the count is still 1.
    handler->updateValue(3.0);
    QCOMPARE(tanks->rowCount(), 1);
    QVERIFY(!tanks->getRows().first().isActive());
    QVERIFY(setup.scripts.waitForIdle());
    QCOMPARE(tags.getTag("cleared")->getValue(), QVariant(true));
    // The motor group has seen none of this: a handler reports to its own group only.
    QCOMPARE(setup.alarms.getAlarmSummaryGroup(1)->rowCount(), 0);

    tanks->acknowledgeRow(0);
    QVERIFY(setup.scripts.waitForIdle());
    QCOMPARE(tags.getTag("acked")->getValue(), QVariant(true));
}

void tst_AIFParser::tagSubscriptionsInOrder()
{
    Setup setup;
    setup.parser.parse(aif("alarms.AIF.xml"));
    const QList<AlarmTagSubscription*> tagSubscriptions = setup.subscriptionsOf<AlarmTagSubscription>();
    QCOMPARE(tagSubscriptions.size(), 4);
    // Four in all and four of this class: without interests or a language selector the parser
    // makes no other kind.
    QCOMPARE(setup.parser.getAlarmSubscriptions().size(), 4);
    const QStringList names { "tank.level", "tank.level", "pump_trip", "motor.temp" };
    // The first two alarms watch the same tag and still get a subscription each, so the names
    // alone would not show a mix-up; the handlers are compared as well.
    const QList<AlarmEventHandler*> handlers { setup.handler(0, 0), setup.handler(0, 1),
                                               setup.handler(0, 2), setup.handler(1, 0) };
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(tagSubscriptions.at(i)->getTagName(), names.at(i));
        QCOMPARE(tagSubscriptions.at(i)->getAlarmEventHandler(), handlers.at(i));
    }
}

void tst_AIFParser::interestsMappedToAlarmsByPosition()
{
    Setup setup;
    LegacyITFParser interests;
    interests.parse(fixturePath("itf", "interests.ITF.xml"));
    QHash<int, AlarmInterestGroup*> groups = interests.getAlarmInterestGroups();
    // Has to come before parse(), which attaches the interests to the alarms as it builds them.
    setup.parser.insertAlarmInterestGroups(groups);
    setup.parser.parse(aif("alarms.AIF.xml"));

    using Tags = QList<QPair<int, QString>>;
    // The hash key selects the alarm group and the place in the interest group selects the alarm.
    // Each pair is the interest tag's number and name, in the order of the file.
    QCOMPARE(setup.handler(0, 0)->getInterestTags(), Tags({ { 0, "tank_level" }, { 3, "plant.pump.speed" } }));
    // This alarm has no interest tags, and it does not shift the next one: "flow" still belongs to
    // position 2.
    QCOMPARE(setup.handler(0, 1)->getInterestTags(), Tags());
    QCOMPARE(setup.handler(0, 2)->getInterestTags(), Tags({ { 7, "flow" } }));
    QCOMPARE(setup.handler(1, 0)->getInterestTags(), Tags({ { 1, "pressure" } }));

    // After the four tag subscriptions, one interest subscription per interest tag.
    QCOMPARE(setup.parser.getAlarmSubscriptions().size(), 8);
    // Keyed by tag name, which works because the four names differ; with a repeated name the later
    // entry would replace the earlier one.
    QHash<QString, AlarmEventHandler*> interestTargets;
    for (AlarmInterestTagSubscription* subscription : setup.subscriptionsOf<AlarmInterestTagSubscription>())
        interestTargets.insert(subscription->getTagName(), subscription->getAlarmEventHandler());
    const QHash<QString, AlarmEventHandler*> expected { { "tank_level", setup.handler(0, 0) },
                                                        { "plant.pump.speed", setup.handler(0, 0) },
                                                        { "flow", setup.handler(0, 2) },
                                                        { "pressure", setup.handler(1, 0) } };
    QCOMPARE(interestTargets, expected);
}

void tst_AIFParser::surplusAndUnmatchedInterestsIgnored()
{
    Setup setup;
    // Makes an interest with a single tag of number 0, the number that comes back in the pair
    // checked below.
    auto interestWith = [](const QString& tagName) {
        auto* interest = new AlarmInterest;
        interest->appendAlarmInterestTag(*new AlarmInterestTag(tagName, 0));
        return interest;
    };
    // Group 1 has a single alarm, so its second interest has none; group 4 has no alarms.
    auto* motors = new AlarmInterestGroup;
    motors->appendAlarmInterest(*interestWith("first"));
    motors->appendAlarmInterest(*interestWith("surplus"));
    auto* missing = new AlarmInterestGroup;
    missing->appendAlarmInterest(*interestWith("nowhere"));
    // The keys are group positions: 1 is the motor group, while 4 is beyond the two groups in the
    // file.
    QHash<int, AlarmInterestGroup*> groups { { 1, motors }, { 4, missing } };
    setup.parser.insertAlarmInterestGroups(groups);
    setup.parser.parse(aif("alarms.AIF.xml"));

    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // template brackets and braces.
    QCOMPARE(setup.handler(1, 0)->getInterestTags(), (QList<QPair<int, QString>>({ { 0, "first" } })));
    const QList<AlarmInterestTagSubscription*> made = setup.subscriptionsOf<AlarmInterestTagSubscription>();
    // Only "first" found an alarm, so "surplus" and "nowhere" left no subscription behind.
    QCOMPARE(made.size(), 1);
    QCOMPARE(made.first()->getTagName(), QStringLiteral("first"));
}

void tst_AIFParser::descriptionFromStringTable()
{
    Setup setup;
    setup.parser.parse(aif("string-table.AIF.xml"));
    // An empty text takes column 0 of the row from the group; a text of its own stays.
    QCOMPARE(setup.handler(0, 0)->getAlarmDescription(), QStringLiteral("Pump"));
    QCOMPARE(setup.handler(0, 1)->getAlarmDescription(), QStringLiteral("Own text"));
    // Without a selector tag the text is filled in during the parse, so no subscription has to
    // follow the language.
    QVERIFY(setup.subscriptionsOf<AlarmMultiLanguageStringSubscription>().isEmpty());
}

void tst_AIFParser::descriptionThroughLanguageSelector()
{
    Setup setup;
    // Set before parse(): the same file now gives a subscription where the previous test got a
    // fixed text.
    setup.parser.setMultiLanguageSelectorTagName("system.language");
    setup.parser.parse(aif("string-table.AIF.xml"));

    const QList<AlarmMultiLanguageStringSubscription*> made =
        setup.subscriptionsOf<AlarmMultiLanguageStringSubscription>();
    // One for two alarms, because the one with a text of its own needs no lookup.
    QCOMPARE(made.size(), 1);
    AlarmMultiLanguageStringSubscription* subscription = made.first();
    QCOMPARE(subscription->getTagName(), QStringLiteral("system.language"));
    QCOMPARE(subscription->getAlarmEventHandler(), setup.handler(0, 0));
    // Row 2 of group 9 is the one Setup fills, so the selector's value is all that is missing for
    // a text.
    QCOMPARE(subscription->getRowIndex(), 2);
    QCOMPARE(subscription->getGroupIndex(), 9);
    QCOMPARE(subscription->getStringTable(), &setup.strings);
    // The description is read before the tag, so its subscription comes first.
    QCOMPARE(setup.parser.getAlarmSubscriptions().first(), subscription);
    // Still empty: the text arrives with the first value of the selector tag.
    QCOMPARE(setup.handler(0, 0)->getAlarmDescription(), QString());
    QCOMPARE(setup.handler(0, 1)->getAlarmDescription(), QStringLiteral("Own text"));

    // The selector tag's value picks the column.
    QVariant german(1);
    DigitalTag language("system.language", 6, german, false, "");
    // Adding the subscription delivers the current value at once: 1 picks column 1, "Pumpe",
    // without a setValue(). The later 0 picks column 0, "Pump".
    language.addSubscription(*subscription);
    QCOMPARE(setup.handler(0, 0)->getAlarmDescription(), QStringLiteral("Pumpe"));
    language.setValue(0);
    QCOMPARE(setup.handler(0, 0)->getAlarmDescription(), QStringLiteral("Pump"));
    // The tag is destroyed before Setup deletes the subscription, so the two are separated while
    // both exist.
    language.removeSubscription(*subscription);
}

void tst_AIFParser::unreadAttributesMayBeMissing()
{
    // Without validation, "AlarmDescriptionIndex" (own text) and "Device" (no driver) are not read.
    QCoreApplication::instance()->setProperty("skip-validation", true);
    Setup setup;
    setup.parser.parse(aif("invalid-unread-attributes-missing.AIF.xml"));
    QCOMPARE(setup.handler(0, 0)->getAlarmDescription(), QStringLiteral("Own text"));
    QCOMPARE(setup.handler(0, 0)->getDeviceAddress(), QString());
}

void tst_AIFParser::raiseScriptAttributeMissingThrows()
{
    Setup setup;
    // Validation is on here and the file passes it: the message comes from building the second
    // alarm, not from the check of the file.
    QCOMPARE(thrownMessage([&] { setup.parser.parse(aif("missing-handle.AIF.xml")); }), QStringLiteral("Handle is NULL"));
    // What was built before stays registered.
    QVERIFY(setup.alarms.getAlarmSummaryGroup(0));
    // Only the finished first alarm is in the group; the one that failed was not added.
    QCOMPARE(setup.alarms.getAlarmSummaryGroup(0)->getAlarmEventHandlerGroup()->alarmEventHandlerSize(), 1);
    QCOMPARE(setup.handler(0, 0)->getAlarmDescription(), QStringLiteral("first"));
}

void tst_AIFParser::notInitializedThrows_data()
{
    QTest::addColumn<bool>("withManager");
    QTest::addColumn<bool>("withScripts");
    // Each row leaves out one of the two, so each is shown to be required on its own.
    QTest::addRow("no alarm manager") << false << true;
    QTest::addRow("no command scripts") << true << false;
}

void tst_AIFParser::notInitializedThrows()
{
    QFETCH(bool, withManager);
    QFETCH(bool, withScripts);
    AlarmManager alarms;
    SubscriptionManager subscriptions;
    // Empty on purpose: what counts is that a hash was handed over, not that it has entries, as
    // the next test shows by getting past this check.
    QHash<int, Script*> commands;
    LegacyAIFParser parser;
    parser.setSubscriptionFactory(subscriptions.getFactory());
    if (withManager)
        parser.setAlarmManager(alarms);
    if (withScripts)
        parser.insertCommandScripts(commands);
    QCOMPARE(thrownMessage([&] { parser.parse(aif("alarms.AIF.xml")); }),
             QStringLiteral("LegacyAIFParser not initialized correctly"));
    // The error comes before anything is built, so neither groups nor subscriptions exist.
    QVERIFY(alarms.getAlarmSummaryGroups().isEmpty());
    QVERIFY(parser.getAlarmSubscriptions().isEmpty());
}

void tst_AIFParser::missingCollaboratorThrowsInsteadOfCrashing()
{
    // Shared by both blocks; the parser and what else it needs are made anew in each.
    AlarmManager alarms;
    QHash<int, Script*> commands;
    {
        // A description from the string table needs one.
        SubscriptionManager subscriptions;
        LegacyAIFParser parser;
        parser.setAlarmManager(alarms);
        parser.insertCommandScripts(commands);
        parser.setSubscriptionFactory(subscriptions.getFactory());
        // No string table was set. That is noticed only when an alarm without a text of its own
        // needs a lookup, so files that carry their texts do not depend on one.
        QCOMPARE(thrownMessage([&] { parser.parse(aif("string-table.AIF.xml")); }),
                 QStringLiteral("StringTable instance does not exist"));
    }
    {
        // Every alarm needs a subscription.
        LegacyAIFParser parser;
        parser.setAlarmManager(alarms);
        parser.insertCommandScripts(commands);
        // The subscription factory is what is missing here; the message is the same as for a
        // missing alarm manager or missing command scripts.
        QCOMPARE(thrownMessage([&] { parser.parse(aif("alarms.AIF.xml")); }),
                 QStringLiteral("LegacyAIFParser not initialized correctly"));
    }
}

void tst_AIFParser::invalidFileThrows_data()
{
    // Broken XML and well-formed files that break the format's rules end in the same message, so
    // one column is enough.
    QTest::addColumn<QString>("file");
    QTest::addRow("no alarm group") << "invalid-no-alarm.AIF.xml";
    QTest::addRow("unknown condition") << "invalid-condition.AIF.xml";
    QTest::addRow("action in lower case") << "invalid-action-lowercase.AIF.xml";
    QTest::addRow("truncated") << "hostile-truncated.AIF.xml";
    QTest::addRow("not XML") << "hostile-not-xml.AIF.xml";
}

void tst_AIFParser::invalidFileThrows()
{
    QFETCH(QString, file);
    Setup setup;
    // The message starts with the path exactly as it was given to parse().
    QCOMPARE(thrownMessage([&] { setup.parser.parse(aif(file)); }), aif(file) + " is not valid");
    // The file is checked as a whole before building starts, so an invalid one leaves no groups
    // behind.
    QVERIFY(setup.alarms.getAlarmSummaryGroups().isEmpty());
}

// Runs with a QCoreApplication, so no display is needed; the skip-validation property is set on
// that object.
QTEST_GUILESS_MAIN(tst_AIFParser)
#include "tst_aifparser.moc"
