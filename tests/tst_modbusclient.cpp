/*
 * Drives a Modbus TCP client device from end to end: reading and writing through tags, merging of
 * poll requests, reconnecting, broken answers and error codes. One pymodbus peer, started in
 * initTestCase() and filled from the table of read cases, serves the tests that need a
 * well-behaved server; tests that need a failing one bring their own. The usual path is
 * newDevice(), a tag passed through subscribed(), setDevice(), start(), a wait for a finished
 * cycle or a value, then stop(). The write rows use numbers above those of the read cases, because
 * all of them share the peer's tables.
 */
#include "ModbusPeers.h"

#include "devices/DeviceError.h"
#include "devices/IODeviceConfiguration.h"
#include "devices/IODeviceManager.h"
#include "devices/modbus/ModbusClientDevice.h"
#include "devices/modbus/ModbusPollPlan.h"
#include "gui/DynamicTag.h"
#include "scripts/ScriptManager.h"
#include "subscriptions/GUISubscription.h"
#include "tags/Subscription.h"
#include "tags/AnalogTag.h"
#include "tags/DigitalTag.h"
#include "tags/StringTag.h"
#include "tags/TagDataType.h"
#include "tags/TagManager.h"

#include <QJsonArray>
#include <QtTest>

using namespace orvan;

// Lets a vector of spans travel through a QtTest data column. The macro specializes a template of
// Qt and so has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QVector<orvan::ModbusPollPlan::Span>)

namespace {

// One row both fills the peer and states what the client must make of it, so the stored registers
// and the expected value cannot drift apart.
struct ReadCase
{
    const char* name;
    unsigned int type;
    const char* address;
    const char* table;           // where the registers or bits lie in the peer
    // An empty list stores nothing, and the case then reads what another row has put there: bit 2
    // of 400028 looks at the 0x0008 stored for bit 3.
    QVector<int> registers;      // at the address's number
    const char* swaps;           // "16", "32", "s"
    // Counted in characters and used for strings alone; five characters take three registers.
    unsigned int length;
    // The type held here picks the comparison in readsEveryDataType(): int and double are compared
    // as numbers, bool and string as text.
    QVariant expected;
};

// One peer holds the registers of every case; each case reads through a device with its swaps.
const QVector<ReadCase>& readCases()
{
    // Rows must not overlap: a 32-bit value takes two numbers and "Hello" three, so the string at
    // 400022 is followed by 400025. Worked values: registers 1 and 2 give 1 * 65536 + 2 = 65538;
    // 0x4148 followed by 0 is the float 12.5; BCD 0x1234 is 1234, and the leading F makes 0xF123
    // into -123. Swap16 turns 0x0002 into 0x0200, so bit 1 reads false. Address 400000 finds the
    // 1234 of 400001.
    static const QVector<ReadCase> cases = {
        { "unsigned 16", TagDataType::UInt16, "400001", "hr", { 1234 }, "", 0, 1234 },
        { "signed 16", TagDataType::Int16, "400002", "hr", { 0xFFFE }, "", 0, -2 },
        { "unsigned 8: low byte", TagDataType::UInt8, "400003", "hr", { 0x12AB }, "", 0, 0xAB },
        { "signed 8", TagDataType::Int8, "400004", "hr", { 0x00FF }, "", 0, -1 },
        { "unsigned 32, high word first", TagDataType::UInt32, "400005", "hr", { 1, 2 }, "", 0, 65538 },
        { "unsigned 32, Swap32", TagDataType::UInt32, "400007", "hr", { 2, 1 }, "32", 0, 65538 },
        { "signed 32", TagDataType::Int32, "400009", "hr", { 0xFFFF, 0xFFFE }, "", 0, -2 },
        { "float", TagDataType::Float, "400011", "hr", { 0x4148, 0 }, "", 0, 12.5 },
        { "float, Swap32", TagDataType::Float, "400013", "hr", { 0, 0x4148 }, "32", 0, 12.5 },
        { "float, Swap16", TagDataType::Float, "400015", "hr", { 0x4841, 0 }, "16", 0, 12.5 },
        { "unsigned BCD 16", TagDataType::UBcd16, "400017", "hr", { 0x1234 }, "", 0, 1234 },
        { "signed BCD 16, sign nibble", TagDataType::SBcd16, "400018", "hr", { 0xF123 }, "", 0, -123 },
        { "unsigned BCD 32", TagDataType::UBcd32, "400019", "hr", { 0x0012, 0x3456 }, "", 0, 123456 },
        { "unsigned BCD 8", TagDataType::UBcd8, "400021", "hr", { 0x0042 }, "", 0, 42 },
        { "string, first character high", TagDataType::String, "400022", "hr", { 0x4865, 0x6C6C, 0x6F00 }, "", 5, QStringLiteral("Hello") },
        { "string, SwapString", TagDataType::String, "400025", "hr", { 0x6548, 0x6C6C, 0x006F }, "s", 5, QStringLiteral("Hello") },
        { "bit 3 of a register", TagDataType::Bool, "400028.3", "hr", { 0x0008 }, "", 0, true },
        { "bit 2 of the same register", TagDataType::Bool, "400028.2", "hr", {}, "", 0, false },
        { "bit 1 with Swap16: bit 9 on the wire", TagDataType::Bool, "400029.1", "hr", { 0x0002 }, "16", 0, false },
        { "coil", TagDataType::Bool, "000006", "co", { 1 }, "", 0, true },
        { "discrete input", TagDataType::Bool, "100007", "di", { 1 }, "", 0, true },
        { "input register", TagDataType::UInt16, "300008", "ir", { 77 }, "", 0, 77 },
        { "400000 taken as the first register", TagDataType::UInt16, "400000", "hr", {}, "", 0, 1234 },
        { "five-digit holding register", TagDataType::UInt16, "40030", "hr", { 99 }, "", 0, 99 },
        { "scaled: raw 0..4000 to 0..100", TagDataType::UInt16, "400031", "hr", { 2000 }, "", 0, 50.0 },
    };
    return cases;
}

// Collects the registers of the read cases into one object per table, which maps a start address
// to the list of values from there on.
QJsonObject peerTables()
{
    QJsonObject tables;
    for (const ReadCase& c : readCases()) {
        // Skipping is needed, not just shorter: the empty row 400028.2 has the same key as
        // 400028.3 and would wipe its value, and 400000 would come out as address -1.
        if (c.registers.isEmpty())
            continue;
        // toObject() returns a copy, so the extended table has to be inserted again below;
        // otherwise the new values would be lost.
        QJsonObject table = tables.value(QLatin1String(c.table)).toObject();
        QJsonArray values;
        for (int value : c.registers)
            values.append(value);
        // Register numbers count from 1: the peer holds number n at address n - 1.
        const QString number = QString::fromLatin1(c.address).section(QLatin1Char('.'), 0, 0).mid(1);
        // Example: "400028.3" loses the bit and the table digit, leaving "00028", which is stored
        // at address 27. The five-digit "40030" becomes "0030" and lands at 29.
        table.insert(QString::number(number.toInt() - 1), values);
        tables.insert(QLatin1String(c.table), table);
    }
    return tables;
}

// The caller owns the tag. Its name is "t" plus the address, which the expected warnings in
// badAddressLeavesTheTagUnbound() spell out. The length matters for strings alone and scaled for
// numbers alone. The scale factor is 100 / 4000 = 0.025, so raw 2000 reads as 50.
Tag* newTag(unsigned int type, const QString& address, unsigned int length = 0, bool scaled = false)
{
    QVariant init = type == TagDataType::String ? QVariant(QString()) : QVariant(0);
    const QString name = QStringLiteral("t") + address;
    if (type == TagDataType::Bool)
        return new DigitalTag(name, type, init, false, address);
    if (type == TagDataType::String)
        return new StringTag(name, type, init, false, address, length);
    // Scaled tags map raw 0..4000 to 0..100 and clip there.
    return new AnalogTag(name, type, init, false, address, scaled ? 0 : 0, scaled ? 100 : 0, scaled,
                         scaled, scaled ? 0.025 : 0, 0);
}

} // namespace

class tst_ModbusClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void readsEveryDataType_data();
    void readsEveryDataType();
    void writesAndShowsTheConfirmedValue_data();
    void writesAndShowsTheConfirmedValue();
    void onlySubscribedTagsArePolled();
    void badAddressLeavesTheTagUnbound();

    void mergesRequests_data();
    void mergesRequests();
    void pollsFourBlocksOf500InSixteenRequests();

    void peerStoppedAndRestarted();
    void peerThatAcceptsAndClosesIsRetriedWithBackoff();
    void exceptionMarksTheTagsNotValid();
    void misbehavingPeer_data();
    void misbehavingPeer();
    void errorTagsFollowTheDevices();

private:
    // The swaps text has the form used in ReadCase, and the wait time is given in seconds. The
    // device comes back configured but not started, so tags can be bound first.
    ModbusClientDevice* newDevice(quint16 port, const QString& swaps = QString(), const QString& waitTime = QStringLiteral("0.3"));

    IODeviceManager* manager = nullptr;
    quint16 port = 0;
    std::unique_ptr<PeerProcess> peer;
    // Tags and subscriptions made by subscribed() stay here until cleanupTestCase(), because the
    // devices they were bound to live on in the shared manager after a test has ended.
    QList<Tag*> tags;
    QList<Subscription*> subscriptions;
    // Counts up over the whole run, so that devices in the shared manager get distinct names:
    // plc.s1, plc.s2 and so on.
    int deviceCount = 0;

    // A device polls just the tags that have a subscription, so a tag under test needs one even
    // though nobody displays it. The tag is returned to allow setDevice() to be chained on the
    // call.
    Tag* subscribed(Tag* tag)
    {
        tags.append(tag);
        auto* subscription = new Subscription(tag->getName(), nullptr);
        subscriptions.append(subscription);
        tag->addSubscription(*subscription);
        return tag;
    }
};

ModbusClientDevice* tst_ModbusClient::newDevice(quint16 devicePort, const QString& swaps, const QString& waitTime)
{
    IODeviceConfiguration* configuration = manager->getFactory().createConfiguration(QStringLiteral("modbustcp"));
    configuration->setParameter(QStringLiteral("Name"), QStringLiteral("plc.s%1").arg(++deviceCount));
    configuration->setParameter(QStringLiteral("WaitTime"), waitTime);
    configuration->setParameter(QStringLiteral("RetryMax"), QStringLiteral("0"));
    // The three switches come from a search within the text, so "32" sets Swap32 alone and an
    // empty text sets none.
    configuration->setParameter(QStringLiteral("Swap16"), swaps.contains(QLatin1String("16")) ? QStringLiteral("true") : QStringLiteral("false"));
    configuration->setParameter(QStringLiteral("Swap32"), swaps.contains(QLatin1String("32")) ? QStringLiteral("true") : QStringLiteral("false"));
    // The text "scaled" of the write rows contains an s too and therefore switches this on. Those
    // rows write UInt16 values and expect them unswapped in the peer.
    configuration->setParameter(QStringLiteral("SwapString"), swaps.contains(QLatin1Char('s')) ? QStringLiteral("true") : QStringLiteral("false"));
    configuration->setParameter(QStringLiteral("TargetIp"), QStringLiteral("127.0.0.1"));
    configuration->setParameter(QStringLiteral("PortNumber"), QString::number(devicePort));
    configuration->setParameter(QStringLiteral("DestinationNetworkId"), QStringLiteral("1"));
    // In milliseconds. The short period lets tests wait for several cycles without slowing the
    // run.
    configuration->setParameter(QStringLiteral("PollPeriod"), QStringLiteral("50"));
    return qobject_cast<ModbusClientDevice*>(
        manager->getFactory().createDevice(QStringLiteral("modbustcp"), configuration));
}

// A check that fails here makes QtTest skip the test functions, so none of them runs against a
// peer that did not come up.
void tst_ModbusClient::initTestCase()
{
    manager = new IODeviceManager(this);
    port = freeTcpPort();
    QVERIFY(port);
    peer = startTcpPeer(port, 1, peerTables());
    QVERIFY2(tcpPortAnswers(port), "the pymodbus server did not start");
}

void tst_ModbusClient::cleanupTestCase()
{
    // The devices have to stop before the tags and subscriptions they poll are deleted. The
    // manager is a child of this object; deleting it here takes it off the parent's list, so it is
    // not deleted a second time.
    manager->stopAll();
    qDeleteAll(subscriptions);
    qDeleteAll(tags);
    delete manager;
    peer.reset();
}

void tst_ModbusClient::readsEveryDataType_data()
{
    // The row carries an index rather than the case itself, which would have to be a registered
    // meta type to be fetched.
    QTest::addColumn<int>("index");
    for (int i = 0; i < readCases().size(); ++i)
        QTest::addRow("%s", readCases().at(i).name) << i;
}

void tst_ModbusClient::readsEveryDataType()
{
    QFETCH(int, index);
    const ReadCase& c = readCases().at(index);
    ModbusClientDevice* device = newDevice(port, QLatin1String(c.swaps));
    // Scaling is recognized by the start of the row's name, so renaming that row would silently
    // turn its scaling off.
    const bool scaled = QByteArray(c.name).startsWith("scaled");
    Tag* tag = subscribed(newTag(c.type, QLatin1String(c.address), c.length, scaled));
    tag->setDevice(device);
    QCOMPARE(tag->getDevice(), device);
    device->start();
    // One finished cycle is enough to have read the tag; checking earlier would compare the
    // initial value.
    QTRY_VERIFY(device->getStatistics().cycles >= 1);
    QVERIFY(tag->isValid());
    QCOMPARE(device->errorCode(), 0);
    if (c.expected.userType() == QMetaType::Double || c.expected.userType() == QMetaType::Int)
        QCOMPARE(tag->getValue().toDouble(), c.expected.toDouble());
    else
        QCOMPARE(tag->getValue().toString(), c.expected.toString());
    device->stop();
}

void tst_ModbusClient::writesAndShowsTheConfirmedValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("swaps");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("shown");
    QTest::addColumn<QString>("table");
    // Raw contents of the peer after the write, in wire order, so swaps and scaling show up here
    // and not in the value the tag displays.
    QTest::addColumn<QVariantList>("inPeer");

    QTest::addRow("unsigned 16") << int(TagDataType::UInt16) << "400101" << "" << QVariant(4321) << QVariant(4321) << "read-hr" << QVariantList { 4321 };
    QTest::addRow("signed 32") << int(TagDataType::Int32) << "400102" << "" << QVariant(-2) << QVariant(-2) << "read-hr" << QVariantList { 0xFFFF, 0xFFFE };
    QTest::addRow("float, Swap32") << int(TagDataType::Float) << "400104" << "32" << QVariant(12.5) << QVariant(12.5) << "read-hr" << QVariantList { 0, 0x4148 };
    QTest::addRow("signed BCD 16") << int(TagDataType::SBcd16) << "400106" << "" << QVariant(-45) << QVariant(-45) << "read-hr" << QVariantList { 0xF045 };
    QTest::addRow("scaled: 50 is raw 2000") << int(TagDataType::UInt16) << "400107" << "scaled" << QVariant(50) << QVariant(50.0) << "read-hr" << QVariantList { 2000 };
    // The one row where the tag shows something other than what was written: 150 is clipped to
    // 100, and 100 / 0.025 gives raw 4000.
    QTest::addRow("scaled and clipped: 150 is 100, raw 4000") << int(TagDataType::UInt16) << "400108" << "scaled" << QVariant(150) << QVariant(100.0) << "read-hr" << QVariantList { 4000 };
    // Without the swap "ab" would be 0x6162; with it the first character sits in the low byte,
    // giving 0x6261. The odd last character is paired with a zero byte: 0x0063.
    QTest::addRow("string of 3, SwapString") << int(TagDataType::String) << "400109" << "s" << QVariant("abc") << QVariant("abc") << "read-hr" << QVariantList { 0x6261, 0x0063 };
    // Bit 1 has the value 2, and since the other bits of the register are clear, the whole
    // register reads 2.
    QTest::addRow("bit 1 of a register") << int(TagDataType::Bool) << "400111.1" << "" << QVariant(true) << QVariant(true) << "read-hr" << QVariantList { 2 };
    QTest::addRow("coil") << int(TagDataType::Bool) << "000051" << "" << QVariant(true) << QVariant(true) << "read-co" << QVariantList { 1 };
}

void tst_ModbusClient::writesAndShowsTheConfirmedValue()
{
    QFETCH(int, type);
    QFETCH(QString, address);
    QFETCH(QString, swaps);
    QFETCH(QVariant, written);
    QFETCH(QVariant, shown);
    QFETCH(QString, table);
    QFETCH(QVariantList, inPeer);

    ModbusClientDevice* device = newDevice(port, swaps);
    Tag* tag = subscribed(newTag(unsigned(type), address, 3, swaps == QLatin1String("scaled")));
    tag->setDevice(device);
    device->start();
    // Waits for the first poll, so that the write changes a tag which has already been read from
    // the peer.
    QTRY_VERIFY(device->getStatistics().cycles >= 1);
    const quint64 requestsBefore = device->getStatistics().requests;

    QVERIFY(tag->setValue(written));
    // The expected text is the value after clipping, not the one handed to setValue(). The wait
    // leaves time for the write to reach the peer and be confirmed.
    QTRY_COMPARE(tag->getValue().toString(), shown.toString());
    QVERIFY(device->getStatistics().requests > requestsBefore);

    // Takes the number out of a six-digit address: "400111.1" gives "400111", then "00111", so
    // 111, which is read at address 110. A five-digit address would not fit this cut.
    const int number = address.left(6).mid(1).toInt();
    // Asks the peer without going through the device under test, so an error that encoding and
    // decoding have in common cannot hide.
    const QJsonObject answer = peerRequest(QStringLiteral("tcp"), QString::number(port), 1,
                                           { table, QString::number(number - 1), QString::number(inPeer.size()) });
    QCOMPARE(answer.value(QStringLiteral("values")).toArray().toVariantList(), inPeer);
    device->stop();
}

void tst_ModbusClient::onlySubscribedTagsArePolled()
{
    ModbusClientDevice* device = newDevice(port);
    QVariant init(7);
    // Made without subscribed(), since the missing subscription is the point. The initial 7
    // differs from the 1234 in the peer, so a value that was read cannot be mistaken for the
    // initial one.
    auto* quiet = new AnalogTag(QStringLiteral("quiet"), TagDataType::UInt16, init, false,
                                QStringLiteral("400001"), 0, 0, false, false, 0, 0);
    tags.append(quiet);
    quiet->setDevice(device);
    device->start();
    // Cycles are counted even when there is nothing to ask for, which makes it possible to wait
    // here and still find zero requests.
    QTRY_VERIFY(device->getStatistics().cycles >= 3);
    QCOMPARE(device->getStatistics().requests, quint64(0));
    QCOMPARE(quiet->getQuality(), Tag::Quality::Bad); // never read

    // This subscription lives on the stack while the tag lives until cleanupTestCase(), so it has
    // to be removed again before the function ends.
    Subscription subscription(quiet->getName(), nullptr);
    quiet->addSubscription(subscription);
    QTRY_COMPARE(quiet->getValue().toInt(), 1234);
    QCOMPARE(quiet->getQuality(), Tag::Quality::Good);
    // Each poll renews the time of the value, which stays the same.
    const QDateTime firstRead = quiet->getTimestamp();
    QTRY_VERIFY(quiet->getTimestamp() > firstRead);
    QCOMPARE(quiet->getValue().toInt(), 1234);

    quiet->removeSubscription(subscription);
    QTRY_COMPARE(quiet->getQuality(), Tag::Quality::Stale);
    const QDateTime lastRead = quiet->getTimestamp();
    // Three periods are 150 ms, in which a tag still being polled would have got a newer time.
    QTest::qWait(3 * device->getPollPeriod());
    QCOMPARE(quiet->getTimestamp(), lastRead);
    device->stop();
}

void tst_ModbusClient::badAddressLeavesTheTagUnbound()
{
    ModbusClientDevice* device = newDevice(port);
    Tag* tag = subscribed(newTag(TagDataType::UInt16, QStringLiteral("D100")));
    // The warning must be announced before setDevice(), which checks the address and gives it at
    // once; the device does not have to be started.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral(
        "Tag tD100: the address \"D100\" of device %1 is not a Modbus address; the tag stays unbound").arg(device->getName())));
    tag->setDevice(device);
    QCOMPARE(tag->getDevice(), nullptr);

    // The address itself is valid here. It is refused because a coil holds one bit, which does not
    // go together with the string type.
    Tag* string = subscribed(newTag(TagDataType::String, QStringLiteral("000001"), 4));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral(
        "Tag t000001: the address \"000001\" of device %1 is a single bit and cannot hold a string; the tag stays unbound").arg(device->getName())));
    string->setDevice(device);
    QCOMPARE(string->getDevice(), nullptr);
}

// The expected requests are written as table:address+count, with the number of the QModbusDataUnit
// enumerator for the table: 2 coils, 3 input registers, 4 holding registers. Modbus allows 125
// registers or 2000 bits in one read.
void tst_ModbusClient::mergesRequests_data()
{
    using Span = ModbusPollPlan::Span;
    const auto hr = QModbusDataUnit::HoldingRegisters;
    QTest::addColumn<QVector<Span>>("spans");
    QTest::addColumn<QStringList>("requests");

    // The spans run from 1000 down to 751, so the plan has to sort them before it can see that
    // they touch: 751 to 875 and 876 to 1000.
    QVector<Span> run250;
    for (int i = 0; i < 250; ++i)
        run250.append({ hr, 1000 - i, 1 }); // given out of order
    QTest::addRow("250 contiguous registers: 125 + 125") << run250 << QStringList { "4:751+125", "4:876+125" };
    // Registers 2 to 6 are asked for by nobody, but reading them along makes one request of eight
    // registers instead of two.
    QTest::addRow("a short gap is read along") << QVector<Span> { { hr, 0, 2 }, { hr, 7, 1 } } << QStringList { "4:0+8" };
    QTest::addRow("a long gap splits") << QVector<Span> { { hr, 0, 2 }, { hr, 50, 1 } } << QStringList { "4:0+2", "4:50+1" };
    // Together they would be 126 registers, one too many. The float must not be cut in half, so
    // the second request starts at 124 rather than 125.
    QTest::addRow("a float across the limit starts a request") << QVector<Span> { { hr, 0, 124 }, { hr, 124, 2 } }
                                                                  << QStringList { "4:0+124", "4:124+2" };
    QTest::addRow("tables apart, bits up to 2000") << QVector<Span> { { QModbusDataUnit::Coils, 0, 1 }, { QModbusDataUnit::Coils, 2099, 1 },
                                                                      { QModbusDataUnit::InputRegisters, 0, 1 }, { hr, 1, 1 } }
                                                 << QStringList { "2:0+1", "2:2099+1", "3:0+1", "4:1+1" };
    QVector<Span> coils;
    for (int i = 0; i < 2500; ++i)
        coils.append({ QModbusDataUnit::Coils, i, 1 });
    QTest::addRow("2500 coils: 2000 + 500") << coils << QStringList { "2:0+2000", "2:2000+500" };
}

void tst_ModbusClient::mergesRequests()
{
    QFETCH(QVector<ModbusPollPlan::Span>, spans);
    QFETCH(QStringList, requests);
    QStringList planned;
    // Adds up the spans attached to the requests. The texts alone would not show a span that was
    // left out although its registers are being read.
    int covered = 0;
    for (const ModbusPollPlan::Request& request : ModbusPollPlan::plan(spans)) {
        planned.append(QStringLiteral("%1:%2+%3").arg(int(request.table)).arg(request.address).arg(request.count));
        covered += request.spans.size();
    }
    QCOMPARE(planned, requests);
    QCOMPARE(covered, spans.size());
}

void tst_ModbusClient::pollsFourBlocksOf500InSixteenRequests()
{
    ModbusClientDevice* device = newDevice(port);
    device->setPollPeriod(0);
    // The blocks start at 400001, 402001, 404001 and 406001. The gaps of 1500 registers between
    // them are too long to be read along, so no request spans two blocks.
    for (int block = 0; block < 4; ++block) {
        for (int i = 0; i < 500; ++i)
            subscribed(newTag(TagDataType::UInt16, QStringLiteral("4%1").arg(2000 * block + i + 1, 5, 10, QLatin1Char('0'))))->setDevice(device);
    }
    device->start();
    // Counted per finished cycle: a snapshot of the totals may fall inside a cycle.
    QTRY_VERIFY(device->getStatistics().cycles >= 3);
    // 500 registers at 125 per request make four requests for a block, and four blocks make
    // sixteen.
    QCOMPARE(device->getStatistics().lastCycleRequests, quint64(4 * 4));
    QCOMPARE(device->errorCode(), 0);
    device->stop();
}

void tst_ModbusClient::peerStoppedAndRestarted()
{
    // A peer of its own, because this test stops it, while the shared one must go on serving the
    // other tests.
    const quint16 ownPort = freeTcpPort();
    std::unique_ptr<PeerProcess> ownPeer = startTcpPeer(ownPort, 1, peerTables());
    QVERIFY(tcpPortAnswers(ownPort));
    ModbusClientDevice* device = newDevice(ownPort);
    Tag* tag = subscribed(newTag(TagDataType::UInt16, QStringLiteral("400001")));
    tag->setDevice(device);

    DynamicTag shown;
    // Both the display and the object it writes to are local, while the tag outlives them; the
    // subscription is therefore taken off the tag at the end.
    GUISubscription display(tag->getName(), nullptr);
    display.setGUIObject(shown);
    tag->addSubscription(display);

    // Set up before start(), so that no change of the code is missed.
    QSignalSpy codes(device, &IODevice::errorCodeChanged);
    device->start();
    QTRY_COMPARE(tag->getValue().toInt(), 1234);
    QTRY_COMPARE(shown.getTextContent(), QStringLiteral("1234"));
    QVERIFY(tag->isValid());

    QCOMPARE(tag->getQuality(), Tag::Quality::Good);
    // Starts counting once the tag is good. That leaves exactly two changes to expect: one to bad
    // when the peer stops and one back to good after the restart.
    QSignalSpy qualities(tag, &Tag::qualityChanged);

    ownPeer->stop();
    // Two codes follow each other: ConnectionLost as the peer goes away, then ConnectFailed once
    // the first retry finds nobody listening. The first has to be caught before that retry.
    QTRY_COMPARE(device->errorCode(), int(DeviceError::ConnectionLost));
    QVERIFY(!tag->isValid());
    QCOMPARE(tag->getQuality(), Tag::Quality::Bad);
    QCOMPARE(qualities.size(), 1);
    QTRY_VERIFY(shown.getTextContent().startsWith(QLatin1String("1234 ("))); // the last value, with its age
    QTRY_COMPARE(device->errorCode(), int(DeviceError::ConnectFailed)); // the first retry fails
    QCOMPARE(tag->getValue().toInt(), 1234);                             // the last value is kept

    // The new peer takes the same port, as the device keeps trying the address it was configured
    // with.
    ownPeer = startTcpPeer(ownPort, 1, peerTables());
    QVERIFY2(tcpPortAnswers(ownPort), "the pymodbus server did not start again");
    // The pauses between retries grow, so the next attempt may come well after the restart; the
    // default five seconds of QTRY_VERIFY could be too short.
    QTRY_VERIFY_WITH_TIMEOUT(tag->isValid(), 15000);
    QCOMPARE(device->errorCode(), 0);
    QTRY_COMPARE(shown.getTextContent(), QStringLiteral("1234"));
    // At least three changes: connection lost, connect failed and back to 0.
    QVERIFY(codes.size() >= 3);
    QCOMPARE(qualities.size(), 2);
    QCOMPARE(qualities.last().at(0).value<Tag::Quality>(), Tag::Quality::Good);

    device->stop();
    tag->removeSubscription(display);
}

void tst_ModbusClient::peerThatAcceptsAndClosesIsRetriedWithBackoff()
{
    QTcpServer closer;
    QVERIFY(closer.listen(QHostAddress::LocalHost));
    int accepted = 0;
    // Accepts and drops the connection at once, so connecting succeeds each time. The pause must
    // therefore not start over merely because a connection was made.
    connect(&closer, &QTcpServer::newConnection, &closer, [&] {
        while (QTcpSocket* socket = closer.nextPendingConnection()) {
            ++accepted;
            socket->abort();
            socket->deleteLater();
        }
    });
    ModbusClientDevice* device = newDevice(closer.serverPort());
    subscribed(newTag(TagDataType::UInt16, QStringLiteral("400001")))->setDevice(device);
    device->start();
    // Retries after 0.25, 0.5, 1, 2 s: four or five connections in three seconds, not twelve.
    QTest::qWait(3000);
    device->stop();
    // Connections are due at about 0, 0.25, 0.75 and 1.75 s, and the next at 3.75 s is past the
    // wait. The bounds are wider than that to allow for a slow machine.
    QVERIFY2(accepted >= 2 && accepted <= 6, QByteArray::number(accepted).constData());
}

void tst_ModbusClient::exceptionMarksTheTagsNotValid()
{
    ModbusClientDevice* device = newDevice(port);
    // The two registers are too far apart to be merged, so the exception hits one request and the
    // good tag keeps its value.
    Tag* good = subscribed(newTag(TagDataType::UInt16, QStringLiteral("400001")));
    Tag* outside = subscribed(newTag(TagDataType::UInt16, QStringLiteral("420000"))); // past the peer's table
    good->setDevice(device);
    outside->setDevice(device);
    device->start();
    QTRY_VERIFY(device->getStatistics().cycles >= 1);
    QTRY_COMPARE(device->errorCode(), int(DeviceError::ExceptionResponse));
    QVERIFY(!outside->isValid());
    QVERIFY(good->isValid());
    QCOMPARE(good->getValue().toInt(), 1234);
    QVERIFY(device->getStatistics().exceptions >= 1);

    // Scripts read which device is down.
    TagManager registry;
    QVariant zero(0);
    // Both tags start at 0, so neither of the results expected below can be mistaken for a script
    // that did nothing.
    registry.init({ new AnalogTag(QStringLiteral("status"), TagDataType::Int32, zero, false, QString(), 0, 0, false, false, 0, 0),
                    new AnalogTag(QStringLiteral("unknown"), TagDataType::Int32, zero, false, QString(), 0, 0, false, false, 0, 0) });
    ScriptManager scripts;
    scripts.setTagManager(&registry);
    scripts.setDeviceManager(manager);
    // The name is passed in upper case to show that the lookup ignores case. For a name that no
    // device has, the script gets -1.
    scripts.runCmd(QStringLiteral("tag.setTag('status', system.deviceStatus('%1')); tag.setTag('unknown', system.deviceStatus('no.such'))")
                       .arg(device->getName().toUpper()),
                   QString());
    QCOMPARE(registry.getTag(QStringLiteral("status"))->getValue().toInt(), int(DeviceError::ExceptionResponse));
    QCOMPARE(registry.getTag(QStringLiteral("unknown"))->getValue().toInt(), -1);
    device->stop();
}

// A TCP peer that answers each request as the row says.
class MisbehavingPeer : public QObject
{
public:
    // The test data carry these as int, and misbehavingPeer() casts them back.
    enum Mode { Silent, Late, WrongTransaction, WrongFunction, ByteCountPastTheFrame, ShortValues, LengthPastTheFrame };

    explicit MisbehavingPeer(Mode mode)
        : mode(mode)
    {
        // Port 0 lets the system choose a free port; port() then tells the device where to
        // connect.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }
    quint16 port() const { return server.serverPort(); }
    int requests = 0;

private:
    void answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->readAll();
        // A read request is 12 bytes: seven of header with the unit id last, then function,
        // address and count. Anything shorter gets no answer, and whatever arrives in one go is
        // taken as a single request.
        if (request.size() < 12)
            return;
        ++requests;
        // The id is sent high byte first. The casts to quint8 keep a byte above 0x7F from being
        // extended with its sign.
        const quint16 transaction = quint16((quint8(request[0]) << 8) | quint8(request[1]));
        const quint8 unit = quint8(request[6]);
        quint8 function = quint8(request[7]);
        quint16 sentTransaction = transaction;
        QByteArray pdu;
        switch (mode) {
        case Silent:
            return;
        case WrongTransaction:
            // The rest of this answer is well formed: function 3, two bytes, value 255. The
            // foreign id is all the client can reject it for.
            sentTransaction = quint16(transaction + 1000);
            pdu = QByteArray::fromHex("030200ff");
            break;
        case WrongFunction:
            function = 0x04;
            // Answers as function 4 although function 3 was asked for.
            pdu = QByteArray::fromHex("040200ff");
            break;
        case ByteCountPastTheFrame:
        case LengthPastTheFrame:
            // 03fa00ff announces 0xFA = 250 bytes of values but carries two. For
            // LengthPastTheFrame the values are in order and the header length, set further down,
            // is what does not fit.
            pdu = QByteArray::fromHex(mode == LengthPastTheFrame ? "030200ff" : "03fa00ff");
            break;
        case ShortValues:
        case Late:
            pdu = QByteArray::fromHex("0300"); // a byte count of 0 for a read of 1
            if (mode == Late)
                pdu = QByteArray::fromHex("030200ff");
            break;
        }
        Q_UNUSED(function)
        QByteArray frame;
        frame.append(char(sentTransaction >> 8)).append(char(sentTransaction & 0xFF));
        frame.append('\0').append('\0');
        // The header length covers the unit id and what follows it: 4 + 1 = 5 for a normal answer.
        // With 200 added the client waits for bytes that do not come, which ends in a timeout
        // rather than a malformed answer.
        const int length = pdu.size() + 1 + (mode == LengthPastTheFrame ? 200 : 0);
        frame.append(char(length >> 8)).append(char(length & 0xFF)).append(char(unit));
        frame.append(pdu);
        if (mode == Late) {
            // The client may have closed the connection by the time the answer is due, and the
            // guarded pointer is then null. The 600 ms lie well past the 0.2 s the device waits.
            QPointer<QTcpSocket> target(socket);
            QTimer::singleShot(600, this, [target, frame] {
                if (target)
                    target->write(frame);
            });
            return;
        }
        socket->write(frame);
    }

    QTcpServer server;
    const Mode mode;
};

// An answer that stays incomplete, comes late or belongs to no request counts as a timeout; one
// that can be matched to its request but contradicts it counts as malformed.
void tst_ModbusClient::misbehavingPeer_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("code");
    QTest::addRow("no answer") << int(MisbehavingPeer::Silent) << int(DeviceError::Timeout);
    QTest::addRow("answer after the wait time") << int(MisbehavingPeer::Late) << int(DeviceError::Timeout);
    QTest::addRow("transaction id never sent") << int(MisbehavingPeer::WrongTransaction) << int(DeviceError::Timeout);
    QTest::addRow("wrong function") << int(MisbehavingPeer::WrongFunction) << int(DeviceError::MalformedResponse);
    QTest::addRow("byte count past the frame") << int(MisbehavingPeer::ByteCountPastTheFrame) << int(DeviceError::MalformedResponse);
    QTest::addRow("header length past the frame") << int(MisbehavingPeer::LengthPastTheFrame) << int(DeviceError::Timeout);
    QTest::addRow("fewer values than asked for") << int(MisbehavingPeer::ShortValues) << int(DeviceError::MalformedResponse);
}

void tst_ModbusClient::misbehavingPeer()
{
    QFETCH(int, mode);
    QFETCH(int, code);
    MisbehavingPeer misbehaving { MisbehavingPeer::Mode(mode) };
    ModbusClientDevice* device = newDevice(misbehaving.port(), QString(), QStringLiteral("0.2"));
    Tag* tag = subscribed(newTag(TagDataType::UInt16, QStringLiteral("400001")));
    tag->setDevice(device);
    device->start();

    // The event loop keeps running all along: the GUI thread never waits on the device.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    // Thirty ticks of 10 ms take at least 0.3 s. If the device blocked this thread while waiting
    // for answers, the ticker would fall behind.
    QTRY_VERIFY(device->getStatistics().cycles >= 2 && ticks >= 30);
    QCOMPARE(device->errorCode(), code);
    QVERIFY(!tag->isValid());
    // Still the initial value: the 255 carried by several of the broken answers must not reach the
    // tag.
    QCOMPARE(tag->getValue().toInt(), 0);
    const ModbusClientDevice::Statistics statistics = device->getStatistics();
    // Which of the two counters rises depends on the row, so the sum is checked: at least one
    // failed request in each of the two cycles.
    QVERIFY(statistics.timeouts + statistics.malformed >= 2);
    device->stop();
}

void tst_ModbusClient::errorTagsFollowTheDevices()
{
    // The first communicating device answers; the second has nothing listening on its port.
    ModbusClientDevice* working = newDevice(port);
    ModbusClientDevice* down = newDevice(freeTcpPort());
    Tag* polled = subscribed(newTag(TagDataType::UInt16, QStringLiteral("400001")));
    polled->setDevice(working);

    TagManager registry;
    QVariant zero(0);
    registry.init({ new AnalogTag(QStringLiteral("err.a"), TagDataType::Int32, zero, false, QString(), 0, 0, false, false, 0, 0),
                    new AnalogTag(QStringLiteral("err.b"), TagDataType::Int32, zero, false, QString(), 0, 0, false, false, 0, 0) });
    registry.setErrorTags({ QStringLiteral("err.a"), QStringLiteral("err.b") });
    // A manager of its own, because the shared one already holds the devices of earlier tests and
    // the error tags follow the order of the devices. The two devices made above are not started;
    // they just supply their configurations.
    IODeviceManager own;
    IODeviceConfiguration copy = working->getConfiguration();
    own.getFactory().createDevice(QStringLiteral("modbustcp"), &copy);
    copy = down->getConfiguration();
    own.getFactory().createDevice(QStringLiteral("modbustcp"), &copy);
    // Publishing is set up before the start, so that the first change of a code already reaches
    // its tag.
    own.publishStatus(registry);
    own.startAll();
    QTRY_COMPARE(registry.getTag(QStringLiteral("err.b"))->getValue().toInt(), int(DeviceError::ConnectFailed));
    // Zero is also the starting value of err.a, so it is checked after err.b has changed, when the
    // codes are known to be arriving.
    QCOMPARE(registry.getTag(QStringLiteral("err.a"))->getValue().toInt(), 0);
    own.stopAll();
}

QTEST_GUILESS_MAIN(tst_ModbusClient)
#include "tst_modbusclient.moc"
