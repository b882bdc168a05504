/*
 * Runs the Modbus RTU client and slave devices against pymodbus over a linked pair of
 * pseudo-terminals, with the device on the first end and the peer on the second. Each test sets
 * string parameters on a configuration, has the manager's factory build the device, attaches tags,
 * starts it and checks values, quality and error codes. init() gives every test its own terminals
 * and manager, and cleanup() takes them down in a fixed order, because devices, tags and
 * subscriptions refer to one another. Client tests wait with the QTRY macros, since values arrive
 * by polling while the event loop runs.
 */
#include "ModbusPeers.h"
#include "Notifications.h"
#include "OperatorNotices.h"

#include "devices/DeviceError.h"
#include "devices/IODeviceConfiguration.h"
#include "devices/IODeviceManager.h"
#include "devices/modbus/ModbusClientDevice.h"
#include "devices/modbus/ModbusServerDevice.h"
#include "tags/Subscription.h"
#include "tags/AnalogTag.h"
#include "tags/DigitalTag.h"
#include "tags/TagDataType.h"
#include "tags/TagManager.h"

#include <QJsonArray>
#include <QtTest>

using namespace orvan;

// Modbus RTU over a socat pseudo-terminal pair: our serial line with two stations against a
// pymodbus RTU server, and our RTU slave read and written by pymodbus.
class tst_ModbusRtu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void stationsShareTheLine();
    void peerStoppedAndRestarted();
    void deadStationShowsInItsOwnErrorTag();
    void slaveServesTheTags();

private:
    IODeviceConfiguration* serialConfiguration(const QString& type, const QString& port);
    Tag* subscribedTag(const QString& name, unsigned int type, const QString& address);

    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<IODeviceManager> manager;
    // Both lists own their objects: subscribedTag() fills them and cleanup() deletes the contents.
    // Tags that a test makes as locals or for a registry must stay out of them.
    QList<Tag*> tags;
    QList<Subscription*> subscriptions;
};

void tst_ModbusRtu::init()
{
    pty = std::make_unique<PtyPair>();
    // QtTest does not run the test function when init() fails, so no test goes on to open a port
    // that does not exist.
    QVERIFY2(pty->isReady(), "socat made no pseudo-terminals");
    manager = std::make_unique<IODeviceManager>();
}

void tst_ModbusRtu::cleanup()
{
    // The order matters: devices stop while the tags and terminals they work with still exist,
    // subscriptions go before the tags they were added to, and the manager with its devices goes
    // before the terminal pair that holds their port.
    manager->stopAll();
    qDeleteAll(subscriptions);
    subscriptions.clear();
    qDeleteAll(tags);
    tags.clear();
    manager.reset();
    pty.reset();
}

// Makes a configuration with the line settings that client and slave have in common. Parameters
// are strings, numbers included. The caller adds the name and station numbers and hands it to
// createDevice() with the same type; no test deletes it.
IODeviceConfiguration* tst_ModbusRtu::serialConfiguration(const QString& type, const QString& port)
{
    IODeviceConfiguration* configuration = manager->getFactory().createConfiguration(type);
    configuration->setParameter(QStringLiteral("PortName"), port);
    configuration->setParameter(QStringLiteral("BaudRate"), QStringLiteral("19200"));
    configuration->setParameter(QStringLiteral("DataBits"), QStringLiteral("8"));
    configuration->setParameter(QStringLiteral("Parity"), QStringLiteral("None"));
    configuration->setParameter(QStringLiteral("StopBits"), QStringLiteral("1"));
    return configuration;
}

// Makes a tag that starts at 0 and has a subscription, which stands for a page showing it and so
// gets it polled. The tag has no device yet: the caller attaches one with setDevice() before
// starting the manager.
Tag* tst_ModbusRtu::subscribedTag(const QString& name, unsigned int type, const QString& address)
{
    QVariant zero(0);
    // The cast gives the conditional a type that both branches convert to; DigitalTag* and
    // AnalogTag* have no common type by themselves.
    Tag* tag = type == TagDataType::Bool
            ? static_cast<Tag*>(new DigitalTag(name, type, zero, false, address))
            : new AnalogTag(name, type, zero, false, address, 0, 0, false, false, 0, 0);
    tags.append(tag);
    auto* subscription = new Subscription(name, nullptr);
    subscriptions.append(subscription);
    tag->addSubscription(*subscription);
    return tag;
}

void tst_ModbusRtu::stationsShareTheLine()
{
    // Address 0 holds 0x4148 and address 1 holds 0. Taken high word first they make 0x41480000,
    // which is the float 12.5 expected from station a.
    const std::unique_ptr<PeerProcess> peer = startRtuPeer(pty->second(), QStringLiteral("1,2"),
                                                           QJsonObject { { "hr", QJsonObject { { "0", QJsonArray { 0x4148, 0 } } } } });
    IODeviceConfiguration* configuration = serialConfiguration(QStringLiteral("modbusrtu"), pty->first());
    configuration->setParameter(QStringLiteral("Name"), QStringLiteral("line"));
    configuration->setParameter(QStringLiteral("WaitTime"), QStringLiteral("300"));
    configuration->setParameter(QStringLiteral("RetryMax"), QStringLiteral("0"));
    // Per-station parameters are lists joined with "&", matched by position: the first entries
    // describe station a with number 1, the second ones station b with number 2. Only b has a true
    // entry, in Swap32, so the two read the same float registers in a different word order.
    configuration->setParameter(QStringLiteral("Swap16"), QStringLiteral("false&false"));
    configuration->setParameter(QStringLiteral("Swap32"), QStringLiteral("false&true"));
    configuration->setParameter(QStringLiteral("SwapString"), QStringLiteral("false&false"));
    configuration->setParameter(QStringLiteral("StationName"), QStringLiteral("a&b"));
    configuration->setParameter(QStringLiteral("StationNumber"), QStringLiteral("1&2"));
    manager->getFactory().createDevice(QStringLiteral("modbusrtu"), configuration);

    auto* a = qobject_cast<ModbusClientDevice*>(manager->getDevice(QStringLiteral("line"), QStringLiteral("a")));
    auto* b = qobject_cast<ModbusClientDevice*>(manager->getDevice(QStringLiteral("line"), QStringLiteral("b")));
    QVERIFY(a && b && a != b);
    QCOMPARE(a->getName(), QStringLiteral("line.a"));
    QCOMPARE(b->getUnitId(), 2);
    QVERIFY(!a->getByteOrder().swap32 && b->getByteOrder().swap32);
    // Both stations must hold the same link, as they talk through one serial port and their
    // requests have to share it.
    QCOMPARE(a->getLink(), b->getLink());

    // The peer answers this register with the number of the station asked, as the values 1 and 2
    // below show, so a request sent to the wrong station is noticed.
    Tag* unitOfA = subscribedTag(QStringLiteral("a.unit"), TagDataType::UInt16, QStringLiteral("410000"));
    Tag* unitOfB = subscribedTag(QStringLiteral("b.unit"), TagDataType::UInt16, QStringLiteral("410000"));
    Tag* floatOfA = subscribedTag(QStringLiteral("a.float"), TagDataType::Float, QStringLiteral("400001"));
    Tag* floatOfB = subscribedTag(QStringLiteral("b.float"), TagDataType::Float, QStringLiteral("400001"));
    unitOfA->setDevice(a);
    floatOfA->setDevice(a);
    unitOfB->setDevice(b);
    floatOfB->setDevice(b);
    manager->startAll();

    // Validity is awaited before any value is compared, because the tags start at 0 and the 0.0
    // expected of floatOfB would match before anything was read.
    QTRY_VERIFY_WITH_TIMEOUT(unitOfA->isValid() && unitOfB->isValid() && floatOfA->isValid() && floatOfB->isValid(), 15000);
    QCOMPARE(unitOfA->getValue().toInt(), 1);
    QCOMPARE(unitOfB->getValue().toInt(), 2);
    QCOMPARE(floatOfA->getValue().toDouble(), 12.5);
    QCOMPARE(floatOfB->getValue().toDouble(), 0.0); // 0x0000 0x4148 read low word first

    QVERIFY(floatOfB->setValue(-1.5)); // 0xBFC00000, low word first
    QTRY_COMPARE(floatOfB->getValue().toDouble(), -1.5);
    // The tag may show -1.5 from setValue() alone, so the test waits for polls that follow the
    // write. It takes two: with a count of 10, cycle 11 may have been under way already, while
    // cycle 12 began afterwards and read the station.
    const quint64 cycles = b->getStatistics().cycles;
    QTRY_VERIFY(b->getStatistics().cycles >= cycles + 2); // read back from the station
    QCOMPARE(floatOfB->getValue().toDouble(), -1.5);
    QCOMPARE(floatOfA->getValue().toDouble(), 12.5); // station 1 keeps its own registers
}

// A single station goes away and returns while the device keeps running: tag and error code must
// recover without another start.
void tst_ModbusRtu::peerStoppedAndRestarted()
{
    std::unique_ptr<PeerProcess> peer = startRtuPeer(pty->second(), QStringLiteral("7"), QJsonObject());
    IODeviceConfiguration* configuration = serialConfiguration(QStringLiteral("modbusrtu"), pty->first());
    configuration->setParameter(QStringLiteral("Name"), QStringLiteral("line"));
    configuration->setParameter(QStringLiteral("WaitTime"), QStringLiteral("0.3"));
    configuration->setParameter(QStringLiteral("RetryMax"), QStringLiteral("0"));
    configuration->setParameter(QStringLiteral("StationName"), QStringLiteral("s"));
    configuration->setParameter(QStringLiteral("StationNumber"), QStringLiteral("7"));
    ClientDevice* line = manager->getFactory().createDevice(QStringLiteral("modbusrtu"), configuration);
    Tag* unit = subscribedTag(QStringLiteral("unit"), TagDataType::UInt16, QStringLiteral("410000"));
    unit->setDevice(manager->getDevice(QStringLiteral("line"), QString())); // the line speaks for its first station
    QCOMPARE(unit->getDevice(), line);
    manager->startAll();
    QTRY_VERIFY_WITH_TIMEOUT(unit->isValid(), 15000);
    QCOMPARE(unit->getValue().toInt(), 7);

    peer->stop();
    QTRY_COMPARE(line->errorCode(), int(DeviceError::Timeout));
    // Checked without waiting: once the timeout shows on the line, the tag must have lost its
    // validity already.
    QVERIFY(!unit->isValid());

    peer = startRtuPeer(pty->second(), QStringLiteral("7"), QJsonObject());
    QTRY_VERIFY_WITH_TIMEOUT(unit->isValid(), 15000);
    QCOMPARE(line->errorCode(), 0);
}

// Of two stations on the line, the second never answers: it shows in its own status and
// error tag, and the line shows the worse of the two. The operator is told by the station's
// name, and again when it answers.
void tst_ModbusRtu::deadStationShowsInItsOwnErrorTag()
{
    // The peer answers for station 1 only, so requests to station 2 run into the timeout.
    std::unique_ptr<PeerProcess> peer = startRtuPeer(pty->second(), QStringLiteral("1"), QJsonObject());
    IODeviceConfiguration* configuration = serialConfiguration(QStringLiteral("modbusrtu"), pty->first());
    configuration->setParameter(QStringLiteral("Name"), QStringLiteral("line"));
    configuration->setParameter(QStringLiteral("WaitTime"), QStringLiteral("0.3"));
    configuration->setParameter(QStringLiteral("RetryMax"), QStringLiteral("0"));
    configuration->setParameter(QStringLiteral("StationName"), QStringLiteral("alive&dead"));
    configuration->setParameter(QStringLiteral("StationNumber"), QStringLiteral("1&2"));
    ClientDevice* line = manager->getFactory().createDevice(QStringLiteral("modbusrtu"), configuration);
    Tag* alive = subscribedTag(QStringLiteral("alive.unit"), TagDataType::UInt16, QStringLiteral("410000"));
    Tag* dead = subscribedTag(QStringLiteral("dead.unit"), TagDataType::UInt16, QStringLiteral("410000"));
    alive->setDevice(manager->getDevice(QStringLiteral("line"), QStringLiteral("alive")));
    dead->setDevice(manager->getDevice(QStringLiteral("line"), QStringLiteral("dead")));

    TagManager registry;
    QVariant zero(0);
    QList<Tag*> errorTags;
    for (const char* name : { "err.line", "err.alive", "err.dead" })
        errorTags << new AnalogTag(QLatin1String(name), TagDataType::Int32, zero, false, QString(), 0, 0, false, false, 0, 0);
    registry.init(errorTags);
    // The names stand in the order in which getStatusDevices() lists the devices: err.line for the
    // line, then one for each station. The values compared further down hold each tag to its
    // device.
    registry.setErrorTags({ QStringLiteral("err.line"), QStringLiteral("err.alive"), QStringLiteral("err.dead") });
    // The line first, then its stations.
    QCOMPARE(manager->getStatusDevices(),
             (QList<ClientDevice*> { line, manager->getDevice(QStringLiteral("line"), QStringLiteral("alive")),
                                     manager->getDevice(QStringLiteral("line"), QStringLiteral("dead")) }));
    // Error tags and notices are connected before the start, so that the first change of status
    // already reaches them.
    manager->publishStatus(registry);
    Notifications notifications;
    OperatorNotices notices(notifications);
    notices.watchDevices(*manager);
    manager->startAll();

    QTRY_VERIFY_WITH_TIMEOUT(alive->isValid(), 15000);
    QTRY_COMPARE(manager->deviceStatus(QStringLiteral("line.dead")), int(DeviceError::Timeout));
    QCOMPARE(dead->getQuality(), Tag::Quality::Bad);
    QCOMPARE(manager->deviceStatus(QStringLiteral("line.alive")), 0);
    QCOMPARE(registry.getTag(QStringLiteral("err.dead"))->getValue().toInt(), int(DeviceError::Timeout));
    QCOMPARE(registry.getTag(QStringLiteral("err.alive"))->getValue().toInt(), 0);
    QCOMPARE(line->errorCode(), int(DeviceError::Timeout));
    QCOMPARE(registry.getTag(QStringLiteral("err.line"))->getValue().toInt(), int(DeviceError::Timeout));

    // Told once, by the station's name, and not of the line as well (after the grace in which
    // a device may still answer).
    const auto told = [&notifications] {
        QStringList texts;
        for (int row = 0; row < notifications.rowCount(); ++row)
            texts << notifications.textAt(row);
        return texts.join(QLatin1Char('\n'));
    };
    // The row count is tested first, so textAt(0) is not asked of an empty list.
    QTRY_VERIFY2(notifications.rowCount() == 1 && notifications.textAt(0).startsWith(QLatin1String("line.dead is offline since ")),
             qPrintable(told()));

    peer = startRtuPeer(pty->second(), QStringLiteral("1,2"), QJsonObject());
    QTRY_VERIFY_WITH_TIMEOUT(dead->isValid(), 15000);
    QTRY_VERIFY2(notifications.textAt(0).startsWith(QLatin1String("line.dead is back online since ")), qPrintable(told()));
    // A notice about the line itself would contain "line is". Neither "line.dead is" nor "back
    // online since" does, so the search finds only an unwanted one.
    QVERIFY2(!told().contains(QLatin1String("line is")), qPrintable(told()));
    // The registry, notifications and notices are locals, gone before cleanup() runs, so the
    // devices that report to them are stopped here.
    manager->stopAll();
}

// The roles are turned round: the device under test is the slave on the first terminal, and each
// peerRequest() is a master on the second.
void tst_ModbusRtu::slaveServesTheTags()
{
    IODeviceConfiguration* configuration = serialConfiguration(QStringLiteral("modbusrtuslave"), pty->first());
    configuration->setParameter(QStringLiteral("Name"), QStringLiteral("ZolmetModbusSlave0"));
    configuration->setParameter(QStringLiteral("StationNumber"), QStringLiteral("3"));
    manager->getFactory().createDevice(QStringLiteral("modbusrtuslave"), configuration);
    // The device was named with capitals and is looked up in lower case, so the lookup must find
    // it in spite of the difference.
    auto* slave = qobject_cast<ModbusServerDevice*>(manager->getServerDevice(QStringLiteral("zolmetmodbusslave0")));
    QVERIFY(slave);

    QVariant value(321);
    QVariant off(false);
    AnalogTag level(QStringLiteral("level"), TagDataType::UInt16, value, false, QString(), 0, 0, false, false, 0, 0);
    DigitalTag pump(QStringLiteral("pump"), TagDataType::Bool, off, false, QString());
    // The first digit picks the table and the rest counts from 1, while requests count from 0:
    // 400011 is holding register 10 and 000003 is coil 2.
    slave->bindTag(QStringLiteral("400011"), &level);
    slave->bindTag(QStringLiteral("000003"), &pump);
    slave->start();
    QVERIFY(slave->isListening());

    const QString port = pty->second();
    QCOMPARE(peerRequest(QStringLiteral("rtu"), port, 3, { QStringLiteral("read-hr"), QStringLiteral("10"), QStringLiteral("1") })
                 .value(QStringLiteral("values")).toArray().toVariantList(),
             (QVariantList { 321 }));
    peerRequest(QStringLiteral("rtu"), port, 3, { QStringLiteral("write-co"), QStringLiteral("2"), QStringLiteral("1") });
    QCOMPARE(pump.getValue().toBool(), true);
    // The UInt16 at address 10 takes one register, so address 11 has no tag and is refused with
    // exception 2, illegal data address.
    QCOMPARE(peerRequest(QStringLiteral("rtu"), port, 3, { QStringLiteral("read-hr"), QStringLiteral("11"), QStringLiteral("1") })
                 .value(QStringLiteral("exception")).toInt(), 2);
    // Both bound tags are locals, so the slave stops serving before they go out of scope.
    slave->stop();
}

// The main function makes a QCoreApplication: the tests need an event loop but no display.
QTEST_GUILESS_MAIN(tst_ModbusRtu)
#include "tst_modbusrtu.moc"
