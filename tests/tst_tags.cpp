/*
 * Checks tags, the subscriptions that listen to them, the manager that looks them up and the JSON
 * text of a sample, without a GUI. The table-driven slots take their rows from the partner slot
 * ending in _data, build a fresh tag or sample for each row and compare what comes out. The others
 * watch a tag from outside, through signal spies and helper subscriptions: one logs each delivery,
 * one reads the tag from inside a delivery. Two slots write from other threads and use semaphores
 * or joins to settle the order before they compare final values.
 */
#include "tags/Subscription.h"
#include "tags/AnalogTag.h"
#include "tags/DigitalTag.h"
#include "tags/StringTag.h"
#include "tags/TagDataType.h"
#include "tags/TagJson.h"
#include "tags/TagManager.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace orvan;

namespace {

// Records every value it receives, in order.
class RecordingSubscription : public Subscription
{
public:
    using Subscription::Subscription;
    // Detaching here takes the object off its tags while its mutex and list still exist. Left to
    // the base class, a delivery from a writing thread could arrive after these members are gone.
    ~RecordingSubscription() override { detachFromTags(); }

    // Deliveries come in the thread that writes the tag, so several threads may enter here; the
    // log is guarded for that reason.
    void update(const QVariant& value) override
    {
        // The base class keeps the value that getValue() returns later; without this call the
        // tests that compare getValue() would see no delivery.
        Subscription::update(value);
        std::lock_guard<std::mutex> locker(mutex);
        received.append(value);
    }
    // Returns a copy made under the lock, so a test can compare it while writers go on appending.
    QVariantList values() const
    {
        std::lock_guard<std::mutex> locker(mutex);
        return received;
    }

private:
    // Mutable, because values() is const and still has to lock.
    mutable std::mutex mutex;
    QVariantList received;
};

// Reads its tag back from inside the update, as GUI and alarm code does.
class ReadBackSubscription : public Subscription
{
public:
    // The tag is held by reference and must outlive each update. The tests declare the tag first,
    // so the subscription is destroyed before it.
    ReadBackSubscription(Tag& tag)
        : Subscription(tag.getName(), nullptr, nullptr)
        , tag(tag)
    {
    }
    ~ReadBackSubscription() override { detachFromTags(); }

    void update(const QVariant& value) override
    {
        Subscription::update(value);
        // Calls back into the tag that is delivering at this moment. If the tag held a plain lock
        // during delivery, this line would hang rather than fail.
        readBack.store(tag.getValue().isValid());
    }

    Tag& tag;
    // Atomic because the writers of the concurrent test can run update() in different threads.
    std::atomic<bool> readBack { false };
};

// The caller owns the tag. Its name is fixed to "a", which the expected warnings and the manager
// lookup below rely on. By default the range is 0 to 0 and clipping is off.
AnalogTag* analogTag(unsigned int type, const QVariant& init, double engMin = 0, double engMax = 0,
                     bool clipping = false)
{
    // A named copy for the constructor, so the caller's value stays as it was.
    QVariant initValue = init;
    return new AnalogTag(QStringLiteral("a"), type, initValue, false, QString(), engMin, engMax,
                         clipping, false, 0, 0);
}

} // namespace

// The slots share no members. Each builds its own tags, so any of them can run alone or in another
// order.
class tst_Tags : public QObject
{
    Q_OBJECT

private slots:
    void compactSampleIsTheJsonDocumentsText_data();
    void compactSampleIsTheJsonDocumentsText();
    void keepsWhatItIsGiven();
    void conversion_data();
    void conversion();
    void clipping_data();
    void clipping();
    void stringLength_data();
    void stringLength();
    void invalidWriteKeepsValue();
    void notifiesOnlyOnRealChange();
    void qualityAndValidity();
    void subscriptionLifecycle();
    void destroyedSubscriptionLeavesTag();
    void updateMayReadAndLeaveTheTag();
    void tagManagerLookup();
    void lateOlderValueIsDropped();
    void concurrentWritersReadersAndSubscribers();
};

// Uses a different value for each setting, so two getters that were mixed up would show. Factor
// and offset are stored but not applied to the initial value: it stays 12.5 and does not become
// 12.5 * 0.025 - 25 = -24.6875.
void tst_Tags::keepsWhatItIsGiven()
{
    QVariant init(QStringLiteral("12.5"));
    AnalogTag tag(QStringLiteral("line1.motor.speed"), TagDataType::Float, init, true,
                  QStringLiteral("DM100"), -10, 90, true, true, 0.025, -25);
    QCOMPARE(tag.getName(), QStringLiteral("line1.motor.speed"));
    QCOMPARE(tag.getType(), 14u);
    // The initial value is returned as the text it was given, while getValue() below returns it
    // converted to float.
    QCOMPARE(tag.getInitValue(), QVariant(QStringLiteral("12.5")));
    QVERIFY(tag.getSave());
    QCOMPARE(tag.getAddress(), QStringLiteral("DM100"));
    QCOMPARE(tag.engMin(), -10.0);
    QCOMPARE(tag.engMax(), 90.0);
    QVERIFY(tag.clipping());
    QVERIFY(tag.scale());
    QCOMPARE(tag.factor(), 0.025);
    QCOMPARE(tag.offset(), -25.0);
    QCOMPARE(tag.getValue(), QVariant::fromValue<float>(12.5f));
    // An address alone does not attach a device.
    QCOMPARE(tag.getDevice(), nullptr);
}

// The type column holds the plain type numbers. The expected variants are built with the exact
// stored type, since conversion() compares the type as well as the value.
void tst_Tags::conversion_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("expected");

    QTest::addRow("bool from text true") << 1u << QVariant("true") << QVariant(true);
    QTest::addRow("bool from text false") << 1u << QVariant("false") << QVariant(false);
    QTest::addRow("bool from any other text") << 1u << QVariant("on") << QVariant(true);
    QTest::addRow("bool from number") << 1u << QVariant(2) << QVariant(true);
    QTest::addRow("uint8 from text") << 2u << QVariant("200") << QVariant::fromValue<uchar>(200);
    // Out of range numbers stop at the limit: 300 becomes 255, where a plain cast to eight bits
    // would give 44.
    QTest::addRow("uint8 saturates high") << 2u << QVariant(300) << QVariant::fromValue<uchar>(255);
    QTest::addRow("uint8 saturates low") << 2u << QVariant(-5) << QVariant::fromValue<uchar>(0);
    // Rounded, not cut: 2.6 gives 3.
    QTest::addRow("uint16 rounds") << 3u << QVariant(2.6) << QVariant::fromValue<ushort>(3);
    // Above 2147483647, so a conversion by way of a signed 32-bit integer would lose it.
    QTest::addRow("uint32 from text") << 4u << QVariant("4000000000")
                                      << QVariant::fromValue<uint>(4000000000u);
    QTest::addRow("int8 negative") << 5u << QVariant("-100") << QVariant::fromValue<signed char>(-100);
    QTest::addRow("int8 saturates") << 5u << QVariant(-1000) << QVariant::fromValue<signed char>(-128);
    QTest::addRow("int16 from bool") << 6u << QVariant(true) << QVariant::fromValue<short>(1);
    // A half goes away from zero: -2.5 gives -3, where rounding to even would give -2.
    QTest::addRow("int32 rounds half away") << 7u << QVariant(-2.5) << QVariant(-3);
    QTest::addRow("bcd16 holds an unsigned short") << 9u << QVariant("1234")
                                                   << QVariant::fromValue<ushort>(1234);
    QTest::addRow("signed bcd32 holds an int") << 13u << QVariant(-42) << QVariant(-42);
    // The blanks around the number do not stop the conversion.
    QTest::addRow("float from text") << 14u << QVariant(" 1.5 ") << QVariant::fromValue<float>(1.5f);
    // A detour through float would come back as a slightly different number, so this row shows
    // that a double stays a double.
    QTest::addRow("double keeps precision") << 15u << QVariant(0.1) << QVariant(0.1);
    QTest::addRow("string from number") << 16u << QVariant(42) << QVariant(QStringLiteral("42"));
}

void tst_Tags::conversion()
{
    QFETCH(uint, type);
    QFETCH(QVariant, written);
    QFETCH(QVariant, expected);

    // An invalid variant, so the value compared below can come only from the write.
    QVariant init;
    QScopedPointer<Tag> tag;
    if (type == TagDataType::Bool)
        tag.reset(new DigitalTag(QStringLiteral("t"), type, init, false, QString()));
    else if (type == TagDataType::String)
        tag.reset(new StringTag(QStringLiteral("t"), type, init, false, QString(), 0));
    else
        tag.reset(analogTag(type, init));

    QVERIFY(tag->setValue(written));
    const QVariant value = tag->getValue();
    // Variants of different numeric types can compare equal, so the stored type is checked on its
    // own first.
    QCOMPARE(value.userType(), TagDataType::metaType(type));
    QCOMPARE(value, expected);
}

void tst_Tags::clipping_data()
{
    QTest::addColumn<bool>("clipping");
    QTest::addColumn<double>("engMin");
    QTest::addColumn<double>("engMax");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<double>("expected");

    QTest::addRow("above the range") << true << 0.0 << 100.0 << QVariant(150) << 100.0;
    // The text is converted before the range is applied: "-30.5" becomes -30.5 and then -20.
    QTest::addRow("below the range") << true << -20.0 << 100.0 << QVariant("-30.5") << -20.0;
    QTest::addRow("inside the range") << true << 0.0 << 100.0 << QVariant(42.25) << 42.25;
    QTest::addRow("no clipping") << false << 0.0 << 100.0 << QVariant(150) << 150.0;
    // Equal limits count as no range. Taken literally, 0 to 0 would turn the 7 into 0.
    QTest::addRow("empty range clips nothing") << true << 0.0 << 0.0 << QVariant(7) << 7.0;
}

// Sends each row through both ways in: a write to a Double tag, then the initial value of an Int32
// tag.
void tst_Tags::clipping()
{
    QFETCH(bool, clipping);
    QFETCH(double, engMin);
    QFETCH(double, engMax);
    QFETCH(QVariant, written);
    QFETCH(double, expected);

    QScopedPointer<AnalogTag> tag(analogTag(TagDataType::Double, 0.0, engMin, engMax, clipping));
    QVERIFY(tag->setValue(written));
    QCOMPARE(tag->getValue().toDouble(), expected);

    // The initial value goes through the same rule.
    QScopedPointer<AnalogTag> initial(analogTag(TagDataType::Int32, written, engMin, engMax, clipping));
    // The Int32 tag also rounds, so 42.25 is expected as 42; the other rows are whole numbers
    // after clipping.
    QCOMPARE(initial->getValue(), QVariant(int(std::llround(expected))));
}

void tst_Tags::stringLength_data()
{
    QTest::addColumn<uint>("length");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("expected");

    QTest::addRow("cut to the length") << 4u << "abcdefg" << "abcd";
    QTest::addRow("shorter text kept") << 4u << "ab" << "ab";
    QTest::addRow("length 0 keeps all") << 0u << "abcdefg" << "abcdefg";
}

// Checks the cut at construction and again on a write. The added "x" makes the second text differ
// from the first: with length 4, "abcdefg" gives "abcd" and then "xabc".
void tst_Tags::stringLength()
{
    QFETCH(uint, length);
    QFETCH(QString, written);
    QFETCH(QString, expected);

    QVariant init(written);
    StringTag tag(QStringLiteral("s"), TagDataType::String, init, false, QString(), length);
    QCOMPARE(tag.getLength(), length);
    QCOMPARE(tag.getValue().toString(), expected);
    const QString longer = QStringLiteral("x") + written;
    QVERIFY(tag.setValue(longer));
    QCOMPARE(tag.getValue().toString(), length ? longer.left(int(length)) : longer);
}

// A write that cannot be converted returns false, logs a warning and leaves value and listeners
// alone.
void tst_Tags::invalidWriteKeepsValue()
{
    QScopedPointer<AnalogTag> tag(analogTag(TagDataType::Int16, 5));
    QSignalSpy changed(tag.data(), &Tag::valueChanged);
    // Has to be announced before the write. The test also fails if the message does not come.
    QTest::ignoreMessage(QtWarningMsg, "Tag a cannot take the value abc");
    QVERIFY(!tag->setValue(QStringLiteral("abc")));
    QCOMPARE(tag->getValue(), QVariant::fromValue<short>(5));
    QCOMPARE(changed.count(), 0);

    // An initial value that does not convert leaves the type's default.
    QScopedPointer<AnalogTag> fresh(analogTag(TagDataType::UInt8, QStringLiteral("abc")));
    QCOMPARE(fresh->getValue(), QVariant::fromValue<uchar>(0));
}

// The tag compares after conversion, rounding and clipping, not with the value as written.
void tst_Tags::notifiesOnlyOnRealChange()
{
    QScopedPointer<AnalogTag> tag(analogTag(TagDataType::Int32, 1, 0, 10, true));
    QSignalSpy changed(tag.data(), &Tag::valueChanged);
    QVERIFY(tag->setValue(QStringLiteral("1")));  // same value after conversion
    QVERIFY(tag->setValue(1.2));                  // rounds to the same value
    QVERIFY(tag->setValue(50));                   // clipped to 10
    QVERIFY(tag->setValue(11));                   // clipped to 10 again: no change
    // Four accepted writes, one signal: the stored value goes 1, 1, 10, 10.
    QCOMPARE(changed.count(), 1);
    // The signal carries the stored 10, not the 50 that was written.
    QCOMPARE(changed.at(0).at(0), QVariant(10));
}

// Validity is the Bad boundary of the quality: Stale values are still shown, Bad ones are not.
void tst_Tags::qualityAndValidity()
{
    QScopedPointer<AnalogTag> tag(analogTag(TagDataType::Int16, 3));
    // A new tag is Good and has a time before anything is written to it.
    QCOMPARE(tag->getQuality(), Tag::Quality::Good);
    QVERIFY(tag->getTimestamp().isValid());
    QSignalSpy qualities(tag.data(), &Tag::qualityChanged);
    QSignalSpy validities(tag.data(), &Tag::validChanged);
    QSignalSpy values(tag.data(), &Tag::valueChanged);

    // The second Bad changes nothing and sends no signal. So far the quality signals are Bad and
    // Stale; the device read below adds Good as the third.
    tag->setQuality(Tag::Quality::Bad);
    tag->setQuality(Tag::Quality::Bad);
    tag->setQuality(Tag::Quality::Stale);
    QVERIFY(tag->isValid());
    // One signal when Bad made the tag invalid, one when Stale made it valid again.
    QCOMPARE(validities.size(), 2);
    const QDateTime before = tag->getTimestamp();
    // Times are kept in milliseconds; without the wait the new time could equal the old one.
    QTest::qWait(2);
    // A device read of the same value: Good again and a newer time, but no value change.
    QVERIFY(tag->setDeviceValue(3));
    QCOMPARE(tag->getQuality(), Tag::Quality::Good);
    QVERIFY(tag->getTimestamp() > before);
    QCOMPARE(values.size(), 0);
    // Still two: from Stale to Good the tag stays valid.
    QCOMPARE(validities.size(), 2);
    QCOMPARE(qualities.size(), 3);
    QCOMPARE(qualities.last().at(0).value<Tag::Quality>(), Tag::Quality::Good);
    const Tag::Sample sample = tag->getSample();
    QCOMPARE(sample.value, QVariant::fromValue<short>(3));
    QCOMPARE(sample.time, tag->getTimestamp());
}

// Follows one subscription through adding, adding twice, removal and adding again.
void tst_Tags::subscriptionLifecycle()
{
    QVariant init(false);
    DigitalTag tag(QStringLiteral("pump.on"), TagDataType::Bool, init, false, QString());
    RecordingSubscription subscription(tag.getName(), nullptr, nullptr);

    tag.addSubscription(subscription);
    // Adding delivers the current value at once, without a write.
    QCOMPARE(subscription.values(), QVariantList({ false }));
    QCOMPARE(tag.getSubscriptions(), QList<Subscription*>({ &subscription }));

    tag.addSubscription(subscription); // served once, but gets the value again
    tag.setValue(true);
    // One false for each of the two adds, then a single true. A subscription registered twice
    // would have received true twice.
    QCOMPARE(subscription.values(), QVariantList({ false, false, true }));
    QCOMPARE(subscription.getValue(), QVariant(true));

    tag.removeSubscription(subscription);
    tag.setValue(false);
    // The write after the removal did not arrive, so the log still has three entries.
    QCOMPARE(subscription.values().size(), 3);
    QVERIFY(tag.getSubscriptions().isEmpty());

    tag.addSubscription(subscription); // re-added after the page reopens
    QCOMPARE(subscription.values().constLast(), QVariant(false));
}

// Covers both orders of destruction: subscription before tag, and tag before subscription.
void tst_Tags::destroyedSubscriptionLeavesTag()
{
    QVariant init(0);
    QScopedPointer<AnalogTag> tag(analogTag(TagDataType::Int32, init));
    {
        RecordingSubscription subscription(tag->getName(), nullptr, nullptr);
        tag->addSubscription(subscription);
    }
    // The block has ended, and the destructor of the subscription took it off the tag.
    QVERIFY(tag->getSubscriptions().isEmpty());
    QVERIFY(tag->setValue(3)); // would reach a dangling subscription otherwise

    // And a tag that goes first leaves its subscriptions free to go later.
    auto subscription = new RecordingSubscription(tag->getName(), nullptr, nullptr);
    tag->addSubscription(*subscription);
    // The tag goes while the subscription is still attached. The destructor run by the delete
    // below calls detachFromTags(), which must not reach for the dead tag.
    tag.reset();
    delete subscription;
}

void tst_Tags::updateMayReadAndLeaveTheTag()
{
    QScopedPointer<AnalogTag> tag(analogTag(TagDataType::Int32, 0));
    ReadBackSubscription reader(*tag);
    // Adding delivers at once, so update() has already read the tag when the flag is checked.
    tag->addSubscription(reader);
    QVERIFY(reader.readBack.load());

    // An update that removes its own subscription must not wait for itself.
    class SelfRemoving : public Subscription
    {
    public:
        SelfRemoving(Tag& tag) : Subscription(tag.getName(), nullptr, nullptr), tag(tag) {}
        void update(const QVariant& value) override
        {
            Subscription::update(value);
            // The first delivery, 0 on adding, leaves it attached. The write of 2 removes it from
            // inside its own delivery.
            if (value.toInt() == 2)
                tag.removeSubscription(*this);
        }
        Tag& tag;
    } selfRemoving(*tag);
    tag->addSubscription(selfRemoving);
    tag->setValue(2);
    tag->setValue(3);
    // The later write of 3 did not reach it, so it still holds 2.
    QCOMPARE(selfRemoving.getValue(), QVariant(2));
    QCOMPARE(tag->getSubscriptions(), QList<Subscription*>({ &reader }));
}

// Looks tags up by name, with a duplicate, another letter case, an unknown name and a null name.
void tst_Tags::tagManagerLookup()
{
    TagManager manager;
    QVariant init(0);
    QPointer<Tag> first = new DigitalTag(QStringLiteral("line1.run"), 1, init, false, QString());
    QPointer<Tag> second = analogTag(TagDataType::Int32, init); // named "a"
    QPointer<Tag> duplicate = analogTag(TagDataType::Int32, init);

    // The second and third tag are both named "a", from analogTag().
    QTest::ignoreMessage(QtWarningMsg, "Tag name used twice: a");
    manager.init({ first, second, duplicate });

    // The list keeps the given order and the duplicate too; only the lookup by name has to choose.
    QCOMPARE(manager.getTags(), QList<Tag*>({ first, second, duplicate }));
    QCOMPARE(manager.getTag(QStringLiteral("line1.run")), first.data());
    // The lookup ignores letter case.
    QCOMPARE(manager.getTag(QStringLiteral("Line1.Run")), first.data());
    // Of two tags with one name, the first is found.
    QCOMPARE(manager.getTag(QStringLiteral("a")), second.data());
    QCOMPARE(manager.getTag(QStringLiteral("line1.stop")), nullptr);
    QCOMPARE(manager.getTag(QString()), nullptr);

    manager.setErrorTags({ QStringLiteral("e0"), QStringLiteral("e2") });
    QCOMPARE(manager.getErrorTags(), QStringList({ "e0", "e2" }));
}

// A writer that is overtaken between storing its value and delivering it must not leave the
// subscription on its older value.
void tst_Tags::lateOlderValueIsDropped()
{
    QScopedPointer<AnalogTag> tag(analogTag(TagDataType::Int32, 0));
    RecordingSubscription subscription(tag->getName(), nullptr, nullptr);
    tag->addSubscription(subscription);

    // Both semaphores start empty, so each acquire() waits for the other thread. That makes the
    // overtaking happen on every run instead of by chance.
    QSemaphore inSignal;
    QSemaphore overtaken;
    // valueChanged runs in the writing thread after the value is stored, before delivery.
    connect(tag.data(), &Tag::valueChanged, this, [&](const QVariant& value) {
        // Only the write of 1 is held here. The write of 2 comes through the same slot in the main
        // thread and must pass, or nobody would release the first.
        if (value.toInt() == 1) {
            inSignal.release();
            overtaken.acquire();
        }
    }, Qt::DirectConnection);

    std::thread slowWriter([&tag] { tag->setValue(1); });
    // From here on 1 is stored but not delivered, and the write of 2 can overtake it.
    inSignal.acquire();
    tag->setValue(2);
    overtaken.release();
    slowWriter.join();

    QCOMPARE(tag->getValue(), QVariant(2));
    QCOMPARE(subscription.getValue(), QVariant(2));
    // 0 came with the adding and 2 from the overtaking write. The late 1 is dropped, not delivered
    // after the 2.
    QCOMPARE(subscription.values(), QVariantList({ 0, 2 }));
}

// Script threads write one tag while a reader polls it and the GUI thread adds and removes a
// subscription; a subscription held throughout must end on the tag's final value.
void tst_Tags::concurrentWritersReadersAndSubscribers()
{
    QScopedPointer<AnalogTag> tag(analogTag(TagDataType::Int32, 0));
    RecordingSubscription steady(tag->getName(), nullptr, nullptr);
    ReadBackSubscription reader(*tag);
    tag->addSubscription(steady);
    tag->addSubscription(reader);

    // Four threads with 2000 writes each give the values 0 to 7999, each used once, so the final
    // value belongs to one write.
    constexpr int writers = 4;
    constexpr int writesEach = 2000;
    std::atomic<bool> done { false };
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        // The thread number is copied, since the loop variable moves on while the thread runs.
        threads.emplace_back([&tag, w] {
            for (int i = 0; i < writesEach; ++i)
                tag->setValue(w * writesEach + i);
        });
    }
    std::atomic<int> reads { 0 };
    std::thread poller([&] {
        while (!done.load()) {
            if (tag->getValue().isValid())
                ++reads;
        }
    });

    int cycles = 0;
    // Runs at least 500 cycles and goes on until the poller has read once, so a poller that starts
    // late does not fail the check below.
    while (cycles < 500 || reads.load() == 0) {
        RecordingSubscription transient(tag->getName(), nullptr, nullptr);
        tag->addSubscription(transient);
        tag->removeSubscription(transient);
        // Adding delivers at once, so even a subscription removed straight away has a value.
        QVERIFY(!transient.values().isEmpty());
        ++cycles;
    }
    // The writers end before the poller is told to stop, so reading covers the whole time of
    // writing, and no write follows the comparisons below.
    for (std::thread& thread : threads)
        thread.join();
    done.store(true);
    poller.join();

    QVERIFY(reads.load() > 0);
    QCOMPARE(steady.getValue(), tag->getValue());
    QCOMPARE(reader.getValue(), tag->getValue());
    // The two steady subscriptions remain; none of the short-lived ones is left behind.
    QCOMPARE(tag->getSubscriptions().size(), 2);
}

void tst_Tags::compactSampleIsTheJsonDocumentsText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addRow("fraction") << QVariant(47.5);
    // A float widened to double is no longer exactly 21.8; both ways of writing must give the same
    // digits for it.
    QTest::addRow("float") << QVariant(21.8f);
    QTest::addRow("tenth") << QVariant(0.1);
    QTest::addRow("large") << QVariant(1e21);
    QTest::addRow("negative int") << QVariant(-32768);
    // An eight-bit value must come out as the number 200, not as a character.
    QTest::addRow("8-bit") << QVariant::fromValue<quint8>(200);
    QTest::addRow("bool") << QVariant(true);
    // Quotes, a backslash, a line break and letters beyond ASCII cover the escaping.
    QTest::addRow("text with quotes") << QVariant(QStringLiteral("Tank \"A\" \\ 5 \u00e9\u20ac\n"));
    // JSON has no such number; QJsonDocument writes null in its place.
    QTest::addRow("not a number") << QVariant(qQNaN());
}

// The text written directly is the text QJsonDocument makes of the same sample.
void tst_Tags::compactSampleIsTheJsonDocumentsText()
{
    QFETCH(QVariant, value);
    // One sample goes to both writers, so the time in the two texts is the same.
    const Tag::Sample sample { value, Tag::Quality::Stale, QDateTime::currentDateTimeUtc() };
    QCOMPARE(TagJson::compactSample(sample), QJsonDocument(TagJson::sample(sample)).toJson(QJsonDocument::Compact));
}

// Starts a core application without a GUI. The moc file is included below because the class with
// Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_Tags)
#include "tst_tags.moc"
