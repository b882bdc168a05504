/*
 * Checks how subscriptions are created, activated, kept and destroyed, and how the quality of tags
 * reaches the object their subscriptions drive. Types are registered under a string name, created
 * through the factory a manager holds, then handed to that manager, which adopts those without a
 * parent. The last test ties two tags to one object, with a subscription for each, and lets the
 * event loop run between a quality change and its check. The storage watcher, the buzzer and the
 * type registry are shared by the whole process, so tests touching them must allow for what ran
 * before.
 */
#include "buzzer/BuzzerHandler.h"
#include "storage/StorageWatcher.h"
#include "gui/GUIObject.h"
#include "subscriptions/GUISubscription.h"
#include "tags/Subscription.h"
#include "tags/Tag.h"
#include "tags/TagDataType.h"
#include "tags/SubscriptionFactory.h"
#include "subscriptions/SubscriptionManager.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvan;

namespace {

// Adds no behaviour. Q_OBJECT gives it a class name of its own, by which the tests tell it from a
// plain Subscription, and the inherited constructors let it be built from the same arguments.
class CountingSubscription : public Subscription
{
    Q_OBJECT

public:
    using Subscription::Subscription;
};

} // namespace

// Stands at namespace scope, so the name is expected to be known to the factory before a test
// runs, with no call from the tests.
ORVAN_REGISTER_SUBSCRIPTION("test.counting", CountingSubscription)

class tst_Subscriptions : public QObject
{
    Q_OBJECT

private slots:
    void factoryCreatesRegisteredTypes_data();
    void factoryCreatesRegisteredTypes();
    void factoryRefusesUnknownType();
    void typeRegisteredOnce();
    void subscribeSignalsOnlyOnTransition();
    void managerKeepsSubscriptions();
    void storageAndBuzzer();
    void objectNotCurrentWhileAnyOfItsTagsIsBad();
};

void tst_Subscriptions::factoryCreatesRegisteredTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("className");

    QTest::addRow("plain") << "subscription" << QByteArray("orvan::Subscription");
    QTest::addRow("registered in another file") << "test.counting" << QByteArray("CountingSubscription");
    // Every type name the parsers ask for, with the class they cast the result to.
    QTest::addRow("animationtrigger") << "animationtrigger" << QByteArray("orvan::GUISubscription");
    // Names and classes are not one to one: both move directions share a class, while the two size
    // directions below have one each.
    QTest::addRow("verticalmove") << "verticalmove" << QByteArray("orvan::MoveSubscription");
    QTest::addRow("horizontalmove") << "horizontalmove" << QByteArray("orvan::MoveSubscription");
    QTest::addRow("verticalsize") << "verticalsize" << QByteArray("orvan::VerticalSizeSubscription");
    QTest::addRow("horizontalsize") << "horizontalsize" << QByteArray("orvan::HorizontalSizeSubscription");
    QTest::addRow("blink") << "blink" << QByteArray("orvan::BlinkSubscription");
    QTest::addRow("rotate") << "rotate" << QByteArray("orvan::RotateSubscription");
    QTest::addRow("visible") << "visible" << QByteArray("orvan::VisibleSubscription");
    QTest::addRow("colorchange") << "colorchange" << QByteArray("orvan::ColorChangeSubscription");
    QTest::addRow("singlepagelink") << "singlepagelink" << QByteArray("orvan::SinglePageLinkSubscription");
    QTest::addRow("multipagelink") << "multipagelink" << QByteArray("orvan::GUISubscription");
    QTest::addRow("xposition") << "xposition" << QByteArray("orvan::PageLinkPositionSubscription");
    QTest::addRow("yposition") << "yposition" << QByteArray("orvan::PageLinkPositionSubscription");
    QTest::addRow("dynamictag") << "dynamictag" << QByteArray("orvan::GUISubscription");
    QTest::addRow("stringtablerow") << "stringtablerow" << QByteArray("orvan::StringTableRowSubscription");
    QTest::addRow("stringtablecolumn") << "stringtablecolumn" << QByteArray("orvan::StringTableColumnSubscription");
    QTest::addRow("keyboard") << "keyboard" << QByteArray("orvan::EntrySubscription");
    QTest::addRow("multilanguagestringcolumn") << "multilanguagestringcolumn" << QByteArray("orvan::MultiLanguageStringColumnSubscription");
    QTest::addRow("lampstate") << "lampstate" << QByteArray("orvan::LampStateSubscription");
    QTest::addRow("lampmultilanguagestring") << "lampmultilanguagestring" << QByteArray("orvan::LampMultiLanguageStringSubscription");
    QTest::addRow("alarmtag") << "alarmtag" << QByteArray("orvan::AlarmTagSubscription");
    QTest::addRow("alarmmultilanguagestring") << "alarmmultilanguagestring" << QByteArray("orvan::AlarmMultiLanguageStringSubscription");
    QTest::addRow("alarminterest") << "alarminterest" << QByteArray("orvan::AlarmInterestTagSubscription");
    QTest::addRow("datalogger") << "datalogger" << QByteArray("orvan::DataLoggerTagSubscription");
    QTest::addRow("dataloggermodel") << "dataloggermodel" << QByteArray("orvan::DataLoggerModelSubscription");
    QTest::addRow("trendtag") << "trendtag" << QByteArray("orvan::TrendTagSubscription");
}

void tst_Subscriptions::factoryCreatesRegisteredTypes()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, className);

    SubscriptionManager manager;
    QVERIFY(SubscriptionFactory::registeredTypes().contains(type));
    QCOMPARE(manager.getFactory().getManager(), &manager);

    // No parent is passed and the subscription is not added to the manager, so the scoped pointer
    // has to delete it.
    QScopedPointer<Subscription> subscription(manager.getFactory().create(type, "line1.speed"));
    QVERIFY(subscription);
    // Compares the exact class name. A qobject_cast would also accept a derived class and miss a
    // name registered with the wrong one.
    QCOMPARE(QByteArray(subscription->metaObject()->className()), className);
    QCOMPARE(subscription->getTagName(), QStringLiteral("line1.speed"));
    QCOMPARE(subscription->getManager(), &manager);
    QCOMPARE(subscription->parent(), nullptr);
    // A new subscription is idle and holds an invalid QVariant until it is subscribed and given a
    // value.
    QVERIFY(!subscription->isActive());
    QVERIFY(!subscription->getValue().isValid());
}

void tst_Subscriptions::factoryRefusesUnknownType()
{
    SubscriptionManager manager;
    // The text has to match exactly and be announced before the call; if the warning does not
    // come, the test fails.
    QTest::ignoreMessage(QtWarningMsg, "Unknown subscription type nosuchtype for tag line1.speed");
    QCOMPARE(manager.getFactory().create("nosuchtype", "line1.speed"), nullptr);
    // Type names are exact.
    QTest::ignoreMessage(QtWarningMsg, "Unknown subscription type Subscription for tag t");
    // Differs from the registered "subscription" in the case of one letter.
    QCOMPARE(manager.getFactory().create("Subscription", "t"), nullptr);
}

void tst_Subscriptions::typeRegisteredOnce()
{
    QTest::ignoreMessage(QtWarningMsg, "Subscription type registered twice: test.counting");
    // The second registration returns false and leaves the first creator in place. This one would
    // build a plain Subscription, so the cast at the end shows which creator was used.
    QVERIFY(!SubscriptionFactory::registerType("test.counting",
        [](const QString& tagName, SubscriptionManager* manager, QObject* parent) -> Subscription* {
            return new Subscription(tagName, manager, parent);
        }));
    SubscriptionManager manager;
    QScopedPointer<Subscription> subscription(manager.getFactory().create("test.counting", "t"));
    QVERIFY(qobject_cast<CountingSubscription*>(subscription.data()));
}

void tst_Subscriptions::subscribeSignalsOnlyOnTransition()
{
    // Neither a manager nor a parent is needed to switch a subscription on and off.
    Subscription subscription("t", nullptr, nullptr);
    QSignalSpy subscribing(&subscription, &Subscription::subscribing);
    QSignalSpy unsubscribing(&subscription, &Subscription::unsubscribing);

    subscription.unsubscribe(); // not active yet
    subscription.subscribe();
    subscription.subscribe(); // a page opened twice adds its subscriptions once
    QVERIFY(subscription.isActive());
    subscription.unsubscribe();
    subscription.unsubscribe();
    QVERIFY(!subscription.isActive());

    // Two subscribe() and three unsubscribe() calls give one signal each, because a call that does
    // not change the state is silent.
    QCOMPARE(subscribing.count(), 1);
    QCOMPARE(unsubscribing.count(), 1);
}

void tst_Subscriptions::managerKeepsSubscriptions()
{
    QObject owner;
    // A QPointer turns null when its object is destroyed, which lets the test look at the orphan
    // after the manager is gone.
    QPointer<Subscription> orphan;
    QPointer<Subscription> owned;
    {
        // Lives in an inner block so that it is destroyed before owner, and its effect on the
        // orphan can be checked afterwards.
        SubscriptionManager manager;
        orphan = new Subscription("a", &manager, nullptr);
        owned = new Subscription("b", &manager, &owner);
        manager.addSubscription(orphan);
        manager.addSubscription(owned);
        // Adding the same subscription again, or a null pointer, leaves the list as it was.
        manager.addSubscription(owned);
        manager.addSubscription(nullptr);
        QCOMPARE(manager.getSubscriptions(), QList<Subscription*>({ orphan, owned }));
        // The manager becomes the parent of a subscription that has none and leaves an existing
        // parent untouched. That decides who deletes it.
        QCOMPARE(orphan->parent(), &manager);
        QCOMPARE(owned->parent(), &owner);

        delete owned; // destroyed by its owner: leaves the manager's list
        QCOMPARE(manager.getSubscriptions(), QList<Subscription*>({ orphan }));
    }
    QVERIFY(orphan.isNull()); // went with the manager
}

void tst_Subscriptions::storageAndBuzzer()
{
    StorageWatcher* watcher = StorageWatcher::instance();
    QCOMPARE(StorageWatcher::instance(), watcher);
    QSignalSpy initializing(watcher, &StorageWatcher::initializing);
    // The instance is shared, so the test compares with the count found here instead of assuming
    // zero.
    const int before = watcher->initializationCount();
    watcher->initializeAllStorage();
    QVERIFY(watcher->isInitialized());
    QCOMPARE(watcher->initializationCount(), before + 1);
    QCOMPARE(initializing.count(), 1);

    BuzzerHandler* buzzer = BuzzerHandler::instance();
    QSignalSpy beeped(buzzer, &BuzzerHandler::beeped);
    buzzer->setEnable(false);
    // While disabled, a buzz emits nothing. The beep count is read after it, so the later sum
    // covers the two enabled calls alone.
    buzzer->buzz();
    QCOMPARE(beeped.count(), 0);
    const int beeps = buzzer->beepCount();
    buzzer->setEnable(true);
    QVERIFY(buzzer->isEnabled());
    // Calls by name through the meta-object, which returns false if buzz is not invokable. In the
    // same thread the call is direct, so its beep is counted on return.
    QVERIFY(QMetaObject::invokeMethod(buzzer, "buzz")); // as the templates call it
    buzzer->beep();
    QCOMPARE(beeped.count(), 2);
    QCOMPARE(buzzer->beepCount(), beeps + 2);
    // Leaves the shared buzzer disabled for whatever runs next in this process.
    buzzer->setEnable(false);
}

// An object driven by two tags is shown as not current while either has a value its device did
// not deliver, and current again once both have.
void tst_Subscriptions::objectNotCurrentWhileAnyOfItsTagsIsBad()
{
    QVariant init(0);
    Tag level(QStringLiteral("level"), TagDataType::Int16, init, false, QString());
    Tag mode(QStringLiteral("mode"), TagDataType::Int16, init, false, QString());
    GUIObject object;
    // Set up before the subscriptions are attached, so the final count also covers the start:
    // attaching to tags of good quality must not report a change.
    QSignalSpy changes(&object, &GUIObject::tagCurrentChanged);
    // Declared after the tags and the object, so the subscriptions are destroyed before them.
    GUISubscription byLevel(QStringLiteral("level"), nullptr);
    GUISubscription byMode(QStringLiteral("mode"), nullptr);
    byLevel.setGUIObject(object);
    byMode.setGUIObject(object);
    level.addSubscription(byLevel);
    mode.addSubscription(byMode);
    // Lets queued updates arrive first; otherwise the check could pass simply because nothing had
    // been delivered yet.
    QCoreApplication::processEvents();
    QVERIFY(object.isTagCurrent());

    level.setQuality(Tag::Quality::Bad);
    mode.setQuality(Tag::Quality::Bad);
    QTRY_VERIFY(!object.isTagCurrent());
    level.setQuality(Tag::Quality::Good);
    // QTRY_VERIFY would succeed at once here, as the object is already not current. Running the
    // events first gives a wrong switch back to current the chance to show.
    QCoreApplication::processEvents();
    QVERIFY(!object.isTagCurrent());
    mode.setQuality(Tag::Quality::Good);
    QTRY_VERIFY(object.isTagCurrent());
    // One change to not current and one back. The second tag going bad and the first one
    // recovering change nothing for the object, so they emit nothing.
    QCOMPARE(changes.count(), 2);

    // A subscription that goes while its tag is bad leaves the object to the others.
    {
        GUISubscription lost(QStringLiteral("level"), nullptr);
        lost.setGUIObject(object);
        level.addSubscription(lost);
        level.setQuality(Tag::Quality::Bad);
        QTRY_VERIFY(!object.isTagCurrent());
        // Removed before the tag recovers, so lost does not hear of the good quality and is
        // destroyed at the end of the block with bad as its last state.
        level.removeSubscription(lost);
        level.setQuality(Tag::Quality::Good);
        // Takes the good quality over at once, without waiting for the event loop. With mode good
        // as well, the bad state left by lost is all that could still hold the object back.
        byLevel.applyPendingValue();
    }
    QTRY_VERIFY(object.isTagCurrent());
}

QTEST_GUILESS_MAIN(tst_Subscriptions)
#include "tst_subscriptions.moc"
