/*
 * Starts one Modbus TCP server on a free local port and checks that external masters and the bound
 * tags see the same values. The server and its three tags are created once and shared by the
 * tests, so values left by one test are still there in the next. Tests therefore set the value
 * they depend on or record it first. Requests go out through mbpoll() or peerRequest(), and
 * effects are read from the tags, their change signals or the reply.
 */
#include "ModbusPeers.h"

#include "devices/IODeviceConfiguration.h"
#include "devices/IODeviceManager.h"
#include "devices/modbus/ModbusServerDevice.h"
#include "tags/AnalogTag.h"
#include "tags/DigitalTag.h"
#include "tags/TagDataType.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QtTest>

using namespace orvan;

// The panel's Modbus TCP server on 127.0.0.1, read and written by mbpoll and by pymodbus.
class tst_ModbusServer : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests, and the test functions follow in the order declared here.
    void initTestCase();
    void cleanupTestCase();
    void mbpollReadsWhatThePanelShows();
    void mbpollWritesReachTheTag();
    void pymodbusReadsAndWritesWholeValues();
    void unboundAddressesAreRefused_data();
    void unboundAddressesAreRefused();
    void overlappingBindingsAreWarned();
    void scaledTagsAreServedInEngineeringUnits();

private:
    QStringList mbpoll(const QStringList& arguments);

    // The manager and the three tags are children of the test object. The manager is deleted
    // earlier, in cleanupTestCase(), so the server is gone before the tags bound to it.
    IODeviceManager* manager = nullptr;
    ModbusServerDevice* server = nullptr;
    quint16 port = 0;
    Tag* level = nullptr;
    Tag* flow = nullptr;
    Tag* pump = nullptr;
};

void tst_ModbusServer::initTestCase()
{
    manager = new IODeviceManager(this);
    // The port is chosen at run time so that a fixed number cannot collide with another service.
    // The same value is given to the server and to both masters.
    port = freeTcpPort();
    IODeviceConfiguration* configuration = manager->getFactory().createConfiguration(QStringLiteral("modbustcpserver"));
    configuration->setParameter(QStringLiteral("Name"), QStringLiteral("ZolmetModbusSlave0"));
    configuration->setParameter(QStringLiteral("UnitId"), QStringLiteral("1"));
    configuration->setParameter(QStringLiteral("PortNumber"), QString::number(port));
    configuration->setParameter(QStringLiteral("ListenAddress"), QStringLiteral("127.0.0.1"));
    manager->getFactory().createDevice(QStringLiteral("modbustcpserver"), configuration);
    server = qobject_cast<ModbusServerDevice*>(manager->getServerDevice(QStringLiteral("zolmetmodbusslave0")));
    QVERIFY(server);

    QVariant zero(0);
    QVariant off(false);
    level = new AnalogTag(QStringLiteral("tank.level"), TagDataType::UInt16, zero, false, QString(), 0, 0, false, false, 0, 0, this);
    flow = new AnalogTag(QStringLiteral("tank.flow"), TagDataType::Float, zero, false, QString(), 0, 0, false, false, 0, 0, this);
    pump = new DigitalTag(QStringLiteral("tank.pump"), TagDataType::Bool, off, false, QString(), this);
    // Three bindings give the whole address map: holding register 0 for level, 2 and 3 for flow,
    // and coil 1 for pump. Register 1 and coil 0 stay free on purpose, because the refusal rows
    // request them.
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

// Polls once (-1) as unit 1 with addresses counted from 0 (-0), so 400001 is requested as 0. The
// caller adds the table, the start address, the host and, for a write, the value. Output without
// value lines gives an empty list, so a failed read shows up as a mismatch in the caller.
QStringList tst_ModbusServer::mbpoll(const QStringList& arguments)
{
    const QByteArray out = runToEnd(QStringLiteral("/usr/bin/mbpoll"),
                                    QStringList { QStringLiteral("-m"), QStringLiteral("tcp"), QStringLiteral("-p"),
                                                  QString::number(port), QStringLiteral("-a"), QStringLiteral("1"),
                                                  QStringLiteral("-0"), QStringLiteral("-1") }
                                        + arguments);
    // Values come as lines "[address]: value".
    QStringList values;
    // The multiline option lets ^ match at every line start, not just at the start of the output.
    // A line "[2]: 12.5" becomes "2=12.5", so the comparison covers the address as well as the
    // value.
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
    // The server sends the high word first, and -B makes mbpoll join the words in that order.
    // Without it 0x4148 0x0000 would be read as 0x00004148, not as 12.5.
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
    // The spy is set up before the write so that it catches the signal. One write must give
    // exactly one change.
    QSignalSpy changes(level, &Tag::valueChanged);
    mbpoll({ QStringLiteral("-t"), QStringLiteral("4"), QStringLiteral("-r"), QStringLiteral("0"),
             QStringLiteral("127.0.0.1"), QStringLiteral("4321") });
    QCOMPARE(level->getValue().toInt(), 4321);
    QCOMPARE(changes.size(), 1);

    // Table 0 is the coils, and address 1 is the pump bound at 000002.
    mbpoll({ QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-r"), QStringLiteral("1"),
             QStringLiteral("127.0.0.1"), QStringLiteral("1") });
    QCOMPARE(pump->getValue().toBool(), true);
}

void tst_ModbusServer::pymodbusReadsAndWritesWholeValues()
{
    // Besides preparing the read, this makes the later write a real change of value. The spy is
    // created afterwards, so it does not count this call.
    flow->setValue(12.5);
    QCOMPARE(peerRequest(QStringLiteral("tcp"), QString::number(port), 1, { QStringLiteral("read-hr"), QStringLiteral("2"), QStringLiteral("2") })
                 .value(QStringLiteral("values")).toArray().toVariantList(),
             (QVariantList { 0x4148, 0 }));
    // Both registers of the float in one request reach the tag once, whole: 0x40490FDB is 3.1415927.
    QSignalSpy changes(flow, &Tag::valueChanged);
    peerRequest(QStringLiteral("tcp"), QString::number(port), 1, { QStringLiteral("write-hr"), QStringLiteral("2"),
                                                                  QString::number(0x4049), QString::number(0x0FDB) });
    QCOMPARE(changes.size(), 1);
    // A 32-bit float holds about seven significant digits, so the value is compared within a
    // tolerance and not exactly.
    QVERIFY(qAbs(flow->getValue().toDouble() - 3.1415927) < 1e-6);

    peerRequest(QStringLiteral("tcp"), QString::number(port), 1, { QStringLiteral("write-co"), QStringLiteral("1"), QStringLiteral("0") });
    QCOMPARE(pump->getValue().toBool(), false);
    QCOMPARE(peerRequest(QStringLiteral("tcp"), QString::number(port), 1, { QStringLiteral("read-co"), QStringLiteral("1"), QStringLiteral("1") })
                 .value(QStringLiteral("values")).toArray().toVariantList(),
             (QVariantList { 0 }));
}

// Each row is an operation, a start address counted from 0, then a count for reads or the values
// for a write. Reading 3 registers from 2 covers 2, 3 and 4, and only 4 is unbound. Writing two
// values from 3 touches 3 and 4. Input register 0 is refused although holding register 0 is bound,
// because the tables are separate.
void tst_ModbusServer::unboundAddressesAreRefused_data()
{
    QTest::addColumn<QStringList>("operation");
    QTest::addRow("register between two tags") << QStringList { "read-hr", "1", "1" };
    QTest::addRow("read running past the last tag") << QStringList { "read-hr", "2", "3" };
    QTest::addRow("write past the last tag") << QStringList { "write-hr", "3", "1", "2" };
    QTest::addRow("unbound coil") << QStringList { "read-co", "0", "1" };
    QTest::addRow("input registers") << QStringList { "read-ir", "0", "1" };
}

void tst_ModbusServer::unboundAddressesAreRefused()
{
    QFETCH(QStringList, operation);
    // The row that writes starts inside flow, at its second register. An unchanged value shows
    // that the request was refused as a whole and that its valid half was not applied.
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
    // Built directly and never started, so it opens no port and the shared server keeps its
    // bindings. The same tags can be bound to both.
    ModbusServerDevice overlap(QStringLiteral("modbustcpserver"), configuration);
    QVERIFY(overlap.bindTag(QStringLiteral("400001"), flow));
    // Must come before the bindTag() call that logs the text. QtTest fails the test if the
    // expected message does not arrive, so this line is the actual check. The overlapping binding
    // itself still succeeds.
    QTest::ignoreMessage(QtWarningMsg, "Tag tank.level at \"400002\" of server overlap shares a register with tag tank.flow; tank.level serves it");
    QVERIFY(overlap.bindTag(QStringLiteral("400002"), level));
    // Register 3 is the first one after the float, so it is free. A Bool tag is accepted on a
    // holding register too.
    QVERIFY(overlap.bindTag(QStringLiteral("400003"), pump));
}

void tst_ModbusServer::scaledTagsAreServedInEngineeringUnits()
{
    // Raw 0..4000 is 0..100 on the link to the tag's device; a master reads the panel's 25.
    QVariant init(25);
    // The factor is 0.025 with offset 0, so raw 4000 is 100 and 25 would be raw 1000. The master
    // must get 25, not 1000.
    AnalogTag percent(QStringLiteral("percent"), TagDataType::UInt16, init, false, QString(), 0, 100, true, true, 0.025, 0);
    // Bound while the server is already listening, and the next request must find it. Register 9
    // is not used by the other tests.
    QVERIFY(server->bindTag(QStringLiteral("400010"), &percent));
    QCOMPARE(peerRequest(QStringLiteral("tcp"), QString::number(port), 1, { QStringLiteral("read-hr"), QStringLiteral("9"), QStringLiteral("1") })
                 .value(QStringLiteral("values")).toArray().toVariantList(),
             (QVariantList { 25 }));
    peerRequest(QStringLiteral("tcp"), QString::number(port), 1, { QStringLiteral("write-hr"), QStringLiteral("9"), QStringLiteral("40") });
    // The written 40 is taken as an engineering value. Scaling it as a raw value would give 40 *
    // 0.025 = 1.
    QCOMPARE(percent.getValue().toDouble(), 40.0);
}

QTEST_GUILESS_MAIN(tst_ModbusServer)
#include "tst_modbusserver.moc"
