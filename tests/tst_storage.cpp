// The storage layer through real databases: what alarms, data logger models, trends and
// retained tags write comes back after a restart (SQLite files, and a private PostgreSQL
// server), block retention, the CSV files of each log mode, media that are missing,
// read-only or full, unusable database files, and a writer killed in the middle of logging.

#include "StorageTestSupport.h"
#include "LegacyAIFParser.h"

#include "alarms/AlarmEventHandler.h"
#include "alarms/AlarmEventHandlerGroup.h"
#include "alarms/AlarmManager.h"
#include "alarms/AlarmSummaryGroup.h"
#include "datalogger/DataLoggerManager.h"
#include "datalogger/DataLoggerModel.h"
#include "datalogger/DataLoggerTagModel.h"
#include "scripts/ScriptManager.h"
#include "strings/StringTable.h"
#include "tags/Subscription.h"
#include "subscriptions/SubscriptionManager.h"
#include "tags/AnalogTag.h"
#include "tags/DigitalTag.h"
#include "tags/TagDataType.h"
#include "tags/TagManager.h"
#include "trend/PersistentTrendManager.h"
#include "trend/TrendContainer.h"
#include "trend/TrendTag.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QtTest>

#include <mutex>

using namespace orvan;

namespace {

// Collects what the storage layer warns about; other messages go on as before.
class StorageWarnings
{
public:
    // The handler is installed while the lock is held: another thread whose message reaches
    // handle() at once waits there until previous is stored, so its message can still be passed
    // on.
    StorageWarnings()
    {
        std::lock_guard<std::mutex> lock(mutex);
        active = this;
        previous = qInstallMessageHandler(handle);
    }
    // Puts the earlier handler back first, then clears active under the lock. A call of handle()
    // already under way either finishes its append before the list goes, or finds active null and
    // passes its message on.
    ~StorageWarnings()
    {
        qInstallMessageHandler(previous);
        std::lock_guard<std::mutex> lock(mutex);
        active = nullptr;
    }
    // Returns the collected warnings that contain the text, compared with case. Tests check the
    // size of the result, so a phrase they search for must not occur in a second, unrelated
    // warning.
    QStringList matching(const QString& text) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages.filter(text);
    }

private:
    // Qt takes a plain function pointer, so this is static and finds the collecting object through
    // active. A warning of the storage category is swallowed; other levels of that category still
    // go to the previous handler.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        {
            // The inner block ends the lock before the previous handler runs. The mutex is not
            // recursive, so a handler that logged a message itself would otherwise block on it for
            // good.
            std::lock_guard<std::mutex> lock(mutex);
            // qstrcmp accepts a null category, which then simply does not match.
            if (active && type == QtWarningMsg && qstrcmp(context.category, "orvan.storage") == 0) {
                active->messages.append(message);
                return;
            }
        }
        if (previous)
            previous(type, context, message);
    }

    // Shared by all objects because handle() has no object of its own. A second StorageWarnings
    // alive at the same time would take over active, so a test keeps one at a time.
    static inline std::mutex mutex;
    static inline StorageWarnings* active = nullptr;
    static inline QtMessageHandler previous = nullptr;
    QStringList messages;
};

// One alarm group with one handler on the tag "level" and a condition value of 50: the tests raise
// the alarm with 80.5, 90 or 95 and clear it with 10 or 5. Building it again with the same group
// index after a restart gives the new group the same identity, so it can find the rows of the one
// before. The storage must have been started first.
struct AlarmSetup
{
    AlarmManager manager;
    AlarmSummaryGroup* group = nullptr;
    AlarmEventHandler* handler = nullptr;

    explicit AlarmSetup(bool save = true)
    {
        group = new AlarmSummaryGroup(nullptr);
        group->setGroupIndex(1);
        auto* handlers = new AlarmEventHandlerGroup;
        handler = new AlarmEventHandler(nullptr);
        handler->setHandlerIndex(0);
        handler->setTagname(QStringLiteral("level"));
        // Both kinds of quotes and a comma: text that would not survive being pasted into a
        // statement unescaped.
        handler->setAlarmDescription(QStringLiteral("Tank 'high', \"really\""));
        handler->setConditionValue(50.0f);
        handlers->addAlarmEventHandler(*handler);
        group->setAlarmEventHandlerGroup(handlers);
        group->setSaveAlarmEvents(save);
        manager.addAlarmSummaryGroups(1, *group);
        // The handler and the group live in the same thread, so these connections are direct: a
        // row is there when updateValue() returns, and the tests look at the rows straight away.
        QObject::connect(handler, &AlarmEventHandler::alarmSet, group, &AlarmSummaryGroup::createAlarmSetRow);
        QObject::connect(handler, &AlarmEventHandler::alarmCleared, group, &AlarmSummaryGroup::createAlarmClearedRow);
        // Comes last, when the index, the handlers and the save flag are set. Afterwards
        // isSavingToDb() tells whether the group writes its events.
        group->prepareDb();
    }
};

// A model of two columns: a float and a text.
struct LoggerSetup
{
    DataLoggerManager manager;
    DataLoggerModel* model = nullptr;

    // Two blocks of three samples unless told otherwise. Tests that pass 0 and 0 expect all their
    // samples back, for example 20 of 20 once a full medium has space again.
    explicit LoggerSetup(const QString& name, int blockCount = 2, int blockSize = 3,
                         PersistentDataHandler::StorageType medium = PersistentDataHandler::InternalMemory)
    {
        Q_UNUSED(medium)
        model = new DataLoggerModel(name, PersistentDataHandler::InternalMemory);
        model->setBlockCount(blockCount);
        model->setBlockSize(blockSize);
        model->addTagname(QStringLiteral("temperature"));
        model->addTagname(QStringLiteral("state"));
        // One decimal place for the CSV text: 1.25 comes out as 1.3 or 1.2. The stored value is
        // not rounded by this, as the restart test compares the values themselves.
        model->addTagValueDisplayFormat(QStringLiteral("temperature"), 1, false, QMetaType::Float);
        model->addTagValueDisplayFormat(QStringLiteral("state"), 0, false, QMetaType::QString);
        // The columns follow the order of the tag names added above. The comma in "Level, tank 1"
        // makes the CSV header need quotes around that name.
        model->addTags({ new DataLoggerTagModel(QStringLiteral("temperature"), QStringLiteral("Temperature"), QMetaType::Float),
                         new DataLoggerTagModel(QStringLiteral("state"), QStringLiteral("Level, tank 1"), QMetaType::QString) });
        // Tests build this object first and then call initializeAllStorage(), which is when the
        // model gets its storage and the rows of an earlier run.
        manager.addModel(model);
    }

    // Sets both columns and then takes one row of them. The cast keeps the value in the type
    // declared for the column, so what is read back can be compared with what was set.
    void sample(double temperature, const QString& state)
    {
        model->setTagValue(QStringLiteral("temperature"), float(temperature));
        model->setTagValue(QStringLiteral("state"), state);
        model->sample();
    }
};

// Splits a CSV file into lines and insists on a complete last one. A file that can't be opened
// gives an empty list, and an empty or half-written one gives a single marker line, so a
// comparison with the expected number of lines fails in both cases and can be repeated while a
// file is still being written.
QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    if (!data.endsWith("\r\n"))
        return { QStringLiteral("<file does not end with a whole line>") };
    // The last line end is cut off before splitting, or an empty line would be counted at the end:
    // "a\r\nb\r\n" has 6 bytes, 4 are kept, and the result is "a" and "b".
    return QString::fromUtf8(data.left(data.size() - 2)).split(QStringLiteral("\r\n"));
}

// Keeps the order of the rows, so comparing the result shows gaps, doubles and wrong order as well
// as a wrong count.
QList<qint64> sampleNumbers(const QList<DataLoggerRow>& rows)
{
    QList<qint64> numbers;
    for (const DataLoggerRow& row : rows)
        numbers.append(row.sample);
    return numbers;
}

// A trend of one pen ("level") that keeps its data on the medium; sampled by hand.
TrendContainer* keptTrend(PersistentTrendManager& manager, PersistentDataHandler::StorageType medium)
{
    auto* trend = new TrendContainer;
    trend->setName(QStringLiteral("Trend1"));
    trend->setDisplayRange(3600);
    // The timer must not fire while a test samples.
    trend->setSamplePeriod(1000000);
    trend->setSaveTrendData(true);
    trend->setStorageType(medium);
    auto* pen = new TrendTag(trend);
    pen->setTagName(QStringLiteral("level"));
    trend->appendTrendTag(*pen);
    manager.appendPersistentTrendObject(*trend);
    return trend;
}

// Takes one sample of value into the trend, a few ms after the previous one.
void sampleTrend(TrendContainer& trend, double value)
{
    trend.getTrendTags().first()->setValue(value);
    trend.sample();
    QThread::msleep(2);
}

QList<double> trendValues(const TrendContainer& trend)
{
    QList<double> values;
    for (const QPointF& point : trend.getTrendTags().first()->getSamples())
        values.append(point.y());
    return values;
}

// Shared by the writing child and the checking parent, which must agree on it. It has to stay at
// 100 or below, because a value is sample * 100 + column and would otherwise repeat between
// samples.
constexpr int KillTestColumns = 10;

// The child of the kill test: logs KillTestColumns tags as fast as it can into the folder
// given, printing how many samples the database has committed.
int runKilledWriter()
{
    StorageSettings settings;
    // The parent hands over the project and the folder of its own fixture, so that it opens the
    // very database this process has written.
    settings.projectUuid = qEnvironmentVariable("ORVAN_STORAGE_WRITER_UUID");
    settings.directories.insert(PersistentDataHandler::InternalMemory, qEnvironmentVariable("ORVAN_STORAGE_WRITER"));
    // Frequent commits, so that the count the parent waits for is reached quickly.
    settings.flushIntervalMs = 10;
    StorageWatcher::instance()->setSettings(settings);
    DataLoggerManager manager;
    auto* model = new DataLoggerModel(QStringLiteral("kill"), PersistentDataHandler::InternalMemory);
    for (int i = 0; i < KillTestColumns; ++i)
        model->addTagname(QStringLiteral("tag%1").arg(i));
    model->setLogAsCSV(true);
    // One file for the whole run, even across midnight: the parent expects to find exactly one.
    model->setCSVLogMode(DataLoggerModel::CSVFilePerStartup);
    manager.addModel(model);
    // After addModel(), so that the model is known when the storage is set up, and before the
    // medium is asked for.
    StorageWatcher::instance()->initializeAllStorage();
    StorageMedium* medium = StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory);
    qint64 n = 0;
    QTimer sampler;
    // The lambdas capture locals by reference. That holds because exec() below blocks in this same
    // function while the timers run.
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        // A value tells its sample and column: sample 3, column 7 is 307. n is raised only after
        // the values are set, so the first row holds 0 to 9 and belongs to sample 0, as the parent
        // checks.
        for (int i = 0; i < KillTestColumns; ++i)
            model->setTagValue(QStringLiteral("tag%1").arg(i), double(n * 100 + i));
        ++n;
        model->sample();
    });
    sampler.start(1);
    QTimer reporter;
    QObject::connect(&reporter, &QTimer::timeout, [&] {
        // The medium counts one write per column, so ten writes make a sample. The integer
        // division rounds down: 3007 writes are reported as 300 samples, never more than are
        // complete.
        printf("committed %lld\n", medium->committedWrites() / KillTestColumns);
        // Standard output is a pipe here and would be buffered in large pieces; without the flush
        // the parent would see the counts late, and lose the last ones with the kill.
        fflush(stdout);
    });
    reporter.start(20);
    // Nothing quits this loop; the process runs until the parent kills it.
    return QCoreApplication::exec();
}

} // namespace

class tst_Storage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void alarmHistorySurvivesRestart_data();
    void alarmHistorySurvivesRestart();
    void alarmFileGroupsReadTheirSavedEvents();
    void loggedRowsSurviveRestartWithinBlocks_data();
    void loggedRowsSurviveRestartWithinBlocks();
    void retainedTagsSurviveRestart_data();
    void retainedTagsSurviveRestart();
    void trendHistorySurvivesRestart_data();
    void trendHistorySurvivesRestart();
    void csvFilePerLogMode_data();
    void csvFilePerLogMode();
    void missingMediumIsWrittenWhenItAppears();
    void readOnlyMediumWarnsOnce();
    void fullMediumStopsAndResumes();
    void unusableDatabaseIsMovedAside_data();
    void unusableDatabaseIsMovedAside();
    void lockedDatabaseIsLeftInPlace();
    void newerServerSchemaKeepsNoHistory();
    void oldAlarmEventsAreDropped();
    void killedWriterLosesNoCommittedRow();
    void startupFaultOverwritesNothing_data();
    void startupFaultOverwritesNothing();
    void panelsKeepTheirOwnRows_data();
    void panelsKeepTheirOwnRows();
    void versionOneRowsBecomeTheMigratingPanels();
    void fullQueueDropsWholeOldestRows_data();
    void fullQueueDropsWholeOldestRows();
    void replacedDatabaseIsOpenedAgain();
    void mediumPluggedBackGetsItsDatabase_data();
    void mediumPluggedBackGetsItsDatabase();
    void csvRetention_data();
    void csvRetention();
    void csvIsBroughtUpToItsDatabase_data();
    void csvIsBroughtUpToItsDatabase();

private:
    void addBackendRows();
    // Points the fixture at the row's back end; false (the test skips) without a server.
    bool useBackend(StorageFixture& fixture);

    PrivatePostgreSQL postgres;
    // Empty while the server is running; otherwise the reason, which is shown by the tests that
    // skip.
    QString postgresProblem;
};

// SQLite is required: without its driver this fails, and Qt Test then runs none of the tests.
// PostgreSQL is optional, so a problem with it is only remembered.
void tst_Storage::initTestCase()
{
    QVERIFY2(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")), "the Qt SQLite driver (libqt5sql5-sqlite) is missing");
    postgresProblem = QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))
            ? postgres.start() : QStringLiteral("the Qt PostgreSQL driver (libqt5sql5-psql) is missing");
}

void tst_Storage::cleanupTestCase()
{
    // The storage lets go of its connections before the server behind them is stopped.
    StorageWatcher::instance()->close();
    postgres.stop();
}

// The column must be called "backend", since useBackend() fetches it by that name.
void tst_Storage::addBackendRows()
{
    QTest::addColumn<QString>("backend");
    QTest::addRow("sqlite") << QStringLiteral("sqlite");
    QTest::addRow("postgresql") << QStringLiteral("postgresql");
}

// QFETCH reads from the row of the test that is running, which is why it works in a helper, and
// why a test that calls this needs a "backend" column.
bool tst_Storage::useBackend(StorageFixture& fixture)
{
    QFETCH(QString, backend);
    if (backend != QLatin1String("postgresql"))
        return true;
    if (!postgresProblem.isEmpty())
        return false;
    // Has to be set before fixture.start(), so the tests call this first.
    fixture.settings.databaseUrl = postgres.url();
    return true;
}

// A macro because QSKIP leaves the function it stands in; inside a helper it would leave only the
// helper and the test would go on. It is written without a semicolon, ahead of fixture.start().
#define USE_BACKEND(fixture)                                                                       \
    if (!useBackend(fixture))                                                                      \
        QSKIP(qPrintable(QStringLiteral("No PostgreSQL server could be started: ") + postgresProblem));

// The alarm file's groups show their saved events after a restart: the parser ties each
// complete group to its storage and reads the group's rows back.
void tst_Storage::alarmFileGroupsReadTheirSavedEvents()
{
    StorageFixture fixture;
    fixture.start();
    {
        // The inner scope destroys the first run's alarm objects before the restart, so what shows
        // up afterwards can only have come from the storage.
        AlarmSetup earlier;
        earlier.group->setGroupIndex(0); // the first group of the file, which saves its events
        // 80.5 is above 50 and raises one alarm, the single row expected at the end.
        earlier.handler->updateValue(80.5);
        QVERIFY(fixture.flush());
    }
    fixture.restart();
    AlarmManager alarms;
    SubscriptionManager subscriptions;
    ScriptManager scripts;
    StringTable strings;
    const QHash<int, Script*> commands;
    LegacyAIFParser parser;
    // The parser gets its managers before parse(), as that call already creates the groups in
    // them.
    parser.setAlarmManager(alarms);
    parser.setScriptManager(scripts);
    parser.setStringTable(&strings);
    parser.setSubscriptionFactory(subscriptions.getFactory());
    parser.insertCommandScripts(commands);
    parser.parse(QStringLiteral(ORVAN_FIXTURES "/aif/alarms.AIF.xml"));
    for (Subscription* subscription : parser.getAlarmSubscriptions())
        subscriptions.addSubscription(subscription);

    // Group 0 of the file carries the index that was given to the earlier group by hand, and so
    // takes over its one event. The other group stays empty: saved events are kept apart by group.
    AlarmSummaryGroup* tanks = alarms.getAlarmSummaryGroup(0);
    QVERIFY(tanks);
    QVERIFY(tanks->isSavingToDb());
    QCOMPARE(tanks->rowCount(), 1);
    QCOMPARE(tanks->getRows().at(0).description, QStringLiteral("Tank 'high', \"really\""));
    QCOMPARE(alarms.getAlarmSummaryGroup(1)->rowCount(), 0);
}

void tst_Storage::alarmHistorySurvivesRestart_data()
{
    addBackendRows();
}

// Raise, acknowledge, clear and raise again; after a restart the summary shows the same
// rows, and the alarm left active is completed by its clearing instead of doubling.
void tst_Storage::alarmHistorySurvivesRestart()
{
    StorageFixture fixture;
    USE_BACKEND(fixture)
    fixture.start();
    QList<AlarmSummaryGroup::Row> before;
    {
        AlarmSetup first;
        QVERIFY(first.group->isSavingToDb());
        // Returns the number of rows read back, which is 0 for a history that is just beginning.
        QCOMPARE(first.group->fetchSavedAlarmData(), 0);
        // 80.5 raises row 0, which is then acknowledged and cleared by 10. 90 is a new occurrence
        // and raises row 1, left active and unacknowledged when the run ends.
        first.handler->updateValue(80.5);
        first.group->acknowledgeRow(0);
        first.handler->updateValue(10);
        first.handler->updateValue(90);
        // A copy taken while the group still exists, so that the next run can be compared with it.
        before = first.group->getRows();
        QVERIFY(fixture.flush());
    }
    fixture.restart();
    {
        AlarmSetup second;
        QCOMPARE(second.group->fetchSavedAlarmData(), 2);
        const QList<AlarmSummaryGroup::Row> after = second.group->getRows();
        // QDateTime compares to the millisecond, so a back end that rounded the times to seconds
        // would fail here. Times that were never set must come back unset too, such as the clear
        // time of row 1.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(after.at(i).description, before.at(i).description);
            QCOMPARE(after.at(i).value, before.at(i).value);
            QCOMPARE(after.at(i).setTime, before.at(i).setTime);
            QCOMPARE(after.at(i).clearTime, before.at(i).clearTime);
            QCOMPARE(after.at(i).ackTime, before.at(i).ackTime);
        }
        QVERIFY(after.at(0).isAcknowledged() && !after.at(0).isActive());
        QVERIFY(!after.at(1).isAcknowledged() && after.at(1).isActive());
        // Still above the limit: the same occurrence, no new row.
        second.handler->updateValue(95);
        QCOMPARE(second.group->rowCount(), 2);
        // Clears the alarm raised in the previous run: row 1 is completed in place and the count
        // stays at 2.
        second.handler->updateValue(5);
        QCOMPARE(second.group->rowCount(), 2);
        QVERIFY(!second.group->getRows().at(1).isActive());
        QVERIFY(fixture.flush());
    }
    fixture.restart();
    AlarmSetup third;
    // The third run shows that completing a restored row was itself saved: there are still two
    // rows, and the second is no longer active.
    QCOMPARE(third.group->fetchSavedAlarmData(), 2);
    QVERIFY(!third.group->getRows().at(1).isActive());

    // A group whose events are not saved keeps nothing.
    AlarmSetup unsaved(false);
    QVERIFY(!unsaved.group->isSavingToDb());
}

void tst_Storage::loggedRowsSurviveRestartWithinBlocks_data()
{
    // This test needs the model name as a second column, so it adds its own rows instead of using
    // addBackendRows().
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("model");
    QTest::addRow("sqlite") << QStringLiteral("sqlite") << QStringLiteral("line1");
    // A name from the project is a bound value: quotes and statement text stay a name.
    QTest::addRow("sqlite, name with SQL in it") << QStringLiteral("sqlite") << QStringLiteral("a'); drop table log_value; --");
    QTest::addRow("postgresql, name with SQL in it") << QStringLiteral("postgresql") << QStringLiteral("a'); drop table log_value; --");
}

// Two blocks of three samples: eight samples keep the blocks of samples 3..5 and 6..7, in
// memory and in the database, and the numbering goes on after the restart.
void tst_Storage::loggedRowsSurviveRestartWithinBlocks()
{
    QFETCH(QString, model);
    StorageFixture fixture;
    USE_BACKEND(fixture)
    fixture.start();
    QList<DataLoggerRow> before;
    {
        // The model has to exist before initializeAllStorage(), which ties it to the database;
        // isStoring() confirms that.
        LoggerSetup first(model);
        StorageWatcher::instance()->initializeAllStorage();
        QVERIFY(first.model->isStoring());
        // Sample n belongs to block n / 3. Sample 6 opens the third block, and as two are allowed,
        // the block of 0..2 goes. That leaves 3 to 7, five rows. The text holds a comma and quotes
        // on purpose.
        for (int i = 0; i < 8; ++i)
            first.sample(20.5 + i, QStringLiteral("fill, \"%1\"").arg(i));
        before = first.model->getRows();
        QCOMPARE(sampleNumbers(before), QList<qint64>({ 3, 4, 5, 6, 7 }));
        QVERIFY(fixture.flush());
        // Read from the database, while getRows() shows the rows in memory. The range runs from
        // the epoch to a time taken after the flush, so it covers all the samples.
        QCOMPARE(sampleNumbers(first.model->readStoredRows(QDateTime::fromMSecsSinceEpoch(0), QDateTime::currentDateTime())),
                 sampleNumbers(before));
    }
    fixture.restart();
    LoggerSetup second(model);
    StorageWatcher::instance()->initializeAllStorage();
    // Nothing has been sampled in this run yet: these rows were loaded from the database.
    const QList<DataLoggerRow> after = second.model->getRows();
    QCOMPARE(sampleNumbers(after), sampleNumbers(before));
    for (int i = 0; i < after.size(); ++i) {
        // The numbers 20.5 to 27.5 are exact in a float, so comparing for equality is sound after
        // the way through the database.
        QCOMPARE(after.at(i).time, before.at(i).time);
        QCOMPARE(after.at(i).values, before.at(i).values);
    }
    // Sample 9 opens the block of 9..11: the block of 3..5 goes.
    second.sample(1, QString());
    // The call before this one was sample 8, which completed the block of 6..8. Had the numbering
    // begun again at 0, the list below would differ.
    second.sample(2, QString());
    QCOMPARE(sampleNumbers(second.model->getRows()), QList<qint64>({ 6, 7, 8, 9 }));
    QVERIFY(fixture.flush());
    // The database has dropped the old block as well, not just the list in memory.
    QCOMPARE(sampleNumbers(second.model->readStoredRows(QDateTime::fromMSecsSinceEpoch(0), QDateTime::currentDateTime())),
             QList<qint64>({ 6, 7, 8, 9 }));
}

void tst_Storage::retainedTagsSurviveRestart_data()
{
    addBackendRows();
}

// Tags marked "save" come back with their last value, others with their initial one; a
// burst of changes is written once.
void tst_Storage::retainedTagsSurviveRestart()
{
    StorageFixture fixture;
    USE_BACKEND(fixture)
    fixture.start();
    // Makes new objects with the same definitions for each run, so the second run starts from the
    // initial values and anything else must come from the storage. The fourth argument is the
    // "save" mark: set for setpoint and pump, not for scratch.
    auto makeTags = [] {
        QVariant one(1.0), two(2.0), off(false);
        return QList<Tag*> {
            new AnalogTag(QStringLiteral("setpoint"), TagDataType::Float, one, true, QString(), -1000, 1000, false, false, 1, 0),
            new AnalogTag(QStringLiteral("scratch"), TagDataType::Float, two, false, QString(), -1000, 1000, false, false, 1, 0),
            new DigitalTag(QStringLiteral("pump"), TagDataType::Bool, off, true, QString()),
        };
    };
    {
        TagManager tags;
        tags.init(makeTags());
        StorageWatcher::instance()->initializeAllStorage();
        // A hundred changes in a row, from 0.25 to 99.25. The quarter is exact in a float, so the
        // last value can be compared exactly.
        for (int i = 0; i < 100; ++i)
            tags.getTag(QStringLiteral("setpoint"))->setValue(i + 0.25);
        tags.getTag(QStringLiteral("pump"))->setValue(true);
        tags.getTag(QStringLiteral("scratch"))->setValue(7);
        QCoreApplication::processEvents();
        // Two writes in all: one for the last setpoint and one for the pump. The burst is merged
        // and scratch adds nothing. QTRY waits for it, because the commit happens later than the
        // change.
        QTRY_COMPARE(StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory)->committedWrites(), qint64(2));
    }
    fixture.restart();
    TagManager tags;
    // The values are back as soon as the tags are registered, before anyone subscribes.
    tags.init(makeTags());
    QCOMPARE(tags.attachStorage(), 0);
    QCOMPARE(tags.getTag(QStringLiteral("setpoint"))->getValue().toDouble(), 99.25);
    QCOMPARE(tags.getTag(QStringLiteral("pump"))->getValue().toBool(), true);
    // It was set to 7 before the restart, but is not saved and has its initial value again.
    QCOMPARE(tags.getTag(QStringLiteral("scratch"))->getValue().toDouble(), 2.0);
}

void tst_Storage::trendHistorySurvivesRestart_data()
{
    addBackendRows();
}

// A trend that keeps its data shows its past after a restart, on its own medium.
void tst_Storage::trendHistorySurvivesRestart()
{
    StorageFixture fixture;
    USE_BACKEND(fixture)
    fixture.start();
    const auto makeTrend = [](PersistentTrendManager& manager) { return keptTrend(manager, PersistentDataHandler::USB); };
    // Two pages with a trend of the same name: each keeps its own samples.
    QVector<QPointF> before[2];
    {
        PersistentTrendManager manager;
        QScopedPointer<TrendContainer> first(makeTrend(manager));
        QScopedPointer<TrendContainer> second(makeTrend(manager));
        StorageWatcher::instance()->initializeAllStorage();
        for (int i = 0; i < 3; ++i) {
            first->getTrendTags().first()->setValue(10.5 * i);
            second->getTrendTags().first()->setValue(100 + i);
            first->sample();
            second->sample();
            QThread::msleep(2);
        }
        before[0] = first->getTrendTags().first()->getSamples();
        before[1] = second->getTrendTags().first()->getSamples();
        QCOMPARE(before[0].size(), 3);
        QVERIFY(fixture.flush());
    }
    fixture.restart();
    PersistentTrendManager manager;
    QScopedPointer<TrendContainer> first(makeTrend(manager));
    QScopedPointer<TrendContainer> second(makeTrend(manager));
    StorageWatcher::instance()->initializeAllStorage();
    QCOMPARE(first->getTrendTags().first()->getSamples(), before[0]);
    QCOMPARE(second->getTrendTags().first()->getSamples(), before[1]);
}

void tst_Storage::csvFilePerLogMode_data()
{
    // The enums travel through the table as int and are cast back in the test.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("medium");
    QTest::addColumn<QList<QDateTime>>("times");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<int>>("rowsPerFile");
    const QDateTime lastOfMarch(QDate(2026, 3, 31), QTime(23, 59, 58));
    // 23:59:58 and 23:59:59 on 31 March, then 00:00:01 on 1 April: a file per day gets two rows
    // and one row.
    const QList<QDateTime> acrossMidnight { lastOfMarch, lastOfMarch.addSecs(1), lastOfMarch.addSecs(3) };
    // 23:59:59 on 31 March, 00:00:01 on 1 April and 23:59:58 on 14 April: a file per month gets
    // one row and two rows.
    const QList<QDateTime> acrossMonth { lastOfMarch.addSecs(1), lastOfMarch.addSecs(3), lastOfMarch.addDays(14) };
    QTest::addRow("per day, internal memory") << int(DataLoggerModel::CSVFilePerDay) << int(DataLoggerModel::CSVInternalMemory)
                                              << acrossMidnight << QStringList { "line1_20260331.csv", "line1_20260401.csv" }
                                              << QList<int> { 2, 1 };
    QTest::addRow("per month, USB") << int(DataLoggerModel::CSVFilePerMonth) << int(DataLoggerModel::CSVUSB) << acrossMonth
                                    << QStringList { "line1_202603.csv", "line1_202604.csv" } << QList<int> { 1, 2 };
    // One file for the run, named after its first time, 23:59:59 on 31 March, although the other
    // two samples fall in April.
    QTest::addRow("per start-up, SD card") << int(DataLoggerModel::CSVFilePerStartup) << int(DataLoggerModel::CSVSD) << acrossMonth
                                           << QStringList { "line1_20260331-235959.csv" } << QList<int> { 3 };
}

// Each file starts with the display names and holds the samples of its day, month or run.
void tst_Storage::csvFilePerLogMode()
{
    QFETCH(int, mode);
    QFETCH(int, medium);
    QFETCH(QList<QDateTime>, times);
    QFETCH(QStringList, files);
    QFETCH(QList<int>, rowsPerFile);
    StorageFixture fixture;
    fixture.start();
    LoggerSetup logger(QStringLiteral("line1"), 0, 0);
    logger.model->setLogAsCSV(true);
    logger.model->setCSVStorageType(DataLoggerModel::CSVStorageType(medium));
    logger.model->setCSVLogMode(DataLoggerModel::CSVLogMode(mode));
    // Set to the first time before the storage is initialized, so that a reading of the clock
    // during start-up gives the expected date as well.
    QDateTime now = times.first();
    // The clock captures now by reference: assigning to it in the loop below moves the model's
    // time without waiting. It must outlive the sampling.
    logger.model->setClock([&now] { return now; });
    StorageWatcher::instance()->initializeAllStorage();
    for (const QDateTime& time : times) {
        now = time;
        logger.sample(1.25, QStringLiteral("ok"));
    }
    QVERIFY(fixture.flush());
    // The cast from the CSV medium to the storage type relies on both enums using the same numbers
    // for the same medium; changing one means changing the other.
    const QDir csv(QDir(fixture.folder(PersistentDataHandler::StorageType(medium))).filePath(QStringLiteral("csv")));
    // Sorted by name, which for these dates is also by time, so that files and rowsPerFile can be
    // matched by index.
    QCOMPARE(csv.entryList(QDir::Files, QDir::Name), files);
    // A medium that only takes CSV files gets no database.
    if (medium != DataLoggerModel::CSVInternalMemory)
        QVERIFY(QDir(fixture.folder(PersistentDataHandler::StorageType(medium))).entryList({ QStringLiteral("*.sqlite*") }).isEmpty());
    for (int i = 0; i < files.size(); ++i) {
        const QStringList lines = fileLines(csv.filePath(files.at(i)));
        // value(0) gives an empty string when the file has no lines, so the comparison fails
        // instead of reading past the end.
        QCOMPARE(lines.value(0), QStringLiteral("Time,Temperature,\"Level, tank 1\""));
        // One line less than the file has, for the header.
        QCOMPARE(lines.size() - 1, rowsPerFile.at(i));
        // 1.25 lies exactly halfway between 1.2 and 1.3 and is exact in binary, so either is
        // right, depending on how the formatting rounds a tie.
        QVERIFY2(lines.value(1).endsWith(QLatin1String(",1.3,ok")) || lines.value(1).endsWith(QLatin1String(",1.2,ok")),
                 qPrintable(lines.value(1)));
    }
}

// A stick that is not plugged in: one warning, the lines wait, and go out once it is there.
void tst_Storage::missingMediumIsWrittenWhenItAppears()
{
    StorageFixture fixture;
    // Named but not created: the absent folder stands for the absent stick.
    const QString stick = fixture.root.filePath(QStringLiteral("stick"));
    fixture.settings.directories.insert(PersistentDataHandler::USB, stick);
    // Collecting starts before the fixture does, so that a warning given during start-up is
    // counted too.
    StorageWarnings warnings;
    fixture.start();
    LoggerSetup logger(QStringLiteral("line1"), 0, 0);
    logger.model->setLogAsCSV(true);
    logger.model->setCSVStorageType(DataLoggerModel::CSVUSB);
    logger.model->setCSVLogMode(DataLoggerModel::CSVFilePerStartup);
    StorageWatcher::instance()->initializeAllStorage();
    for (int i = 0; i < 3; ++i)
        logger.sample(i, QStringLiteral("x"));
    StorageMedium* usb = StorageWatcher::instance()->medium(PersistentDataHandler::USB);
    // The flush reports failure because the lines are still waiting.
    QVERIFY(!usb->flush());
    QCOMPARE(usb->state(), StorageMedium::Missing);
    QCOMPARE(warnings.matching(QStringLiteral("USB storage is missing")).size(), 1);
    // Creating the folder is what plugging in the stick would do.
    QVERIFY(QDir().mkpath(stick));
    // Four lines: the header and the three samples taken while the stick was away. The medium
    // notices the folder by itself some time later, so this polls.
    QTRY_COMPARE(fileLines(logger.model->getCSVFilePath()).size(), 4);
    QCOMPARE(usb->state(), StorageMedium::Ready);
    QCOMPARE(warnings.matching(QStringLiteral("USB storage is missing")).size(), 1);
}

// A medium that takes no writes stops the CSV output with one warning, not one per sample.
void tst_Storage::readOnlyMediumWarnsOnce()
{
    StorageFixture fixture;
    const QString card = fixture.folder(PersistentDataHandler::SD);
    bool mounted = false;
    if (getuid() == 0) {
        // Permissions do not stop root: a read-only file system does.
        mounted = QProcess::execute(QStringLiteral("mount"), { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                              QStringLiteral("ro,size=64k"), QStringLiteral("orvan-test"), card }) == 0;
        if (!mounted)
            QSKIP("running as root without the right to mount a read-only file system");
    } else {
        QVERIFY(QFile::setPermissions(card, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    auto unmount = qScopeGuard([&] {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), { card });
    });
    fixture.settings.minimumFreeBytes = 0;
    StorageWarnings warnings;
    fixture.start();
    LoggerSetup logger(QStringLiteral("line1"), 0, 0);
    logger.model->setLogAsCSV(true);
    logger.model->setCSVStorageType(DataLoggerModel::CSVSD);
    logger.model->setCSVLogMode(DataLoggerModel::CSVFilePerDay);
    StorageWatcher::instance()->initializeAllStorage();
    for (int i = 0; i < 5; ++i) {
        logger.sample(i, QStringLiteral("x"));
        StorageWatcher::instance()->medium(PersistentDataHandler::SD)->flush();
    }
    QCOMPARE(StorageWatcher::instance()->medium(PersistentDataHandler::SD)->state(), StorageMedium::Unwritable);
    // Said as what it is, not as a file that is not there.
    QCOMPARE(warnings.matching(QStringLiteral("SD card is read-only")).size(), 1);
    QCOMPARE(warnings.matching(QStringLiteral("No such file")).size(), 0);
    // The database on the internal medium goes on.
    QVERIFY(StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory)->flush());
    QCOMPARE(logger.model->readStoredRows(QDateTime::fromMSecsSinceEpoch(0), QDateTime::currentDateTime()).size(), 5);
    StorageWatcher::instance()->close();
}

// Below its free-space limit a medium stops with one warning and keeps the rows; with space
// back they are all written.
void tst_Storage::fullMediumStopsAndResumes()
{
    StorageFixture fixture;
    // No volume has this much free space, so the medium is below its limit from the start, without
    // having to be filled.
    fixture.settings.minimumFreeBytes = std::numeric_limits<qint64>::max();
    StorageWarnings warnings;
    fixture.start();
    LoggerSetup logger(QStringLiteral("line1"), 0, 0);
    StorageWatcher::instance()->initializeAllStorage();
    StorageMedium* internal = StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory);
    // In a chroot the mount table does not name the medium's volume, so its free space is
    // unknown and never short.
    if (!QStorageInfo(internal->directory()).isValid())
        QSKIP("the free space of the medium's volume cannot be read here");
    // Twenty attempts, each with a flush of its own, and still one warning and no write committed.
    for (int i = 0; i < 20; ++i) {
        logger.sample(i, QStringLiteral("x"));
        internal->flush();
    }
    QCOMPARE(internal->state(), StorageMedium::Full);
    QCOMPARE(internal->committedWrites(), qint64(0));
    QCOMPARE(warnings.matching(QStringLiteral("is full")).size(), 1);
    internal->setMinimumFreeBytes(0);
    // Polls because the medium may not look at its free space again at once. A successful flush
    // means that the waiting rows are written.
    QTRY_VERIFY(internal->flush());
    QCOMPARE(sampleNumbers(logger.model->readStoredRows(QDateTime::fromMSecsSinceEpoch(0), QDateTime::currentDateTime())).size(), 20);
    QCOMPARE(warnings.matching(QStringLiteral("is full")).size(), 1);
}

void tst_Storage::unusableDatabaseIsMovedAside_data()
{
    // fault selects how the file is spoilt, and reason is the part of the warning that must appear
    // exactly once.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addRow("not a database") << QStringLiteral("text") << QStringLiteral("is not a database");
    QTest::addRow("damaged pages") << QStringLiteral("damage") << QStringLiteral("is damaged");
    QTest::addRow("newer schema") << QStringLiteral("newer") << QStringLiteral("written by a newer version");
    // The writer leaves this note when it meets damage in a file too large to check at start.
    QTest::addRow("found damaged by the writer") << QStringLiteral("marker") << QStringLiteral("found damaged while writing");
}

// The file is kept byte for byte under a time-stamped name, the reason is warned about, and
// a new database takes the history from now on.
void tst_Storage::unusableDatabaseIsMovedAside()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    StorageFixture fixture;
    const QString file = fixture.databaseFile();
    if (fault == QLatin1String("text")) {
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        // 12 bytes repeated 500 times make 6000, well beyond the header a database would begin
        // with. The file is closed at the end of this block, so it is complete when it is read
        // below.
        text.write(QByteArray("Time,Level\r\n").repeated(500));
    } else {
        fixture.start();
        {
            LoggerSetup logger(QStringLiteral("line1"), 0, 0);
            StorageWatcher::instance()->initializeAllStorage();
            // Enough rows for the file to exceed six pages of 4096 bytes, which the damage below
            // needs.
            for (int i = 0; i < 500; ++i)
                logger.sample(i, QStringLiteral("a long enough text to fill a few pages of the database"));
            QVERIFY(fixture.flush());
        }
        // The database is closed first, so the changes below are made to a file nobody has open.
        StorageWatcher::instance()->close();
        if (fault == QLatin1String("newer")) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE schema_version SET version = 99")));
            db.close();
            // Drops the last handle on the connection; removeDatabase() would otherwise warn that
            // it is still in use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
        } else if (fault == QLatin1String("marker")) {
            // An empty file beside the database is enough: its presence is the note, and the
            // database itself is left whole.
            QFile marker(file + QStringLiteral(".damaged"));
            QVERIFY(marker.open(QIODevice::WriteOnly));
        } else {
            QFile pages(file);
            QVERIFY(pages.open(QIODevice::ReadWrite));
            QVERIFY(pages.size() > 6 * 4096);
            // Overwrites bytes 8192 to 20479, the third to fifth page at 4096 bytes each. The
            // first page with the header stays as it was, so the file is still taken for a
            // database, but a damaged one.
            pages.seek(2 * 4096);
            pages.write(QByteArray(3 * 4096, '\xa5'));
        }
    }
    // The contents are taken before the start, to compare with the file that was put aside.
    QFile original(file);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();

    StorageWarnings warnings;
    fixture.start();
    StorageMedium* internal = StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory);
    QCOMPARE(warnings.matching(reason).size(), 1);
    QVERIFY(internal->hasDatabase());
    const QStringList aside = QDir(fixture.folder(PersistentDataHandler::InternalMemory))
                                      .entryList({ QFileInfo(file).fileName() + QStringLiteral(".unusable-*") }, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(QDir(fixture.folder(PersistentDataHandler::InternalMemory)).filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
    // The note has to go along with the old file, or it would speak against the new database at
    // the next start.
    QVERIFY(!QFile::exists(file + QStringLiteral(".damaged")));
    LoggerSetup logger(QStringLiteral("line1"), 0, 0);
    StorageWatcher::instance()->initializeAllStorage();
    // None of the 500 earlier samples appear: the new database begins empty.
    QCOMPARE(logger.model->getRowCount(), 0);
    logger.sample(1, QStringLiteral("new"));
    QVERIFY(fixture.flush());
    QCOMPARE(logger.model->readStoredRows(QDateTime::fromMSecsSinceEpoch(0), QDateTime::currentDateTime()).size(), 1);
}

// A database that another program holds locked is not to blame: it stays where it is and
// this run keeps no history there.
void tst_Storage::lockedDatabaseIsLeftInPlace()
{
    StorageFixture fixture;
    // A first start creates the database with its schema_version table, which the lock below
    // needs.
    fixture.start();
    QVERIFY(StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory)->hasDatabase());
    StorageWatcher::instance()->close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(fixture.databaseFile());
        QVERIFY(db.open());
        QSqlQuery query(db);
        // In SQLite's WAL mode BEGIN EXCLUSIVE alone still lets other connections read; the
        // exclusive locking mode shuts them out as well.
        QVERIFY(query.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
        QVERIFY(query.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        // A real write makes sure that the lock is held on the file. It is rolled back at the end.
        QVERIFY(query.exec(QStringLiteral("UPDATE schema_version SET version = 1")));
        StorageWarnings warnings;
        fixture.start();
        StorageMedium* internal = StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory);
        QVERIFY(!internal->hasDatabase());
        QCOMPARE(warnings.matching(QStringLiteral("locked")).size(), 1);
        QCOMPARE(warnings.matching(QStringLiteral("moved")).size(), 0);
        // The storage is closed while the lock is still in place, so it has no chance to open the
        // database after all.
        StorageWatcher::instance()->close();
        query.exec(QStringLiteral("ROLLBACK"));
    }
    // Outside the block, where the query and the handle that used this connection are already
    // gone.
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    const QStringList files = QDir(fixture.folder(PersistentDataHandler::InternalMemory)).entryList(QDir::Files);
    QVERIFY2(files.filter(QStringLiteral("unusable")).isEmpty(), qPrintable(files.join(QLatin1Char(' '))));
}

// A server whose tables are of a newer version is left alone: no history, and why.
void tst_Storage::newerServerSchemaKeepsNoHistory()
{
    if (!postgresProblem.isEmpty())
        QSKIP(qPrintable(QStringLiteral("No PostgreSQL server could be started: ") + postgresProblem));
    StorageFixture fixture;
    fixture.settings.databaseUrl = postgres.url();
    fixture.start();
    QVERIFY(StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory)->hasDatabase());
    StorageWatcher::instance()->close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("tamper"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(postgres.serverPort());
        db.setUserName(QStringLiteral("orvan"));
        db.setDatabaseName(QStringLiteral("orvan"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("UPDATE schema_version SET version = 99")));
        // Back to the version the tables are at, so that later tests migrate nothing again.
        auto restore = qScopeGuard([&] {
            query.exec(QStringLiteral("UPDATE schema_version SET version = %1").arg(StorageSchema::currentVersion()));
        });
        StorageWarnings warnings;
        fixture.start();
        StorageMedium* internal = StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory);
        QVERIFY(!internal->hasDatabase());
        QCOMPARE(internal->state(), StorageMedium::DatabaseFailed);
        QCOMPARE(warnings.matching(QStringLiteral("written by a newer version")).size(), 1);
        StorageWatcher::instance()->close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
}

// The database keeps the events a restart reads back, not every event ever raised.
void tst_Storage::oldAlarmEventsAreDropped()
{
    // With a maximum of 10000 this makes 11001 events, numbered 0 to 11000, so the last of them is
    // the one that sets off the pruning.
    constexpr int Raised = AlarmSummaryGroup::MaximumSavedRows + 1001;
    StorageFixture fixture;
    fixture.start();
    {
        AlarmSetup first;
        // The slot is called directly, as the handler's signal would do. No alarm is active before
        // it, so each call makes an event of its own.
        for (int i = 0; i < Raised; ++i)
            first.group->createAlarmClearedRow(QVariantMap { { "handlerIndex", 0 }, { "time", QDateTime::currentDateTime() } });
        QVERIFY(fixture.flush());
    }
    fixture.restart();
    {
        AlarmSetup second;
        QCOMPARE(second.group->fetchSavedAlarmData(), AlarmSummaryGroup::MaximumSavedRows);
        // The newest 10000 of 11001 events are read back, so the oldest row shown is number 1001.
        QCOMPARE(second.group->getRows().first().sequence, qint64(Raised - AlarmSummaryGroup::MaximumSavedRows));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(fixture.databaseFile());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT min(seq), count(*) FROM alarm_event")) && query.next());
        // Pruned when event 11000 was written: everything before event 1000 went.
        QCOMPARE(query.value(0).toInt(), 1000);
        // 10001 rows, one more than a restart reads: the table is pruned from time to time, not at
        // each event, and may hold more than the maximum in between.
        QCOMPARE(query.value(1).toInt(), Raised - 1000);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
}

// A writer killed with SIGKILL while logging: the database opens as it is, every sample it
// reported committed is there, every sample there is whole, and the CSV file holds whole rows.
void tst_Storage::killedWriterLosesNoCommittedRow()
{
    StorageFixture fixture;
    QProcess child;
    // The environment set on a QProcess replaces the inherited one, so it starts as a copy; the
    // child still needs things such as library paths.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVAN_STORAGE_WRITER"), fixture.folder(PersistentDataHandler::InternalMemory));
    environment.insert(QStringLiteral("ORVAN_STORAGE_WRITER_UUID"), fixture.settings.projectUuid);
    child.setProcessEnvironment(environment);
    // Starts this same program again. The variable set above makes main() run the writer instead
    // of the tests.
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted());
    qint64 reported = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    // Waits for 300 reported samples, but for 30 seconds at most. Whole lines only are read, so a
    // count cut in half by the pipe is never parsed.
    while (reported < 300 && elapsed.elapsed() < 30000) {
        child.waitForReadyRead(100);
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            // "committed " has ten characters and the number follows. The latest count replaces
            // the one before.
            if (line.startsWith("committed "))
                reported = line.mid(10).toLongLong();
        }
    }
    QVERIFY2(reported >= 300, "the writer committed too little in 30 s");
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(10000));
    // Shows that the child was ended by the signal and had not stopped by itself earlier.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    StorageWarnings warnings;
    fixture.start();
    DataLoggerManager manager;
    auto* model = new DataLoggerModel(QStringLiteral("kill"), PersistentDataHandler::InternalMemory);
    // The same columns in the same order as in the writer, so that values.at(i) is column i.
    for (int i = 0; i < KillTestColumns; ++i)
        model->addTagname(QStringLiteral("tag%1").arg(i));
    manager.addModel(model);
    StorageWatcher::instance()->initializeAllStorage();
    QVERIFY(StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory)->hasDatabase());
    QCOMPARE(warnings.matching(QStringLiteral("moved")).size(), 0);
    const QList<DataLoggerRow> rows = model->readStoredRows(QDateTime::fromMSecsSinceEpoch(0), QDateTime::currentDateTime());
    // At least as many, not exactly: the child goes on committing between its last report read
    // here and the kill.
    QVERIFY2(rows.size() >= reported, qPrintable(QStringLiteral("%1 rows, %2 reported").arg(rows.size()).arg(reported)));
    for (int n = 0; n < rows.size(); ++n) {
        // Numbered from 0 without a gap, and each row has all its values: row 3 must hold 300 to
        // 309.
        QCOMPARE(rows.at(n).sample, qint64(n));
        for (int i = 0; i < KillTestColumns; ++i)
            QCOMPARE(rows.at(n).values.at(i).toDouble(), double(n * 100 + i));
    }
    const QStringList csv = QDir(QDir(fixture.folder(PersistentDataHandler::InternalMemory)).filePath(QStringLiteral("csv")))
                                    .entryList(QDir::Files);
    QCOMPARE(csv.size(), 1);
    const QStringList lines = fileLines(QDir(fixture.folder(PersistentDataHandler::InternalMemory)).filePath(QStringLiteral("csv/") + csv.first()));
    // More than the header alone. If the last row were cut off, fileLines() would return its
    // single marker line and this would fail.
    QVERIFY(lines.size() > 1);
    for (const QString& line : lines)
        QCOMPARE(line.count(QLatin1Char(',')), KillTestColumns);
}

namespace {

QList<Tag*> retainedSetpoint()
{
    QVariant one(1.0);
    return { new AnalogTag(QStringLiteral("setpoint"), TagDataType::Float, one, true, QString(), -1000, 1000, false, false, 1, 0) };
}

QList<DataLoggerRow> storedRows(const LoggerSetup& logger)
{
    return logger.model->readStoredRows(QDateTime::fromMSecsSinceEpoch(0), QDateTime::currentDateTime().addSecs(10));
}

} // namespace

void tst_Storage::startupFaultOverwritesNothing_data()
{
    addBackendRows();
}

// The database cannot be opened at the start (SQLite: another program holds it locked;
// PostgreSQL: the server is down). Rows are kept meanwhile; once it opens the retained value
// stored before wins over the one taken since, the rows logged meanwhile are numbered after
// the stored ones, and nothing is lost.
void tst_Storage::startupFaultOverwritesNothing()
{
    QFETCH(QString, backend);
    StorageFixture fixture;
    USE_BACKEND(fixture)
    const bool sqlite = backend == QLatin1String("sqlite");
    fixture.start();
    QList<double> storedTrend;
    {
        TagManager tags;
        tags.init(retainedSetpoint());
        LoggerSetup first(QStringLiteral("line1"), 0, 0);
        PersistentTrendManager trends;
        QScopedPointer<TrendContainer> trend(keptTrend(trends, PersistentDataHandler::InternalMemory));
        StorageWatcher::instance()->initializeAllStorage();
        // The trend starts logging (a first sample) once events are processed.
        QCoreApplication::processEvents();
        tags.getTag(QStringLiteral("setpoint"))->setValue(16);
        for (int i = 0; i < 3; ++i) {
            first.sample(i, QStringLiteral("before"));
            sampleTrend(*trend, i);
        }
        storedTrend = trendValues(*trend);
        // Three rows of two values, the retained value, the trend's samples and its pruning.
        QTRY_VERIFY(fixture.flush()
                    && StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory)->committedWrites()
                            == 8 + storedTrend.size());
    }
    StorageWatcher::instance()->close();

    QSqlDatabase holder;
    if (sqlite) {
        holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(fixture.databaseFile());
        QVERIFY(holder.open());
        QSqlQuery lock(holder);
        QVERIFY(lock.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(lock.exec(QStringLiteral("UPDATE schema_version SET version = version")));
    } else {
        postgres.stop();
    }
    auto release = [&] {
        if (sqlite) {
            holder.close();
            holder = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        } else if (postgres.serverPort() != 0) {
            postgresProblem = postgres.resume();
        }
    };
    auto released = qScopeGuard(release);

    StorageWarnings warnings;
    fixture.start();
    TagManager tags;
    tags.init(retainedSetpoint());
    LoggerSetup second(QStringLiteral("line1"), 0, 0);
    PersistentTrendManager trends;
    QScopedPointer<TrendContainer> trend(keptTrend(trends, PersistentDataHandler::InternalMemory));
    StorageWatcher::instance()->initializeAllStorage();
    QCoreApplication::processEvents();
    StorageMedium* internal = StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory);
    QVERIFY(!internal->hasDatabase());
    QCOMPARE(warnings.matching(QStringLiteral("cannot be opened yet")).size(), 1);
    // What the panel computes from its start values meanwhile.
    tags.getTag(QStringLiteral("setpoint"))->setValue(9);
    for (int i = 0; i < 5; ++i) {
        second.sample(10 + i, QStringLiteral("meanwhile"));
        sampleTrend(*trend, 10 + i);
    }
    QTest::qWait(1500);
    QVERIFY(!internal->hasDatabase());
    const QList<double> trendMeanwhile = trendValues(*trend);
    QVERIFY(trendMeanwhile.endsWith(14));

    released.dismiss();
    release();
    QVERIFY2(postgresProblem.isEmpty(), qPrintable(postgresProblem));
    QTRY_VERIFY_WITH_TIMEOUT(internal->hasDatabase(), 20000);
    QCOMPARE(tags.getTag(QStringLiteral("setpoint"))->getValue().toDouble(), 16.0);
    QTRY_VERIFY(fixture.flush());
    const QList<DataLoggerRow> rows = storedRows(second);
    QCOMPARE(sampleNumbers(rows), QList<qint64>({ 0, 1, 2, 3, 4, 5, 6, 7 }));
    QCOMPARE(rows.at(2).values.at(1).toString(), QStringLiteral("before"));
    QCOMPARE(rows.at(3).values.at(0).toDouble(), 10.0);
    QCOMPARE(sampleNumbers(second.model->getRows()), sampleNumbers(rows));
    QCOMPARE(internal->droppedRows(), qint64(0));
    QCOMPARE(warnings.matching(QStringLiteral("retained values restored")).size(), 1);
    // The trend shows the stored samples in front of those taken meanwhile.
    const QList<double> trendSeen = storedTrend + trendMeanwhile;
    QCOMPARE(trendValues(*trend), trendSeen);
    // What the panel keeps from now on is what the next start gets back.
    second.sample(20, QStringLiteral("after"));
    QVERIFY(fixture.flush());
    fixture.restart();
    TagManager again;
    again.init(retainedSetpoint());
    LoggerSetup third(QStringLiteral("line1"), 0, 0);
    PersistentTrendManager thirdTrends;
    QScopedPointer<TrendContainer> thirdTrend(keptTrend(thirdTrends, PersistentDataHandler::InternalMemory));
    StorageWatcher::instance()->initializeAllStorage();
    QCOMPARE(trendValues(*thirdTrend), trendSeen);
    QCOMPARE(again.getTag(QStringLiteral("setpoint"))->getValue().toDouble(), 16.0);
    QCOMPARE(sampleNumbers(storedRows(third)), QList<qint64>({ 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
}

void tst_Storage::panelsKeepTheirOwnRows_data()
{
    addBackendRows();
}

// Two panels of one project share one database: each gets back its own rows, numbers and
// retained values; an export of every panel shows all rows, one panel after the other.
void tst_Storage::panelsKeepTheirOwnRows()
{
    StorageFixture fixture;
    USE_BACKEND(fixture)
    const QStringList panels { QStringLiteral("line-a"), QStringLiteral("line-b") };
    for (int round = 0; round < 2; ++round) {
        for (int p = 0; p < panels.size(); ++p) {
            fixture.settings.panelId = panels.at(p);
            fixture.restart();
            TagManager tags;
            tags.init(retainedSetpoint());
            LoggerSetup logger(QStringLiteral("line1"), 0, 0);
            StorageWatcher::instance()->initializeAllStorage();
            const double own = 100 * (p + 1);
            QCOMPARE(tags.getTag(QStringLiteral("setpoint"))->getValue().toDouble(), round == 0 ? 1.0 : own + round - 1);
            tags.getTag(QStringLiteral("setpoint"))->setValue(own + round);
            for (int i = 0; i < 2 + p; ++i)
                logger.sample(own + i, panels.at(p));
            QCoreApplication::processEvents();
            StorageWatcher::instance()->close();
            QTRY_VERIFY(true);
        }
    }
    fixture.settings.panelId = panels.first();
    fixture.restart();
    LoggerSetup logger(QStringLiteral("line1"), 0, 0);
    StorageWatcher::instance()->initializeAllStorage();
    QCOMPARE(sampleNumbers(storedRows(logger)), QList<qint64>({ 0, 1, 2, 3 }));
    QList<QPair<QString, qint64>> all;
    QVERIFY(logger.model->forEachStoredRow(QDateTime::fromMSecsSinceEpoch(0), QDateTime::currentDateTime().addSecs(10),
                                           StorageMedium::AllPanels, [&](const QString& panel, const DataLoggerRow& row) {
                                               QCOMPARE(row.values.at(1).toString(), panel);
                                               all.append({ panel, row.sample });
                                           }));
    const QList<QPair<QString, qint64>> expected { { panels.at(0), 0 }, { panels.at(0), 1 }, { panels.at(0), 2 }, { panels.at(0), 3 },
                                                   { panels.at(1), 0 }, { panels.at(1), 1 }, { panels.at(1), 2 },
                                                   { panels.at(1), 3 }, { panels.at(1), 4 }, { panels.at(1), 5 } };
    QCOMPARE(all, expected);
}

// A database of the version before panels: its rows become those of the panel that opens it
// first, which reads them back and numbers on.
void tst_Storage::versionOneRowsBecomeTheMigratingPanels()
{
    StorageFixture fixture;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(fixture.databaseFile());
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const QString& sql : StorageSchema::migration(0))
            QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO schema_version VALUES (1)")));
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO log_value VALUES (?, 'line1', 0, 1000, 'temperature', 21.5, NULL)")));
        query.addBindValue(fixture.settings.projectUuid);
        QVERIFY(query.exec());
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO retained_tag VALUES (?, 'setpoint', '42', 1000)")));
        query.addBindValue(fixture.settings.projectUuid);
        QVERIFY(query.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    fixture.settings.panelId = QStringLiteral("line-a");
    fixture.start();
    TagManager tags;
    tags.init(retainedSetpoint());
    LoggerSetup logger(QStringLiteral("line1"), 0, 0);
    StorageWatcher::instance()->initializeAllStorage();
    QCOMPARE(tags.getTag(QStringLiteral("setpoint"))->getValue().toDouble(), 42.0);
    logger.sample(22, QString());
    QVERIFY(fixture.flush());
    const QList<DataLoggerRow> rows = storedRows(logger);
    QCOMPARE(sampleNumbers(rows), QList<qint64>({ 0, 1 }));
    QCOMPARE(rows.first().values.first().toDouble(), 21.5);
}

void tst_Storage::fullQueueDropsWholeOldestRows_data()
{
    QTest::addColumn<bool>("csv");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("report");
    QTest::addRow("database") << false << 10 << QStringLiteral("15 rows were lost, queued from ");
    // Each logged row is queued twice, as a database row and as a line of its CSV file.
    QTest::addRow("database and CSV") << true << 5 << QStringLiteral("20 rows and 20 file lines were lost, queued from ");
}

// A medium away for longer than its queue holds: the oldest rows go whole, the newest are
// written whole, and the warning says how many went and from when to when.
void tst_Storage::fullQueueDropsWholeOldestRows()
{
    QFETCH(bool, csv);
    QFETCH(int, kept);
    QFETCH(QString, report);
    StorageFixture fixture;
    const QString away = fixture.root.filePath(QStringLiteral("unmounted"));
    fixture.settings.directories.insert(PersistentDataHandler::InternalMemory, away);
    fixture.settings.maximumQueuedRows = 10;
    StorageWarnings warnings;
    fixture.start();
    LoggerSetup logger(QStringLiteral("line1"), 0, 0);
    logger.model->setLogAsCSV(csv);
    logger.model->setCSVLogMode(DataLoggerModel::CSVFilePerStartup);
    StorageWatcher::instance()->initializeAllStorage();
    for (int i = 0; i < 25; ++i)
        logger.sample(i, QStringLiteral("row %1").arg(i));
    StorageMedium* internal = StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory);
    // A batch the writer was trying when the rows came is back in the queue once it fails.
    QTRY_COMPARE(internal->droppedRows(), qint64(25 * (csv ? 2 : 1) - 10));
    QCOMPARE(warnings.matching(QStringLiteral("from now on the oldest rows are dropped")).size(), 1);
    QVERIFY(QDir().mkpath(away));
    QTRY_VERIFY_WITH_TIMEOUT(internal->hasDatabase(), 10000);
    QTRY_VERIFY(internal->flush());
    const QList<DataLoggerRow> rows = storedRows(logger);
    QCOMPARE(rows.size(), kept);
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i).values.at(0).toDouble(), double(25 - kept + i));
        QCOMPARE(rows.at(i).values.at(1).toString(), QStringLiteral("row %1").arg(25 - kept + i));
    }
    if (csv) {
        const QStringList lines = fileLines(logger.model->getCSVFilePath());
        QCOMPARE(lines.size(), 1 + kept);
        QVERIFY2(lines.last().endsWith(QStringLiteral("row 24")), qPrintable(lines.last()));
    }
    QTRY_COMPARE(warnings.matching(report).size(), 1);
}

// The database file is replaced while the panel runs (here by a file that is no database):
// the writer notices that the file is not the one it opened, says so, and writes into what
// is there now, checked as at a start.
void tst_Storage::replacedDatabaseIsOpenedAgain()
{
    StorageFixture fixture;
    StorageWarnings warnings;
    fixture.start();
    LoggerSetup logger(QStringLiteral("line1"), 0, 0);
    StorageWatcher::instance()->initializeAllStorage();
    logger.sample(1, QStringLiteral("first"));
    QVERIFY(fixture.flush());
    const QString file = fixture.databaseFile();
    // The file goes with its journal, as a copy of the database would.
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QVERIFY(!QFile::exists(file + suffix) || QFile::rename(file + suffix, file + QStringLiteral(".taken") + suffix));
    QFile garbage(file);
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(8192, 'x'));
    garbage.close();
    logger.sample(2, QStringLiteral("second"));
    QTRY_VERIFY(fixture.flush());
    QCOMPARE(warnings.matching(QStringLiteral("is not the file that was opened")).size(), 1);
    QCOMPARE(warnings.matching(QStringLiteral("moved to")).size(), 1);
    // The history read now is the new database's.
    QTRY_COMPARE(storedRows(logger).value(0).values.value(1).toString(), QStringLiteral("second"));
    QCOMPARE(storedRows(logger).size(), 1);
}

void tst_Storage::mediumPluggedBackGetsItsDatabase_data()
{
    QTest::addColumn<QString>("back");
    QTest::addColumn<QList<qint64>>("stored");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<qint64>("alarmEvent");
    // The stick taken out comes back (mounted again: another inode), another stick whose
    // database holds more rows of the model, or an empty one.
    QTest::addRow("same stick") << QStringLiteral("same") << QList<qint64> { 0, 1, 2, 3, 4 }
                                << QStringList { QStringLiteral("before"), QStringLiteral("before"), QStringLiteral("away"),
                                                 QStringLiteral("away"), QStringLiteral("away") }
                                << qint64(0);
    QTest::addRow("other stick") << QStringLiteral("other") << QList<qint64> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }
                                 << QStringList { QStringLiteral("other"), QStringLiteral("other"), QStringLiteral("other"),
                                                  QStringLiteral("other"), QStringLiteral("other"), QStringLiteral("other"),
                                                  QStringLiteral("away"), QStringLiteral("away"), QStringLiteral("away") }
                                 << qint64(2);
    QTest::addRow("empty stick") << QStringLiteral("empty") << QList<qint64> { 2, 3, 4 }
                                 << QStringList { QStringLiteral("away"), QStringLiteral("away"), QStringLiteral("away") }
                                 << qint64(0);
}

// The saved events of the test's alarm group, newest first.
QList<QVariantList> storedAlarmEvents()
{
    return StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory)
            ->select(StorageSchema::SelectAlarmEvents, { 1, 100 });
}

// The medium's folder goes away while the panel logs, and a folder comes back at its path:
// the rows logged meanwhile go into the database found there, numbered after its rows, and
// the model shows that database's rows. An alarm raised before and cleared while it was away
// completes its own event there: the same event on the same stick, a new one after the other
// stick's events, which stay as they were.
void tst_Storage::mediumPluggedBackGetsItsDatabase()
{
    QFETCH(QString, back);
    QFETCH(QList<qint64>, stored);
    QFETCH(QStringList, states);
    QFETCH(qint64, alarmEvent);
    QList<QVariantList> otherEvents;
    StorageFixture fixture;
    const QString slot = fixture.folder(PersistentDataHandler::InternalMemory);
    const QString other = fixture.root.filePath(QStringLiteral("other"));
    if (back == QLatin1String("other")) {
        fixture.start();
        LoggerSetup logger(QStringLiteral("line1"), 0, 0);
        StorageWatcher::instance()->initializeAllStorage();
        for (int i = 0; i < 6; ++i)
            logger.sample(100 + i, QStringLiteral("other"));
        AlarmSetup alarms;
        alarms.handler->updateValue(70);
        alarms.group->acknowledgeRow(0);
        alarms.handler->updateValue(20);
        alarms.handler->updateValue(75);
        QVERIFY(fixture.flush());
        otherEvents = storedAlarmEvents();
        QCOMPARE(otherEvents.size(), 2);
        StorageWatcher::instance()->close();
        QVERIFY(QDir().rename(slot, other));
        QVERIFY(QDir().mkpath(slot));
    }
    StorageWarnings warnings;
    fixture.start();
    LoggerSetup logger(QStringLiteral("line1"), 0, 0);
    StorageWatcher::instance()->initializeAllStorage();
    StorageMedium* medium = StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory);
    AlarmSetup alarms;
    for (int i = 0; i < 2; ++i)
        logger.sample(i, QStringLiteral("before"));
    alarms.handler->updateValue(80);
    QVERIFY(fixture.flush());

    const QString pulled = fixture.root.filePath(QStringLiteral("pulled"));
    QVERIFY(QDir().rename(slot, pulled));
    for (int i = 2; i < 5; ++i)
        logger.sample(i, QStringLiteral("away"));
    alarms.handler->updateValue(10);
    QVERIFY(!medium->flush());
    QCOMPARE(medium->state(), StorageMedium::Missing);

    if (back == QLatin1String("same"))
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), pulled, slot }), 0);
    else if (back == QLatin1String("other"))
        QVERIFY(QDir().rename(other, slot));
    else
        QVERIFY(QDir().mkpath(slot));
    QTRY_VERIFY_WITH_TIMEOUT(medium->flush(), 10000);
    QCOMPARE(warnings.matching(QStringLiteral("is not the file that was opened")).size(), 1);
    const QList<DataLoggerRow> rows = storedRows(logger);
    QCOMPARE(sampleNumbers(rows), stored);
    QStringList seen;
    for (const DataLoggerRow& row : rows)
        seen.append(row.values.at(1).toString());
    QCOMPARE(seen, states);
    QCOMPARE(sampleNumbers(logger.model->getRows()), stored);
    QCOMPARE(medium->droppedRows(), qint64(0));
    // Acknowledged once the history was read: the update goes to the same event.
    alarms.group->acknowledgeRow(0);
    QVERIFY(medium->flush());
    const AlarmSummaryGroup::Row own = alarms.group->getRows().value(0);
    QVERIFY(!own.isActive() && own.isAcknowledged());
    const QList<QVariantList> events = storedAlarmEvents();
    QCOMPARE(events.size(), otherEvents.size() + 1);
    QCOMPARE(events.mid(1), otherEvents);
    QCOMPARE(events.first().value(0).toLongLong(), alarmEvent);
    QCOMPARE(events.first().value(8).toLongLong(), own.setTime.toMSecsSinceEpoch());
    QCOMPARE(events.first().value(9).toLongLong(), own.clearTime.toMSecsSinceEpoch());
    QCOMPARE(events.first().value(10).toLongLong(), own.ackTime.toMSecsSinceEpoch());
    // The next event goes on after them.
    alarms.handler->updateValue(85);
    QVERIFY(medium->flush());
    QCOMPARE(storedAlarmEvents().value(0).value(0).toLongLong(), alarmEvent + 1);
    // The pulled stick kept what was written before it went.
    if (back != QLatin1String("same")) {
        fixture.settings.directories.insert(PersistentDataHandler::InternalMemory, pulled);
        fixture.restart();
        LoggerSetup pulledLogger(QStringLiteral("line1"), 0, 0);
        StorageWatcher::instance()->initializeAllStorage();
        QCOMPARE(sampleNumbers(storedRows(pulledLogger)), QList<qint64>({ 0, 1 }));
        const QList<QVariantList> pulledEvents = storedAlarmEvents();
        QCOMPARE(pulledEvents.size(), 1);
        QCOMPARE(pulledEvents.first().value(9).toLongLong(), qint64(0));
    }
}

void tst_Storage::csvRetention_data()
{
    QTest::addColumn<int>("keepDays");
    QTest::addColumn<qint64>("keepBytes");
    QTest::addColumn<QStringList>("kept");
    const QStringList all { QStringLiteral("day1.csv"), QStringLiteral("day2.csv"), QStringLiteral("day3.csv"), QStringLiteral("day4.csv") };
    QTest::addRow("by age") << 3 << qint64(0) << QStringList(all.mid(2));
    QTest::addRow("by size") << 0 << qint64(2500) << QStringList(all.mid(2));
    QTest::addRow("no limit") << 0 << qint64(0) << all;
}

// Old CSV files go, oldest first, by age or by the medium's total; the file being written
// stays whatever its age.
void tst_Storage::csvRetention()
{
    QFETCH(int, keepDays);
    QFETCH(qint64, keepBytes);
    QFETCH(QStringList, kept);
    StorageFixture fixture;
    fixture.settings.csvKeepDays = keepDays;
    fixture.settings.csvKeepBytes = keepBytes;
    const QDir csv(QDir(fixture.folder(PersistentDataHandler::InternalMemory)).filePath(QStringLiteral("csv")));
    QVERIFY(QDir().mkpath(csv.path()));
    // One file a day, a thousand bytes each, the newest a day and a half old.
    for (int day = 1; day <= 4; ++day) {
        QFile file(csv.filePath(QStringLiteral("day%1.csv").arg(day)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'x'));
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs((day - 6) * 86400 + 43200), QFileDevice::FileModificationTime));
    }
    fixture.start();
    LoggerSetup logger(QStringLiteral("line1"), 0, 0);
    logger.model->setLogAsCSV(true);
    logger.model->setCSVLogMode(DataLoggerModel::CSVFilePerStartup);
    StorageWatcher::instance()->initializeAllStorage();
    logger.sample(1, QStringLiteral("x"));
    QVERIFY(fixture.flush());
    QStringList current = csv.entryList({ QStringLiteral("*.csv") }, QDir::Files, QDir::Name);
    QVERIFY(current.removeOne(QFileInfo(logger.model->getCSVFilePath()).fileName()));
    QCOMPARE(current, kept);
}

void tst_Storage::csvIsBroughtUpToItsDatabase_data()
{
    QTest::addColumn<int>("mode");
    QTest::addRow("file per day") << int(DataLoggerModel::CSVFilePerDay);
    QTest::addRow("file per start-up") << int(DataLoggerModel::CSVFilePerStartup);
}

// A crash after the database's commit and before the file's write: the next start appends
// the rows the CSV file lacks, so that file and database hold the same rows.
void tst_Storage::csvIsBroughtUpToItsDatabase()
{
    QFETCH(int, mode);
    StorageFixture fixture;
    fixture.start();
    QString file;
    QStringList lines;
    {
        LoggerSetup first(QStringLiteral("line1"), 0, 0);
        first.model->setLogAsCSV(true);
        first.model->setCSVLogMode(DataLoggerModel::CSVLogMode(mode));
        StorageWatcher::instance()->initializeAllStorage();
        for (int i = 0; i < 6; ++i) {
            first.sample(i, QStringLiteral("x"));
            QTest::qWait(2);
        }
        QVERIFY(fixture.flush());
        file = first.model->getCSVFilePath();
        lines = fileLines(file);
        QCOMPARE(lines.size(), 7);
    }
    StorageWatcher::instance()->close();
    // The last three rows never reached the file.
    QFile cut(file);
    QVERIFY(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cut.write((lines.mid(0, 4).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    cut.close();
    QTest::qWait(mode == DataLoggerModel::CSVFilePerStartup ? 1100 : 0);
    // Brought up once, and once only.
    for (int run = 0; run < 2; ++run) {
        fixture.restart();
        LoggerSetup next(QStringLiteral("line1"), 0, 0);
        next.model->setLogAsCSV(true);
        next.model->setCSVLogMode(DataLoggerModel::CSVLogMode(mode));
        StorageWatcher::instance()->initializeAllStorage();
        QVERIFY(fixture.flush());
        QCOMPARE(fileLines(file), lines);
    }
}

int main(int argc, char* argv[])
{
    // Checked before anything else, as the child must not start the tests, which would start
    // children of their own. It makes do with QCoreApplication, which needs no display.
    if (qEnvironmentVariableIsSet("ORVAN_STORAGE_WRITER")) {
        QCoreApplication app(argc, argv);
        return runKilledWriter();
    }
    QGuiApplication app(argc, argv);
    tst_Storage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storage.moc"
