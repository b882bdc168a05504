// The device file parser: Ethernet files make one device per station, serial files one device
// for all stations; the legacy driver table, the exact-spelling parameters, and bad input.

#include "LegacyXDVParser.h"
#include "devices/ClientDevice.h"
#include "devices/IODeviceManager.h"

#include <QCoreApplication>
#include <QtTest>

#include "ParserTestSupport.h"

using orvan::ClientDevice;
using orvan::IODeviceManager;
using orvan::LegacyXDVParser;

namespace {

// The parser takes the device name from the file name, so the spelling given here, including its
// case, shows up in the results that the tests compare.
QString fixture(const QString& name)
{
    return fixturePath(QStringLiteral("xdv"), name);
}

// What thrownMessage gives for a call that throws nothing.
const QString Parsed = QStringLiteral("<nothing thrown>");

// The devices the files created: every registered device but the virtual one.
QList<ClientDevice*> createdDevices(const IODeviceManager& manager)
{
    // This is a copy of the registry's list, so taking the virtual device out of it leaves the
    // manager unchanged. The others keep their order, which lets the tests use index 0 for the
    // first station.
    QList<ClientDevice*> devices = manager.getDevices();
    devices.removeOne(manager.getVirtualDevice());
    return devices;
}

// Names come in the order of the manager's list, so a comparison with an expected list checks
// order and count as well as spelling.
QStringList createdDeviceNames(const IODeviceManager& manager)
{
    QStringList names;
    for (const ClientDevice* device : createdDevices(manager))
        names << device->getName();
    return names;
}

// Counts the warnings raised while it lives, and lets the others through.
class WarningCounter
{
public:
    // The handler has to be a plain function, so it reaches the object through the static pointer.
    // That pointer is set before the handler is installed, so no message finds it null. Only one
    // counter may live at a time, because there is only one pointer.
    WarningCounter()
    {
        active = this;
        previous = qInstallMessageHandler(&WarningCounter::handle);
    }
    // The old handler goes back first and the pointer is cleared after it, the reverse of the
    // constructor, so handle never runs without an object.
    ~WarningCounter()
    {
        qInstallMessageHandler(previous);
        active = nullptr;
    }
    QStringList warnings;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // A warning is stored and goes no further. Anything else goes on to the handler that was
        // in place before, if there was one.
        if (type == QtWarningMsg)
            active->warnings << message;
        else if (active->previous)
            active->previous(type, context, message);
    }
    QtMessageHandler previous = nullptr;
    static WarningCounter* active;
};
WarningCounter* WarningCounter::active = nullptr;

// The order is part of the expectation: keys() is compared as a list, so a parameter written
// earlier or later than listed here fails the test.
const QStringList EthernetKeys = {"Name", "WaitTime", "RetryMax", "Swap16", "Swap32", "SwapString",
                                  "TargetIp", "PortNumber", "ProtocolType"};
// These follow the nine common keys in a device of the omron Ethernet driver, but only when the
// file spells the driver name exactly.
const QStringList OmronKeys = {"SourceNetworkId", "SourceNodeId", "DestinationNetworkId",
                               "DestinationNodeId", "DestinationUnitId"};

} // namespace

// QtTest runs each function once for every row of the _data function with the same name, with
// init() before and cleanup() after each row. Each test builds its own manager and parser, so the
// only state that could pass from one to the next is the application property those two clear.
class tst_XDVParser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void legacyDriverTable_data();
    void legacyDriverTable();
    void ethernetDevicePerStation();
    void driverSpelling_data();
    void driverSpelling();
    void driverWithoutDevice_data();
    void driverWithoutDevice();
    void ethernetWithoutStations();
    void missingAttribute_data();
    void missingAttribute();
    void serialDeviceForAllStations();
    void serialWithoutStations();
    void rejectedFiles_data();
    void rejectedFiles();
    void withoutDeviceRegistryThrows();
};

// An invalid QVariant removes a dynamic property, so every row starts with validation on.
void tst_XDVParser::init()
{
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
}

// A failed comparison returns from the test at once, so the property is cleared here and not at
// the end of the test that sets it.
void tst_XDVParser::cleanup()
{
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
}

void tst_XDVParser::legacyDriverTable_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("deviceType");
    QTest::addColumn<bool>("known");
    QTest::addRow("omronenet") << "omronenet" << "fins" << true;
    QTest::addRow("orvanplcether") << "orvanplcether" << "orvanplcether" << true;
    // This driver is in the table but has no device type: the result is an empty string that is
    // not null, while a driver missing from the table gives a null one.
    QTest::addRow("zolmetcom") << "zolmetcom" << "" << true;
    QTest::addRow("modbus_tcp") << "modbus_tcp" << "modbustcp" << true;
    QTest::addRow("omron_hostlink") << "omron_hostlink" << "hostlink" << true;
    QTest::addRow("orvanplchmi") << "orvanplchmi" << "orvanplcserial" << true;
    QTest::addRow("modbus_rtu") << "modbus_rtu" << "modbusrtu" << true;
    // The lookup itself is exact. Files with a driver in capitals still find their type, as
    // driverSpelling shows, so parse() has to lower the case before it asks.
    QTest::addRow("keys are lower case") << "OmronEnet" << "" << false;
    QTest::addRow("not a driver") << "fins" << "" << false;
}

void tst_XDVParser::legacyDriverTable()
{
    QFETCH(QString, driver);
    QFETCH(QString, deviceType);
    QFETCH(bool, known);
    const QString type = LegacyXDVParser::deviceTypeOf(driver);
    QCOMPARE(type, deviceType);
    // The comparison above treats a null and an empty string as equal, so only this check
    // separates a known driver without a type from an unknown one.
    QCOMPARE(!type.isNull(), known);
}

void tst_XDVParser::ethernetDevicePerStation()
{
    IODeviceManager manager;
    LegacyXDVParser parser(&manager);
    QCOMPARE(parser.getXSDFilePath(), QStringLiteral(":/xsd/XDV.xsd"));
    // An ignored message must be announced before it is raised, and the test fails if it never
    // comes. These two calls therefore also check that each station is reported once, with the
    // file part of the name in lower case and the station part as written.
    QTest::ignoreMessage(QtDebugMsg, "LegacyXDVParser parseEthernetDevice(): ip = 192.168.0.11 "
                                     "port = 9600 name = plant1.S1");
    QTest::ignoreMessage(QtDebugMsg, "LegacyXDVParser parseEthernetDevice(): ip = 192.168.0.12 "
                                     "port = 9601 name = plant1.S2");
    parser.parse(fixture(QStringLiteral("Plant1.XDV.xml")));

    const QList<ClientDevice*> devices = createdDevices(manager);
    QCOMPARE(devices.size(), 2);
    ClientDevice* first = devices.at(0);
    QCOMPARE(first->getName(), QStringLiteral("plant1.S1"));
    QCOMPARE(first->getType(), QStringLiteral("fins"));
    QCOMPARE(first->getConfiguration().keys(), EthernetKeys + OmronKeys);
    // A map comparison checks every value but not the order, which is why the keys are compared
    // separately above.
    const QMap<QString, QString> expected = {
        {"Name", "plant1.S1"}, {"WaitTime", "3"}, {"RetryMax", "2"}, {"Swap16", "false"},
        {"Swap32", "true"}, {"SwapString", "false"}, {"TargetIp", "192.168.0.11"},
        {"PortNumber", "9600"}, {"ProtocolType", "1"}, {"SourceNetworkId", "1"},
        {"SourceNodeId", "10"}, {"DestinationNetworkId", "2"}, {"DestinationNodeId", "11"},
        {"DestinationUnitId", "0"}};
    QCOMPARE(first->getConfiguration().parameters(), expected);

    // Only what differs between the stations is checked here: the address, one swap setting and
    // the unit id show that nothing is carried over from the first station.
    ClientDevice* second = devices.at(1);
    QCOMPARE(second->getName(), QStringLiteral("plant1.S2"));
    QCOMPARE(second->parameter(QStringLiteral("TargetIp")), QStringLiteral("192.168.0.12"));
    QCOMPARE(second->parameter(QStringLiteral("SwapString")), QStringLiteral("true"));
    QCOMPARE(second->parameter(QStringLiteral("DestinationUnitId")), QStringLiteral("1"));

    // The tag database finds them by the lower-cased device and station names.
    QCOMPARE(manager.getDevice(QStringLiteral("plant1"), QStringLiteral("s1")), first);
    QCOMPARE(manager.getDevice(QStringLiteral("plant1"), QStringLiteral("s2")), second);
}

void tst_XDVParser::driverSpelling_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("deviceType");
    QTest::addColumn<QStringList>("keys");
    // The table lookup ignores case; the addressing parameters need the exact spelling.
    QTest::addRow("OMRONENET") << "upper-omron.XDV.xml" << "fins" << EthernetKeys;
    // In this spelling the driver gets one addressing parameter on top of the common ones; the
    // lower-case row below finds the same device type but goes without it.
    QTest::addRow("MODBUS_TCP") << "modbus.XDV.xml" << "modbustcp"
                                << EthernetKeys + QStringList{"DestinationNetworkId"};
    QTest::addRow("modbus_tcp") << "modbus-lower.XDV.xml" << "modbustcp" << EthernetKeys;
    QTest::addRow("OrvanPLCEther") << "ether.XDV.xml" << "orvanplcether" << EthernetKeys;
}

void tst_XDVParser::driverSpelling()
{
    QFETCH(QString, file);
    QFETCH(QString, deviceType);
    QFETCH(QStringList, keys);
    IODeviceManager manager;
    LegacyXDVParser parser(&manager);
    parser.parse(fixture(file));
    const QList<ClientDevice*> devices = createdDevices(manager);
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.at(0)->getType(), deviceType);
    QCOMPARE(devices.at(0)->getConfiguration().keys(), keys);
    // The device name is the file name up to its first dot plus the station: "upper-omron.XDV.xml"
    // gives "upper-omron.S1".
    QCOMPARE(devices.at(0)->getName(), QFileInfo(file).fileName().section('.', 0, 0) + ".S1");
    if (keys.contains(QStringLiteral("DestinationNetworkId")))
        QCOMPARE(devices.at(0)->parameter(QStringLiteral("DestinationNetworkId")), QStringLiteral("2"));
}

void tst_XDVParser::driverWithoutDevice_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("warnings");
    // An Ethernet file checks, and warns, once per station.
    QTest::addRow("known, no device type") << "unsupported.XDV.xml"
                                           << QStringList{"Unsupported driver", "Unsupported driver"};
    QTest::addRow("not in the table") << "unknown.XDV.xml" << QStringList{"Unknown legacy driver"};
    QTest::addRow("serial, no device type") << "serial-unsupported.XDV.xml"
                                            << QStringList{"Unsupported driver"};
}

void tst_XDVParser::driverWithoutDevice()
{
    QFETCH(QString, file);
    QFETCH(QStringList, warnings);
    IODeviceManager manager;
    LegacyXDVParser parser(&manager);
    // Installed after the parser is built, so only what parse() raises is counted.
    WarningCounter counter;
    parser.parse(fixture(file));
    // A driver without a device type is no error: parse() returns normally and the warnings are
    // the only sign. Their texts, number and order must all match.
    QCOMPARE(counter.warnings, warnings);
    QVERIFY(createdDevices(manager).isEmpty());
}

void tst_XDVParser::ethernetWithoutStations()
{
    // The driver is unknown and the port settings are absent, but neither is ever read.
    IODeviceManager manager;
    LegacyXDVParser parser(&manager);
    WarningCounter counter;
    parser.parse(fixture(QStringLiteral("no-stations.XDV.xml")));
    // An unknown driver would have raised a warning, so an empty list shows that the driver is
    // looked up per station and not once for the file.
    QVERIFY(counter.warnings.isEmpty());
    QVERIFY(createdDevices(manager).isEmpty());
}

void tst_XDVParser::missingAttribute_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("devices");
    QTest::addRow("no port settings") << "no-portparams.XDV.xml" << "Type is NULL" << QStringList();
    // The first station is complete and registered before the second is read, so its device
    // outlives the exception.
    QTest::addRow("second station without Swap16") << "missing-swap16.XDV.xml" << "Swap16 is NULL"
                                                   << QStringList{"missing-swap16.S1"};
    // A serial file makes its single device after its settings are read, so a missing one leaves
    // nothing behind.
    QTest::addRow("serial without BaudRate") << "serial-no-baudrate.XDV.xml" << "BaudRate is NULL"
                                             << QStringList();
}

// The file is abandoned at the missing attribute; devices made before it stay registered.
void tst_XDVParser::missingAttribute()
{
    QFETCH(QString, file);
    QFETCH(QString, error);
    QFETCH(QStringList, devices);
    IODeviceManager manager;
    LegacyXDVParser parser(&manager);
    // Validation is on here, yet the message names the attribute: these files pass the validator
    // and fail only when the parser reads the value.
    QCOMPARE(thrownMessage([&] { parser.parse(fixture(file)); }), error);
    QCOMPARE(createdDeviceNames(manager), devices);
}

void tst_XDVParser::serialDeviceForAllStations()
{
    IODeviceManager manager;
    LegacyXDVParser parser(&manager);
    // The station names are gathered with a separator before each, hence the leading "&" in this
    // message; the stored StationName below starts without it.
    QTest::ignoreMessage(QtDebugMsg, "LegacyXDVParser parseSerialDevice(): Port = /dev/ttyS1 "
                                     "Bps = 19200 name = line2.&a&b&c");
    parser.parse(fixture(QStringLiteral("Line2.PLC.XDV.xml")));

    const QList<ClientDevice*> devices = createdDevices(manager);
    QCOMPARE(devices.size(), 1);
    const ClientDevice* device = devices.at(0);
    // Named after the file up to its first dot.
    QCOMPARE(device->getName(), QStringLiteral("line2"));
    QCOMPARE(device->getType(), QStringLiteral("orvanplcserial"));
    QCOMPARE(device->getConfiguration().keys(),
             (QStringList{"Name", "WaitTime", "RetryMax", "Swap16", "Swap32", "SwapString",
                          "PortName", "BaudRate", "DataBits", "Parity", "StopBits", "FlowControl",
                          "CommType", "StationName", "StationNumber"}));
    // Values that belong to a station are joined with "&" in station order, so one position means
    // one station in every list. The second, b, has number 2, Swap16 true, Swap32 false and
    // SwapString true. The port settings appear once.
    const QMap<QString, QString> expected = {
        {"Name", "line2"}, {"WaitTime", "5"}, {"RetryMax", "3"}, {"Swap16", "false&true&false"},
        {"Swap32", "false&false&true"}, {"SwapString", "false&true&false"},
        {"PortName", "/dev/ttyS1"}, {"BaudRate", "19200"}, {"DataBits", "8"}, {"Parity", "2"},
        {"StopBits", "1"}, {"FlowControl", "0"}, {"CommType", "485"}, {"StationName", "a&b&c"},
        {"StationNumber", "1&2&3"}};
    QCOMPARE(device->getConfiguration().parameters(), expected);
    // The one device answers for each name in its joined list, here the second of "a&b&c".
    QCOMPARE(manager.getDevice(QStringLiteral("line2"), QStringLiteral("b")), device);
}

void tst_XDVParser::serialWithoutStations()
{
    IODeviceManager manager;
    LegacyXDVParser parser(&manager);
    parser.parse(fixture(QStringLiteral("rtu.XDV.xml")));
    const QList<ClientDevice*> devices = createdDevices(manager);
    QCOMPARE(devices.size(), 1);
    const ClientDevice* device = devices.at(0);
    QCOMPARE(device->getName(), QStringLiteral("rtu"));
    QCOMPARE(device->getType(), QStringLiteral("modbusrtu"));
    QCOMPARE(device->parameter(QStringLiteral("PortName")), QStringLiteral("COM2"));
    // Without stations the joined lists are empty but still written. An empty value alone would
    // not prove that, so the presence of the key is checked first.
    for (const char* key : {"StationName", "StationNumber", "Swap16", "Swap32", "SwapString"}) {
        QVERIFY2(device->getConfiguration().hasParameter(QLatin1String(key)), key);
        QCOMPARE(device->parameter(QLatin1String(key)), QString());
    }
}

void tst_XDVParser::rejectedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("skippedError");
    QTest::addColumn<QStringList>("skippedDevices");
    QTest::addRow("no dllName") << "invalid-no-dllname.XDV.xml" << "value is NULL" << QStringList();
    // With validation skipped the port text raises no error and the device is made all the same.
    QTest::addRow("port not a number") << "invalid-port-not-integer.XDV.xml" << Parsed
                                       << QStringList{"invalid-port-not-integer.S1"};
    // The expected name has no station part, so this file is a serial one.
    QTest::addRow("station with two children") << "invalid-two-children.XDV.xml" << Parsed
                                               << QStringList{"invalid-two-children"};
    // Without an Ethernet element the file is read as serial.
    QTest::addRow("unknown root") << "invalid-unknown-root.XDV.xml" << "Timeout is NULL" << QStringList();

    // Bad input leaves an empty document, read as a serial file.
    QTest::addRow("truncated") << "hostile-truncated.XDV.xml" << "value is NULL" << QStringList();
    QTest::addRow("not XML") << "hostile-not-xml.XDV.xml" << "value is NULL" << QStringList();
    QTest::addRow("deep nesting") << "hostile-deep-nesting.XDV.xml" << "value is NULL" << QStringList();
    QTest::addRow("entity expansion") << "hostile-entity-expansion.XDV.xml" << "value is NULL"
                                      << QStringList();
    // Its outside DTD would supply the driver name.
    QTest::addRow("DOCTYPE outside") << "hostile-outside-doctype.XDV.xml" << "value is NULL"
                                     << QStringList();
    QTest::addRow("not UTF-8") << "hostile-not-utf8.XDV.xml" << "value is NULL" << QStringList();
}

// Validated, each file is rejected before any device exists; with validation skipped, it
// gives the message of the first attribute it lacks, or its devices.
void tst_XDVParser::rejectedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, skippedError);
    QFETCH(QStringList, skippedDevices);
    const QString path = fixture(file);
    {
        // The block ends the first manager and parser before the second pass, so a device found
        // later can only come from that pass.
        IODeviceManager manager;
        LegacyXDVParser parser(&manager);
        QCOMPARE(thrownMessage([&] { parser.parse(path); }), path + QStringLiteral(" is not valid"));
        QVERIFY(createdDevices(manager).isEmpty());
    }
    QCoreApplication::instance()->setProperty("skip-validation", true);
    IODeviceManager manager;
    LegacyXDVParser parser(&manager);
    // Both outcomes are checked through one string: the message of the exception, or Parsed when
    // nothing was thrown.
    QCOMPARE(thrownMessage([&] { parser.parse(path); }), skippedError);
    QCOMPARE(createdDeviceNames(manager), skippedDevices);
}

void tst_XDVParser::withoutDeviceRegistryThrows()
{
    // The constructor accepts a null manager; the error comes only from parse(). The file is one
    // that parses elsewhere in this test, so it cannot be the cause.
    LegacyXDVParser parser(nullptr);
    QCOMPARE(thrownMessage([&] { parser.parse(fixture(QStringLiteral("Plant1.XDV.xml"))); }),
             QStringLiteral("LegacyXDVParser not initialized correctly"));
}

// No window is needed, but the application object is: init() and cleanup() use it without checking
// for null.
QTEST_GUILESS_MAIN(tst_XDVParser)
#include "tst_xdvparser.moc"
