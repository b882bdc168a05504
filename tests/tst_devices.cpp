/*
 * These tests build I/O devices through a manager's factory and check how the manager finds them
 * again by device and station name. A configuration is created for a type, filled with string
 * parameters and handed to the factory, and the resulting device can then be looked up in the
 * manager without a separate registration call. Each test makes its own manager, so device counts
 * start from the one virtual device. The last test covers server devices, which also bind
 * addresses to tags.
 */
#include "devices/ClientDevice.h"
#include "devices/IODeviceConfiguration.h"
#include "devices/IODeviceFactory.h"
#include "devices/IODeviceManager.h"
#include "devices/ServerDevice.h"
#include "tags/DigitalTag.h"

#include <QtTest>

using namespace orvan;

namespace {

using Parameters = QList<QPair<QString, QString>>;

// Runs the three steps in the order they need: the parameters, "Name" among them, must be set
// before createDevice, because the device takes a copy of them. The configuration is used
// unchecked, since createConfiguration returns one even for an unknown type.
ClientDevice* create(IODeviceManager& manager, const QString& type, const Parameters& parameters)
{
    IODeviceConfiguration* configuration = manager.getFactory().createConfiguration(type);
    for (const auto& parameter : parameters)
        configuration->setParameter(parameter.first, parameter.second);
    return manager.getFactory().createDevice(type, configuration);
}

} // namespace

// A fresh manager in each slot keeps names such as "plant1.S1" from colliding between tests.
class tst_Devices : public QObject
{
    Q_OBJECT

private slots:
    void virtualDeviceAlwaysThere();
    void configurationKeepsOrderAndValues();
    void lookup_data();
    void lookup();
    void unknownTypeCreatesNoDevice();
    void duplicateNameKeepsFirst();
    void serverDevicesBindTags();
};

void tst_Devices::virtualDeviceAlwaysThere()
{
    IODeviceManager manager;
    ClientDevice* device = manager.getDevice("virtual", QString());
    QVERIFY(device);
    QVERIFY(device->isVirtual());
    QCOMPARE(device->getName(), QStringLiteral("virtual"));
    QCOMPARE(manager.getVirtualDevice(), device);
    // The virtual device is listed like the others, so counts in the later tests include it.
    QCOMPARE(manager.getDevices(), QList<ClientDevice*>({ device }));
    // A tag with RealPoint off keeps its station name: the virtual device serves it anyway.
    QCOMPARE(manager.getDevice("virtual", "s1"), device);
}

void tst_Devices::configurationKeepsOrderAndValues()
{
    IODeviceManager manager;
    IODeviceConfiguration* configuration = manager.getFactory().createConfiguration("fins");
    QVERIFY(configuration);
    QCOMPARE(configuration->getDeviceType(), QStringLiteral("fins"));
    configuration->setParameter("Name", "plant1.S1");
    configuration->setParameter("WaitTime", "3");
    configuration->setParameter("TargetIp", "10.0.0.5");
    // Setting a key again replaces its value but keeps its place: "WaitTime" stays second, now
    // with "5".
    configuration->setParameter("WaitTime", "5");
    QCOMPARE(configuration->keys(), QStringList({ "Name", "WaitTime", "TargetIp" }));
    QCOMPARE(configuration->parameter("WaitTime"), QStringLiteral("5"));
    QCOMPARE(configuration->parameter("Missing"), QString());
    QVERIFY(!configuration->hasParameter("Missing"));

    ClientDevice* device = manager.getFactory().createDevice("fins", configuration);
    QVERIFY(device);
    // The device keeps a copy: later changes to the configuration do not reach it.
    configuration->setParameter("TargetIp", "changed");
    QCOMPARE(device->getType(), QStringLiteral("fins"));
    QCOMPARE(device->getName(), QStringLiteral("plant1.S1"));
    QCOMPARE(device->getConfiguration().parameters(),
             (QMap<QString, QString> { { "Name", "plant1.S1" }, { "WaitTime", "5" },
                                       { "TargetIp", "10.0.0.5" } }));
}

void tst_Devices::lookup_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("expected"); // the "Name" of the device found, empty for none

    // Device and station are matched together against the lower-cased "Name": "plant1" and "s1"
    // find "plant1.S1".
    QTest::addRow("ethernet station") << "plant1" << "s1" << "plant1.S1";
    QTest::addRow("second ethernet station") << "plant1" << "s2" << "plant1.S2";
    QTest::addRow("ethernet station unknown") << "plant1" << "s3" << "";
    // A serial device has no station in its "Name"; its stations come from the list "a&b&c", so
    // "b" finds "line2" while "d" finds nothing.
    QTest::addRow("serial station listed") << "line2" << "b" << "line2";
    QTest::addRow("serial without station") << "line2" << "" << "line2";
    QTest::addRow("serial station not listed") << "line2" << "d" << "";
    QTest::addRow("server with empty station") << "zolmetmodbusslave0" << "" << "ZolmetModbusSlave0";
    QTest::addRow("unknown device") << "nosuch" << "" << "";
    QTest::addRow("names are looked up lower-cased only") << "Plant1" << "s1" << "";
}

void tst_Devices::lookup()
{
    QFETCH(QString, device);
    QFETCH(QString, station);
    QFETCH(QString, expected);

    IODeviceManager manager;
    create(manager, "fins", { { "Name", "plant1.S1" } });
    create(manager, "modbustcp", { { "Name", "plant1.S2" } });
    create(manager, "orvanplcserial", { { "Name", "line2" }, { "StationName", "a&b&c" },
                                        { "StationNumber", "1&2&3" } });
    create(manager, "modbustcpserver", { { "Name", "ZolmetModbusSlave0" } });

    ClientDevice* found = manager.getDevice(device, station);
    // A null QString equals an empty one, so a failed lookup matches the rows that expect "".
    QCOMPARE(found ? found->getName() : QString(), expected);
}

void tst_Devices::unknownTypeCreatesNoDevice()
{
    IODeviceManager manager;
    IODeviceConfiguration* configuration = manager.getFactory().createConfiguration("carrierpigeon");
    QVERIFY(configuration); // callers fill it unchecked
    configuration->setParameter("Name", "coop");
    // The expected warning has to be announced before the call that logs it; the test also fails
    // if it never comes.
    QTest::ignoreMessage(QtWarningMsg, "Unknown device type carrierpigeon");
    QCOMPARE(manager.getFactory().createDevice("carrierpigeon", configuration), nullptr);
    QCOMPARE(manager.getDevice("coop", QString()), nullptr);
    // Only the virtual device remains, so the failed creation left no entry behind.
    QCOMPARE(manager.getDevices().size(), 1);
}

void tst_Devices::duplicateNameKeepsFirst()
{
    IODeviceManager manager;
    ClientDevice* first = create(manager, "modbusrtu", { { "Name", "line1" } });
    QTest::ignoreMessage(QtWarningMsg, "Device name used twice: LINE1");
    // The names clash although they differ in case, because lookup works on lower-cased names.
    ClientDevice* second = create(manager, "hostlink", { { "Name", "LINE1" } });
    QVERIFY(second);
    QCOMPARE(manager.getDevice("line1", QString()), first);
    // The virtual device and both lines: the second device loses the lookup by name but stays in
    // the list.
    QCOMPARE(manager.getDevices().size(), 3);
}

void tst_Devices::serverDevicesBindTags()
{
    IODeviceManager manager;
    create(manager, "modbusrtuslave", { { "Name", "ZolmetModbusSlave0" }, { "StationNumber", "1" } });
    create(manager, "gpcommserver", { { "Name", "ZolmetGPCommServer0" } });
    create(manager, "fins", { { "Name", "plant1.S1" } });

    QCOMPARE(manager.getServerDevices().size(), 2);
    ServerDevice* modbus = manager.getServerDevice("ZolmetModbusSlave0");
    QVERIFY(modbus);
    // QCOMPARE needs both sides to have the same type, hence the cast to the base class.
    QCOMPARE(static_cast<ClientDevice*>(modbus), manager.getDevice("zolmetmodbusslave0", QString()));
    // The name exists, but it belongs to a client device, which is not returned as a server.
    QCOMPARE(manager.getServerDevice("plant1.s1"), nullptr);

    QVariant init(false);
    DigitalTag pump("pump", 1, init, false, QString());
    DigitalTag valve("valve", 1, init, false, QString());
    IODevice* device = manager.getDevice("zolmetmodbusslave0", QString());
    QVERIFY(device->bindTag("400010", &pump));
    QVERIFY(device->bindTag("000123", &valve));
    QVERIFY(!device->bindTag("000124", nullptr)); // an unknown tag is not bound
    // Bindings keep the order of the calls, and the refused "000124" leaves no entry.
    QCOMPARE(device->bindings(),
             (QVector<IODevice::Binding> { { "400010", &pump }, { "000123", &valve } }));
    QCOMPARE(device->boundTag("000123"), &valve);
    QCOMPARE(device->boundTag("000124"), nullptr);
    // Bindings belong to one device: those made on the Modbus server do not appear on the other.
    QVERIFY(manager.getServerDevice("zolmetgpcommserver0")->bindings().isEmpty());
}

QTEST_GUILESS_MAIN(tst_Devices)
#include "tst_devices.moc"
