/*
 * Checks the Modbus TCP server from the outside, with mbpoll, pymodbus and hand-made frames on raw
 * sockets, comparing both the answer a master gets and the tag behind the register. initTestCase()
 * makes one server with three tags that several tests share, so tag values carry over from test to
 * test, and each sets or saves what it compares. Tests that need an allow list, small limits,
 * overlapping registers or a device behind the server build a server of their own. Those that
 * start one use port 0 and ask serverPort() for the number the system gave.
 */
#include "ModbusPeers.h"
#include "StorageTestSupport.h"

#include "devices/ConnectionGuard.h"
#include "devices/IODeviceConfiguration.h"
#include "devices/IODeviceManager.h"
#include "devices/modbus/ModbusClientDevice.h"
#include "devices/modbus/ModbusServerDevice.h"
#include "security/AuditTrail.h"
#include "tags/AnalogTag.h"
#include "tags/DigitalTag.h"
#include "tags/Subscription.h"
#include "tags/TagDataType.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

using namespace orvan;

namespace {

// A read of holding registers as it goes over TCP, with its transaction number.
QByteArray readHoldingFrame(quint16 transaction, quint16 address, quint16 count)
{
    // The array starts zeroed, which leaves the protocol identifier in bytes 2 and 3 at 0, the
    // value that marks Modbus.
    QByteArray frame(12, 0);
    auto* bytes = reinterpret_cast<uchar*>(frame.data());
    qToBigEndian<quint16>(transaction, bytes);
    // The length counts what follows it: unit, function, two bytes of address and two of count
    // make 6. A read of one register at address 0 with transaction 7 is thus 0007 0000 0006 01 03
    // 0000 0001.
    qToBigEndian<quint16>(6, bytes + 4);
    // Unit 1, then function 3, read holding registers.
    bytes[6] = 1;
    bytes[7] = 3;
    qToBigEndian<quint16>(address, bytes + 8);
    qToBigEndian<quint16>(count, bytes + 10);
    return frame;
}

// A raw master on loopback, from the given source address.
struct RawMaster
{
    RawMaster(quint16 port, const QHostAddress& from = QHostAddress::LocalHost,
              const QHostAddress& to = QHostAddress::LocalHost)
    {
        socket.bind(from);
        socket.connectToHost(to, port);
        // Failure is only recorded, because one test expects the connection not to come about.
        connected = socket.waitForConnected(2000);
    }
    // The answer to a frame, or an empty array when the server sent none and closed.
    QByteArray ask(const QByteArray& frame)
    {
        socket.write(frame);
        return awaitAnswer();
    }
    // Returns once 9 bytes are there, the size of the shortest answer: 7 bytes of header, the
    // function code and an exception code. It also returns when the connection ends or 3 seconds
    // pass, and then the array may be empty. qWaitFor() keeps the event loop turning meanwhile.
    QByteArray awaitAnswer()
    {
        (void)QTest::qWaitFor([this] { return socket.bytesAvailable() >= 9 || socket.state() != QAbstractSocket::ConnectedState; }, 3000);
        return socket.readAll();
    }
    bool closedByServer()
    {
        // The 5 seconds must stay above the longest timeout a test waits for, which is the 1500 ms
        // idle timeout in connectionLimits().
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000);
    }

    QTcpSocket socket;
    bool connected = false;
};

} // namespace

// The panel's Modbus TCP server on 127.0.0.1, read and written by mbpoll and by pymodbus.
class tst_ModbusServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mbpollReadsWhatThePanelShows();
    void mbpollWritesReachTheTag();
    void pymodbusReadsAndWritesWholeValues();
    void unboundAddressesAreRefused_data();
    void unboundAddressesAreRefused();
    void overlappingBindingsAreWarned();
    void scaledTagsAreServedInEngineeringUnits();
    void notReachableOnAnotherAddress();
    void allowListAdmitsOnlyItsMasters_data();
    void allowListAdmitsOnlyItsMasters();
    void framesOfTheStream();
    void connectionLimits();
    void writesThroughAreAnsweredOnceTheDeviceHasThem_data();
    void writesThroughAreAnsweredOnceTheDeviceHasThem();

private:
    QStringList mbpoll(const QStringList& arguments);

    IODeviceManager* manager = nullptr;
    ModbusServerDevice* server = nullptr;
    quint16 port = 0;
    // The three shared tags have the test object as parent, so they outlive the manager and its
    // server, which cleanupTestCase() deletes first.
    Tag* level = nullptr;
    Tag* flow = nullptr;
    Tag* pump = nullptr;
};

void tst_ModbusServer::initTestCase()
{
    manager = new IODeviceManager(this);
    // The port is chosen up front because it goes into the configuration and later onto the
    // command lines of the outside masters.
    port = freeTcpPort();
    IODeviceConfiguration* configuration = manager->getFactory().createConfiguration(QStringLiteral("modbustcpserver"));
    configuration->setParameter(QStringLiteral("Name"), QStringLiteral("ZolmetModbusSlave0"));
    configuration->setParameter(QStringLiteral("UnitId"), QStringLiteral("1"));
    configuration->setParameter(QStringLiteral("PortNumber"), QString::number(port));
    manager->getFactory().createDevice(QStringLiteral("modbustcpserver"), configuration);
    server = qobject_cast<ModbusServerDevice*>(manager->getServerDevice(QStringLiteral("zolmetmodbusslave0")));
    QVERIFY(server);

    QVariant zero(0);
    QVariant off(false);
    level = new AnalogTag(QStringLiteral("tank.level"), TagDataType::UInt16, zero, false, QString(), 0, 0, false, false, 0, 0, this);
    flow = new AnalogTag(QStringLiteral("tank.flow"), TagDataType::Float, zero, false, QString(), 0, 0, false, false, 0, 0, this);
    pump = new DigitalTag(QStringLiteral("tank.pump"), TagDataType::Bool, off, false, QString(), this);
    // The bindings leave gaps on purpose for the refusal tests: holding registers 0, 2 and 3 and
    // coil 1 have a tag, while holding register 1 and coil 0 have none.
    QVERIFY(server->bindTag(QStringLiteral("400001"), level));
    QVERIFY(server->bindTag(QStringLiteral("400003"), flow)); // 400003 and 400004: addresses 2 and 3
    QVERIFY(server->bindTag(QStringLiteral("000002"), pump));
    server->start();
    QVERIFY(server->isListening());
    QCOMPARE(server->errorCode(), 0);
}

void tst_ModbusServer::cleanupTestCase()
{
    server->stop();
    delete manager;
}

// Runs mbpoll once against unit 1 of the shared server and returns what it read as
// "address=value". A write, or a read that failed, prints no value lines and gives an empty list.
// The caller puts the host into the arguments, followed by a value if it wants to write.
QStringList tst_ModbusServer::mbpoll(const QStringList& arguments)
{
    // With -0 addresses count from 0, as they do in the frames; with -1 mbpoll polls once and
    // exits, where it would otherwise go on without end.
    const QByteArray out = runToEnd(QStringLiteral("/usr/bin/mbpoll"),
                                    QStringList { QStringLiteral("-m"), QStringLiteral("tcp"), QStringLiteral("-p"),
                                                  QString::number(port), QStringLiteral("-a"), QStringLiteral("1"),
                                                  QStringLiteral("-0"), QStringLiteral("-1") }
                                        + arguments);
    // Values come as lines "[address]: value".
    QStringList values;
    // The multiline option lets ^ match at the start of each line and not only of the whole
    // output. A line "[0]: 1234" becomes "0=1234".
    const QRegularExpression line(QStringLiteral("^\\[(\\d+)\\]:\\s+(\\S+)"), QRegularExpression::MultilineOption);
    auto it = line.globalMatch(QString::fromUtf8(out));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        values.append(match.captured(1) + QLatin1Char('=') + match.captured(2));
    }
    return values;
}

void tst_ModbusServer::mbpollReadsWhatThePanelShows()
{
    level->setValue(1234);
    flow->setValue(12.5);
    QCOMPARE(mbpoll({ QStringLiteral("-t"), QStringLiteral("4"), QStringLiteral("-r"), QStringLiteral("0"),
                      QStringLiteral("127.0.0.1") }),
             QStringList { QStringLiteral("0=1234") });
    // -B makes mbpoll take the high word first, which is how the server lays out a float: 12.5 is
    // 0x4148 at address 2 and 0 at address 3.
    QCOMPARE(mbpoll({ QStringLiteral("-t"), QStringLiteral("4:float"), QStringLiteral("-B"), QStringLiteral("-r"),
                      QStringLiteral("2"), QStringLiteral("127.0.0.1") }),
             QStringList { QStringLiteral("2=12.5") });

    // A change on the panel is what the master reads next.
    level->setValue(77);
    QCOMPARE(mbpoll({ QStringLiteral("-t"), QStringLiteral("4"), QStringLiteral("-r"), QStringLiteral("0"),
                      QStringLiteral("127.0.0.1") }),
             QStringList { QStringLiteral("0=77") });
}

void tst_ModbusServer::mbpollWritesReachTheTag()
{
    // The audit trail writes to storage, so storage has to be up before recording is switched on.
    StorageFixture storage;
    storage.start();
    StorageWatcher::instance()->initializeAllStorage();
    // Taken before recording starts, so that the range read back at the end covers both writes.
    const QDateTime begin = QDateTime::currentDateTime();
    AuditTrail::instance()->setRecording(true);
    // A failed check returns from the function at once, and the guard still switches recording off
    // for the tests that follow. Being declared after the storage, it also runs before the storage
    // is destroyed.
    const auto stopRecording = qScopeGuard([] { AuditTrail::instance()->setRecording(false); });
    QSignalSpy changes(level, &Tag::valueChanged);
    // A value after the host turns the call into a write; type 4 is holding registers.
    mbpoll({ QStringLiteral("-t"), QStringLiteral("4"), QStringLiteral("-r"), QStringLiteral("0"),
             QStringLiteral("127.0.0.1"), QStringLiteral("4321") });
    QCOMPARE(level->getValue().toInt(), 4321);
    QCOMPARE(changes.size(), 1);

    // Type 0 is coils, and address 1 is the pump bound as 000002.
    mbpoll({ QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-r"), QStringLiteral("1"),
             QStringLiteral("127.0.0.1"), QStringLiteral("1") });
    QCOMPARE(pump->getValue().toBool(), true);

    // The audit trail has both writes as the Modbus server's.
    QVERIFY(storage.flush());
    // Each entry becomes one line such as "write modbus tank.level 4321". Comparing the whole list
    // checks the order as well, and that nothing else was recorded in the time.
    QStringList writes;
    for (const AuditTrail::Entry& entry : AuditTrail::instance()->readEntries(begin, QDateTime::currentDateTime()))
        writes.append(QStringList { entry.event, entry.source, entry.tag, entry.newValue }.join(QLatin1Char(' ')));
    QCOMPARE(writes, (QStringList { QStringLiteral("write modbus ") + level->getName() + QStringLiteral(" 4321"),
                                    QStringLiteral("write modbus ") + pump->getName() + QStringLiteral(" true") }));
}

void tst_ModbusServer::pymodbusReadsAndWritesWholeValues()
{
    flow->setValue(12.5);
    QCOMPARE(peerRequest(QStringLiteral("tcp"), QString::number(port), 1, { QStringLiteral("read-hr"), QStringLiteral("2"), QStringLiteral("2") })
                 .value(QStringLiteral("values")).toArray().toVariantList(),
             (QVariantList { 0x4148, 0 }));
    // Both registers of the float in one request reach the tag once, whole: 0x40490FDB is 3.1415927.
    QSignalSpy changes(flow, &Tag::valueChanged);
    // 0x4049 goes to address 2 and 0x0FDB to address 3. Were the registers applied one by one, the
    // tag would pass through a value made of one new and one old half and signal twice.
    peerRequest(QStringLiteral("tcp"), QString::number(port), 1, { QStringLiteral("write-hr"), QStringLiteral("2"),
                                                                  QString::number(0x4049), QString::number(0x0FDB) });
    QCOMPARE(changes.size(), 1);
    // A float carries about seven digits, so the value is compared with a margin and not for
    // equality.
    QVERIFY(qAbs(flow->getValue().toDouble() - 3.1415927) < 1e-6);

    peerRequest(QStringLiteral("tcp"), QString::number(port), 1, { QStringLiteral("write-co"), QStringLiteral("1"), QStringLiteral("0") });
    QCOMPARE(pump->getValue().toBool(), false);
    QCOMPARE(peerRequest(QStringLiteral("tcp"), QString::number(port), 1, { QStringLiteral("read-co"), QStringLiteral("1"), QStringLiteral("1") })
                 .value(QStringLiteral("values")).toArray().toVariantList(),
             (QVariantList { 0 }));
}

void tst_ModbusServer::unboundAddressesAreRefused_data()
{
    QTest::addColumn<QStringList>("operation");
    QTest::addRow("register between two tags") << QStringList { "read-hr", "1", "1" };
    // Covers addresses 2 to 4. The first two are the flow, but address 4 has no tag, so the whole
    // read is refused and not cut short.
    QTest::addRow("read running past the last tag") << QStringList { "read-hr", "2", "3" };
    // Address 3 is the second half of the flow and address 4 is unbound. The write must leave the
    // bound half alone too.
    QTest::addRow("write past the last tag") << QStringList { "write-hr", "3", "1", "2" };
    QTest::addRow("unbound coil") << QStringList { "read-co", "0", "1" };
    // Holding register 0 has a tag, but input registers are a table of their own in which nothing
    // is bound.
    QTest::addRow("input registers") << QStringList { "read-ir", "0", "1" };
}

void tst_ModbusServer::unboundAddressesAreRefused()
{
    QFETCH(QStringList, operation);
    // The flow still has whatever an earlier test left in it, so its value is saved here and not
    // assumed.
    const double before = flow->getValue().toDouble();
    const QJsonObject answer = peerRequest(QStringLiteral("tcp"), QString::number(port), 1, operation);
    QCOMPARE(answer.value(QStringLiteral("exception")).toInt(), 2); // illegal data address
    QCOMPARE(flow->getValue().toDouble(), before);
}

void tst_ModbusServer::overlappingBindingsAreWarned()
{
    // A float takes two registers: a tag bound at the next number shares the second one.
    IODeviceConfiguration configuration(QStringLiteral("modbustcpserver"));
    configuration.setParameter(QStringLiteral("Name"), QStringLiteral("overlap"));
    ModbusServerDevice overlap(QStringLiteral("modbustcpserver"), configuration);
    QVERIFY(overlap.bindTag(QStringLiteral("400001"), flow));
    // QtTest fails the test if this exact message does not come, so the line demands the warning
    // as much as it hides it.
    QTest::ignoreMessage(QtWarningMsg, "Tag tank.level at \"400002\" of server overlap shares a register with tag tank.flow; tank.level serves it");
    // Binding succeeds in spite of the overlap, and the tag bound last serves the shared register.
    QVERIFY(overlap.bindTag(QStringLiteral("400002"), level));
    // The flow covers 400001 and 400002, so 400003 is clear of it. It also shows that a digital
    // tag can be bound to a holding register.
    QVERIFY(overlap.bindTag(QStringLiteral("400003"), pump));
}

void tst_ModbusServer::scaledTagsAreServedInEngineeringUnits()
{
    // Raw 0..4000 is 0..100 on the link to the tag's device; a master reads the panel's 25.
    QVariant init(25);
    // The factor 0.025 turns raw 4000 into 100, so 25 on the panel would be raw 1000 on the
    // device's side. The master must get 25.
    AnalogTag percent(QStringLiteral("percent"), TagDataType::UInt16, init, false, QString(), 0, 100, true, true, 0.025, 0);
    QVERIFY(server->bindTag(QStringLiteral("400010"), &percent));
    QCOMPARE(peerRequest(QStringLiteral("tcp"), QString::number(port), 1, { QStringLiteral("read-hr"), QStringLiteral("9"), QStringLiteral("1") })
                 .value(QStringLiteral("values")).toArray().toVariantList(),
             (QVariantList { 25 }));
    peerRequest(QStringLiteral("tcp"), QString::number(port), 1, { QStringLiteral("write-hr"), QStringLiteral("9"), QStringLiteral("40") });
    // A written 40 is taken as 40 in the panel's units; treated as a raw value it would have come
    // out as 1.
    QCOMPARE(percent.getValue().toDouble(), 40.0);
}

void tst_ModbusServer::notReachableOnAnotherAddress()
{
    // The server listens on loopback by default, so another address of the machine has
    // nothing there: a master writing through it changes nothing.
    QCOMPARE(server->getListenAddress(), QHostAddress(QHostAddress::LocalHost));
    RawMaster elsewhere(port, QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(!elsewhere.connected);
    level->setValue(5);
    mbpoll({ QStringLiteral("-t"), QStringLiteral("4"), QStringLiteral("-r"), QStringLiteral("0"),
             QStringLiteral("127.0.0.2"), QStringLiteral("4321") });
    QCOMPARE(level->getValue().toInt(), 5);
    RawMaster here(port);
    QVERIFY(here.connected);
    // The answer reads transaction 0007, protocol 0000, length 0005, unit 01, function 03, byte
    // count 02 and the value 0005.
    QCOMPARE(here.ask(readHoldingFrame(7, 0, 1)).toHex(), QByteArray("000700000005010302" "0005"));
}

void tst_ModbusServer::allowListAdmitsOnlyItsMasters_data()
{
    QTest::addColumn<QString>("allow");
    QTest::addColumn<bool>("fromFirst");  // a master at 127.0.0.1
    QTest::addColumn<bool>("fromSecond"); // a master at 127.0.0.2
    QTest::addRow("one address") << "127.0.0.2" << false << true;
    QTest::addRow("a network") << "127.0.0.0/8" << true << true;
    // The first entry does not match a loopback address and the second does: one matching entry is
    // enough, and the space after the comma is accepted.
    QTest::addRow("two entries") << "10.0.0.0/8, 127.0.0.1" << true << false;
    QTest::addRow("another network") << "192.168.0.0/16" << false << false;
    QTest::addRow("none: any") << "" << true << true;
}

void tst_ModbusServer::allowListAdmitsOnlyItsMasters()
{
    QFETCH(QString, allow);
    QFETCH(bool, fromFirst);
    QFETCH(bool, fromSecond);

    QList<ConnectionGuard::Subnet> subnets;
    QString error;
    // Parsing reports a bad list by returning false and puts the reason in error, which becomes
    // the failure message here.
    QVERIFY2(ConnectionGuard::parseAllowList(allow, subnets, error), qPrintable(error));
    IODeviceConfiguration configuration(QStringLiteral("modbustcpserver"));
    configuration.setParameter(QStringLiteral("Name"), QStringLiteral("guarded"));
    configuration.setParameter(QStringLiteral("PortNumber"), QStringLiteral("0"));
    ModbusServerDevice guarded(QStringLiteral("modbustcpserver"), configuration);
    QVERIFY(guarded.bindTag(QStringLiteral("400001"), level));
    // The list is set before the start, so no connection can come in ahead of it.
    guarded.setAllowedPeers(subnets);
    guarded.start();
    QVERIFY(guarded.serverPort() != 0);
    level->setValue(9);

    // One warning for the refusals, not one for each.
    if (!fromFirst || !fromSecond)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Server guarded refuses a connection: 127\\.0\\.0\\.[12] is not in the allow list")));
    for (const QString& from : { QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2") }) {
        const bool allowed = from.endsWith(QLatin1Char('1')) ? fromFirst : fromSecond;
        RawMaster master(guarded.serverPort(), QHostAddress(from));
        QVERIFY(master.connected); // the kernel accepts; the server then decides
        // A refused master gets an empty array, as its connection ends without an answer.
        const QByteArray answer = master.ask(readHoldingFrame(1, 0, 1));
        QCOMPARE(answer.toHex(), allowed ? QByteArray("000100000005010302" "0009") : QByteArray());
        if (!allowed)
            QVERIFY(master.closedByServer());
    }
    // An IPv4 prefix has at most 32 bits, so /40 is an error and is not cut down to fit.
    QVERIFY(!ConnectionGuard::parseAllowList(QStringLiteral("127.0.0.1/40"), subnets, error));
    // Entries are addresses or networks; a host name is turned down.
    QVERIFY(!ConnectionGuard::parseAllowList(QStringLiteral("plc.local"), subnets, error));
}

void tst_ModbusServer::framesOfTheStream()
{
    level->setValue(3);
    RawMaster master(port);
    QVERIFY(master.connected);
    // Two frames in one write are answered in order, each with its transaction.
    master.socket.write(readHoldingFrame(0x0101, 0, 1) + readHoldingFrame(0x0202, 0, 1));
    // Each answer has 11 bytes: 7 of header, function, byte count and one register of 2. Waiting
    // for 22 makes sure both are in before they are read.
    QTRY_VERIFY(master.socket.bytesAvailable() >= 22);
    QCOMPARE(master.socket.readAll().toHex(), QByteArray("010100000005010302" "0003" "020200000005010302" "0003"));
    // A frame that comes in pieces is answered once whole.
    const QByteArray frame = readHoldingFrame(0x0303, 0, 1);
    // Five bytes end in the middle of the length field, so the server cannot know yet how long the
    // frame will be.
    master.socket.write(frame.left(5));
    // Time enough for a premature answer to show. The pause has to stay shorter than the server's
    // read timeout, which would end the connection.
    QTest::qWait(100);
    QCOMPARE(master.socket.bytesAvailable(), qint64(0));
    QCOMPARE(master.ask(frame.mid(5)).toHex(), QByteArray("030300000005010302" "0003"));
    // A header that is not Modbus ends the connection.
    QByteArray foreign = frame;
    // Byte 2 is the high byte of the protocol identifier, which becomes 0x1200 where Modbus
    // requires 0.
    foreign[2] = 0x12;
    master.socket.write(foreign);
    QVERIFY(master.closedByServer());
}

// Small limits, so that the test sees each one act: a cap per peer, room made by the silent
// ones, and the idle and read timeouts.
void tst_ModbusServer::connectionLimits()
{
    IODeviceConfiguration configuration(QStringLiteral("modbustcpserver"));
    configuration.setParameter(QStringLiteral("Name"), QStringLiteral("limited"));
    configuration.setParameter(QStringLiteral("PortNumber"), QStringLiteral("0"));
    ModbusServerDevice limited(QStringLiteral("modbustcpserver"), configuration);
    QVERIFY(limited.bindTag(QStringLiteral("400001"), level));
    // The values depend on each other. The total of 6 lies above the 3 per peer, so the cap per
    // peer acts first. The idle timeout is far above the read timeout, so the test can tell which
    // of them closed a connection.
    ConnectionLimits limits;
    limits.maxConnections = 6;
    limits.maxPerPeer = 3;
    limits.idleTimeoutMs = 1500;
    limits.readTimeoutMs = 400;
    limits.evictAfterMs = 300;
    limited.setConnectionLimits(limits);
    limited.start();
    const quint16 limitedPort = limited.serverPort();
    QVERIFY(limitedPort != 0);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Server limited refuses a connection: 127\\.0\\.0\\.1 holds 3 connections already")));
    // A socket can be neither copied nor moved, so the masters are held by pointer, in a
    // std::vector because QList does not take move-only elements.
    std::vector<std::unique_ptr<RawMaster>> masters;
    for (int i = 0; i < 3; ++i)
        masters.push_back(std::make_unique<RawMaster>(limitedPort));
    // The kernel completes a connection before the server has taken it up. Waiting for three
    // sessions makes sure that the cap is reached when the fourth arrives.
    QTRY_COMPARE(limited.sessionCount(), 3);
    // A fourth from the same address while the others are fresh: refused.
    RawMaster fourth(limitedPort);
    QVERIFY(fourth.closedByServer());
    // Once they have been silent a while, a newcomer takes the place of the quietest.
    QTest::qWait(limits.evictAfterMs + 100);
    // This request makes masters[1] the most recently heard. Of the two still silent, masters[0]
    // connected first and is the one that must give way.
    masters[1]->ask(readHoldingFrame(1, 0, 1));
    RawMaster newcomer(limitedPort);
    QVERIFY(!newcomer.ask(readHoldingFrame(2, 0, 1)).isEmpty());
    QVERIFY(masters[0]->closedByServer());
    QCOMPARE(masters[1]->socket.state(), QAbstractSocket::ConnectedState);

    // A message begun and not finished is cut off after the read timeout.
    newcomer.socket.write(readHoldingFrame(3, 0, 1).left(4));
    // The elapsed time tells the timeouts apart: the read timeout acts after about 400 ms, the
    // idle one only after 1500, and closedByServer() alone would be content with either.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(newcomer.closedByServer());
    QVERIFY2(clock.elapsed() < limits.idleTimeoutMs, QByteArray::number(clock.elapsed()).constData());
    // And a connection that stays silent is closed after the idle timeout.
    QVERIFY(masters[1]->closedByServer());
    // masters[2] has been silent for longer than masters[1], so it must be gone by now too. The
    // count is awaited, as the server may drop a session slightly after the master sees the close.
    QTRY_COMPARE(limited.sessionCount(), 0);
}

void tst_ModbusServer::writesThroughAreAnsweredOnceTheDeviceHasThem_data()
{
    QTest::addColumn<QStringList>("operation");
    QTest::addColumn<bool>("plcUp");
    QTest::addColumn<int>("exception"); // 0: the write is confirmed
    // The addresses refer to the gateway's bindings in the test: 29 is the setpoint, 30 the input
    // and 31 the ratio.
    QTest::addRow("confirmed") << QStringList { "write-hr", "29", "321" } << true << 0;
    QTest::addRow("PLC down: gateway target failed to respond") << QStringList { "write-hr", "29", "999" } << false << 0x0b;
    // This tag comes from an input register of the PLC, a table for which Modbus has no write
    // function.
    QTest::addRow("read-only address: illegal data address") << QStringList { "write-hr", "30", "7" } << true << 2;
    // The two registers form 0x7FC00000, which as a float is NaN.
    QTest::addRow("not a number: illegal data value") << QStringList { "write-hr", "31", QString::number(0x7fc0), "0" } << true << 3;
}

// The panel's server in front of a pymodbus PLC: a master's write to a tag of the PLC is
// answered when the PLC has it, or with the exception for why it has not.
void tst_ModbusServer::writesThroughAreAnsweredOnceTheDeviceHasThem()
{
    QFETCH(QStringList, operation);
    QFETCH(bool, plcUp);
    QFETCH(int, exception);

    const quint16 plcPort = freeTcpPort();
    auto plc = startTcpPeer(plcPort, 1, QJsonObject { { QStringLiteral("hr"), QJsonObject { { QStringLiteral("0"), QJsonArray { 5 } } } },
                                                      { QStringLiteral("ir"), QJsonObject { { QStringLiteral("0"), QJsonArray { 6 } } } } });
    // The manager is shared by all rows and keeps the devices it made, so each row needs a new
    // name: plc.w1, plc.w2 and so on.
    static int plcs = 0;
    ModbusClientDevice* plcDevice = tcpPlcDevice(*manager, QStringLiteral("plc.w%1").arg(++plcs), plcPort);
    QVERIFY(plcDevice);
    QVariant zero(0);
    AnalogTag setpoint(QStringLiteral("plc.setpoint"), TagDataType::UInt16, zero, false, QStringLiteral("400001"), 0, 0, false, false, 0, 0);
    AnalogTag input(QStringLiteral("plc.input"), TagDataType::UInt16, zero, false, QStringLiteral("300001"), 0, 0, false, false, 0, 0);
    AnalogTag ratio(QStringLiteral("plc.ratio"), TagDataType::Float, zero, false, QStringLiteral("400003"), 0, 0, false, false, 0, 0);
    Subscription shown(setpoint.getName(), nullptr); // polled, as a page showing it would
    setpoint.addSubscription(shown);
    for (Tag* tag : { static_cast<Tag*>(&setpoint), static_cast<Tag*>(&input), static_cast<Tag*>(&ratio) })
        tag->setDevice(plcDevice);
    IODeviceConfiguration served(QStringLiteral("modbustcpserver"));
    served.setParameter(QStringLiteral("Name"), QStringLiteral("gateway"));
    served.setParameter(QStringLiteral("PortNumber"), QStringLiteral("0"));
    ModbusServerDevice gateway(QStringLiteral("modbustcpserver"), served);
    // The number at the gateway is independent of the tag's address in the PLC: a write to gateway
    // address 29 ends up in register 0 of the PLC.
    QVERIFY(gateway.bindTag(QStringLiteral("400030"), &setpoint));
    QVERIFY(gateway.bindTag(QStringLiteral("400031"), &input));
    QVERIFY(gateway.bindTag(QStringLiteral("400032"), &ratio));
    gateway.start();
    QVERIFY(gateway.serverPort() != 0);
    plcDevice->start();
    // Stops the device on every way out, failed checks included. It is declared after the tags and
    // so runs before they are destroyed.
    const auto stopDevice = qScopeGuard([plcDevice] { plcDevice->stop(); });
    // Good quality shows that the PLC has been read once, so every row starts from a working
    // connection.
    QTRY_COMPARE(setpoint.getQuality(), Tag::Quality::Good);
    if (!plcUp) {
        plc->stop();
        // The write is sent only after the device has noticed the loss, so this row covers a write
        // to a PLC known to be down.
        QTRY_VERIFY_WITH_TIMEOUT(plcDevice->errorCode() != 0, 10000);
    }
    // Taken after the first poll, so it is the PLC's own value and not the 0 the tag was made
    // with.
    const QVariant before = setpoint.getValue();

    const QJsonObject answer = peerRequest(QStringLiteral("tcp"), QString::number(gateway.serverPort()), 1, operation);
    if (exception == 0) {
        QCOMPARE(answer.value(QStringLiteral("values")).toArray(), QJsonArray());
        // There is no waiting here: when the master has its confirmation, the tag must show the
        // new value already.
        QCOMPARE(setpoint.getValue().toInt(), 321);
        // Asks the PLC directly, past the gateway, to show that the confirmation did not come
        // ahead of the actual write.
        QCOMPARE(peerRequest(QStringLiteral("tcp"), QString::number(plcPort), 1, { QStringLiteral("read-hr"), QStringLiteral("0"), QStringLiteral("1") })
                     .value(QStringLiteral("values")).toArray().toVariantList(),
                 (QVariantList { 321 }));
    } else {
        QCOMPARE(answer.value(QStringLiteral("exception")).toInt(), exception);
        // After a refused write the panel must not show a value that the PLC does not have.
        QCOMPARE(setpoint.getValue(), before);
    }
}

// The .moc file is included below because the Q_OBJECT class is defined in this source and not in
// a header.
QTEST_GUILESS_MAIN(tst_ModbusServer)
#include "tst_modbusserver.moc"
