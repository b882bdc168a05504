// The general-purpose server file parser: one "gpcommserver" device per channel and every
// published tag bound to every server at its address as written.

#include "LegacyGPSParser.h"

#include "devices/IODeviceManager.h"
#include "devices/ServerDevice.h"
#include "tags/DigitalTag.h"
#include "tags/TagManager.h"

#include <QtTest>

using orvan::IODevice;
using orvan::IODeviceManager;
using orvan::LegacyGPSParser;
using orvan::TagManager;

namespace {

// Yields the full path of a fixture file. ORVAN_FIXTURES must expand to a string literal, because
// the compiler joins it with "/gps/".
QString fixture(const QString& name)
{
    return QStringLiteral(ORVAN_FIXTURES "/gps/") + name;
}

// Flattens a device into one line, so that a single string comparison covers its type, parameters
// and bindings. The parts keep the order of keys() and bindings(), so a parameter PortNumber=9000
// becomes "PortNumber=9000" and a tag bound at "W 7" becomes "[W 7]=line1.level".
QString describe(const IODevice* device)
{
    QStringList parts{device->getType()};
    const orvan::IODeviceConfiguration& configuration = device->getConfiguration();
    for (const QString& key : configuration.keys())
        parts.append(key + '=' + configuration.parameter(key));
    for (const IODevice::Binding& binding : device->bindings())
        parts.append('[' + binding.first + "]=" + binding.second->getName());
    return parts.join(' ');
}

} // namespace

class tst_GPSParser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void parses_data();
    void parses();

private:
    TagManager* tags = nullptr;
    IODeviceManager* devices = nullptr;
};

// Runs before each data row, so no device made by one row can show up in the next.
void tst_GPSParser::init()
{
    tags = new TagManager;
    QVariant a(false), b(false);
    tags->init({new orvan::DigitalTag("line1.speed", 1, a, false, QString()),
                new orvan::DigitalTag("line1.level", 1, b, false, QString())});
    devices = new IODeviceManager;
}

void tst_GPSParser::cleanup()
{
    // The devices go first, since their bindings point at tags.
    delete devices;
    delete tags;
}

void tst_GPSParser::parses_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("servers");

    QTest::addRow("two channels, two tags on each")
        << fixture("servers.GPS.xml") << QString()
        << QStringList{"gpcommserver Name=ZolmetGPCommServer0 PortNumber=9000 ProtocolType=2 "
                       "[D100]=line1.speed [W 7]=line1.level",
                       "gpcommserver Name=ZolmetGPCommServer1 PortNumber=9001 ProtocolType=ascii "
                       "[D100]=line1.speed [W 7]=line1.level"};
    // "NumberOfTags" is absent there: it is not read.
    QTest::addRow("no channels") << fixture("no-channels.GPS.xml") << QString() << QStringList{};
    QTest::addRow("attribute missing") << fixture("missing-protocol.GPS.xml")
                                       << "ProtocolType is NULL" << QStringList{};
    // This row and the truncated one expect the same message and, as with any failed row, no
    // device at all.
    QTest::addRow("not XML") << fixture("hostile-not-xml.GPS.xml") << "value is NULL"
                             << QStringList{};
    QTest::addRow("truncated") << fixture("hostile-truncated.GPS.xml") << "value is NULL"
                               << QStringList{};
    QTest::addRow("huge channel count looks up the listed channels only")
        << fixture("huge-channel-count.GPS.xml") << QString()
        << QStringList{"gpcommserver Name=ZolmetGPCommServer0 PortNumber=9000 ProtocolType=2 "
                       "[D100]=line1.speed"};
    // The file is a good one here: the failure has to come from the managers that parses() leaves
    // unset for this message.
    QTest::addRow("no registries") << fixture("servers.GPS.xml")
                                   << "LegacyGPSParser not initialized correctly" << QStringList{};
}

void tst_GPSParser::parses()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(QStringList, servers);

    LegacyGPSParser parser;
    QCOMPARE(parser.getXSDFilePath(), QString(":/xsd/GPS.xsd"));
    // The expected message also selects the setup: only a row that waits for "not initialized"
    // runs without the two managers.
    if (!message.contains("not initialized")) {
        parser.setTagManager(tags);
        parser.setDeviceManager(devices);
    }
    QString thrown;
    // A failing parse throws a QString. If nothing is thrown, the text stays empty and equals the
    // QString() of the successful rows.
    try {
        parser.parse(file);
    } catch (const QString& error) {
        thrown = error;
    }
    QCOMPARE(thrown, message);

    // Also checked after a failure, where the list must be empty: a parse that throws may not
    // leave devices behind.
    QStringList made;
    for (const IODevice* device : devices->getServerDevices())
        made.append(describe(device));
    QCOMPARE(made, servers);
}

QTEST_GUILESS_MAIN(tst_GPSParser)
#include "tst_gpsparser.moc"
