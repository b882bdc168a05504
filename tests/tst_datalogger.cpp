// The data logger runtime: models sampling real tags into rows, periodically and on the
// trigger's rising edge, the ring of blocks, and the value formats of the log table.

#include "LegacyLGRParser.h"
#include "datalogger/DataLoggerManager.h"
#include "datalogger/DataLoggerModel.h"
#include "datalogger/DataLoggerTagFormat.h"
#include "datalogger/DataLoggerTagSubscription.h"
#include "subscriptions/SubscriptionManager.h"
#include "tags/AnalogTag.h"
#include "tags/DigitalTag.h"
#include "tags/TagDataType.h"
#include "tags/TagManager.h"

#include <QtTest>

using namespace orvan;

namespace {

// The tag comes back as a bare pointer that the caller has to place: the first test hands it to a
// TagManager, the periodic test keeps it in a QScopedPointer.
AnalogTag* analogTag(const QString& name, double initial)
{
    QVariant init(initial);
    return new AnalogTag(name, TagDataType::Float, init, false, QString(), -1000, 1000, false,
                         false, 1, 0);
}

DigitalTag* digitalTag(const QString& name)
{
    QVariant init(false);
    return new DigitalTag(name, TagDataType::Bool, init, false, QString());
}

// Takes one column out of the rows, keeping their order. A row too short for the column adds an
// invalid QVariant instead of asserting, so the list has one entry per row.
QVariantList columnValues(const QList<DataLoggerRow>& rows, int column)
{
    QVariantList values;
    for (const DataLoggerRow& row : rows)
        values.append(row.values.value(column));
    return values;
}

} // namespace

// Values reach a model in two ways here: through subscriptions attached to tags, as at run time,
// or directly with setTagValue and sample, where no timer is involved and row counts are exact.
class tst_DataLogger : public QObject
{
    Q_OBJECT

private slots:
    void loadedModelSamplesItsTags();
    void periodicSamplingFollowsTheTag();
    void oldestBlockGoesWhenFull();
    void triggerSamplesOnRisingEdge();
    void tagFormat_data();
    void tagFormat();
    void managerFindsModelsByName();
};

// The file's model, fed by the parser's subscriptions attached to real tags, logs rows.
void tst_DataLogger::loadedModelSamplesItsTags()
{
    TagManager tags;
    tags.init({ analogTag(QStringLiteral("plant.level"), 12.5), digitalTag(QStringLiteral("plant.pump")) });
    SubscriptionManager subscriptions;
    DataLoggerManager manager;
    LegacyLGRParser parser;
    // Factory and manager must be set before parse, since parsing creates the subscriptions with
    // the one and registers the models with the other.
    parser.setSubscriptionFactory(subscriptions.getFactory());
    parser.setDataLoggerManager(manager);
    parser.parse(QStringLiteral(ORVAN_FIXTURES "/lgr/sampling.LGR.xml"));
    for (Subscription* subscription : parser.getSubscriptions()) {
        Tag* tag = tags.getTag(subscription->getTagName());
        QVERIFY2(tag, qPrintable(subscription->getTagName()));
        tag->addSubscription(*subscription);
    }

    DataLoggerModel* periodic = manager.getModel(QStringLiteral("periodic"));
    DataLoggerModel* onTrigger = manager.getModel(QStringLiteral("ontrigger"));
    QVERIFY(periodic && onTrigger);
    QVERIFY(periodic->isSampling());
    QVERIFY(!onTrigger->isSampling());

    // The pump changes before the wait below first runs the event loop, so the first periodic row
    // is expected to hold true already. The same change drives the trigger of the other model.
    tags.getTag(QStringLiteral("plant.pump"))->setValue(true);
    QTRY_VERIFY_WITH_TIMEOUT(periodic->getRowCount() >= 1, 3000);
    // The row is copied, so it stays as it was even if more rows are logged during the checks.
    const DataLoggerRow row = periodic->getRows().constFirst();
    QCOMPARE(row.values.size(), 2);
    QCOMPARE(row.values.at(0).toDouble(), 12.5);
    QCOMPARE(row.values.at(1).toBool(), true);
    QVERIFY(row.time.isValid());

    // The pump going on was the trigger's rising edge: one row with the level of that moment.
    QCOMPARE(onTrigger->getRowCount(), 1);
    QCOMPARE(onTrigger->getRows().constFirst().values, QVariantList({ 12.5 }));
    // The subscriptions are deleted by the test, while the tags and models they link are still
    // alive.
    qDeleteAll(parser.getSubscriptions());
}

void tst_DataLogger::periodicSamplingFollowsTheTag()
{
    SubscriptionManager subscriptions;
    QScopedPointer<AnalogTag> tag(analogTag(QStringLiteral("level"), 1));
    DataLoggerModel model(QStringLiteral("m"), PersistentDataHandler::InternalMemory);
    model.addTagname(QStringLiteral("level"));
    model.setPeriod(20);
    // A period alone starts nothing. Sampling needs both a period and the periodic log mode.
    QVERIFY(!model.isSampling());
    model.setLogMode(DataLoggerModel::PeriodicLog);
    QVERIFY(model.isSampling());

    auto* subscription = qobject_cast<DataLoggerTagSubscription*>(
        subscriptions.getFactory().create(QStringLiteral("datalogger"), QStringLiteral("level")));
    QVERIFY(subscription);
    // The model is set before the subscription is attached, because attaching delivers the tag's
    // current value at once: the next check finds 1.0 in the model without any event loop run.
    subscription->setDataLoggerModel(&model);
    tag->addSubscription(*subscription);
    QCOMPARE(model.getTagValue(QStringLiteral("level")).toDouble(), 1.0);

    // At least one row must be logged before the tag changes, so that an old value stands in front
    // of the new one for the order check below.
    QTRY_VERIFY(model.getRowCount() >= 1);
    tag->setValue(42.0);
    QTRY_VERIFY(columnValues(model.getRows(), 0).contains(QVariant(42.0)));
    // One snapshot serves both searches below. With rows 1, 1, 42, 42 the search for 1 starts at
    // index 2 and must give -1.
    const QVariantList values = columnValues(model.getRows(), 0);
    // Once the tag changed, no later row holds the old value.
    QCOMPARE(values.indexOf(QVariant(1.0), values.indexOf(QVariant(42.0))), -1);

    // A period of 0 stops the sampling although the log mode is still periodic.
    model.setPeriod(0);
    QVERIFY(!model.isSampling());
    delete subscription;
}

void tst_DataLogger::oldestBlockGoesWhenFull()
{
    DataLoggerModel model(QStringLiteral("m"), PersistentDataHandler::InternalMemory);
    model.addTagname(QStringLiteral("a"));
    // Two blocks of three rows hold six. Space is freed by whole blocks, so after an overflow
    // fewer than six rows can remain.
    model.setBlockCount(2);
    model.setBlockSize(3);
    QSignalSpy changed(&model, &DataLoggerModel::rowsChanged);
    for (int i = 1; i <= 7; ++i) {
        // Setting the value only updates what the next row will hold; sample then appends that
        // row.
        model.setTagValue(QStringLiteral("a"), i);
        model.sample();
    }
    // The seventh row overflows two blocks of three: the first block (rows 1 to 3) goes.
    QCOMPARE(columnValues(model.getRows(), 0), QVariantList({ 4, 5, 6, 7 }));
    // One signal per sample: dropping the full block along with the seventh row does not add an
    // eighth.
    QCOMPARE(changed.count(), 7);
    model.clearRows();
    QCOMPARE(model.getRowCount(), 0);
}

void tst_DataLogger::triggerSamplesOnRisingEdge()
{
    DataLoggerModel model(QStringLiteral("m"), PersistentDataHandler::InternalMemory);
    model.addTagname(QStringLiteral("a"));
    // The period is set to show that it does not count in triggered mode: the model still reports
    // that it is not sampling.
    model.setPeriod(1000);
    model.setLogMode(DataLoggerModel::TriggeredLog);
    QVERIFY(!model.isSampling());

    model.setTagValue(QStringLiteral("a"), 5);
    // The first value is the state the trigger starts in, not an edge.
    model.setTriggerValue(true);
    QCOMPARE(model.getRowCount(), 0);
    model.setTriggerValue(false);
    model.setTriggerValue(true);
    QCOMPARE(model.getRowCount(), 1);
    // Neither a repeated true nor the fall to false is a rising edge, so the count stays at 1.
    model.setTriggerValue(true);
    model.setTriggerValue(false);
    QCOMPARE(model.getRowCount(), 1);
    model.setTagValue(QStringLiteral("a"), 6);
    // The integer 1 counts as true. The trigger was false before, so this is the second edge and
    // logs the 6.
    model.setTriggerValue(1);
    QCOMPARE(columnValues(model.getRows(), 0), QVariantList({ 5, 6 }));

    // A periodic model does not sample on its trigger.
    DataLoggerModel periodic(QStringLiteral("p"), PersistentDataHandler::InternalMemory);
    periodic.setLogMode(DataLoggerModel::PeriodicLog);
    periodic.setTriggerValue(false);
    periodic.setTriggerValue(true);
    QCOMPARE(periodic.getRowCount(), 0);
}

// The meta type travels as an int and is cast back in the test. The last row expects 64 decimals:
// the 5 of "1.5" and 63 zeros.
void tst_DataLogger::tagFormat_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    QTest::addRow("float with 2 decimals") << 2 << false << int(QMetaType::Float) << QVariant(3.14159) << "3.14";
    // 255 is 15 * 16 + 15, written in upper case without prefix or padding.
    QTest::addRow("unsigned as hex") << 0 << true << int(QMetaType::UShort) << QVariant(255) << "FF";
    QTest::addRow("signed decimal") << 0 << false << int(QMetaType::Short) << QVariant(-12) << "-12";
    QTest::addRow("bit") << 0 << false << int(QMetaType::Bool) << QVariant(true) << "1";
    // An invalid value gives empty text, not "0.0", so a missing sample cannot be mistaken for a
    // zero.
    QTest::addRow("not sampled yet") << 1 << false << int(QMetaType::Float) << QVariant() << "";
    // A "FloatDisplayCount" of INT_MAX made Qt's number formatting abort the panel.
    QTest::addRow("decimals capped at 64") << std::numeric_limits<int>::max() << false << int(QMetaType::Double)
                                            << QVariant(1.5) << QStringLiteral("1.5") + QString(63, QLatin1Char('0'));
}

void tst_DataLogger::tagFormat()
{
    QFETCH(int, decimals);
    QFETCH(bool, hex);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(DataLoggerTagFormat(decimals, hex, QMetaType::Type(type)).toText(value), text);
}

void tst_DataLogger::managerFindsModelsByName()
{
    DataLoggerManager manager;
    // The QPointer turns null if the model is deleted. Adding the model makes the manager its
    // parent, so the manager deletes it and the test must not.
    QPointer<DataLoggerModel> model = new DataLoggerModel(QStringLiteral("boiler"), PersistentDataHandler::USB);
    manager.addModel(model);
    QCOMPARE(manager.getModel(QStringLiteral("boiler")), model.data());
    QCOMPARE(manager.getModel(QStringLiteral("mixer")), nullptr);
    QCOMPARE(model->getStorageType(), PersistentDataHandler::USB);
    QCOMPARE(model->parent(), &manager);
}

QTEST_GUILESS_MAIN(tst_DataLogger)
#include "tst_datalogger.moc"
