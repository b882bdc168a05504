// The tag database parser: tag names from the group path, data types and initial values, the
// scaling rule, device binding with "force-virtual", the attributes read, and bad input.

#include "LegacyDBXParser.h"
#include "devices/ClientDevice.h"
#include "devices/IODeviceConfiguration.h"
#include "devices/IODeviceManager.h"
#include "tags/AnalogTag.h"
#include "tags/DigitalTag.h"
#include "tags/StringTag.h"
#include "tags/TagManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

#include "ParserTestSupport.h"

using namespace orvan;

namespace {

QString fixture(const QString& name)
{
    return fixturePath(QStringLiteral("dbx"), name);
}

// What thrownMessage gives for a call that throws nothing.
const QString Parsed = QStringLiteral("<nothing thrown>");

using Attributes = QVector<QPair<QString, QString>>;

// Every attribute an analog tag can carry, in the order the parser reads them ("index" is
// only there for the schema).
Attributes analogTag()
{
    // These defaults give a valid, unscaled tag. The mixed case of "Level" and "Plant1.S1" is
    // deliberate input for the tests that look up "level" and expect the device registered as
    // "plant1.S1". "Length" is missing because only string tags read it; tests that need it add
    // it.
    return {{"Name", "Level"}, {"index", "0"}, {"DataType", "Float"}, {"InitValue", "1"},
            {"SaveElement", "false"}, {"Address", "D1"}, {"EngMin", "0"}, {"EngMax", "100"},
            {"ClippingMode", "false"}, {"SetScale", "false"}, {"ScaleMode", "false"},
            {"ScaleFactor", "1"}, {"ScaleOffset", "0"}, {"RawMin", "0"}, {"RawMax", "100"},
            {"Device", "Plant1.S1"}, {"RealPoint", "true"}};
}

// Changes a copy, so the base list stays as it was. A known name keeps its position and gets the
// new value, an unknown one goes to the end, and if changes holds a name twice the later value
// wins.
Attributes with(Attributes attributes, const Attributes& changes)
{
    for (const auto& change : changes) {
        auto it = std::find_if(attributes.begin(), attributes.end(),
                               [&](const auto& a) { return a.first == change.first; });
        if (it != attributes.end())
            it->second = change.second;
        else
            attributes.append(change);
    }
    return attributes;
}

// Drops the named attributes from a copy and keeps the order of the rest. Names the list does not
// hold are ignored.
Attributes without(Attributes attributes, const QStringList& names)
{
    attributes.erase(std::remove_if(attributes.begin(), attributes.end(),
                                    [&](const auto& a) { return names.contains(a.first); }),
                     attributes.end());
    return attributes;
}

// The registry the tag files of these tests bind to: two Ethernet stations of plant1 and the
// serial device line2 with stations a, b and c.
class Devices
{
public:
    // Each plant1 station is a device of its own, while line2 is a single device whose stations
    // are joined with "&". All stations of line2 must therefore resolve to the same pointer.
    Devices()
    {
        s1 = add(QStringLiteral("fins"), {{"Name", "plant1.S1"}});
        s2 = add(QStringLiteral("fins"), {{"Name", "plant1.S2"}});
        line2 = add(QStringLiteral("orvanplcserial"), {{"Name", "line2"}, {"StationName", "a&b&c"}});
    }

    // The parameters go into the configuration before createDevice gets it, because the device is
    // made from them.
    ClientDevice* add(const QString& type, const Attributes& parameters)
    {
        IODeviceConfiguration* configuration = manager.getFactory().createConfiguration(type);
        for (const auto& parameter : parameters)
            configuration->setParameter(parameter.first, parameter.second);
        return manager.getFactory().createDevice(type, configuration);
    }

    IODeviceManager manager;
    // These pointers are kept for identity checks: a tag is bound correctly when its getDevice
    // returns the very same pointer.
    ClientDevice* s1 = nullptr;
    ClientDevice* s2 = nullptr;
    ClientDevice* line2 = nullptr;
};

} // namespace

class tst_DBXParser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsTagDatabase();
    void dataTypes_data();
    void dataTypes();
    void initValues_data();
    void initValues();
    void scaling_data();
    void scaling();
    void deviceBinding_data();
    void deviceBinding();
    void attributesReadInOrder_data();
    void attributesReadInOrder();
    void commentIsReadAsTag();
    void rejectedFiles_data();
    void rejectedFiles();
    void withoutDeviceRegistryThrows();

private:
    // A tag database holding the one tag, in a temporary file.
    QString databaseWith(const Attributes& tag);
    // Parses the file into the registry; the tags end up owned by the tag manager.
    QString parseInto(const QString& path, TagManager& tags);

    // One directory serves all tests and is removed with its files when the test object goes.
    QTemporaryDir temp;
    Devices* devices = nullptr;
    // Counts up over the whole run and is not reset by init, so each generated database gets a
    // file name of its own, also when one test writes several.
    int files = 0;
};

void tst_DBXParser::init()
{
    // An invalid QVariant removes a dynamic property. The two switches live on the application
    // object and so outlast a test; Qt Test calls init before each test function and each of its
    // data rows, which therefore start with both switches off.
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
    QCoreApplication::instance()->setProperty("force-virtual", QVariant());
    devices = new Devices;
}

void tst_DBXParser::cleanup()
{
    // Runs after a failed test too, where QCOMPARE has returned early, so a switch set by that
    // test does not leak into the next.
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
    QCoreApplication::instance()->setProperty("force-virtual", QVariant());
    delete devices;
    devices = nullptr;
}

QString tst_DBXParser::databaseWith(const Attributes& tag)
{
    QString element = QStringLiteral("<Tag");
    // Escaping lets a value such as "12 <abc>" stand in an attribute and reach the parser
    // unchanged. Both texts go into one arg call, so a "%1" inside a value would not be replaced
    // again.
    for (const auto& attribute : tag)
        element += QStringLiteral(" %1=\"%2\"").arg(attribute.first, attribute.second.toHtmlEscaped());
    element += QStringLiteral("/>");
    const QString path = temp.filePath(QStringLiteral("tags%1.DBX.xml").arg(++files));
    QFile file(path);
    // An empty path tells the caller that the file could not be written.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<ZolmetDatabaseFile FileType=\"DBX\" Header=\"\">\n"
                              "<TotalTags value=\"1\"/><NumberOfGroupTags value=\"0\"/>\n"
                              "<TagLists>%1</TagLists>\n</ZolmetDatabaseFile>\n")
                       .arg(element).toUtf8());
    // Leaving the function destroys the QFile, which flushes and closes it before the parser opens
    // the path.
    return path;
}

// Uses a new parser for each call, so nothing carries over from an earlier file. The result is the
// message of the exception, or Parsed if there was none, which lets a test check success and
// failure with the same comparison.
QString tst_DBXParser::parseInto(const QString& path, TagManager& tags)
{
    LegacyDBXParser parser;
    parser.setDeviceManager(&devices->manager);
    parser.setTagManager(&tags);
    const QString error = thrownMessage([&] { parser.parse(path); });
    // This runs after a throw as well, because thrownMessage has caught the exception. Tags
    // finished before the error thus reach the manager, where tests can count them and where they
    // are owned.
    tags.init(parser.getTagList());
    return error;
}

void tst_DBXParser::readsTagDatabase()
{
    LegacyDBXParser parser;
    QCOMPARE(parser.getXSDFilePath(), QStringLiteral(":/xsd/DBX.xsd"));
    TagManager tags;
    // The fixture must pass the schema too, as validation is on by default.
    QCOMPARE(parseInto(fixture(QStringLiteral("tags.DBX.xml")), tags), Parsed);

    QStringList names;
    // The names are collected in the order the manager returns them, so the comparison below
    // checks the order as well as the spelling.
    for (const Tag* tag : tags.getTags())
        names << tag->getName();
    // Group names join with ".", an empty group name included; all lower-cased.
    QCOMPARE(names, (QStringList{"running", "line1.motor.speed", "line1.label", "line1..t", "count",
                                 "recipe"}));

    auto running = qobject_cast<DigitalTag*>(tags.getTag(QStringLiteral("running")));
    QVERIFY(running);
    QCOMPARE(running->getType(), 1u);
    QCOMPARE(running->getInitValue(), QVariant(true));
    QVERIFY(running->getSave());
    QCOMPARE(running->getAddress(), QStringLiteral("D100.0"));
    QCOMPARE(running->getDevice(), devices->s1);

    auto speed = qobject_cast<AnalogTag*>(tags.getTag(QStringLiteral("line1.motor.speed")));
    QVERIFY(speed);
    QCOMPARE(speed->getType(), 14u);
    QCOMPARE(speed->getInitValue(), QVariant(12.5f));
    QVERIFY(!speed->getSave());
    QCOMPARE(speed->engMin(), 0.0);
    QCOMPARE(speed->engMax(), 100.0);
    QVERIFY(speed->clipping());
    QVERIFY(speed->scale());
    // A raw range of 4 to 20 on 0 to 100 gives these numbers: 100 / 16 = 6.25 and 100 - 20 * 6.25
    // = -25.
    QCOMPARE(speed->factor(), 6.25);
    QCOMPARE(speed->offset(), -25.0);
    QCOMPARE(speed->getDevice(), devices->s2);

    auto label = qobject_cast<StringTag*>(tags.getTag(QStringLiteral("line1.label")));
    QVERIFY(label);
    QCOMPARE(label->getType(), 16u);
    QCOMPARE(label->getInitValue(), QVariant(QStringLiteral("Filler 1")));
    QCOMPARE(label->getLength(), 16u);
    QCOMPARE(label->getDevice(), devices->line2);

    auto t = qobject_cast<AnalogTag*>(tags.getTag(QStringLiteral("line1..t")));
    QVERIFY(t);
    // The expected value is built as a short, since a plain -3 would make a QVariant holding an
    // int.
    QCOMPARE(t->getInitValue(), QVariant::fromValue<short>(-3));
    QVERIFY(t->scale());
    QCOMPARE(t->factor(), 0.5);
    QCOMPARE(t->offset(), -2.0);
    // A tag not bound to a real device gets the registry's virtual device, not a null pointer.
    QCOMPARE(t->getDevice(), devices->manager.getVirtualDevice());

    // "True" is not "true": neither saved, nor clipped, nor a real point.
    auto count = qobject_cast<AnalogTag*>(tags.getTag(QStringLiteral("count")));
    QVERIFY(count);
    QVERIFY(!count->getSave());
    QVERIFY(!count->clipping());
    QVERIFY(!count->scale());
    // An unscaled tag has factor 0, not 1. Code that uses the factor has to ask scale() first, or
    // the value would become 0.
    QCOMPARE(count->factor(), 0.0);
    QCOMPARE(count->offset(), 0.0);
    QCOMPARE(count->getDevice(), devices->line2);

    auto recipe = qobject_cast<AnalogTag*>(tags.getTag(QStringLiteral("recipe")));
    QVERIFY(recipe);
    // Type 10 is "Unsigned BCD 32" in the table of dataTypes_data. Its initial value is the plain
    // number 1234, held as an unsigned int.
    QCOMPARE(recipe->getType(), 10u);
    QCOMPARE(recipe->getInitValue(), QVariant::fromValue<uint>(1234));
    QCOMPARE(recipe->getDevice(), devices->manager.getVirtualDevice());
}

// A code of 0 marks a name that must be rejected. The valueType column holds Qt meta type ids,
// compared with userType(); BCD types share them with the plain integers of the same width and
// sign, as both 16-bit unsigned rows with 36 show.
void tst_DBXParser::dataTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("valueType");
    QTest::addRow("Bool") << "Bool" << 1u << "orvan::DigitalTag" << int(QMetaType::Bool);
    QTest::addRow("Unsigned integer 8") << "Unsigned integer 8" << 2u << "orvan::AnalogTag" << 37;
    QTest::addRow("Unsigned integer 16") << "Unsigned integer 16" << 3u << "orvan::AnalogTag" << 36;
    QTest::addRow("Unsigned integer 32") << "Unsigned integer 32" << 4u << "orvan::AnalogTag" << 3;
    QTest::addRow("Signed integer 8") << "Signed integer 8" << 5u << "orvan::AnalogTag" << 40;
    QTest::addRow("Signed integer 16") << "Signed integer 16" << 6u << "orvan::AnalogTag" << 33;
    QTest::addRow("Signed integer 32") << "Signed integer 32" << 7u << "orvan::AnalogTag" << 2;
    QTest::addRow("Unsigned BCD 8") << "Unsigned BCD 8" << 8u << "orvan::AnalogTag" << 37;
    QTest::addRow("Unsigned BCD 16") << "Unsigned BCD 16" << 9u << "orvan::AnalogTag" << 36;
    QTest::addRow("Unsigned BCD 32") << "Unsigned BCD 32" << 10u << "orvan::AnalogTag" << 3;
    QTest::addRow("Signed BCD 8") << "Signed BCD 8" << 11u << "orvan::AnalogTag" << 40;
    QTest::addRow("Signed BCD 16") << "Signed BCD 16" << 12u << "orvan::AnalogTag" << 33;
    QTest::addRow("Signed BCD 32") << "Signed BCD 32" << 13u << "orvan::AnalogTag" << 2;
    QTest::addRow("Float") << "Float" << 14u << "orvan::AnalogTag" << 38;
    QTest::addRow("String") << "String" << 16u << "orvan::StringTag" << 10;
    // Names match exactly; the schema rejects these too.
    QTest::addRow("bool") << "bool" << 0u << "" << 0;
    // The trailing blank is not trimmed away, so this is another name than "Float".
    QTest::addRow("Float with a blank") << "Float " << 0u << "" << 0;
    QTest::addRow("Double has no name") << "Double" << 0u << "" << 0;
}

void tst_DBXParser::dataTypes()
{
    QFETCH(QString, name);
    QFETCH(uint, code);
    QFETCH(QString, kind);
    QFETCH(int, valueType);

    // "Length" is added for the String row. The other types parse with it present, so one
    // attribute list serves all rows.
    const QString path = databaseWith(with(analogTag(), {{"DataType", name}, {"Length", "8"}}));
    TagManager tags;
    if (code == 0) {
        // A wrong name is stopped twice. With validation on the schema rejects the file; with it
        // off, the same file must still fail in the parser's own lookup.
        QCOMPARE(parseInto(path, tags), path + QStringLiteral(" is not valid"));
        QCoreApplication::instance()->setProperty("skip-validation", true);
        QCOMPARE(parseInto(path, tags), QStringLiteral("Unknown Tag Data Type"));
        QVERIFY(tags.getTags().isEmpty());
        return;
    }
    QCOMPARE(parseInto(path, tags), Parsed);
    QCOMPARE(LegacyDBXParser::dataTypeNames().value(name), code);
    // The attribute says "Level", but tag names are lower-cased on reading.
    const Tag* tag = tags.getTag(QStringLiteral("level"));
    QVERIFY(tag);
    QCOMPARE(tag->getType(), code);
    // The meta object gives the class the parser really created, with its namespace, although the
    // pointer is only a Tag.
    QCOMPARE(QString::fromLatin1(tag->metaObject()->className()), kind);
    // The stored type is checked by itself, because two variants can compare equal after a
    // conversion.
    QCOMPARE(tag->getInitValue().userType(), valueType);
}

// An invalid QVariant in the value column marks a text that cannot be converted and must make the
// parser throw.
void tst_DBXParser::initValues_data()
{
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    QTest::addRow("integer") << "Unsigned integer 16" << "42" << QVariant::fromValue<ushort>(42);
    // A decimal text is accepted for an integer type: "-7.0" becomes the int -7.
    QTest::addRow("integer written as a decimal") << "Signed integer 32" << "-7.0" << QVariant(-7);
    QTest::addRow("float with exponent") << "Float" << "1e3" << QVariant(1000.0f);
    QTest::addRow("number not a number") << "Signed integer 16" << "abc" << QVariant();
    QTest::addRow("empty number") << "Float" << "" << QVariant();
    QTest::addRow("any text") << "String" << "12 <abc>" << QVariant(QStringLiteral("12 <abc>"));
    // A variant holding an empty string is still valid, so this row expects success with empty
    // text and is not taken for the failure mark.
    QTest::addRow("empty text") << "String" << "" << QVariant(QString(""));
    // Text to bool follows QVariant's rule: empty text, "0" and "false" give false, anything else
    // true. A Bool tag therefore takes "abc" where a number type throws.
    QTest::addRow("bool from text") << "Bool" << "abc" << QVariant(true);
    QTest::addRow("bool false") << "Bool" << "false" << QVariant(false);
    QTest::addRow("bool zero") << "Bool" << "0" << QVariant(false);
}

void tst_DBXParser::initValues()
{
    QFETCH(QString, dataType);
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    const QString path = databaseWith(with(analogTag(), {{"DataType", dataType},
                                                         {"InitValue", text}, {"Length", "0"}}));
    TagManager tags;
    const QString error = parseInto(path, tags);
    if (!value.isValid()) {
        // Validation is on here, so the schema lets these texts through and the message comes from
        // the parser's conversion.
        QCOMPARE(error, QStringLiteral("Tag Type cannot be converted"));
        QVERIFY(tags.getTags().isEmpty());
        return;
    }
    QCOMPARE(error, Parsed);
    QCOMPARE(tags.getTag(QStringLiteral("level"))->getInitValue(), value);
}

// The expected numbers follow from factor = (EngMax - EngMin) / (RawMax - RawMin) and offset =
// EngMax - RawMax * factor, with the engineering range 0 to 100 of analogTag() unless a row
// changes it. Rows with an error leave the other columns unused.
void tst_DBXParser::scaling_data()
{
    QTest::addColumn<Attributes>("attributes");
    QTest::addColumn<bool>("scale");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("error");

    // The base of the raw range rows: scaling is on, and the factor has to be worked out from the
    // ranges instead of being read.
    const Attributes raw = {{"SetScale", "true"}, {"ScaleMode", "false"}};
    // 100 / 4000 = 0.025, and 100 - 4000 * 0.025 leaves an offset of 0.
    QTest::addRow("raw 0..4000 maps to 0..100")
            << with(raw, {{"RawMin", "0"}, {"RawMax", "4000"}}) << true << 0.025 << 0.0 << Parsed;
    QTest::addRow("raw 4..20 maps to 0..100")
            << with(raw, {{"RawMin", "4"}, {"RawMax", "20"}}) << true << 6.25 << -25.0 << Parsed;
    // 100 / 20 = 5 and 100 - 10 * 5 = 50, so a raw 0 lies in the middle of the engineering range.
    QTest::addRow("raw -10..10 maps to 0..100")
            << with(raw, {{"RawMin", "-10"}, {"RawMax", "10"}}) << true << 5.0 << 50.0 << Parsed;
    // 1 - 49 * (1 / 49) leaves 1.1e-16 behind.
    QTest::addRow("offset residue dropped")
            << with(raw, {{"EngMax", "1"}, {"RawMin", "0"}, {"RawMax", "49"}}) << true << 1.0 / 49
            << 0.0 << Parsed;
    // When both raw texts equal the engineering texts the mapping would change nothing, and the
    // tag is left unscaled.
    QTest::addRow("raw texts as the engineering texts")
            << with(raw, {{"RawMin", "0"}, {"RawMax", "100"}}) << false << 0.0 << 0.0 << Parsed;
    // The comparison is by text, not by number: "0.0" differs from "0", so scaling stays on with
    // factor 100 / 100 = 1.
    QTest::addRow("same numbers written differently")
            << with(raw, {{"RawMin", "0.0"}, {"RawMax", "100"}}) << true << 1.0 << 0.0 << Parsed;
    // The texts differ but both ends are 5, which would divide by zero.
    QTest::addRow("empty raw range")
            << with(raw, {{"RawMin", "5"}, {"RawMax", "5.0"}}) << false << 0.0 << 0.0
            << "Illegal input range";
    QTest::addRow("reversed raw range")
            << with(raw, {{"RawMin", "20"}, {"RawMax", "4"}}) << false << 0.0 << 0.0
            << "Illegal input range";
    // Both texts turn into 0, so they fail as an empty range and not as bad numbers.
    QTest::addRow("raw not numbers count as 0")
            << with(raw, {{"RawMin", "low"}, {"RawMax", "high"}}) << false << 0.0 << 0.0
            << "Illegal input range";
    // NaN compares false both ways, so it passed a plain "min >= max" check with a NaN factor.
    QTest::addRow("raw maximum NaN")
            << with(raw, {{"RawMin", "0"}, {"RawMax", "NaN"}}) << false << 0.0 << 0.0
            << "Illegal input range";
    QTest::addRow("raw minimum NaN")
            << with(raw, {{"RawMin", "NaN"}, {"RawMax", "10"}}) << false << 0.0 << 0.0
            << "Illegal input range";
    QTest::addRow("raw maximum infinite")
            << with(raw, {{"RawMin", "0"}, {"RawMax", "INF"}}) << false << 0.0 << 0.0
            << "Illegal input range";
    // Each end is a finite double, but their difference of 2e308 overflows to infinity, so
    // checking the ends alone would not be enough.
    QTest::addRow("raw range wider than a double")
            << with(raw, {{"RawMin", "-1e308"}, {"RawMax", "1e308"}}) << false << 0.0 << 0.0
            << "Illegal input range";
    // The raw range is fine here. The engineering range has to be checked too, or the factor would
    // be NaN.
    QTest::addRow("engineering maximum NaN")
            << with(raw, {{"EngMax", "NaN"}, {"RawMin", "0"}, {"RawMax", "10"}}) << false << 0.0
            << 0.0 << "Illegal input range";
    QTest::addRow("factor and offset given")
            << Attributes{{"SetScale", "true"}, {"ScaleMode", "true"}, {"ScaleFactor", "0.5"},
                          {"ScaleOffset", "-2"}} << true << 0.5 << -2.0 << Parsed;
    // Unlike a bad raw range, a factor that is not a number raises no error: it is taken as 0 and
    // scaling stays on.
    QTest::addRow("factor not a number counts as 0")
            << Attributes{{"SetScale", "true"}, {"ScaleMode", "true"}, {"ScaleFactor", "x"},
                          {"ScaleOffset", "3"}} << true << 0.0 << 3.0 << Parsed;
    // Only the exact text "true" selects the given factor and offset. "True" falls back to the raw
    // range and gives 100 / 16 = 6.25.
    QTest::addRow("ScaleMode True reads the raw range")
            << with(raw, {{"ScaleMode", "True"}, {"RawMin", "4"}, {"RawMax", "20"}})
            << true << 6.25 << -25.0 << Parsed;
    QTest::addRow("scaling off ignores the rest")
            << Attributes{{"SetScale", "false"}, {"ScaleMode", "true"}, {"ScaleFactor", "9"}}
            << false << 0.0 << 0.0 << Parsed;
    // The reversed range of 20 to 4 would throw if it were used, so a clean parse shows that
    // "True" leaves scaling off.
    QTest::addRow("SetScale True is off")
            << Attributes{{"SetScale", "True"}, {"RawMin", "20"}, {"RawMax", "4"}}
            << false << 0.0 << 0.0 << Parsed;
}

void tst_DBXParser::scaling()
{
    QFETCH(Attributes, attributes);
    QFETCH(bool, scale);
    QFETCH(double, factor);
    QFETCH(double, offset);
    QFETCH(QString, error);

    TagManager tags;
    QCOMPARE(parseInto(databaseWith(with(analogTag(), attributes)), tags), error);
    // A scaling error rejects the tag as a whole; it is not kept unscaled.
    if (error != Parsed) {
        QVERIFY(tags.getTags().isEmpty());
        return;
    }
    auto tag = qobject_cast<AnalogTag*>(tags.getTag(QStringLiteral("level")));
    QVERIFY(tag);
    QCOMPARE(tag->scale(), scale);
    QCOMPARE(tag->factor(), factor);
    // Exactly zero, not a rounding residue: QCOMPARE of doubles is fuzzy only away from zero.
    if (offset == 0.0)
        QVERIFY2(tag->offset() == 0.0, qPrintable(QString::number(tag->offset(), 'g', 17)));
    else
        QCOMPARE(tag->offset(), offset);
}

// The device text is a device name and an optional station after a dot, matched without regard to
// case. An empty expected name stands for a null device.
void tst_DBXParser::deviceBinding_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("realPoint");
    QTest::addColumn<bool>("forceVirtual");
    QTest::addColumn<QString>("expected");
    QTest::addRow("station of an Ethernet device") << "Plant1.S1" << "true" << false << "s1";
    QTest::addRow("not a real point") << "Plant1.S1" << "false" << false << "virtual";
    QTest::addRow("RealPoint 1 is not true") << "Plant1.S1" << "1" << false << "virtual";
    // The device exists and the point is real, yet the application switch wins over both.
    QTest::addRow("force-virtual") << "Plant1.S2" << "true" << true << "virtual";
    QTest::addRow("station of a serial device") << "LINE2.b" << "true" << false << "line2";
    // A serial device can be named without a station and still binds.
    QTest::addRow("no station") << "Line2" << "true" << false << "line2";
    // A station missing from "a&b&c" is not replaced by the device itself: the tag gets no device
    // at all.
    QTest::addRow("station the device lacks") << "Line2.x" << "true" << false << "";
    QTest::addRow("station with a dot") << "Plant1.S1.x" << "true" << false << "";
    QTest::addRow("unknown device") << "Oven.S1" << "true" << false << "";
    QTest::addRow("empty") << "" << "true" << false << "";
}

void tst_DBXParser::deviceBinding()
{
    QFETCH(QString, device);
    QFETCH(QString, realPoint);
    QFETCH(bool, forceVirtual);
    QFETCH(QString, expected);

    // The property has to be set before the parse, where the tag is bound. init removes it again
    // for the next row.
    if (forceVirtual)
        QCoreApplication::instance()->setProperty("force-virtual", true);
    // The table is built here and not in the data function because init makes new devices for each
    // row. The empty name is not in it, so value() returns a null pointer for it.
    const QHash<QString, ClientDevice*> byName = {
        {"s1", devices->s1}, {"line2", devices->line2},
        {"virtual", devices->manager.getVirtualDevice()}};
    TagManager tags;
    // A device that cannot be found is no parse error: the file is accepted and only the binding
    // stays null.
    QCOMPARE(parseInto(databaseWith(with(analogTag(), {{"Device", device}, {"RealPoint", realPoint}})),
                       tags), Parsed);
    QCOMPARE(tags.getTag(QStringLiteral("level"))->getDevice(), byName.value(expected));
}

void tst_DBXParser::attributesReadInOrder_data()
{
    QTest::addColumn<Attributes>("tag");
    QTest::addColumn<QStringList>("readOrder");
    // Each tag kind reads this head first and the tail last; what lies between depends on the data
    // type and, for analog tags, on the scaling switches.
    const QStringList head = {"Name", "DataType", "InitValue", "SaveElement", "Address"};
    const QStringList tail = {"Device", "RealPoint"};
    const QStringList range = {"EngMin", "EngMax", "ClippingMode", "SetScale", "ScaleMode"};
    // The list still carries the range and scale attributes, which a digital tag must leave
    // unread.
    QTest::addRow("digital") << with(analogTag(), {{"DataType", "Bool"}}) << head + tail;
    QTest::addRow("string") << with(analogTag(), {{"DataType", "String"}, {"Length", "4"}})
                            << head + QStringList{"Length"} + tail;
    // With SetScale off the reading stops there: ScaleMode is not asked for, which is why this row
    // does not use the whole range list.
    QTest::addRow("analog, not scaled")
            << analogTag() << head + QStringList{"EngMin", "EngMax", "ClippingMode", "SetScale"} + tail;
    QTest::addRow("analog, factor and offset")
            << with(analogTag(), {{"SetScale", "true"}, {"ScaleMode", "true"}})
            << head + range + QStringList{"ScaleFactor", "ScaleOffset"} + tail;
    QTest::addRow("analog, raw range")
            << with(analogTag(), {{"SetScale", "true"}, {"RawMin", "4"}, {"RawMax", "20"}})
            << head + range + QStringList{"RawMin", "RawMax"} + tail;
}

// Each attribute is required where it is read: dropping it and everything read after it gives
// exactly its message, so no later attribute is read before it.
void tst_DBXParser::attributesReadInOrder()
{
    QFETCH(Attributes, tag);
    QFETCH(QStringList, readOrder);
    // Validation must be off, or the schema would report the missing attribute before the parser
    // reads anything.
    QCoreApplication::instance()->setProperty("skip-validation", true);
    for (int i = 0; i < readOrder.size(); ++i) {
        TagManager tags;
        // mid(i) is the attribute under test and all that follow it. For the digital tag and i = 2
        // only Name and DataType are left of the read attributes, and the message must be
        // "InitValue is NULL".
        const QString path = databaseWith(without(tag, readOrder.mid(i)));
        QCOMPARE(parseInto(path, tags), readOrder.at(i) + QStringLiteral(" is NULL"));
        // A tag that fails partway is not added to the list.
        QVERIFY(tags.getTags().isEmpty());
    }
    // Nothing else is read: the attributes of the list alone make a tag.
    Attributes readOnly;
    // The opposite check: the first loop shows that each listed attribute is needed, this one that
    // no others are.
    for (const auto& attribute : tag) {
        if (readOrder.contains(attribute.first))
            readOnly.append(attribute);
    }
    TagManager tags;
    QCOMPARE(parseInto(databaseWith(readOnly), tags), Parsed);
    QCOMPARE(tags.getTags().size(), 1);
}

void tst_DBXParser::commentIsReadAsTag()
{
    TagManager tags;
    // The file passes the schema, as comments are allowed there. The parser then walks the comment
    // like a tag element and fails on the first attribute it wants.
    QCOMPARE(parseInto(fixture(QStringLiteral("comment.DBX.xml")), tags), QStringLiteral("Name is NULL"));
    // The tag before the comment stays in the list.
    QCOMPARE(tags.getTags().size(), 1);
    QVERIFY(tags.getTag(QStringLiteral("first")));
}

// The skipped columns describe the second pass, with validation off. In the first pass all these
// files must fail with the same message.
void tst_DBXParser::rejectedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("skippedError");
    QTest::addColumn<int>("skippedTags");
    QTest::addRow("lower-case type name") << "invalid-lowercase-bool.DBX.xml"
                                          << "Unknown Tag Data Type" << 0;
    // RealPoint is read last, so the rest of the tag has been read by then, but the tag still does
    // not count.
    QTest::addRow("no RealPoint") << "invalid-no-realpoint.DBX.xml" << "RealPoint is NULL" << 0;
    // Only the schema rules out blanks in names. Without it the parser takes the tag as it is.
    QTest::addRow("name with a blank") << "invalid-name-with-space.DBX.xml" << Parsed << 1;
    QTest::addRow("no Header") << "invalid-no-header.DBX.xml" << Parsed << 0;
    // Bad input leaves an empty document: no tag list to walk.
    QTest::addRow("truncated") << "hostile-truncated.DBX.xml" << Parsed << 0;
    QTest::addRow("not XML") << "hostile-not-xml.DBX.xml" << Parsed << 0;
    QTest::addRow("deep nesting") << "hostile-deep-nesting.DBX.xml" << Parsed << 0;
    // With the document left empty, no entity text reaches a tag: the parse ends without an error
    // and without tags.
    QTest::addRow("entity expansion") << "hostile-entity-expansion.DBX.xml" << Parsed << 0;
    QTest::addRow("DOCTYPE outside") << "hostile-outside-doctype.DBX.xml" << Parsed << 0;
    QTest::addRow("not UTF-8") << "hostile-not-utf8.DBX.xml" << Parsed << 0;
}

void tst_DBXParser::rejectedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, skippedError);
    QFETCH(int, skippedTags);
    const QString path = fixture(file);
    {
        // The first pass has a manager of its own, which is gone before the second pass, so the
        // tag count below cannot include anything from it.
        TagManager tags;
        QCOMPARE(parseInto(path, tags), path + QStringLiteral(" is not valid"));
        QVERIFY(tags.getTags().isEmpty());
    }
    QCoreApplication::instance()->setProperty("skip-validation", true);
    TagManager tags;
    QCOMPARE(parseInto(path, tags), skippedError);
    // Checked together with the message, since Parsed alone would not tell an empty result from a
    // tag that was read.
    QCOMPARE(tags.getTags().size(), skippedTags);
}

void tst_DBXParser::withoutDeviceRegistryThrows()
{
    LegacyDBXParser parser;
    // Neither manager is set on this parser. parse must refuse with a message before it adds a
    // tag, and not run into a null pointer.
    QCOMPARE(thrownMessage([&] { parser.parse(fixture(QStringLiteral("tags.DBX.xml"))); }),
             QStringLiteral("LegacyDBXParser not initialized correctly"));
    QVERIFY(parser.getTagList().isEmpty());
}

// Creates a QCoreApplication without a GUI. The tests need that object, because the parser's
// switches are set as properties on it.
QTEST_GUILESS_MAIN(tst_DBXParser)
#include "tst_dbxparser.moc"
