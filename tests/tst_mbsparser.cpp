// The Modbus server file parser: server devices for TCP and RTU channels with their
// parameters, the holding-register and coil bindings on every server device, and one
// subscription per binding.

#include "LegacyMBSParser.h"

#include "devices/IODeviceManager.h"
#include "devices/ServerDevice.h"
#include "tags/Subscription.h"
#include "tags/DigitalTag.h"
#include "tags/TagManager.h"

#include <QtTest>

using orvan::IODevice;
using orvan::IODeviceManager;
using orvan::LegacyMBSParser;
using orvan::Subscription;
using orvan::Tag;
using orvan::TagManager;

namespace {

// ORVAN_FIXTURES has to be a string literal, because the compiler joins it with "/mbs/" before
// QStringLiteral sees the result. Nothing checks here that the file exists; the row for the
// missing file depends on that.
QString fixture(const QString& name)
{
    return QStringLiteral(ORVAN_FIXTURES "/mbs/") + name;
}

// Address → tag name of a device's bindings, in binding order.
QStringList bindings(const IODevice* device)
{
    QStringList list;
    for (const IODevice::Binding& binding : device->bindings())
        list.append(binding.first + QLatin1Char('=') + binding.second->getName());
    return list;
}

// The texts follow the order of the configuration's keys(), so comparing them with a fixed list
// checks the order of the parameters as well as their values.
QStringList parameters(const IODevice* device)
{
    QStringList list;
    const orvan::IODeviceConfiguration& configuration = device->getConfiguration();
    for (const QString& key : configuration.keys())
        list.append(key + QLatin1Char('=') + configuration.parameter(key));
    return list;
}

} // namespace

// QtTest runs init() before and cleanup() after every test function, and again for each data row,
// so no row sees devices, tags or subscriptions left by another.
class tst_MBSParser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createsRtuAndTcpServersWithBindings();
    void subscriptionPerBinding();
    void skipsWhatIsNotThere_data();
    void skipsWhatIsNotThere();
    void errors_data();
    void errors();

private:
    // An empty result means that the parser threw nothing; otherwise it is the text the parser
    // threw.
    QString parse(const QString& file);

    // These three live from init() to cleanup(). The parser is handed the two managers as plain
    // pointers, so the fixture keeps them alive for as long as the parser exists.
    TagManager* tags = nullptr;
    IODeviceManager* devices = nullptr;
    LegacyMBSParser* parser = nullptr;
};

// Registers the four tags the bindings are expected to name. Any other name in a fixture, such as
// no.such.tag, is therefore unknown to the parser and ends in a warning.
void tst_MBSParser::init()
{
    tags = new TagManager;
    QList<Tag*> list;
    for (const char* name : {"line1.speed", "line1.level", "line1.run", "line1.alarm"}) {
        QVariant init(false);
        list.append(new orvan::DigitalTag(name, 1, init, false, QString()));
    }
    tags->init(list);
    devices = new IODeviceManager;
    // Both managers must be set before parse() is called; without them it throws, as the row "no
    // registries" checks.
    parser = new LegacyMBSParser;
    parser->setTagManager(tags);
    parser->setDeviceManager(devices);
}

void tst_MBSParser::cleanup()
{
    // Teardown runs against the order of init(): the parser points to both managers, and the
    // bindings of the devices point to tags, so the tags go last.
    delete parser;
    // The subscriptions are children of their server devices.
    delete devices;
    delete tags;
}

// The parser reports errors by throwing a QString. Turning that into a return value lets a test
// compare the message and then still look at what the parser left in the managers.
QString tst_MBSParser::parse(const QString& file)
{
    try {
        parser->parse(file);
    } catch (const QString& error) {
        return error;
    }
    return QString();
}

void tst_MBSParser::createsRtuAndTcpServersWithBindings()
{
    QCOMPARE(parse(fixture("tcp-rtu.MBS.xml")), QString());

    // The lookup uses the lower-case name, while the Name parameter compared below keeps the
    // capitals of the project file.
    const IODevice* rtu = devices->getDevice("zolmetmodbusslave0", QString());
    QVERIFY(rtu);
    QCOMPARE(rtu->getType(), QString("modbusrtuslave"));
    QCOMPARE(parameters(rtu), (QStringList{"Name=ZolmetModbusSlave0", "CommType=RS485",
                                           "PortName=COM2", "BaudRate=19200", "DataBits=8",
                                           "Parity=Even", "StopBits=1", "FlowControl=None",
                                           "StationNumber=3"}));

    const IODevice* tcp = devices->getDevice("zolmetmodbusslave1", QString());
    QVERIFY(tcp);
    QCOMPARE(tcp->getType(), QString("modbustcpserver"));
    QCOMPARE(parameters(tcp), (QStringList{"Name=ZolmetModbusSlave1", "UnitId=1",
                                           "PortNumber=502"}));

    // Holding registers from 400000 (a text that is no number counts as 0); coils padded to
    // six digits, longer texts unchanged. The hold count switches on, it does not limit.
    const QStringList expected{"400010=line1.speed", "400000=line1.level", "000123=line1.run",
                               "1234567=line1.alarm"};
    // Both servers are held against the same list, because the sections for registers and coils
    // apply to every channel. For example, offset 10 gives 400000 + 10 = 400010 on the RTU and on
    // the TCP device.
    QCOMPARE(bindings(rtu), expected);
    QCOMPARE(bindings(tcp), expected);
    QCOMPARE(devices->getServerDevices().size(), 2);
}

void tst_MBSParser::subscriptionPerBinding()
{
    QCOMPARE(parse(fixture("tcp-rtu.MBS.xml")), QString());
    const IODevice* rtu = devices->getDevice("zolmetmodbusslave0", QString());
    const IODevice* tcp = devices->getDevice("zolmetmodbusslave1", QString());

    const QList<Subscription*> subscriptions = parser->getModbusServerSubscriptions();
    QStringList made;
    for (const Subscription* subscription : subscriptions) {
        // The parser hands out subscriptions that belong to no manager yet. QVERIFY leaves the
        // test function at the first one that has a manager.
        QVERIFY(!subscription->getManager());
        // The parent tells which device a subscription was made for. A parent that is neither of
        // the two shows up as "?" in the comparison, so a wrong owner fails with a readable text.
        made.append(subscription->getTagName() + QLatin1Char('@')
                    + (subscription->parent() == rtu ? "rtu" : subscription->parent() == tcp ? "tcp" : "?"));
    }
    // Tag by tag, device by device.
    QCOMPARE(made, (QStringList{"line1.speed@rtu", "line1.speed@tcp", "line1.level@rtu",
                                "line1.level@tcp", "line1.run@rtu", "line1.run@tcp",
                                "line1.alarm@rtu", "line1.alarm@tcp"}));
}

// Each row names the warnings that must appear, one text per server device with its bindings, and
// the number of subscriptions, which equals the number of bindings.
void tst_MBSParser::skipsWhatIsNotThere_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("deviceBindings");
    QTest::addColumn<int>("subscriptionCount");

    QTest::addRow("no channels: nothing bound, sections unread")
        << fixture("no-channels.MBS.xml") << QStringList{} << QStringList{} << 0;
    QTest::addRow("hold count 0 skips its children; unknown coil tag skipped")
        << fixture("hold-switched-off.MBS.xml")
        << QStringList{"Unknown tag no.such.tag is not served"}
        << QStringList{"ZolmetModbusSlave0: 000001=line1.run"} << 1;
    // Slave 1 is inside the counted range but not listed, hence the warning. Slave 5 is listed but
    // outside the range, so it exists without bindings and its text ends after the colon and the
    // space.
    QTest::addRow("channel index outside 0..count-1 gets no binding")
        << fixture("index-gap.MBS.xml")
        << QStringList{"No server device zolmetmodbusslave1: nothing is bound to it"}
        << QStringList{"ZolmetModbusSlave0: 400007=line1.speed", "ZolmetModbusSlave5: "} << 1;
    // Looking up every counted channel took seconds and gigabytes of warnings, or hung.
    QTest::addRow("huge channel count looks up the listed channels only")
        << fixture("huge-channel-count.MBS.xml")
        << QStringList{"2000000000 server channels counted but 1 listed: the other 1999999999 "
                       "are not looked up"}
        << QStringList{"ZolmetModbusSlave0: 400007=line1.speed"} << 1;
}

void tst_MBSParser::skipsWhatIsNotThere()
{
    QFETCH(QString, file);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, deviceBindings);
    QFETCH(int, subscriptionCount);

    // The messages are announced before parsing, since QtTest matches them as they arrive. An
    // announced message that does not arrive fails the test, so this also proves that the warning
    // was given.
    for (const QString& warning : warnings)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QCOMPARE(parse(file), QString());

    QStringList made;
    for (const IODevice* device : devices->getServerDevices())
        made.append(device->getName() + ": " + bindings(device).join(' '));
    QCOMPARE(made, deviceBindings);
    QCOMPARE(parser->getModbusServerSubscriptions().size(), subscriptionCount);
}

// The two counts describe what is left after the error: the parser does not undo devices and
// subscriptions made before it threw.
void tst_MBSParser::errors_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("withRegistries");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("serverDevices");
    QTest::addColumn<int>("subscriptions");

    QTest::addRow("lower-case rtu is a TCP server without Socket")
        << fixture("lowercase-rtu.MBS.xml") << true << "Socket is NULL" << 0 << 0;
    // The register section is handled before the missing coil section is noticed, so one device
    // and one subscription remain.
    QTest::addRow("missing coil section, hold bindings stay")
        << fixture("no-coil-section.MBS.xml") << true << "value is NULL" << 1 << 1;
    QTest::addRow("not XML") << fixture("hostile-not-xml.MBS.xml") << true << "value is NULL"
                             << 0 << 0;
    QTest::addRow("not UTF-8") << fixture("hostile-not-utf8.MBS.xml") << true << "value is NULL"
                               << 0 << 0;
    QTest::addRow("truncated") << fixture("hostile-truncated.MBS.xml") << true
                               << "value is NULL" << 0 << 0;
    QTest::addRow("missing file") << fixture("no-such.MBS.xml") << true
                                  << "Project file does not exist" << 0 << 0;
    QTest::addRow("no registries") << fixture("tcp-rtu.MBS.xml") << false
                                   << "LegacyMBSParser not initialized correctly" << 0 << 0;
}

void tst_MBSParser::errors()
{
    QFETCH(QString, file);
    QFETCH(bool, withRegistries);
    QFETCH(QString, message);
    QFETCH(int, serverDevices);
    QFETCH(int, subscriptions);

    // Only the parser loses its managers. The fixture's own pointer to the device manager stays
    // valid, so the counts below can still be read.
    if (!withRegistries) {
        parser->setTagManager(nullptr);
        parser->setDeviceManager(nullptr);
    }
    QCOMPARE(parse(file), message);
    QCOMPARE(devices->getServerDevices().size(), serverDevices);
    QCOMPARE(parser->getModbusServerSubscriptions().size(), subscriptions);
}

QTEST_GUILESS_MAIN(tst_MBSParser)
#include "tst_mbsparser.moc"
