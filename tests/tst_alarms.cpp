/*
 * Checks the path from a tag value to an alarm: a tag hands its value to a subscription, the
 * subscription passes it to an AlarmEventHandler, and the handler compares it with its limit and
 * emits alarmSet, alarmCleared or runCmd. Signal spies count those signals and read the event map
 * they carry. Further tests feed such events into an AlarmSummaryGroup to check its rows, and
 * check how AlarmManager finds groups and lists summaries. Subscriptions live on the stack, so
 * each test takes them off their tags before it ends.
 */
#include "alarms/AlarmColumn.h"
#include "alarms/AlarmEventHandler.h"
#include "alarms/AlarmEventHandlerGroup.h"
#include "alarms/AlarmInterestTagSubscription.h"
#include "alarms/AlarmManager.h"
#include "alarms/AlarmStatusColumn.h"
#include "alarms/AlarmSummaryGroup.h"
#include "alarms/AlarmSummaryView.h"
#include "alarms/AlarmTagSubscription.h"
#include "gui/dataviews/AlarmSummary.h"
#include "subscriptions/SubscriptionManager.h"
#include "tags/AnalogTag.h"
#include "tags/StringTag.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace orvan;

namespace {

// The caller owns the tag. The initial value matters: a subscription receives it as soon as it is
// added, so a value above the limit raises the alarm without any setValue().
AnalogTag* makeAnalogTag(const QString& name, double initial)
{
    QVariant init(initial);
    return new AnalogTag(name, 15, init, false, "", 0, 0, false, false, 1, 0);
}

// A handler watching "level" > 50 with all three scripts.
AlarmEventHandler* makeLevelAlarm()
{
    // The caller owns the handler unless it goes into a group. The comparison is strict, so 50
    // itself does not raise; the tests use values well to either side.
    auto* handler = new AlarmEventHandler;
    handler->setTagname("level");
    handler->setConditionValue(QVariant(50.0f));
    handler->setConditionOperator(GreaterThan);
    handler->setOnScript("on();");
    handler->setOffScript("off();");
    handler->setAckScript("ack();");
    handler->setAlarmDescription("Level high");
    handler->setAlarmLevel(3);
    handler->setHandlerIndex(0);
    return handler;
}

// The scripts asked for, in order; a call with a condition shows it after a "?".
QStringList scriptsRun(const QSignalSpy& spy)
{
    QStringList scripts;
    for (const QList<QVariant>& call : spy) {
        const QString condition = call.at(1).toString();
        // A call with "on();" and no condition gives "on();", while one with the condition "x"
        // would give "on();?x". An unexpected condition therefore shows up in the list comparison.
        scripts << call.at(0).toString() + (condition.isEmpty() ? QString() : '?' + condition);
    }
    return scripts;
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs condition_data() with
// condition(). Each test builds its own objects, so none depends on what an earlier one left
// behind.
class tst_Alarms : public QObject
{
    Q_OBJECT

private slots:
    void condition_data();
    void condition();
    void raisesAndClearsOnTagValue();
    void initialValueRaisesAtOnce();
    void valueFromOtherThreadHandledOnHandlerThread();
    void interestValuesTravelWithTheEvent();
    void summaryRowsFollowTheAlarm();
    void clearWithoutRaiseAddsClearedRow();
    void deletedHandlerIsNotCalled();
    void summaryShowsGroupOfItsInitialNumber();
    void summaryWhereADeletedOneWasIsListed();
    void columnsKeepWhatTheyShow();
};

void tst_Alarms::condition_data()
{
    // The operator travels as an int and is cast back to the enum in condition(). The limit is a
    // float, as in makeLevelAlarm(), while the values come in several types.
    QTest::addColumn<int>("op");
    QTest::addColumn<float>("limit");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("met");
    QTest::addRow("12.8 > 12.7") << int(GreaterThan) << 12.7f << QVariant(12.8) << true;
    // The float nearest 12.7 is about 12.6999998, slightly below the double 12.7. Compared as
    // plain doubles, this row would be met and the next one would not, so the two together require
    // a comparison that ignores the float rounding.
    QTest::addRow("12.7 > 12.7 is false") << int(GreaterThan) << 12.7f << QVariant(12.7) << false;
    QTest::addRow("double 12.7 = float 12.7") << int(EqualTo) << 12.7f << QVariant(12.7) << true;
    QTest::addRow("12.6 = 12.7 is false") << int(EqualTo) << 12.7f << QVariant(12.6) << false;
    QTest::addRow("-1 < 0") << int(LessThan) << 0.0f << QVariant(-1) << true;
    QTest::addRow("0 < 0 is false") << int(LessThan) << 0.0f << QVariant(0) << false;
    QTest::addRow("true = 1") << int(EqualTo) << 1.0f << QVariant(true) << true;
    // A failed conversion yields 0, and 0 < 5 would be met. The row holds only if the handler
    // checks that the text converted.
    QTest::addRow("text never meets") << int(LessThan) << 5.0f << QVariant("abc") << false;
    QTest::addRow("numeric text counts") << int(GreaterThan) << 5.0f << QVariant("7") << true;
    // The same trap as for text: an invalid QVariant converts to 0, which is below 5.
    QTest::addRow("invalid value never meets") << int(LessThan) << 5.0f << QVariant() << false;
}

void tst_Alarms::condition()
{
    QFETCH(int, op);
    QFETCH(float, limit);
    QFETCH(QVariant, value);
    AlarmEventHandler handler;
    handler.setConditionOperator(AlarmTriggerConditionOperator(op));
    handler.setConditionValue(QVariant(limit));
    // QTEST fetches the "met" column itself and compares it with the result, which is why there is
    // no QFETCH for it.
    QTEST(handler.conditionMet(value), "met");
}

void tst_Alarms::raisesAndClearsOnTagValue()
{
    QScopedPointer<AnalogTag> level(makeAnalogTag("level", 10));
    QScopedPointer<AlarmEventHandler> handler(makeLevelAlarm());
    QSignalSpy set(handler.data(), &AlarmEventHandler::alarmSet);
    QSignalSpy cleared(handler.data(), &AlarmEventHandler::alarmCleared);
    QSignalSpy scripts(handler.data(), &AlarmEventHandler::runCmd);
    AlarmTagSubscription subscription("level", nullptr);
    subscription.setAlarmEventHandler(*handler);
    level->addSubscription(subscription);
    // Adding the subscription has already delivered the initial 10, which is below the limit.
    QCOMPARE(set.count(), 0);

    level->setValue(60);
    QCOMPARE(set.count(), 1);
    QVERIFY(handler->isActive());
    // The signal's single-map payload is what summaries work from, so its keys are checked as well
    // as the count.
    const QVariantMap event = set.first().first().toMap();
    QCOMPARE(event.value("tagName").toString(), QStringLiteral("level"));
    QCOMPARE(event.value("description").toString(), QStringLiteral("Level high"));
    QCOMPARE(event.value("level").toInt(), 3);
    QCOMPARE(event.value("value").toDouble(), 60.0);
    QVERIFY(event.value("time").toDateTime().isValid());

    // Still above the limit: no second raise.
    level->setValue(70);
    QCOMPARE(set.count(), 1);
    level->setValue(40);
    QCOMPARE(cleared.count(), 1);
    QVERIFY(!handler->isActive());
    QCOMPARE(cleared.first().first().toMap().value("value").toDouble(), 40.0);
    // The alarm is already inactive, so another value below the limit must not clear it again.
    level->setValue(45);
    QCOMPARE(cleared.count(), 1);

    handler->acknowledge();
    // The second call must add nothing: the list below holds one "ack();".
    handler->acknowledge();
    QCOMPARE(scriptsRun(scripts), QStringList({ "on();", "off();", "ack();" }));
    // The subscription is destroyed before the tag at the end of the scope, so the tag must let go
    // of it first.
    level->removeSubscription(subscription);
}

void tst_Alarms::initialValueRaisesAtOnce()
{
    QScopedPointer<AnalogTag> level(makeAnalogTag("level", 90));
    QScopedPointer<AlarmEventHandler> handler(makeLevelAlarm());
    handler->setOnScript(QString());
    // The spies are attached before addSubscription(), because the raise happens inside that call.
    QSignalSpy set(handler.data(), &AlarmEventHandler::alarmSet);
    QSignalSpy scripts(handler.data(), &AlarmEventHandler::runCmd);
    AlarmTagSubscription subscription("level", nullptr);
    subscription.setAlarmEventHandler(*handler);
    level->addSubscription(subscription);
    // The empty script suppresses the script request but not the alarm itself.
    QCOMPARE(set.count(), 1);
    // No raise script: nothing asked of the script runtime.
    QCOMPARE(scripts.count(), 0);
    level->removeSubscription(subscription);
}

void tst_Alarms::valueFromOtherThreadHandledOnHandlerThread()
{
    QScopedPointer<AnalogTag> level(makeAnalogTag("level", 0));
    QScopedPointer<AlarmEventHandler> handler(makeLevelAlarm());
    QThread* raisedOn = nullptr;
    // A direct connection runs the lambda on the thread that emits. An automatic one would be
    // queued to the test's own thread and report that thread wherever the signal came from.
    connect(handler.data(), &AlarmEventHandler::alarmSet, this,
            [&raisedOn] { raisedOn = QThread::currentThread(); }, Qt::DirectConnection);
    AlarmTagSubscription subscription("level", nullptr);
    subscription.setAlarmEventHandler(*handler);
    level->addSubscription(subscription);

    QScopedPointer<QThread> writer(QThread::create([&level] { level->setValue(99); }));
    writer->start();
    // While this waits, the handler's thread runs no event loop, so a value queued to it is still
    // pending afterwards.
    QVERIFY(writer->wait(5000));
    // Spins the event loop, which lets the queued value reach the handler. The initial 0 raised
    // nothing, so the pointer can only have been set by the 99.
    QTRY_VERIFY(raisedOn != nullptr);
    QCOMPARE(raisedOn, QThread::currentThread());
    level->removeSubscription(subscription);
}

void tst_Alarms::interestValuesTravelWithTheEvent()
{
    QScopedPointer<AnalogTag> level(makeAnalogTag("level", 0));
    QVariant init("idle");
    StringTag state("pump.state", 16, init, false, "", 20);
    QScopedPointer<AlarmEventHandler> handler(makeLevelAlarm());
    // The number 4 becomes the text key "4" in the event's interestValues, while
    // getInterestValue() looks the value up by tag name.
    handler->addInterestTag(4, "pump.state");
    QSignalSpy set(handler.data(), &AlarmEventHandler::alarmSet);

    AlarmTagSubscription alarm("level", nullptr);
    alarm.setAlarmEventHandler(*handler);
    AlarmInterestTagSubscription interest("pump.state", nullptr);
    interest.setAlarmEventHandler(*handler);
    state.addSubscription(interest);
    level->addSubscription(alarm);
    // Set before the alarm is raised, so the event must carry "running" and not the initial
    // "idle".
    state.setValue("running");
    level->setValue(80);

    QCOMPARE(handler->getInterestValue("pump.state").toString(), QStringLiteral("running"));
    QCOMPARE(set.count(), 1);
    const QVariantMap interests = set.first().first().toMap().value("interestValues").toMap();
    QCOMPARE(interests.value("4").toString(), QStringLiteral("running"));
    level->removeSubscription(alarm);
    state.removeSubscription(interest);
}

void tst_Alarms::summaryRowsFollowTheAlarm()
{
    AlarmManager manager;
    // Made without a parent; addAlarmSummaryGroups() makes the manager its parent, so the manager
    // deletes it.
    auto* summary = new AlarmSummaryGroup(nullptr);
    auto* handlers = new AlarmEventHandlerGroup;
    AlarmEventHandler* handler = makeLevelAlarm();
    handlers->addAlarmEventHandler(*handler);
    summary->setAlarmEventHandlerGroup(handlers);
    manager.addAlarmSummaryGroups(2, *summary);
    QCOMPARE(summary->parent(), &manager);
    QCOMPARE(manager.getAlarmSummaryGroup(2), summary);
    QCOMPARE(manager.alarmCount(), 1);
    // The row slots are connected by hand and values go straight to the handler, so no tag or
    // subscription takes part here.
    connect(handler, &AlarmEventHandler::alarmSet, summary, &AlarmSummaryGroup::createAlarmSetRow);
    connect(handler, &AlarmEventHandler::alarmCleared, summary, &AlarmSummaryGroup::createAlarmClearedRow);
    QSignalSpy scripts(handler, &AlarmEventHandler::runCmd);
    QSignalSpy rowsChanged(summary, &AlarmSummaryGroup::rowsChanged);

    // 60 adds a row, 10 marks that same row cleared, and 70 adds a second one: three changes but
    // two rows, with one alarm still active.
    handler->updateValue(60);
    handler->updateValue(10);
    handler->updateValue(70);
    QCOMPARE(rowsChanged.count(), 3);
    QCOMPARE(summary->rowCount(), 2);
    // What a view reads.
    const QVariantList shown = summary->property("rows").toList();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).toMap().value("active").toBool(), false);
    QCOMPARE(shown.at(1).toMap().value("active").toBool(), true);
    QCOMPARE(shown.at(1).toMap().value("description").toString(), QStringLiteral("Level high"));
    QCOMPARE(summary->property("activeAlarmCount").toInt(), 1);
    QCOMPARE(summary->activeAlarmCount(), 1);
    QVERIFY(!summary->getRows().at(0).isActive());
    QVERIFY(summary->getRows().at(1).isActive());
    QCOMPARE(summary->getRows().at(1).value.toInt(), 70);

    // Acknowledging a row asks its alarm for the acknowledge script, once.
    summary->acknowledgeAll();
    // This row was acknowledged by the call above. Both rows belong to one handler, and the script
    // list ends with a single "ack();" for all of it.
    summary->acknowledgeRow(1);
    QVERIFY(summary->getRows().at(0).isAcknowledged());
    QVERIFY(summary->getRows().at(1).isAcknowledged());
    QCOMPARE(scriptsRun(scripts), QStringList({ "on();", "off();", "on();", "ack();" }));
}

void tst_Alarms::clearWithoutRaiseAddsClearedRow()
{
    AlarmSummaryGroup summary;
    // The group has no row for handler 5, as when an alarm was raised before the group was
    // listening. The clear must still leave a row, already inactive.
    QVariantMap event { { "handlerIndex", 5 }, { "time", QDateTime::currentDateTime() } };
    summary.createAlarmClearedRow(event);
    QCOMPARE(summary.rowCount(), 1);
    QVERIFY(!summary.getRows().first().isActive());
    QCOMPARE(summary.getRows().first().handlerIndex, 5);
}

void tst_Alarms::deletedHandlerIsNotCalled()
{
    QScopedPointer<AnalogTag> level(makeAnalogTag("level", 0));
    // A plain pointer, because the test deletes the handler while the subscription still refers to
    // it.
    auto* handler = makeLevelAlarm();
    AlarmTagSubscription subscription("level", nullptr);
    subscription.setAlarmEventHandler(*handler);
    level->addSubscription(subscription);
    delete handler;
    QCOMPARE(subscription.getAlarmEventHandler(), nullptr);
    // The subscription goes on receiving and storing values without a handler; 99 would have
    // raised the alarm.
    level->setValue(99);
    QCOMPARE(subscription.getValue().toDouble(), 99.0);
    level->removeSubscription(subscription);
}

void tst_Alarms::summaryShowsGroupOfItsInitialNumber()
{
    AlarmManager manager;
    auto* tanks = new AlarmSummaryGroup(nullptr);
    manager.addAlarmSummaryGroups(3, *tanks);
    auto* summary = new AlarmSummary;
    manager.addAlarmSummary(*summary);
    // The summary is listed but has no group number yet, so there is no group to find.
    QCOMPARE(manager.getAlarmSummaryGroupOf(*summary), nullptr);
    // Connected first, given its group afterwards, as a page object is.
    manager.connectAlarmSummary(*summary);
    QCOMPARE(manager.getAlarmSummaryGroupOf(*summary), nullptr);
    summary->setInitialAlarmGroup(3);
    QCOMPARE(manager.getAlarmSummaryGroupOf(*summary), tanks);
    QCOMPARE(manager.getAlarmSummaries(), QList<AlarmSummaryView*>({ summary }));
    // Deleting the summary must also take it off the manager's list, or the list would hold a
    // dangling pointer.
    delete summary;
    QVERIFY(manager.getAlarmSummaries().isEmpty());
}

// A page object deleted and a new one made at the same address: the new one is a summary of
// its own, not taken for the one gone.
void tst_Alarms::summaryWhereADeletedOneWasIsListed()
{
    // The view keeps its address while the QObject behind it can be replaced, which reproduces
    // address reuse without relying on the allocator.
    struct View : AlarmSummaryView
    {
        QObject* viewObject() override { return object.get(); }
        int getInitialAlarmGroup() const override { return 0; }
        void setAlarmManager(AlarmManager*) override {}
        std::unique_ptr<QObject> object { new QObject };
    } view;
    AlarmManager manager;
    manager.addAlarmSummary(view);
    // reset() deletes the old object once the new one exists, so the two have different addresses.
    // Losing the old object must drop the view from the list, although the view itself is still
    // there.
    view.object.reset(new QObject);
    QVERIFY(manager.getAlarmSummaries().isEmpty());
    manager.addAlarmSummary(view);
    QCOMPARE(manager.getAlarmSummaries(), QList<AlarmSummaryView*>({ &view }));
}

void tst_Alarms::columnsKeepWhatTheyShow()
{
    AlarmColumn interest;
    // An interest column carries its tag index in its type, as an offset from Interest: Interest +
    // 3 gives index 3.
    interest.addAlarmColumn("Pressure", AlarmColumn::ColumnType(AlarmColumn::Interest + 3), 2, 120, 1);
    QVERIFY(interest.isInterestColumn());
    QCOMPARE(interest.getInterestTagIndex(), 3);
    QCOMPARE(interest.getTitle(), QStringLiteral("Pressure"));
    QCOMPARE(interest.getColumnIndex(), 2);
    QCOMPARE(interest.getWidth(), 120);
    QCOMPARE(interest.getValuePoint(), 1);

    AlarmStatusColumn status;
    status.addAlarmColumn("State", AlarmColumn::AlarmStatus, 0, 80, -1);
    QVERIFY(!status.isInterestColumn());
    // A column that is not an interest column reports -1, since 0 could be a real index.
    QCOMPARE(status.getInterestTagIndex(), -1);
    // The default text, shown until a description is set.
    QCOMPARE(status.statusText(true), QStringLiteral("Warning"));
    status.setWarningDescription("Alarm");
    status.setClearDescription("Normal");
    QCOMPARE(status.statusText(true), QStringLiteral("Alarm"));
    QCOMPARE(status.statusText(false), QStringLiteral("Normal"));
}

// Creates a QCoreApplication without a GUI, so no display is needed; the thread test still gets
// the event loop it depends on.
QTEST_GUILESS_MAIN(tst_Alarms)
#include "tst_alarms.moc"
