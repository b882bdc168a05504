// The data logger file parser: models with their settings, tags and subscriptions, the
// model-name positions, and the messages of broken files.

#include "LegacyLGRParser.h"
#include "datalogger/DataLoggerManager.h"
#include "datalogger/DataLoggerModel.h"
#include "datalogger/DataLoggerModelSubscription.h"
#include "datalogger/DataLoggerTagFormat.h"
#include "datalogger/DataLoggerTagModel.h"
#include "datalogger/DataLoggerTagSubscription.h"
#include "subscriptions/SubscriptionManager.h"

#include "ParserTestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orvan;

namespace {

QString fixture(const QString& name)
{
    return fixturePath(QStringLiteral("lgr"), name);
}

// Writes a data logger file holding the given "Model" elements.
QString writeFile(const QTemporaryDir& dir, const QString& models)
{
    // The counter is static, so it runs on across calls and tests: case1, case2 and so on. A data
    // row therefore cannot read a file left by an earlier row in the same directory.
    static int counter = 0;
    const QString path = dir.filePath(QStringLiteral("case%1.LGR.xml").arg(++counter));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The parser needs the "value" attribute, as the "no model count" row shows. It stays 1 even
    // when modelNamePositions() writes three models and expects all three back, so it does not
    // limit how many are read.
    file.write("<?xml version=\"1.0\"?>\n<ZolmetDataLogFile><NumberOfModels value=\"1\">");
    file.write(models.toUtf8());
    file.write("</NumberOfModels></ZolmetDataLogFile>\n");
    // The QFile is closed and flushed when it goes out of scope here, so the content is on disk
    // before the caller parses the path.
    return path;
}

// Builds a model without tags. The flags go in last because arg() does not look again at text
// inserted by the final call, so they are copied through unchanged.
QString modelElement(const QString& name, int index, const QString& flags)
{
    return QStringLiteral("<Model ModelName=\"%1\" index=\"%2\" %3><Info/></Model>")
        .arg(name).arg(index).arg(flags);
}

// Valid settings for tests in which only the name and index vary.
const char* const DefaultFlags =
    "LogParameter=\"2\" LogType=\"0\" CSVSaveOn=\"true\" CSVSave1Day=\"false\" "
    "CSVSave1Month=\"false\" CSVSaveOnStartup=\"false\" MaxBlockCount=\"1\" "
    "NumberOfLogCollect=\"1\" CSVSaveOption=\"InternalMemory\"";

} // namespace

// The temporary directory and the subscription manager are shared by the tests, while managers and
// parsers are local to each test. Models registered by one test are thus never seen by another.
class tst_LGRParser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsModelsInFileOrder();
    void readsTagsAndFormats();
    void subscriptionsFeedTheirModel();
    void modelSettings_data();
    void modelSettings();
    void modelNamePositions_data();
    void modelNamePositions();
    void errors_data();
    void errors();
    void notInitializedMakesNothing();
    void missingAttributeKeepsEarlierModels();
    void brokenFileWithValidationSkipped();
    void longPeriodDoesNotWrap();
    void tagThatThrowsDropsItsModel();

private:
    // Both collaborators must be set before parse(); with either one left out, parse() throws
    // "LegacyLGRParser not initialized correctly".
    void configure(LegacyLGRParser& parser, DataLoggerManager& manager)
    {
        parser.setSubscriptionFactory(subscriptionManager.getFactory());
        parser.setDataLoggerManager(manager);
    }

    // Holds the files from writeFile() and removes them when the test object is destroyed.
    QTemporaryDir dir;
    SubscriptionManager subscriptionManager;
};

void tst_LGRParser::init()
{
    // QtTest calls init() before each test function and each data row. Tests that turn validation
    // off do not restore it themselves; removing the property here does that for the next one.
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
}

void tst_LGRParser::readsModelsInFileOrder()
{
    DataLoggerManager manager;
    LegacyLGRParser parser;
    configure(parser, manager);
    parser.parse(fixture(QStringLiteral("models.LGR.xml")));

    // The file lists boiler before mixer, as the in-order lists below show. The names come out the
    // other way round because a model's index decides its place in this list.
    QCOMPARE(*parser.getModelNames(), QStringList({ "mixer", "boiler" }));
    QCOMPARE(manager.getModels().size(), 2);

    DataLoggerModel* boiler = manager.getModel(QStringLiteral("boiler"));
    QVERIFY(boiler);
    QCOMPARE(boiler->getStorageType(), PersistentDataHandler::StorageType(0));
    QCOMPARE(boiler->getBlockCount(), 4);
    QCOMPARE(boiler->getBlockSize(), 10);
    QCOMPARE(boiler->getPeriod(), 5000);
    QCOMPARE(boiler->getLogAsCSV(), true);
    QCOMPARE(int(boiler->getCSVStorageType()), 1);
    // Per day and per month both set: per day wins.
    QCOMPARE(int(boiler->getCSVLogMode()), 0);
    QCOMPARE(int(boiler->getLogMode()), 0);
    // The manager is the QObject parent, so the models are destroyed with it at the end of the
    // test.
    QCOMPARE(boiler->parent(), &manager);

    DataLoggerModel* mixer = manager.getModel(QStringLiteral("mixer"));
    QVERIFY(mixer);
    QCOMPARE(mixer->getPeriod(), 1000);
    QCOMPARE(mixer->getLogAsCSV(), false);
    // CSV output off: storage 0 even though the medium says USB.
    QCOMPARE(int(mixer->getCSVStorageType()), 0);
    QCOMPARE(int(mixer->getCSVLogMode()), 2);
    QCOMPARE(int(mixer->getLogMode()), 1);

    // The in-order lists keep file order, unlike the model names.
    QCOMPARE(parser.getInOrderTagNames(),
             QList<QStringList>({ { "plant.temperature", "plant.pump", "plant.label" },
                                  { "mixer.speed" } }));
    QCOMPARE(parser.getInOrderDisplayNames(),
             QList<QStringList>({ { QString::fromUtf8("Temperature °C"), "Pump", "Label" },
                                  { "Speed" } }));
    // The subscriptions are not freed with the models, so the test deletes them. It does this
    // last, while the manager and its models still exist.
    qDeleteAll(parser.getSubscriptions());
}

void tst_LGRParser::readsTagsAndFormats()
{
    DataLoggerManager manager;
    LegacyLGRParser parser;
    configure(parser, manager);
    parser.parse(fixture(QStringLiteral("models.LGR.xml")));

    DataLoggerModel* boiler = manager.getModel(QStringLiteral("boiler"));
    QVERIFY(boiler);
    QCOMPARE(boiler->getTagnames(), QStringList({ "plant.temperature", "plant.pump", "plant.label" }));

    // The formats are keyed by tag name, whereas getTags() keeps an order, which is why the tags
    // below are checked by position.
    const QHash<QString, DataLoggerTagFormat*> formats = boiler->getTagDisplayFormats();
    QCOMPARE(formats.size(), 3);
    QCOMPARE(formats.value("plant.temperature")->getDecimals(), 2);
    QCOMPARE(formats.value("plant.temperature")->getHex(), false);
    QCOMPARE(formats.value("plant.temperature")->getType(), QMetaType::Float);
    QCOMPARE(formats.value("plant.pump")->getHex(), true);
    QCOMPARE(formats.value("plant.pump")->getType(), QMetaType::UShort);
    // "1" is not the exact text "true"; "float" is not the type name "Float".
    QCOMPARE(formats.value("plant.label")->getHex(), false);
    QCOMPARE(formats.value("plant.label")->getType(), QMetaType::UnknownType);

    const QList<DataLoggerTagModel*> tags = boiler->getTags();
    QCOMPARE(tags.size(), 3);
    QCOMPARE(tags.at(0)->getTagName(), QStringLiteral("plant.temperature"));
    QCOMPARE(tags.at(0)->getDisplayName(), QString::fromUtf8("Temperature °C"));
    QCOMPARE(tags.at(0)->getType(), int(QMetaType::Float));
    QCOMPARE(tags.at(0)->getDecimalPlaces(), 2);
    QCOMPARE(tags.at(1)->getType(), int(QMetaType::UShort));
    // 0 is QMetaType::UnknownType, so an unrecognised type name gives the tag model the same
    // result as the display format.
    QCOMPARE(tags.at(2)->getType(), 0);
    QCOMPARE(tags.at(0)->parent(), boiler);

    QCOMPARE(manager.getModel(QStringLiteral("mixer"))->getTags().at(0)->getType(),
             int(QMetaType::Short));
    qDeleteAll(parser.getSubscriptions());
}

void tst_LGRParser::subscriptionsFeedTheirModel()
{
    DataLoggerManager manager;
    LegacyLGRParser parser;
    configure(parser, manager);
    parser.parse(fixture(QStringLiteral("models.LGR.xml")));

    DataLoggerModel* boiler = manager.getModel(QStringLiteral("boiler"));
    DataLoggerModel* mixer = manager.getModel(QStringLiteral("mixer"));
    const QList<Subscription*> subscriptions = parser.getSubscriptions();
    // One trigger plus four tags: three of boiler and one of mixer. The list spans all models of
    // the file.
    QCOMPARE(subscriptions.size(), 5);

    // The trigger stands before the tags in the file, so its subscription comes first.
    auto* trigger = qobject_cast<DataLoggerModelSubscription*>(subscriptions.at(0));
    QVERIFY(trigger);
    QCOMPARE(trigger->getTagName(), QStringLiteral("plant.trigger"));
    QCOMPARE(trigger->getDataLoggerModel(), boiler);

    const QStringList names = { "plant.temperature", "plant.pump", "plant.label", "mixer.speed" };
    for (int i = 0; i < names.size(); ++i) {
        // The offset of 1 steps over the trigger. Positions 1 to 3 belong to boiler and position
        // 4, where i is 3, to mixer.
        auto* subscription = qobject_cast<DataLoggerTagSubscription*>(subscriptions.at(i + 1));
        QVERIFY(subscription);
        QCOMPARE(subscription->getTagName(), names.at(i));
        QCOMPARE(subscription->getDataLoggerModel(), i < 3 ? boiler : mixer);
    }
    qDeleteAll(subscriptions);
}

// Expected numbers: storage is 0 for InternalMemory, 1 for USB, 2 for SD and -1 for an unknown
// medium. The CSV log mode is 0 per day, 1 per month, 2 on startup and -1 when no flag is set. The
// log mode equals LogType for 0 and 1, and is -1 for the other values tried here.
void tst_LGRParser::modelSettings_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<int>("csvStorage");
    QTest::addColumn<bool>("csv");
    QTest::addColumn<int>("csvLogMode");
    QTest::addColumn<int>("logMode");

    auto flags = [](const char* on, const char* day, const char* month, const char* startup,
                    const char* option, int logType) {
        // The first arg() fills %1 with the number, and the five strings then fill %2 to %6 in one
        // call. Each part of the two calls depends on this numbering, so a new placeholder has to
        // keep the log type lowest.
        return QStringLiteral("LogParameter=\"3\" LogType=\"%1\" CSVSaveOn=\"%2\" CSVSave1Day=\"%3\" "
                              "CSVSave1Month=\"%4\" CSVSaveOnStartup=\"%5\" MaxBlockCount=\"2\" "
                              "NumberOfLogCollect=\"8\" CSVSaveOption=\"%6\"")
            .arg(logType).arg(on, day, month, startup, option);
    };
    QTest::addRow("CSV off with USB: storage 0") << flags("false", "false", "false", "true", "USB", 0) << 0 << false << 2 << 0;
    // Month and startup are both set, and month wins: mode 1, not 2. Together with the boiler
    // fixture, where day beats month, this fixes the precedence as day, month, startup.
    QTest::addRow("CSV on with SD: storage 2") << flags("true", "false", "true", "true", "SD", 0) << 2 << true << 1 << 0;
    QTest::addRow("CSV on \"1\" with InternalMemory") << flags("1", "0", "0", "1", "InternalMemory", 1) << 0 << true << 2 << 1;
    // The medium is matched with case, so "usb" is not "USB" and gives -1, while CSV logging
    // itself stays on.
    QTest::addRow("CSV on with unknown medium: -1") << flags("true", "true", "false", "false", "usb", 1) << -1 << true << 0 << 1;
    // The on/off flag outranks the medium: with CSV off, even an unknown name gives storage 0
    // instead of -1.
    QTest::addRow("CSV \"0\" is off") << flags("0", "false", "false", "false", "Nowhere", 0) << 0 << false << -1 << 0;
    QTest::addRow("no CSV file flag, log type 2: neither mode set") << flags("true", "false", "false", "false", "USB", 2) << 1 << true << -1 << -1;
    QTest::addRow("log type -1: no log mode") << flags("false", "false", "false", "false", "USB", -1) << 0 << false << -1 << -1;
}

void tst_LGRParser::modelSettings()
{
    QFETCH(QString, flags);
    QFETCH(int, csvStorage);
    QFETCH(bool, csv);
    QFETCH(int, csvLogMode);
    QFETCH(int, logMode);

    DataLoggerManager manager;
    LegacyLGRParser parser;
    configure(parser, manager);
    parser.parse(writeFile(dir, modelElement(QStringLiteral("M"), 0, flags)));

    // The file says "M" but the model is looked up as "m", because model names are stored in lower
    // case.
    DataLoggerModel* model = manager.getModel(QStringLiteral("m"));
    QVERIFY(model);
    // LogParameter counts seconds and the period milliseconds: 3 becomes 3000.
    QCOMPARE(model->getPeriod(), 3000);
    QCOMPARE(model->getBlockCount(), 2);
    QCOMPARE(model->getBlockSize(), 8);
    QCOMPARE(int(model->getCSVStorageType()), csvStorage);
    QCOMPARE(model->getLogAsCSV(), csv);
    QCOMPARE(int(model->getCSVLogMode()), csvLogMode);
    QCOMPARE(int(model->getLogMode()), logMode);
    // Only a periodic model samples on its own.
    QCOMPARE(model->isSampling(), logMode == 0);
}

// Each row lists the index attributes in file order, and the names that result when the models a,
// b, c are inserted one after another. An index is applied to the list as it stands at that
// moment, not to the finished one, so the outcome depends on file order as well.
void tst_LGRParser::modelNamePositions_data()
{
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("1 then 0: second model first") << QList<int>{ 1, 0 } << QStringList{ "b", "a" };
    QTest::addRow("in order") << QList<int>{ 0, 1, 2 } << QStringList{ "a", "b", "c" };
    QTest::addRow("past the end appends") << QList<int>{ 0, 7, 9 } << QStringList{ "a", "b", "c" };
    // a goes to 0; b asks for 5 in a list of one and is appended; c with -1 goes to the front,
    // giving c, a, b.
    QTest::addRow("negative prepends") << QList<int>{ 0, 5, -1 } << QStringList{ "c", "a", "b" };
    QTest::addRow("equal indices insert before") << QList<int>{ 0, 0, 0 } << QStringList{ "c", "b", "a" };
    // a asks for 2 in an empty list and is appended; b at 0 goes before it, giving b, a; c at 1
    // goes between them, giving b, c, a.
    QTest::addRow("into the middle") << QList<int>{ 2, 0, 1 } << QStringList{ "b", "c", "a" };
}

void tst_LGRParser::modelNamePositions()
{
    QFETCH(QList<int>, indices);
    QFETCH(QStringList, expected);

    QString models;
    QStringList fileOrder;
    for (int i = 0; i < indices.size(); ++i) {
        // Names the models A, B, C in file order; the expected lists use lower case because the
        // parser stores names that way.
        const QString name = QString(QChar('A' + i));
        fileOrder.append(name.toLower());
        models += modelElement(name, indices.at(i), QLatin1String(DefaultFlags));
    }
    DataLoggerManager manager;
    LegacyLGRParser parser;
    configure(parser, manager);
    parser.parse(writeFile(dir, models));

    QCOMPARE(*parser.getModelNames(), expected);
    QStringList registered;
    for (DataLoggerModel* model : manager.getModels())
        registered.append(model->getName());
    // The index moves only the entry in the name list. The manager keeps its models in the order
    // they were read.
    QCOMPARE(registered, fileOrder);
    // These models have no tags, yet each still adds an entry, so positions in the outer list keep
    // matching the models of the file.
    QCOMPARE(parser.getInOrderTagNames().size(), indices.size());
}

void tst_LGRParser::errors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    // These files fail validation, so the message is made of the full path and not of an attribute
    // name. The path is worked out once and used for both columns.
    for (const char* name : { "invalid-missing-modelname.LGR.xml", "invalid-trigger-after-tag.LGR.xml",
                              "invalid-truncated.LGR.xml", "invalid-notxml.LGR.xml" }) {
        const QString path = fixture(QLatin1String(name));
        QTest::addRow("%s", name) << path << path + QLatin1String(" is not valid");
    }
    // The undeclared "value" of NumberOfModels passes the schema, but the parser needs it.
    QTest::addRow("no model count") << fixture(QStringLiteral("no-count.LGR.xml"))
                                    << QStringLiteral("value is NULL");
}

void tst_LGRParser::errors()
{
    QFETCH(QString, path);
    QFETCH(QString, message);

    DataLoggerManager manager;
    LegacyLGRParser parser;
    configure(parser, manager);
    QCOMPARE(thrownMessage([&] { parser.parse(path); }), message);
    // None of these failures comes after a complete model, so nothing may have been registered.
    QVERIFY(manager.getModels().isEmpty());
}

void tst_LGRParser::notInitializedMakesNothing()
{
    SubscriptionManager emptyManager;
    DataLoggerManager manager;
    {
        // This parser has a factory but no data logger manager; the second one, below the block,
        // has a manager but no factory. Each lack alone must stop the parse before anything is
        // made.
        LegacyLGRParser parser;
        parser.setSubscriptionFactory(emptyManager.getFactory());
        QCOMPARE(thrownMessage([&] { parser.parse(fixture(QStringLiteral("models.LGR.xml"))); }),
                 QStringLiteral("LegacyLGRParser not initialized correctly"));
        QVERIFY(parser.getSubscriptions().isEmpty());
        QVERIFY(parser.getModelNames()->isEmpty());
    }
    LegacyLGRParser parser;
    parser.setDataLoggerManager(manager);
    QCOMPARE(thrownMessage([&] { parser.parse(fixture(QStringLiteral("models.LGR.xml"))); }),
             QStringLiteral("LegacyLGRParser not initialized correctly"));
    QVERIFY(manager.getModels().isEmpty());

    // A file that fails its schema says so before the collaborators are looked at.
    const QString invalid = fixture(QStringLiteral("invalid-truncated.LGR.xml"));
    // The temporary parser has neither collaborator, so getting the validation message instead of
    // "not initialized correctly" proves the order of the two checks.
    QCOMPARE(thrownMessage([&] { LegacyLGRParser().parse(invalid); }),
             invalid + QLatin1String(" is not valid"));
}

void tst_LGRParser::missingAttributeKeepsEarlierModels()
{
    DataLoggerManager manager;
    LegacyLGRParser parser;
    configure(parser, manager);
    QCOMPARE(thrownMessage([&] { parser.parse(fixture(QStringLiteral("no-blockcount.LGR.xml"))); }),
             QStringLiteral("MaxBlockCount is NULL"));
    // The model before the faulty one was complete and stays registered. The faulty one leaves no
    // trace in the manager or in the name list, so the two stay in step even after an exception.
    QCOMPARE(manager.getModels().size(), 1);
    QVERIFY(manager.getModel(QStringLiteral("first")));
    QCOMPARE(*parser.getModelNames(), QStringList({ "first" }));
}

void tst_LGRParser::brokenFileWithValidationSkipped()
{
    // Entity expansion and an external entity: the DTD is refused before the validator or the
    // DOM reader sees it, with validation or without.
    const QString hostile = fixture(QStringLiteral("hostile-entities.LGR.xml"));
    // ignoreMessage() takes a const char*, so the encoded text is kept in a named array that
    // outlives both uses.
    const QByteArray warning = (hostile + QLatin1String(" declares a DTD or nests too deep")).toUtf8();
    {
        DataLoggerManager manager;
        LegacyLGRParser parser;
        configure(parser, manager);
        // The expectation must be registered before parse(). QtTest fails the test if the warning
        // never comes, so this checks the warning as well as silencing it.
        QTest::ignoreMessage(QtWarningMsg, warning.constData());
        QCOMPARE(thrownMessage([&] { parser.parse(hostile); }), hostile + QLatin1String(" is not valid"));
    }
    QCoreApplication::instance()->setProperty("skip-validation", true);
    // One expectation serves the whole loop, because only the last of the three files declares a
    // DTD.
    QTest::ignoreMessage(QtWarningMsg, warning.constData());
    for (const char* name : { "invalid-truncated.LGR.xml", "invalid-notxml.LGR.xml", "hostile-entities.LGR.xml" }) {
        DataLoggerManager manager;
        LegacyLGRParser parser;
        configure(parser, manager);
        // Not well formed: the document stays empty, so the first read finds no element.
        QCOMPARE(thrownMessage([&] { parser.parse(fixture(QLatin1String(name))); }),
                 QStringLiteral("value is NULL"));
        QVERIFY(manager.getModels().isEmpty());
    }
}

// 40,000,000 s in milliseconds overflows an int; the block limit of two maximal counts too.
void tst_LGRParser::longPeriodDoesNotWrap()
{
    DataLoggerManager manager;
    LegacyLGRParser parser;
    configure(parser, manager);
    parser.parse(fixture(QStringLiteral("long-period.LGR.xml")));
    DataLoggerModel* model = manager.getModel(QStringLiteral("yearly"));
    QVERIFY(model);
    // 40,000,000 s is 40,000,000,000 ms, far above the int maximum of 2,147,483,647. The period
    // must stop at that maximum and not wrap to a wrong or negative number.
    QCOMPARE(model->getPeriod(), std::numeric_limits<int>::max());
    // A block limit that wrapped could discard rows at once, so one sample has to remain as one
    // row.
    model->sample();
    QCOMPARE(model->getRowCount(), 1);
    qDeleteAll(parser.getSubscriptions());
}

// A model is registered only when all of it was read: the tag models and subscriptions made
// before a tag throws go with it, instead of staying behind bound to a model nobody holds.
void tst_LGRParser::tagThatThrowsDropsItsModel()
{
    // With validation on, the file would be refused as a whole. It has to be off for the parser to
    // read one good tag and then throw on the next.
    QCoreApplication::instance()->setProperty("skip-validation", true);
    DataLoggerManager manager;
    LegacyLGRParser parser;
    configure(parser, manager);
    QCOMPARE(thrownMessage([&] { parser.parse(fixture(QStringLiteral("invalid-tag-throws-after-tag.LGR.xml"))); }),
             QStringLiteral("Comment is NULL"));
    QVERIFY(manager.getModels().isEmpty());
    // The subscription of the first, complete tag must be gone too. The list being empty, there is
    // nothing for this test to delete.
    QVERIFY(parser.getSubscriptions().isEmpty());
}

// Supplies the QCoreApplication that carries the "skip-validation" property; no GUI is needed
// here.
QTEST_GUILESS_MAIN(tst_LGRParser)
#include "tst_lgrparser.moc"
