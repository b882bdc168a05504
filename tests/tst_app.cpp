// The panel application as a project author runs it: the load report of --check --json, the
// exit statuses, and offscreen screenshots of the start page or a named page.

#include "PanelRun.h"
#include "ProjectFiles.h"
#include "StorageTestSupport.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using namespace orvan;

namespace {

// Runs the panel program as a child process, mostly through runPanel, and judges it from outside
// by exit status, standard output, standard error, screenshots and the databases and CSV files it
// leaves. Tests that edit a project work on a copy in a temporary directory, and names ending in
// _data supply the rows for the test they are named after. Where the panel has to be stopped or
// killed while it runs, QProcess starts it directly and a test polls the SQLite files until enough
// is committed. The PostgreSQL server and two static screenshots are carried from row to row.
QString minimalProject()
{
    return QStringLiteral(ORVAN_FIXTURES "/projects/minimal");
}

using Run = PanelRun;

// A copy of the minimal project in a temporary directory, for variants.
bool copyMinimal(const QString& target)
{
    return copyProjectFiles(minimalProject(), target);
}

// How many data logger samples the databases in the folder hold.
// What a count query gives in the databases of the folder, read beside a running writer.
int committedCount(const QString& folder, const QString& countQuery)
{
    // Summed over the files, so two databases with 3 and 4 matching rows give 7, and a folder
    // without databases gives 0.
    int samples = 0;
    // The folder is listed anew on each call, so a poll that starts before the panel has made its
    // database finds the file later.
    for (const QString& name : QDir(folder).entryList({ QStringLiteral("*.sqlite") }, QDir::Files)) {
        {
            // The inner block exists for this handle and the query: both must be destroyed before
            // removeDatabase below, otherwise Qt warns that the connection is still in use. The
            // fixed name "probe" can be reused because it is removed after each file.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
            db.setDatabaseName(QDir(folder).filePath(name));
            // Read-only keeps the probe from creating or changing a database the panel is writing.
            // The busy timeout lets it wait up to 1000 ms for a lock instead of failing at once.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
            if (db.open()) {
                QSqlQuery query(db);
                // A database that does not open or a query that fails, for instance because its
                // table does not exist yet, adds nothing. Pollers then simply see a count that is
                // still too low.
                if (query.exec(countQuery) && query.next())
                    samples += query.value(0).toInt();
            }
        }
        // The name has to be free again before the next file, and the next poll, can use it.
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    }
    return samples;
}

// One sample is stored as several rows, one per tag, so the numbers are counted as distinct.
// Models that share a sample number count once too: a result of 3 with 40 models means three
// different numbers in the table, not three rows.
int committedSamples(const QString& folder)
{
    return committedCount(folder, QStringLiteral("SELECT count(DISTINCT sample) FROM log_value"));
}

// Every medium in the folder: a run leaves nothing in the user's data folder.
QStringList mediaIn(const QString& folder)
{
    // With the three media on one folder, data lands there whichever medium a model or the audit
    // trail is stored on. The tests pass the same list to the panel they kill and to the later
    // exports, so both look at the same databases.
    return { QStringLiteral("--storage"), QStringLiteral("internal=") + folder,
             QStringLiteral("--storage"), QStringLiteral("usb=") + folder,
             QStringLiteral("--storage"), QStringLiteral("sd=") + folder };
}

// Starts from the full environment of the test, since QProcess replaces the environment as a whole
// and the panel still needs things like library paths. Inserting overrides a platform that the
// user has set.
QProcessEnvironment offscreen()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// Replaces a text of a project file; false when the file lacks it or cannot be rewritten.
bool replaceInFile(const QString& path, const QByteArray& from, const QByteArray& to)
{
    QFile file(path);
    // The file is read and closed first because an open QFile cannot be opened a second time for
    // writing.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = file.readAll();
    file.close();
    // Without this check a project file whose wording has changed would be left unedited, and the
    // test would run on the wrong project instead of failing here.
    if (!text.contains(from))
        return false;
    // Replaces each occurrence, so the search text has to be long enough to hit just the intended
    // element.
    text.replace(from, to);
    // Truncate matters when the new text is shorter than the old one, or the tail of the old file
    // would remain. A short write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// A report without steps gives an empty object here, so the comparisons of the callers fail on an
// empty value rather than reaching past the array.
QJsonObject lastStep(const QJsonObject& report)
{
    return report.value(QStringLiteral("steps")).toArray().last().toObject();
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// first to fill the table for the slot of the same name. A failed QVERIFY or QCOMPARE returns from
// the slot at once, so temporary directories and processes are held in local objects that clean up
// on that path too.
class tst_App : public QObject
{
    Q_OBJECT

private slots:
    void checkJsonOnMinimalProject();
    void checkTextReport();
    void checkJsonOnDemo();
    void exitStatus_data();
    void exitStatus();
    void usageErrors_data();
    void usageErrors();
    void versionAndHelp();
    void manPageNamesEveryOption();
    void screenshotOfStartPage();
    void screenshotOfNamedPage();
    void screenshotOfDemoStartPage_data();
    void screenshotOfDemoStartPage();
    void tagWritesBeforeTheScreenshot_data();
    void tagWritesBeforeTheScreenshot();
    void serverFiles_data();
    void serverFiles();
    void storageOptionsAreChecked_data();
    void storageOptionsAreChecked();
    void databasePasswordFromItsPlaces_data();
    void databasePasswordFromItsPlaces();
    void serverTokenFile_data();
    void serverTokenFile();
    void tagWritesReachStorageBeforeExit();
    void trendPageShownLive();
    void tagWritesThatFail_data();
    void tagWritesThatFail();
    void loggedDataSurvivesKillAndExports();
    void withoutDisplay_data();
    void withoutDisplay();
    void stopSignalLosesNoLoggedRow_data();
    void stopSignalLosesNoLoggedRow();
    void auditTrailSurvivesKillAndExports();

private:
    // A PostgreSQL server that asks for a password, started by the first test that needs it.
    PrivatePostgreSQL guardedServer;
    // Empty when the server runs; otherwise the reason, which each row of the password test gives
    // when it skips.
    QString guardedServerProblem;
    // Says that a start was tried, not that it worked. A failed start is therefore not repeated
    // for the following rows.
    bool guardedServerStarted = false;
};

// Pins the whole report for a project that lacks three optional files. They show up twice, as
// failed steps and as warnings, yet the load completes and the status stays 0.
void tst_App::checkJsonOnMinimalProject()
{
    const Run run = runPanel({QStringLiteral("--check"), QStringLiteral("--json"), minimalProject()});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject report = jsonOf(run);
    QCOMPARE(report.value(QStringLiteral("completed")).toBool(), true);
    QCOMPARE(report.value(QStringLiteral("uuid")).toString(), QStringLiteral("3d5e7a10-2b4c-4f6e-9a81-0c2d4e6f8a1b"));

    // Every step has its four keys; the optional files that are missing are failed steps
    // that did not stop the load.
    QStringList failed;
    QString projectFile;
    for (const QJsonValue& value : report.value(QStringLiteral("steps")).toArray()) {
        const QJsonObject step = value.toObject();
        for (const char* key : {"step", "file", "ok", "message"})
            QVERIFY2(step.contains(QLatin1String(key)), key);
        // Step and message are joined into one string, so the single comparison further down fixes
        // which steps failed, in what order and why. An additional failed step would make the
        // lists differ.
        if (!step.value(QStringLiteral("ok")).toBool())
            failed.append(step.value(QStringLiteral("step")).toString() + QStringLiteral(": ")
                          + step.value(QStringLiteral("message")).toString());
        if (step.value(QStringLiteral("step")).toString() == QLatin1String("project"))
            projectFile = step.value(QStringLiteral("file")).toString();
    }
    QCOMPARE(projectFile, QStringLiteral("minimal.XPR.xml"));
    QCOMPARE(failed, (QStringList{QStringLiteral("alarm interests: Invalid project name: Cannot open ITF.xml file"),
                                  QStringLiteral("alarms: Invalid project name: Cannot open AIF.xml file"),
                                  QStringLiteral("data logger: Invalid project name: Cannot open LGR.xml file")}));
    // The last step comes after the three failed ones, which shows that the load went on to its
    // end.
    QCOMPARE(lastStep(report).value(QStringLiteral("step")).toString(), QStringLiteral("system data"));
    QCOMPARE(lastStep(report).value(QStringLiteral("file")).toString(), QStringLiteral("minimal.SDF.xml"));

    const QJsonObject counts = report.value(QStringLiteral("counts")).toObject();
    // Zeros are listed as well as the numbers above zero, because a kind without entries must
    // still have its key in the report.
    const QJsonObject expectedCounts{
        {QStringLiteral("devices"), 0}, {QStringLiteral("tags"), 2},
        {QStringLiteral("globalScripts"), 1}, {QStringLiteral("commandScripts"), 0},
        {QStringLiteral("users"), 0}, {QStringLiteral("stringGroups"), 0},
        {QStringLiteral("alarmGroups"), 0}, {QStringLiteral("alarms"), 0},
        {QStringLiteral("dataLoggerModels"), 0}, {QStringLiteral("pages"), 1},
        {QStringLiteral("popups"), 0}, {QStringLiteral("objects"), 1},
        {QStringLiteral("lamps"), 0},
        // The global script reads two tags: each gets a subscription.
        {QStringLiteral("subscriptions"), 2},
    };
    for (auto it = expectedCounts.constBegin(); it != expectedCounts.constEnd(); ++it) {
        // Has to come before the comparison: a missing key reads as 0 through toInt and would pass
        // for the kinds that are expected to be 0.
        QVERIFY2(counts.contains(it.key()), qPrintable(it.key()));
        // Key and number are compared as a pair, which ties the number to the key it belongs to.
        QCOMPARE(qMakePair(it.key(), counts.value(it.key()).toInt()), qMakePair(it.key(), it.value().toInt()));
    }
    QCOMPARE(report.value(QStringLiteral("objectsByKind")).toObject(), (QJsonObject{{QStringLiteral("Rectangle"), 1}}));
    // Compared as a list, so order and number count too. The two blanks after the colon and the
    // inner quotation marks are part of the text the panel writes.
    QCOMPARE(report.value(QStringLiteral("warnings")).toArray().toVariantList(),
             (QVariantList{QStringLiteral("Exception:  \"Invalid project name: Cannot open ITF.xml file\""),
                           QStringLiteral("Exception:  \"Invalid project name: Cannot open AIF.xml file\""),
                           QStringLiteral("Exception:  \"Invalid project name: Cannot open LGR.xml file\"")}));
}

// Runs the same load without --json and looks for the lines a person reads: the outcome, the
// project's UUID and a failed step with its reason.
void tst_App::checkTextReport()
{
    const Run run = runPanel({QStringLiteral("--check"), minimalProject()});
    QCOMPARE(run.exitCode, 0);
    const QString text = QString::fromUtf8(run.out);
    QVERIFY2(text.contains(QLatin1String("Load: completed")), run.out.constData());
    QVERIFY(text.contains(QLatin1String("UUID: 3d5e7a10-2b4c-4f6e-9a81-0c2d4e6f8a1b")));
    // The pattern takes any run of blanks between the columns, so a change of the padding does not
    // break the test.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("FAILED\\s+data logger\\s+-- Invalid project name: Cannot open LGR.xml file"))));
}

void tst_App::checkJsonOnDemo()
{
    const QString demo = QStringLiteral(ORVAN_SOURCE_DIR "/examples/demo");
    // A source tree without the demo skips the test, while a demo that is there and does not load
    // fails it.
    if (QDir(demo).entryList({QStringLiteral("*.XPR.xml")}).isEmpty())
        QSKIP("the demo project is not there");
    const Run run = runPanel({QStringLiteral("--check"), QStringLiteral("--json"), demo});
    const QJsonObject report = jsonOf(run);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(report.value(QStringLiteral("completed")).toBool(), true);
    QVERIFY(!report.value(QStringLiteral("uuid")).toString().isEmpty());

    // The demo holds every file kind: no step fails and nothing is warned about.
    for (const QJsonValue& value : report.value(QStringLiteral("steps")).toArray()) {
        const QJsonObject step = value.toObject();
        // The step and its message go into the failure text, since a bare false would not tell
        // which of the files was at fault.
        QVERIFY2(step.value(QStringLiteral("ok")).toBool(),
                 qPrintable(step.value(QStringLiteral("step")).toString() + QStringLiteral(": ")
                            + step.value(QStringLiteral("message")).toString()));
    }
    QCOMPARE(report.value(QStringLiteral("warnings")).toArray(), QJsonArray());

    const QJsonObject counts = report.value(QStringLiteral("counts")).toObject();
    const auto count = [&](const char* key) { return counts.value(QLatin1String(key)).toInt(); };
    // Pages and popups both live in XPG files but are counted apart. With, say, six such files of
    // which one is a popup, the report has to say five pages.
    QCOMPARE(count("pages"), QDir(demo).entryList({QStringLiteral("*.XPG.xml")}).size() - count("popups"));
    // These are lower bounds, so the demo can gain pages, tags or alarms without a change here.
    QVERIFY(count("pages") >= 2);
    QVERIFY(count("popups") >= 1);
    QVERIFY(count("tags") > 0);
    QVERIFY(count("devices") >= 1);
    QVERIFY(count("globalScripts") >= 1);
    QVERIFY(count("stringGroups") >= 1);
    QVERIFY(count("alarms") >= 1);
    QVERIFY(count("dataLoggerModels") >= 1);
    QVERIFY(count("subscriptions") > 0);
    int objects = 0;
    const QJsonObject kinds = report.value(QStringLiteral("objectsByKind")).toObject();
    // The kinds must add up to the total, which proves that no object is counted without a kind or
    // under two of them.
    for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it)
        objects += it.value().toInt();
    QCOMPARE(count("objects"), objects);
    // The start page shows shapes, texts, a bitmap and an animation.
    for (const char* kind : {"Rectangle", "Text", "Image", "animation"})
        QVERIFY2(kinds.value(QLatin1String(kind)).toInt() >= 1, kind);
}

// The change column names an edit that exitStatus makes to a fresh copy of the minimal project. A
// stopped load is status 1 and names its step, file and message; a path that is no project
// directory is status 2.
void tst_App::exitStatus_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");

    // The %1 in a message stands for the absolute project directory, known only when the row runs.
    // For a copy in /tmp/x the expected text becomes "/tmp/x/Main.XPG.xml is not valid".
    QTest::addRow("page file without a required attribute") << QStringLiteral("drop PageColor") << QStringList()
        << 1 << QStringLiteral("page") << QStringLiteral("Main.XPG.xml") << QStringLiteral("%1/Main.XPG.xml is not valid");
    // The same damaged file with the validation switched off: the load now stops later, in the
    // reading of the page, and the message names the attribute instead of the file.
    QTest::addRow("the same, unvalidated") << QStringLiteral("drop PageColor") << QStringList{QStringLiteral("--skip-validation")}
        << 1 << QStringLiteral("page") << QStringLiteral("Main.XPG.xml") << QStringLiteral("Main:FileInformation:PageColor is NULL");
    QTest::addRow("page file that is not XML") << QStringLiteral("truncate page") << QStringList()
        << 1 << QStringLiteral("page") << QStringLiteral("Main.XPG.xml") << QStringLiteral("%1/Main.XPG.xml is not valid");
    QTest::addRow("the same, unvalidated: no page is made") << QStringLiteral("truncate page") << QStringList{QStringLiteral("--skip-validation")}
        << 1 << QStringLiteral("page") << QStringLiteral("Main.XPG.xml") << QStringLiteral("%1/Main.XPG.xml holds no page");
    QTest::addRow("no page file") << QStringLiteral("remove page") << QStringList()
        << 1 << QStringLiteral("page") << QString() << QStringLiteral("Invalid project name: Cannot open XPG.xml file");
    QTest::addRow("no tag database") << QStringLiteral("remove tags") << QStringList()
        << 1 << QStringLiteral("tags") << QString() << QStringLiteral("Invalid project name: Cannot open DBX.xml file");
    // Step, file and message stay empty in the status 2 rows, because exitStatus returns before it
    // compares them.
    QTest::addRow("directory that does not exist") << QStringLiteral("no directory") << QStringList()
        << 2 << QString() << QString() << QString();
    QTest::addRow("a file in place of the directory") << QStringLiteral("file as directory") << QStringList()
        << 2 << QString() << QString() << QString();
}

// Applies the named change to its own copy, loads it with --check --json and compares the step
// that stopped the load. The report must be readable in the failing cases as well.
void tst_App::exitStatus()
{
    QFETCH(QString, change);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, step);
    QFETCH(QString, file);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(copyMinimal(dir.path()));
    QString project = dir.path();
    const QString page = dir.filePath(QStringLiteral("Main.XPG.xml"));
    // The names must match those in the table exactly, since an unknown one falls through and
    // leaves the project whole. Removing the attribute together with the blank before it keeps the
    // XML well-formed, so the load stops for the missing attribute and not for broken syntax.
    if (change == QLatin1String("drop PageColor"))
        QVERIFY(writeTextFile(page, readTextFile(page).remove(QRegularExpression(QStringLiteral("\\sPageColor=\"[^\"]*\"")))));
    else if (change == QLatin1String("truncate page"))
        QVERIFY(writeTextFile(page, readTextFile(page).left(120)));
    else if (change == QLatin1String("remove page"))
        QVERIFY(QFile::remove(page));
    else if (change == QLatin1String("remove tags"))
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("minimal.DBX.xml"))));
    else if (change == QLatin1String("no directory"))
        project = dir.filePath(QStringLiteral("nowhere"));
    else if (change == QLatin1String("file as directory"))
        project = dir.filePath(QStringLiteral("minimal.XPR.xml"));

    const Run run = runPanel(options + QStringList{QStringLiteral("--check"), QStringLiteral("--json"), project});
    QCOMPARE(run.exitCode, status);
    const QJsonObject report = jsonOf(run);
    QCOMPARE(report.value(QStringLiteral("completed")).toBool(), false);
    // No step is reached when the directory cannot be used. The report then carries one warning,
    // which has to name the path that was given.
    if (status == 2) {
        QCOMPARE(report.value(QStringLiteral("warnings")).toArray().size(), 1);
        QVERIFY(report.value(QStringLiteral("warnings")).toArray().first().toString().contains(project));
        return;
    }
    // The report names the step that stopped the load, its file and its message.
    const QJsonObject last = lastStep(report);
    // Being the last step is part of the check: nothing may be loaded after the step that stopped
    // the load.
    QCOMPARE(last.value(QStringLiteral("step")).toString(), step);
    QCOMPARE(last.value(QStringLiteral("file")).toString(), file);
    QCOMPARE(last.value(QStringLiteral("ok")).toBool(), false);
    // Plain replacement leaves a message without %1 as it is. The path is made absolute because
    // that is how the panel prints it.
    QCOMPARE(last.value(QStringLiteral("message")).toString(), QString(message).replace(QLatin1String("%1"), QDir(project).absolutePath()));
}

// Each reason is the beginning of the message after the program's name, enough to tell that the
// intended rule refused the arguments and not another one.
void tst_App::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    const QString project = minimalProject();
    QTest::addRow("unknown option") << QStringList{QStringLiteral("--bogus"), project} << QStringLiteral("Unknown option 'bogus'");
    // The option stands last on purpose: with the project after it, the directory would be taken
    // as its value.
    QTest::addRow("missing value") << QStringList{project, QStringLiteral("--screenshot")} << QStringLiteral("Missing value");
    QTest::addRow("watch in a check") << QStringList{QStringLiteral("--watch"), QStringLiteral("--check"), project}
                                       << QStringLiteral("--watch follows the files");
    QTest::addRow("page without screenshot") << QStringList{QStringLiteral("--page"), QStringLiteral("Main"), project}
                                             << QStringLiteral("--page names the page");
    QTest::addRow("strict without check") << QStringList{QStringLiteral("--strict"), QStringLiteral("--screenshot"),
                                                         QStringLiteral("x.png"), project}
                                          << QStringLiteral("--strict sets the exit status");
    QTest::addRow("csv without export") << QStringList{QStringLiteral("--csv"), QStringLiteral("x.csv"), project}
                                        << QStringLiteral("--csv names the file");
    QTest::addRow("export in a check") << QStringList{QStringLiteral("--export-log"), QStringLiteral("TankLog"),
                                                      QStringLiteral("--check"), project}
                                       << QStringLiteral("--export-log prints stored rows");
    QTest::addRow("second project") << QStringList{QStringLiteral("--check"), project, project}
                                    << QStringLiteral("one project directory at most");
    // 65536 is one more than the largest TCP port, 65535, so it tests the upper edge of the range.
    QTest::addRow("remote view port out of range") << QStringList{QStringLiteral("--remote-view"), QStringLiteral("127.0.0.1:65536"), project}
                                                   << QStringLiteral("--remote-view takes [ADDRESS:]PORT, not 127.0.0.1:65536");
    // The view's own value is valid here, which leaves the host name as the one thing to refuse: a
    // name is not accepted in place of an address.
    QTest::addRow("remote page at a host name") << QStringList{QStringLiteral("--remote-view"), QStringLiteral("5900"),
                                                               QStringLiteral("--remote-web"), QStringLiteral("panel:6080"), project}
                                                << QStringLiteral("--remote-web takes [ADDRESS:]PORT, not panel:6080");
    QTest::addRow("remote view in a check") << QStringList{QStringLiteral("--remote-view"), QStringLiteral("5900"), QStringLiteral("--check"), project}
                                            << QStringLiteral("--remote-view serves the panel window");
    QTest::addRow("remote page without a view") << QStringList{QStringLiteral("--remote-web"), QStringLiteral("6080"), project}
                                                << QStringLiteral("--remote-web is the browser side");
    // One value is a bare port and the other has an address, yet both mean port 5900. The
    // comparison of the two has to be made on the parsed port, not on the text.
    QTest::addRow("remote page on the view's port") << QStringList{QStringLiteral("--remote-view"), QStringLiteral("5900"),
                                                                   QStringLiteral("--remote-web"), QStringLiteral("127.0.0.1:5900"), project}
                                                    << QStringLiteral("--remote-web needs a port of its own");
}

// A usage error is status 2 with its reason on one line and the usage after it, and nothing
// is loaded: 1 stays "the load stopped".
void tst_App::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    const Run run = runPanel(arguments);
    QCOMPARE(run.exitCode, 2);
    // Holds for the rows with --check too: a usage error is told on standard error and no report
    // is begun.
    QVERIFY(run.out.isEmpty());
    const QStringList lines = QString::fromLocal8Bit(run.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 2, run.err.constData());
    // Compared by its beginning, because the table holds only the first words of the longer
    // messages.
    QVERIFY2(lines.at(0).startsWith(QLatin1String("orvan-hmi: ") + reason), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).startsWith(QLatin1String("Usage: ")), qPrintable(lines.at(1)));
}

// Checks the version in both places it is given, the --version output and the JSON report.
void tst_App::versionAndHelp()
{
    const Run version = runPanel({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.out.trimmed(), QByteArray("orvan-hmi " ORVAN_VERSION));
    const Run help = runPanel({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains("--check"));

    const QJsonObject report = jsonOf(runPanel({QStringLiteral("--check"), QStringLiteral("--json"), minimalProject()}));
    const QJsonObject versions = report.value(QStringLiteral("version")).toObject();
    QCOMPARE(versions.value(QStringLiteral("program")).toString(), QStringLiteral(ORVAN_VERSION));
    // The number of the report format is separate from the program's version. Scripts that read
    // the JSON depend on it, so a changed format shows up here.
    QCOMPARE(versions.value(QStringLiteral("report")).toInt(), 1);
}

// The manual page documents every option that --help lists, so that the two do not drift.
void tst_App::manPageNamesEveryOption()
{
    const Run help = runPanel({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QFile page(QStringLiteral(ORVAN_MAN_PAGE));
    QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
    const QString manual = QString::fromUtf8(page.readAll());
    // Takes the names out of the help text without their leading hyphens. A name begins with a
    // letter and goes on with lower-case letters, digits and hyphens, so a value in capitals after
    // the option is not taken along.
    const QRegularExpression longOption(QStringLiteral("--([a-z][a-z0-9-]*)"));
    QStringList undocumented;
    for (auto it = longOption.globalMatch(QString::fromLocal8Bit(help.out)); it.hasNext();) {
        const QString name = it.next().captured(1);
        // The manual is read as its source, where each hyphen of an option is escaped. The name
        // skip-validation is therefore looked for as \-\-skip\-validation.
        if (!manual.contains(QLatin1String("\\-\\-") + QString(name).replace(QLatin1Char('-'), QLatin1String("\\-"))))
            undocumented << name;
    }
    // The help text may mention an option more than once; the failure message lists it once.
    undocumented.removeDuplicates();
    QVERIFY2(undocumented.isEmpty(), qPrintable(undocumented.join(QLatin1String(", "))));
}

// Renders the start page to a PNG file and samples single pixels: one inside the rectangle, the
// others on the bare page around it.
void tst_App::screenshotOfStartPage()
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("start.png"));
    const Run run = runPanel({QStringLiteral("--screenshot"), png, minimalProject()});
    QCOMPARE(run.exitCode, 0);
    const QImage image(png);
    // A file that was not written or is no picture loads as a null image. The panel's error output
    // is then shown, as it is likely to tell why.
    QVERIFY2(!image.isNull(), run.err.constData());
    QCOMPARE(image.size(), QSize(800, 480));
    // The rectangle stands at 100,80 to 300,180 in #2060c0 on the white page.
    QCOMPARE(image.pixelColor(200, 130), QColor(QStringLiteral("#2060c0")));
    // This point lies above and left of the rectangle and the next one below and right of it, so a
    // rectangle drawn too large is noticed.
    QCOMPARE(image.pixelColor(50, 50), QColor(Qt::white));
    QCOMPARE(image.pixelColor(500, 300), QColor(Qt::white));
    // The load warned (no interest, alarm or logger file), but a screenshot shows the page
    // only: no notification banner over its bottom edge.
    QCOMPARE(image.pixelColor(400, 460), QColor(Qt::white));
}

// Adds a second page whose pixels differ from the start page at the sampled points, so the picture
// itself tells which of the two was rendered.
void tst_App::screenshotOfNamedPage()
{
    QTemporaryDir dir;
    QVERIFY(copyMinimal(dir.path()));
    // A second page: the same rectangle moved, on a green page.
    QString other = readTextFile(dir.filePath(QStringLiteral("Main.XPG.xml")));
    // Only the colour and the two x positions change. The rectangle now runs from x 500 to 700 at
    // its old height, so its middle is at 600,130, and the old middle at 200,130 shows the green
    // page.
    other = setXmlAttribute(other, QStringLiteral("PageColor"), QStringLiteral("#00ff00"));
    other = setXmlAttribute(other, QStringLiteral("ObjectX1"), QStringLiteral("500"));
    other = setXmlAttribute(other, QStringLiteral("ObjectX2"), QStringLiteral("700"));
    QVERIFY(writeTextFile(dir.filePath(QStringLiteral("Other.XPG.xml")), other));

    const QString png = dir.filePath(QStringLiteral("other.png"));
    // The file is called Other.XPG.xml and the page is asked for as OTHER, which also checks that
    // the case of a page name does not matter.
    const Run run = runPanel({QStringLiteral("--screenshot"), png, QStringLiteral("--page"), QStringLiteral("OTHER"), dir.path()});
    QCOMPARE(run.exitCode, 0);
    const QImage image(png);
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixelColor(600, 130), QColor(QStringLiteral("#2060c0")));
    QCOMPARE(image.pixelColor(200, 130), QColor(QStringLiteral("#00ff00")));

    // A page that does not exist: still a picture (of the start page), but not a success.
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    const Run wrong = runPanel({QStringLiteral("--screenshot"), missing, QStringLiteral("--page"), QStringLiteral("Nope"),
                                QStringLiteral("--json"), dir.path()});
    QCOMPARE(wrong.exitCode, 1);
    // The warning has to be among the others, since the minimal project brings its own about the
    // missing optional files.
    QVERIFY(jsonOf(wrong).value(QStringLiteral("warnings")).toArray().contains(QStringLiteral("No page named Nope")));
    // Blue at this point is the rectangle of the start page; the added page is green there.
    QCOMPARE(QImage(missing).pixelColor(200, 130), QColor(QStringLiteral("#2060c0")));
}

// Points are in pixels of the rendered page, and each row names the object that should cover its
// point. Moving or recolouring one of these objects in the demo means changing its row.
void tst_App::screenshotOfDemoStartPage_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("color");
    QTest::addRow("header bar") << QPoint(400, 20) << QColor(QStringLiteral("#1f3b5a"));
    QTest::addRow("water in the tank") << QPoint(140, 300) << QColor(QStringLiteral("#2e86de"));
    QTest::addRow("tank shell above the water") << QPoint(140, 150) << QColor(QStringLiteral("#f4f6f7"));
    QTest::addRow("pump body (ellipse)") << QPoint(305, 360) << QColor(QStringLiteral("#27ae60"));
    QTest::addRow("pipe (polyline)") << QPoint(440, 200) << QColor(QStringLiteral("#7f8c8d"));
    QTest::addRow("gauge low side (pie arc)") << QPoint(620, 160) << QColor(QStringLiteral("#27ae60"));
    QTest::addRow("gauge high side (pie arc)") << QPoint(720, 160) << QColor(QStringLiteral("#f39c12"));
    QTest::addRow("page background") << QPoint(300, 250) << QColor(QStringLiteral("#dfe5eb"));
    QTest::addRow("active navigation button") << QPoint(20, 420) << QColor(QStringLiteral("#2e86de"));
}

// The bundled demo's start page, rendered offscreen: its objects stand where the page file
// puts them, in their colours.
void tst_App::screenshotOfDemoStartPage()
{
    QFETCH(QPoint, point);
    QFETCH(QColor, color);
    // Static, so the first row renders the page and the others sample the same picture instead of
    // starting the panel nine times. If the rendering fails the image stays null, and the next row
    // tries again.
    static QImage image;
    if (image.isNull()) {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("demo.png"));
        const Run run = runPanel({QStringLiteral("--screenshot"), png,
                                  QStringLiteral(ORVAN_SOURCE_DIR "/examples/demo")});
        QCOMPARE(run.exitCode, 0);
        // Loaded into memory inside the block, because the temporary directory and the PNG file in
        // it are gone at its end.
        image.load(png);
        QVERIFY2(!image.isNull(), run.err.constData());
    }
    QCOMPARE(image.pixelColor(point), color);
}

// Each row looks at the effect of the values that tagWritesBeforeTheScreenshot sets before the
// page is rendered. For the marker, 30 + 0.7 * 500 = 380 is its new left edge, so the point at x
// 390 lies 10 pixels inside it.
void tst_App::tagWritesBeforeTheScreenshot_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("color");
    // Level 70: the marker stands 70 % along its 500-pixel way from x 30.
    QTest::addRow("level marker moved") << QPoint(390, 308) << QColor(QStringLiteral("#2e86de"));
    // Ten pixels inside the marker's place at level 0. White here shows that the marker has moved
    // and was not drawn a second time.
    QTest::addRow("marker gone from its start") << QPoint(40, 295) << QColor(Qt::white);
    // 26 degrees is past the last colour step.
    QTest::addRow("temperature coloured") << QPoint(590, 292) << QColor(QStringLiteral("#c0392b"));
    QTest::addRow("high-level lamp shown") << QPoint(592, 358) << QColor(QStringLiteral("#e74c3c"));
    QTest::addRow("flush lamp hidden") << QPoint(231, 185) << QColor(Qt::white);
}

// The demo's operating page in a plant state given on the command line.
void tst_App::tagWritesBeforeTheScreenshot()
{
    QFETCH(QPoint, point);
    QFETCH(QColor, color);
    // Shared by the rows in the same way as the picture of the demo's start page: one run of the
    // panel serves the whole table.
    static QImage image;
    if (image.isNull()) {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("operate.png"));
        // The option is repeated for each assignment. Tank1.Level is written with capitals and the
        // others without, so the lookup of tags has to ignore case.
        const Run run = runPanel({QStringLiteral("--screenshot"), png, QStringLiteral("--page"), QStringLiteral("Operate"),
                                  QStringLiteral("--set"), QStringLiteral("Tank1.Level=70"),
                                  QStringLiteral("--set"), QStringLiteral("tank1.temperature=26"),
                                  QStringLiteral("--set"), QStringLiteral("tank1.highalarm=true"),
                                  QStringLiteral(ORVAN_SOURCE_DIR "/examples/demo")});
        QCOMPARE(run.exitCode, 0);
        image.load(png);
        QVERIFY2(!image.isNull(), run.err.constData());
    }
    QCOMPARE(image.pixelColor(point), color);
}

// A check exits without tearing the panel down; a retained tag written by --set still
// reaches its database first.
void tst_App::tagWritesReachStorageBeforeExit()
{
    QTemporaryDir project;
    QTemporaryDir storage;
    QVERIFY(copyMinimal(project.path()));
    // The beginning of the whole tag element is matched, since SaveElement alone stands in other
    // tags as well. The edit turns just Counter into a retained tag.
    const QByteArray plain = "<Tag Name=\"Counter\" index=\"0\" DataType=\"Unsigned integer 16\" InitValue=\"0\" SaveElement=\"false\"";
    // Works on a copy of the search text, because QByteArray::replace changes the array it is
    // called on and plain is still needed as the text to look for.
    QVERIFY(replaceInFile(project.filePath(QStringLiteral("minimal.DBX.xml")), plain,
                          QByteArray(plain).replace("SaveElement=\"false\"", "SaveElement=\"true\"")));

    const Run run = runPanel({QStringLiteral("--check"), QStringLiteral("--storage"), QStringLiteral("internal=") + storage.path(),
                              QStringLiteral("--set"), QStringLiteral("Counter=7"), project.path()});
    QCOMPARE(run.exitCode, 0);
    const QStringList databases = QDir(storage.path()).entryList({QStringLiteral("*.sqlite")}, QDir::Files);
    // Exactly one database is expected; the query below opens the first name of the list without a
    // further check.
    QCOMPARE(databases.size(), 1);
    {
        // As in committedCount, the block makes the query and the handle go away before the
        // connection is removed.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("retained"));
        database.setDatabaseName(QDir(storage.path()).filePath(databases.first()));
        QVERIFY(database.open());
        // A query constructed with its text runs at once, so next() is all that is left to do. The
        // tag is stored under its name in lower case.
        QSqlQuery query(QStringLiteral("SELECT value FROM retained_tag WHERE tag = 'counter'"), database);
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("7"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("retained"));
}

// The demo in its window, starting on its trend page while the simulation feeds the pens: new
// tiles of the graph join the scene as samples come (the software renderer crashed on a tile
// that had no texture yet).
void tst_App::trendPageShownLive()
{
    // A copy is needed because the start page is changed in the project file; the bundled demo
    // stays as it is.
    QTemporaryDir project;
    QTemporaryDir storage;
    QVERIFY(copyProjectFiles(QStringLiteral(ORVAN_SOURCE_DIR "/examples/demo"), project.path()));
    QVERIFY(replaceInFile(project.filePath(QStringLiteral("demo.XPR.xml")), "InitPage=\"Main.XPG\"",
                          "InitPage=\"Trend.XPG\""));

    // Started directly and not through runPanel, since the panel must still be running when the
    // test looks at it.
    QProcess panel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    panel.setProcessEnvironment(environment);
    panel.start(QStringLiteral(ORVAN_HMI_PATH), {QStringLiteral("--force-virtual"), QStringLiteral("--storage"),
                                                 QStringLiteral("internal=") + storage.path(), project.path()});
    QVERIFY(panel.waitForStarted());
    // The trend samples every half second: several new tiles' worth.
    QVERIFY2(!panel.waitForFinished(8000), panel.readAllStandardError().constData());
    // Not finishing within 8 seconds is the success here. At two samples a second that is about 16
    // samples, and a crash on a new tile would have ended the process earlier.
    QCOMPARE(panel.state(), QProcess::Running);
    // Asks for a regular end and kills the panel only if it has not gone after 10 seconds, so no
    // process outlives the test. How it ends is not judged here; stopSignalLosesNoLoggedRow does
    // that.
    panel.terminate();
    if (!panel.waitForFinished(10000)) {
        panel.kill();
        panel.waitForFinished();
    }
}

// The columns are strings though the rows pass plain literals: Qt Test turns a const char* into a
// QString. One row each for an unknown tag, a value that does not suit the type and an assignment
// without an equals sign.
void tst_App::tagWritesThatFail_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QString>("message");
    QTest::addRow("no such tag") << "tank9.level=1" << "orvan-hmi: no tag named tank9.level";
    QTest::addRow("value the type refuses") << "tank1.level=high" << "orvan-hmi: tag tank1.level cannot take the value high";
    QTest::addRow("no value") << "tank1.level" << "orvan-hmi: --set takes NAME=VALUE, not tank1.level";
}

void tst_App::tagWritesThatFail()
{
    QFETCH(QString, assignment);
    QFETCH(QString, message);
    const Run run = runPanel({QStringLiteral("--check"), QStringLiteral("--json"), QStringLiteral("--set"), assignment,
                              QStringLiteral(ORVAN_SOURCE_DIR "/examples/demo")});
    // The demo itself loads, so the status is 2 for the wrong command line and not 1 for a stopped
    // load.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    // Standard output carries no half report.
    QVERIFY(run.out.isEmpty());
}

// An empty text for a file means that serverFiles does not write it. Each expected step is one
// string of step name, file name and either ok or the message of the failure.
void tst_App::serverFiles_data()
{
    QTest::addColumn<QString>("gps");
    QTest::addColumn<QString>("xsva");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("devices");
    QTest::addColumn<QString>("warning");

    // One channel with a protocol type, which the report counts as one device. It refers to
    // Counter, a tag that the minimal project has.
    const QString channel = QStringLiteral(
        "<S><NumberOfChannels value=\"1\"><Channel index=\"0\" Socket=\"0\" ProtocolType=\"json\"/></NumberOfChannels>"
        "<NumberOfTags value=\"1\"><Tag Address=\"c\" TagName=\"Counter\"/></NumberOfTags></S>");
    const QString errors = QStringLiteral("<V><DTagLists values=\"1\"><Tag Address=\"0\" TagName=\"Counter\"/></DTagLists>"
                                          "<STagLists values=\"0\"/></V>");
    QTest::addRow("both files") << channel << errors
                                << QStringList { "general-purpose server minimal.GPS.xml ok", "system variables minimal.XSVA.xml ok" }
                                << 1 << QString();
    // Without the files there are no steps for them at all, unlike the missing alarm and logger
    // files, which are reported as failed steps.
    QTest::addRow("neither file") << QString() << QString() << QStringList() << 0 << QString();
    // The channel is present but cannot be used: no device is counted, and the same reason appears
    // in the step and, wrapped as an exception, in the warnings.
    QTest::addRow("channel without protocol type")
        << QStringLiteral("<S><NumberOfChannels value=\"1\"><Channel index=\"0\" Socket=\"0\"/></NumberOfChannels></S>")
        << QString() << QStringList { "general-purpose server minimal.GPS.xml ProtocolType is NULL" } << 0
        << QStringLiteral("Exception:  \"ProtocolType is NULL\"");
    QTest::addRow("error list without its count")
        << QString() << QStringLiteral("<V><DTagLists/><STagLists values=\"0\"/></V>")
        << QStringList { "system variables minimal.XSVA.xml values is NULL" } << 0 << QStringLiteral("Exception:  \"values is NULL\"");
}

// The application reads the general-purpose server and system variable files after the load,
// each a step of the report; a broken one is a warning and the load still completes.
void tst_App::serverFiles()
{
    QFETCH(QString, gps);
    QFETCH(QString, xsva);
    QFETCH(QStringList, steps);
    QFETCH(int, devices);
    QFETCH(QString, warning);

    QTemporaryDir dir;
    QVERIFY(copyMinimal(dir.path()));
    // Sizes are compared in UTF-8 bytes, the unit that write returns, as the number of characters
    // could differ. The file is closed when the lambda returns, before the panel reads it.
    const auto write = [&dir](const QString& name, const QString& text) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    };
    if (!gps.isEmpty())
        QVERIFY(write(QStringLiteral("minimal.GPS.xml"), gps));
    if (!xsva.isEmpty())
        QVERIFY(write(QStringLiteral("minimal.XSVA.xml"), xsva));

    const Run run = runPanel({QStringLiteral("--check"), QStringLiteral("--json"), dir.path()});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject report = jsonOf(run);
    QVERIFY(report.value(QStringLiteral("completed")).toBool());
    QStringList serverSteps;
    for (const QJsonValue& value : report.value(QStringLiteral("steps")).toArray()) {
        const QJsonObject step = value.toObject();
        const QString name = step.value(QStringLiteral("step")).toString();
        // The steps of the ordinary load are passed over, so the expected lists hold just what
        // these two files add, in the order they are read.
        if (name == QLatin1String("general-purpose server") || name == QLatin1String("system variables"))
            serverSteps << name + QLatin1Char(' ') + step.value(QStringLiteral("file")).toString() + QLatin1Char(' ')
                    + (step.value(QStringLiteral("ok")).toBool() ? QStringLiteral("ok")
                                                                 : step.value(QStringLiteral("message")).toString());
    }
    QCOMPARE(serverSteps, steps);
    QCOMPARE(report.value(QStringLiteral("counts")).toObject().value(QStringLiteral("devices")).toInt(), devices);
    const QJsonArray warnings = report.value(QStringLiteral("warnings")).toArray();
    // A row without a warning of its own still gets those of the minimal project, so the list
    // cannot be expected to be empty. A row with one must find it among them.
    if (warning.isEmpty()) {
        // The minimal project's own warnings are about its optional files only.
        for (const QJsonValue& value : warnings)
            QVERIFY2(value.toString().contains(QLatin1String("Cannot open")), qPrintable(value.toString()));
    } else
        QVERIFY2(warnings.contains(warning), QJsonDocument(warnings).toJson().constData());
}

// Rows vary where the file lies, who may read it and what is in it. A refused token file is status
// 2, like other usage errors.
void tst_App::serverTokenFile_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("permissions");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // Permissions travel through the table as int, a type that Qt Test can store without
    // registration, and are turned back into flags when the file is made.
    const int ownerOnly = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Long enough to be accepted, and it ends with a line break as a file written by an editor
    // does.
    const QByteArray good = "very-secret-token\n";
    const QString weak = QStringLiteral("needs a token of at least 16 characters that are not blank");
    QTest::addRow("owner only") << "outside" << ownerOnly << good << 0 << QString();
    QTest::addRow("readable by others") << "outside" << int(ownerOnly | QFileDevice::ReadOther) << good << 2
                                        << "can be read or written by others";
    QTest::addRow("readable by the group") << "outside" << int(ownerOnly | QFileDevice::ReadGroup) << good << 2
                                           << "can be read or written by others";
    QTest::addRow("in the project") << "project" << ownerOnly << good << 2 << "must not lie in the project directory";
    // Nothing is created for this row, so its permissions have no effect.
    QTest::addRow("missing") << "missing" << ownerOnly << good << 2 << "is not a regular file";
    QTest::addRow("three spaces") << "outside" << ownerOnly << QByteArray("   \n") << 2 << weak;
    QTest::addRow("15 characters") << "outside" << ownerOnly << QByteArray("0123456789abcde") << 2 << weak;
    // Eight characters, a blank and eight more: the 16 that are not blank are enough, so a blank
    // inside is accepted but not counted.
    QTest::addRow("16 characters with blanks between") << "outside" << ownerOnly << QByteArray("01234567 89abcdef") << 0
                                                       << QString();
    // The counterpart of the row before: 16 characters in length, but two are blanks and the
    // remaining 14 are too few.
    QTest::addRow("16 with blanks counted") << "outside" << ownerOnly << QByteArray("0123456789 abcd ") << 2 << weak;
}

void tst_App::serverTokenFile()
{
    QFETCH(QString, where);
    QFETCH(int, permissions);
    QFETCH(QByteArray, token);
    QFETCH(int, status);
    QFETCH(QString, message);

    QTemporaryDir project;
    QTemporaryDir outside;
    QVERIFY(copyMinimal(project.path()));
    // For the missing row this is a path in the outside directory at which no file is made.
    const QString path = (where == QLatin1String("project") ? project.filePath(QStringLiteral("token"))
                                                            : outside.filePath(QStringLiteral("token")));
    if (where != QLatin1String("missing")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(token);
        file.close();
        // Set explicitly after the file is written, because the mode of a new file depends on the
        // umask of whoever runs the tests.
        QVERIFY(file.setPermissions(QFileDevice::Permissions(permissions)));
    }
    const Run run = runPanel({QStringLiteral("--check"), QStringLiteral("--server-token"), path, project.path()});
    QCOMPARE(run.exitCode, status);
    // Accepted rows have an empty message, which each text contains, so for them the status is
    // what counts.
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    // The token itself is never shown.
    const QByteArray secret = token.trimmed();
    // The row of blanks leaves nothing after trimming. It has to be let through, as an empty text
    // is found in any output and would fail the row.
    QVERIFY(secret.isEmpty() || (!run.out.contains(secret) && !run.err.contains(secret)));
}

// The same environment for both rows; only the option differs, so the difference in the result
// comes from needing a window or not.
void tst_App::withoutDisplay_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("hint");

    QTest::addRow("window refused with a hint") << QStringList() << 2 << true;
    QTest::addRow("check needs no display") << QStringList{QStringLiteral("--check")} << 0 << false;
}

// Without a display and without a platform asked for, the window would run unseen: the panel
// says how to choose one and ends, while the headless modes run as before.
void tst_App::withoutDisplay()
{
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(bool, hint);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The first two names are how a program finds an X11 or Wayland display, and the third is how
    // the user asks for a platform. One left over from the session running the tests would change
    // the case.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    const Run run = runPanel(options + QStringList{minimalProject()}, environment);
    QCOMPARE(run.exitCode, status);
    // Compared in both directions: the advice must be there when the window is refused and must
    // not be there for a check.
    QCOMPARE(run.err.contains("-platform eglfs"), hint);
}

namespace {

// A data logger file of many models logging every second into CSV files per start-up, all
// with the counter the demo's script counts up every second.
QByteArray fastLoggerFile(int models)
{
    // Puts the file together as text: the header with the number of models, one block per model,
    // the closing tags. The number in the header has to agree with the blocks that follow, so both
    // come from the same argument.
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZolmetDataLogFile Version=\"1\">\n"
                      "  <NumberOfModels value=\"" + QByteArray::number(models) + "\">\n";
    for (int i = 0; i < models; ++i) {
        // The names Fast0, Fast1 and so on keep the models apart in the database and in the names
        // of their CSV files. Both tags are the same in each model, so each sample is two rows in
        // log_value.
        text += "    <Model ModelName=\"Fast" + QByteArray::number(i) + "\" index=\"" + QByteArray::number(i)
                + "\" LogParameter=\"1\" LogType=\"0\" CSVSaveOn=\"true\" CSVSave1Day=\"false\" CSVSave1Month=\"false\""
                  " CSVSaveOnStartup=\"true\" MaxBlockCount=\"10\" NumberOfLogCollect=\"600\" CSVSaveOption=\"InternalMemory\">\n"
                  "      <ModelInfo/>\n"
                  "      <Tag TagName=\"Counter\" Comment=\"Counter\" FloatDisplayCount=\"0\" HexDisplay=\"false\" TagType=\"Float\"/>\n"
                  "      <Tag TagName=\"Tank1.Level\" Comment=\"Level\" FloatDisplayCount=\"1\" HexDisplay=\"false\" TagType=\"Float\"/>\n"
                  "    </Model>\n";
    }
    return text + "  </NumberOfModels>\n</ZolmetDataLogFile>\n";
}

// What the database holds for one model once the panel has stopped. The initial values describe a
// model without rows.
struct StoredModel
{
    // Distinct sample numbers, not rows, since a sample has one row for each of its tags.
    qint64 samples = 0;
    // Samples are numbered from 0, so without a gap this plus one equals samples. Starting at -1
    // keeps that true for no samples: -1 + 1 = 0.
    qint64 lastSample = -1;
    // In milliseconds since the epoch, so it can be compared directly with the time at which the
    // signal was sent.
    qint64 lastTime = 0;
    // Value of the counter tag in the newest sample; -1 says that there was none.
    double lastCounter = -1;
};

// Reads the logged rows and the retained counter from one database in a single visit, after the
// panel has ended. If the file does not open, the result is empty and retainedCounter keeps the
// value the caller gave it.
QHash<QString, StoredModel> storedModels(const QString& databaseFile, double* retainedCounter)
{
    QHash<QString, StoredModel> models;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stopped"));
        db.setDatabaseName(databaseFile);
        if (db.open()) {
            QSqlQuery query(db);
            // The grouping gives one line per model with its number of samples, its highest sample
            // number and its latest time. The counter is filled in by the next query.
            query.exec(QStringLiteral("SELECT model, count(DISTINCT sample), max(sample), max(time) FROM log_value GROUP BY model"));
            while (query.next())
                models.insert(query.value(0).toString(), { query.value(1).toLongLong(), query.value(2).toLongLong(),
                                                           query.value(3).toLongLong(), -1 });
            // The inner query finds the newest sample of the same model, and the outer one takes
            // its counter row. The models come from the same table as in the first query, so the
            // entry to complete exists already.
            query.exec(QStringLiteral("SELECT l.model, l.num_value FROM log_value l WHERE l.tag = 'counter' AND l.sample ="
                                      " (SELECT max(sample) FROM log_value m WHERE m.model = l.model)"));
            while (query.next())
                models[query.value(0).toString()].lastCounter = query.value(1).toDouble();
            // Like the log, the table of retained tags uses the lower-case name. Without a row for
            // it the result is -1, which is below any count that the script can reach.
            query.exec(QStringLiteral("SELECT value FROM retained_tag WHERE tag = 'counter'"));
            *retainedCounter = query.next() ? query.value(0).toDouble() : -1;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stopped"));
    return models;
}

} // namespace

// A service manager stops the panel with SIGTERM, a terminal with SIGINT, a closed session
// with SIGHUP: the panel exits 0 and every row logged before the stop is in the database
// and in its CSV file, and the retained counter is as new as the last logged row.
void tst_App::stopSignalLosesNoLoggedRow_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addRow("SIGTERM") << int(SIGTERM);
    QTest::addRow("SIGINT") << int(SIGINT);
    QTest::addRow("SIGHUP") << int(SIGHUP);
}

// Fills the demo with fast models, lets it log, sends the signal at a random moment and then holds
// the database, the CSV files and the retained counter against each other. A row found in one
// place and missing in another is the loss it looks for.
void tst_App::stopSignalLosesNoLoggedRow()
{
    QFETCH(int, signalNumber);
    // With two tags per model a tick makes 80 rows and 40 CSV lines, so a stop has a good chance
    // of meeting work that is not yet written.
    constexpr int Models = 40;
    QTemporaryDir project;
    QTemporaryDir storage;
    QVERIFY(project.isValid() && storage.isValid());
    QVERIFY(copyProjectFiles(QStringLiteral(ORVAN_SOURCE_DIR "/examples/demo"), project.path()));
    QFile logger(project.filePath(QStringLiteral("demo.LGR.xml")));
    // Truncate replaces the demo's own logger file as a whole, so that the models in the database
    // are exactly those made by fastLoggerFile.
    QVERIFY(logger.open(QIODevice::WriteOnly | QIODevice::Truncate));
    logger.write(fastLoggerFile(Models));
    logger.close();
    // Makes the counter a retained tag, so that its stored value can be compared with the logged
    // one. The longer search text keeps the other tags as they are.
    QVERIFY(replaceInFile(project.filePath(QStringLiteral("demo.DBX.xml")),
                          "Name=\"Counter\" index=\"0\" DataType=\"Unsigned integer 32\" InitValue=\"0\" SaveElement=\"false\"",
                          "Name=\"Counter\" index=\"0\" DataType=\"Unsigned integer 32\" InitValue=\"0\" SaveElement=\"true\""));

    QProcess panel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    panel.setProcessEnvironment(environment);
    panel.start(QStringLiteral(ORVAN_HMI_PATH), { QStringLiteral("--storage"), QStringLiteral("internal=") + storage.path(),
                                                  QStringLiteral("--force-virtual"), project.path() });
    QVERIFY(panel.waitForStarted());
    // Asks the database again and again for up to 30 seconds. This also covers the start of the
    // panel, during which there is no database or no table and the count is 0.
    QTRY_VERIFY_WITH_TIMEOUT(committedSamples(storage.path()) >= 3, 30000);
    // Between two ticks of the models, while rows of the last tick wait to be committed.
    QTest::qWait(QRandomGenerator::global()->bounded(1000));
    // Taken just before the signal, so that the time the panel needs to write its last rows does
    // not make them look older.
    const qint64 stopTime = QDateTime::currentMSecsSinceEpoch();
    ::kill(pid_t(panel.processId()), signalNumber);
    // Generous, because the panel has to commit what is waiting and finish its CSV files before it
    // ends.
    QVERIFY(panel.waitForFinished(20000));
    // A process that dies of the signal itself is reported as CrashExit, so this shows that the
    // panel caught it and ended in the regular way.
    QCOMPARE(panel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(panel.exitCode(), 0);

    const QString database = storage.filePath(QDir(storage.path()).entryList({ QStringLiteral("*.sqlite") }, QDir::Files).value(0));
    double retained = -1;
    const QHash<QString, StoredModel> models = storedModels(database, &retained);
    // Compared first, as the loop below visits only the models it finds and would pass over one
    // that is missing.
    QCOMPARE(models.size(), Models);
    double newestCounter = -1;
    for (auto it = models.cbegin(); it != models.cend(); ++it) {
        const StoredModel& model = it.value();
        // Numbered without a gap, and the last second's row is there.
        QCOMPARE(model.lastSample + 1, model.samples);
        // One second between two samples plus 300 ms of slack. For a stop at 10000 ms the newest
        // row may be from 8700 ms on; an older one means that a tick was lost.
        QVERIFY2(model.lastTime >= stopTime - 1300, qPrintable(QStringLiteral("%1: last row %2 ms before the stop")
                                                                    .arg(it.key()).arg(stopTime - model.lastTime)));
        // The underscore in the pattern separates the names: Fast1_*.csv does not match the file
        // of Fast10.
        const QStringList files = QDir(storage.filePath(QStringLiteral("csv"))).entryList({ QStringLiteral("%1_*.csv").arg(it.key()) }, QDir::Files);
        // One file for each start-up, and the panel was started once.
        QCOMPARE(files.size(), 1);
        QFile csv(storage.filePath(QStringLiteral("csv/") + files.first()));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // Each line ends with a carriage return and line feed, and the first is the header. Five
        // samples therefore make six line ends, and 6 - 1 = 5.
        QCOMPARE(qint64(csv.readAll().count("\r\n")) - 1, model.samples);
        newestCounter = qMax(newestCounter, model.lastCounter);
    }
    // Keeps the next check from passing on nothing: with no counter logged and none retained it
    // would compare -1 with -1.
    QVERIFY2(newestCounter > 0, "no counter was logged");
    // The script may have counted once more after the last sample, so a newer retained value is
    // fine; an older one would set the counter back at the next start.
    QVERIFY2(retained >= newestCounter, qPrintable(QStringLiteral("retained %1, logged %2").arg(retained).arg(newestCounter)));
}

// A malformed storage option is a usage error before anything is loaded: status 2 and a
// message that names the value and what is wanted; a password never comes from the URL.
void tst_App::storageOptionsAreChecked_data()
{
    QTest::addColumn<QStringList>("arguments");
    // 0 means that the row needs no password file. Any other value makes the test write one with
    // these permissions and pass it on the command line.
    QTest::addColumn<int>("permissions");
    QTest::addColumn<QString>("message");
    const int ownerOnly = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A colon is an easy slip for the equals sign. The message repeats the value as it was typed,
    // and the later rows check just that end of it.
    QTest::addRow("colon for equals") << QStringList { QStringLiteral("--storage"), QStringLiteral("usb:/media/usb0") } << 0
                                      << QStringLiteral("--storage wants MEDIUM=DIR with MEDIUM internal, usb or sd, not usb:/media/usb0");
    QTest::addRow("unknown medium") << QStringList { QStringLiteral("--storage"), QStringLiteral("cloud=/srv") } << 0
                                    << QStringLiteral("not cloud=/srv");
    QTest::addRow("no folder") << QStringList { QStringLiteral("--storage"), QStringLiteral("sd=") } << 0 << QStringLiteral("not sd=");
    QTest::addRow("not a database URL") << QStringList { QStringLiteral("--database"), QStringLiteral("mysql://db/x") } << 0
                                        << QStringLiteral("--database mysql://db/x: the database URL must be postgresql://");
    QTest::addRow("no database name") << QStringList { QStringLiteral("--database"), QStringLiteral("postgresql://db") } << 0
                                      << QStringLiteral("names no database");
    // The URL is repeated in the message with its password left out, so the error output does not
    // show what the command line should not have held.
    QTest::addRow("password in URL") << QStringList { QStringLiteral("--database"), QStringLiteral("postgresql://op:pw@db/plant") } << 0
                                     << QStringLiteral("--database postgresql://op@db/plant: a password in the URL can be read by every user");
    // The URL is in order here, so the permissions of the file are the one reason to refuse.
    QTest::addRow("password file others read") << QStringList { QStringLiteral("--database"), QStringLiteral("postgresql://op@db/plant") }
                                               << int(ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther)
                                               << QStringLiteral("that only its owner can read (chmod 600)");
    QTest::addRow("bad panel id") << QStringList { QStringLiteral("--panel-id"), QStringLiteral("line 3/a") } << 0
                                  << QStringLiteral("--panel-id wants a name");
    // Zero is a whole number but below the smallest queue, so it tests the lower bound and not the
    // parsing.
    QTest::addRow("queue of no rows") << QStringList { QStringLiteral("--queue-rows"), QStringLiteral("0") } << 0
                                      << QStringLiteral("--queue-rows wants a whole number of at least 1, not 0");
    QTest::addRow("free space in words") << QStringList { QStringLiteral("--min-free-mib"), QStringLiteral("lots") } << 0
                                         << QStringLiteral("--min-free-mib wants a whole number");
}

void tst_App::storageOptionsAreChecked()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, permissions);
    QFETCH(QString, message);
    QTemporaryDir project;
    QVERIFY(copyMinimal(project.path()));
    // Made afresh for the row, closed before its permissions are set, and added to the arguments
    // that both modes below use.
    if (permissions != 0) {
        const QString path = project.filePath(QStringLiteral("password"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("secret\n");
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::Permissions(permissions)));
        arguments << QStringLiteral("--database-password-file") << path;
    }
    // The check and the export must both refuse the options. The project has no model named x,
    // which would be status 1, so the 2 shows that the options are looked at first.
    for (const QStringList& mode : { QStringList { QStringLiteral("--check") },
                                     QStringList { QStringLiteral("--export-log"), QStringLiteral("x") } }) {
        // The mode goes in front and the project directory at the end, with the options of the row
        // between them.
        const Run run = runPanel(mode + arguments + QStringList { project.path() });
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
        // Neither the password from the URL nor the contents of the password file may appear in
        // the message.
        QVERIFY(!run.err.contains("pw@") && !run.err.contains("secret"));
    }
}

namespace {

// Used to set up the server, to log in and to search the output, so the three cannot drift apart.
// A new value should do without characters such as a colon, a slash or an at sign, which would
// need escaping in a URL or a PGPASSFILE line.
const QString GuardedPassword = QStringLiteral("Op-Pass-4711");

// An owner-only file of the test with these contents.
QString privateFile(const QTemporaryDir& dir, const QString& name, const QByteArray& contents)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A file that cannot be written in full gives an empty path, which the callers check before
    // they pass it on.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return QString();
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

} // namespace

// The source column picks how the password reaches the panel. A login that the server refuses is
// status 1, whereas a URL with the password is a usage error and status 2.
void tst_App::databasePasswordFromItsPlaces_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addRow("password file") << QStringLiteral("file") << 0 << QString();
    QTest::addRow("PGPASSFILE") << QStringLiteral("pgpass") << 0 << QString();
    QTest::addRow("wrong password in the file") << QStringLiteral("wrong") << 1 << QStringLiteral("password authentication failed");
    // No branch of the test handles this source, so the panel gets the plain URL and an
    // environment that points to a password file that does not exist.
    QTest::addRow("no password") << QStringLiteral("none") << 1 << QStringLiteral("no password");
    QTest::addRow("right password in the URL") << QStringLiteral("url") << 2 << QStringLiteral("a password in the URL can be read");
}

// A server that asks for a password: the panel takes it from an owner-only file or from
// libpq's PGPASSFILE and reads the history (an export of the demo's log); a wrong or missing
// password gives status 1 with the server's reason; a URL carrying it is refused.
void tst_App::databasePasswordFromItsPlaces()
{
    QFETCH(QString, source);
    QFETCH(int, status);
    QFETCH(QString, message);
    if (!guardedServerStarted) {
        // Set before the attempt, so that a server that fails to start is tried once and not for
        // each of the five rows.
        guardedServerStarted = true;
        // The driver is checked first, since without it the panel could not use the server and
        // starting one would be wasted.
        guardedServerProblem = QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))
                ? guardedServer.start(GuardedPassword) : QStringLiteral("the Qt PostgreSQL driver (libqt5sql5-psql) is missing");
    }
    if (!guardedServerProblem.isEmpty())
        QSKIP(qPrintable(guardedServerProblem));
    QTemporaryDir secrets;
    QProcessEnvironment environment = offscreen();
    // Only what the row gives: no password file of the user running the tests.
    environment.insert(QStringLiteral("PGPASSFILE"), secrets.filePath(QStringLiteral("none")));
    // A copy, because the last source writes the password into it while the server object is
    // shared with the other rows.
    QString url = guardedServer.url();
    QStringList arguments { QStringLiteral("--export-log"), QStringLiteral("TankLog") };
    // Both rows hand over a file in the same way; only the text in it differs, so the outcome
    // depends on the password alone.
    if (source == QLatin1String("file") || source == QLatin1String("wrong")) {
        const QString path = privateFile(secrets, QStringLiteral("password"),
                                         (source == QLatin1String("file") ? GuardedPassword : QStringLiteral("guessed")).toUtf8() + '\n');
        QVERIFY(!path.isEmpty());
        arguments << QStringLiteral("--database-password-file") << path;
    } else if (source == QLatin1String("pgpass")) {
        // The fields of a PGPASSFILE line are host, port, database, user and password. libpq uses
        // the password only if the first four match the connection, so the port is that of the
        // running server.
        const QByteArray line = QStringLiteral("127.0.0.1:%1:orvan:orvan:%2\n").arg(guardedServer.serverPort()).arg(GuardedPassword).toUtf8();
        const QString path = privateFile(secrets, QStringLiteral("pgpass"), line);
        QVERIFY(!path.isEmpty());
        // Replaces the path to a missing file set above. libpq ignores a password file that the
        // group or others can read, which is why it is made by privateFile.
        environment.insert(QStringLiteral("PGPASSFILE"), path);
    } else if (source == QLatin1String("url")) {
        // Turns the user part of the URL into user and password; the rest stays the same as in the
        // accepted rows.
        url.replace(QStringLiteral("orvan@"), QStringLiteral("orvan:%1@").arg(GuardedPassword));
    }
    arguments << QStringLiteral("--database") << url << QStringLiteral(ORVAN_SOURCE_DIR "/examples/demo");
    const Run run = runPanel(arguments, environment);
    // Not QCOMPARE, so that a wrong status is shown together with what the panel or the server
    // said.
    QVERIFY2(run.exitCode == status, run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    // The header is enough to show that the login worked and the history was read. After a failure
    // nothing is printed, so a script cannot take the output for an empty log.
    if (status == 0)
        QVERIFY2(run.out.startsWith("Panel,Time,"), run.out.constData());
    else
        QVERIFY(run.out.isEmpty());
    // Checked for each source, including the refused URL, where the panel has seen the password
    // and must leave it out of its message.
    QVERIFY(!run.out.contains(GuardedPassword.toUtf8()) && !run.err.contains(GuardedPassword.toUtf8()));
}

// Runs the tests with a QCoreApplication, so the test program needs no display itself. The windows
// belong to the panel processes, and QImage can load and sample pictures without a GUI
// application.
QTEST_GUILESS_MAIN(tst_App)
// The demo logging once a second into a storage folder, killed with SIGKILL: a later run
// exports the rows it committed, as CSV on standard output or into a file.
void tst_App::loggedDataSurvivesKillAndExports()
{
    QTemporaryDir project;
    QTemporaryDir storage;
    QVERIFY(project.isValid() && storage.isValid());
    QVERIFY(copyProjectFiles(QStringLiteral(ORVAN_SOURCE_DIR "/examples/demo"), project.path()));
    // Brings the pace of the demo's log from five seconds down to one, so three samples are there
    // soon after the start.
    QVERIFY(replaceInFile(project.filePath(QStringLiteral("demo.LGR.xml")), "LogParameter=\"5\"", "LogParameter=\"1\""));
    const QStringList where = mediaIn(storage.path());
    QProcess panel;
    panel.setProcessEnvironment(offscreen());
    // No --panel-id is given, so the rows are stored under the host name, which the checks of the
    // export rely on.
    panel.start(QStringLiteral(ORVAN_HMI_PATH), where + QStringList { project.path() });
    QVERIFY(panel.waitForStarted());
    // Killed once the database holds three samples, read beside the running writer.
    QTRY_VERIFY_WITH_TIMEOUT(committedSamples(storage.path()) >= 3, 30000);
    ::kill(pid_t(panel.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the panel has no chance to write anything more. What the
    // exports find below is what was committed while it ran.
    QVERIFY(panel.waitForFinished(10000));

    // Despite its name this is a panel other than the one that logged: the rows carry the host
    // name, not line-3.
    const QStringList self { QStringLiteral("--panel-id"), QStringLiteral("line-3") };
    const Run exported = runPanel(QStringList { QStringLiteral("--export-log"), QStringLiteral("TankLog") } + where
                                  + QStringList { project.path() });
    QCOMPARE(exported.exitCode, 0);
    const QStringList lines = QString::fromUtf8(exported.out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Every panel's rows, each naming its panel; ISO 8601 times with their offset.
    QCOMPARE(lines.value(0), QStringLiteral("Panel,Time,Level %,Temperature °C"));
    // The header and the three samples that were seen before the kill.
    QVERIFY2(lines.size() >= 4, exported.out.constData());
    const QString host = QSysInfo::machineHostName();
    // Panel name, time with milliseconds and either an offset or Z, then two plain decimal
    // numbers. The time is captured to be parsed below.
    const QRegularExpression row(QStringLiteral("^([^,]+),(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(?:[+-]\\d\\d:\\d\\d|Z)),[\\d.]+,[\\d.]+$"));
    for (const QString& line : lines.mid(1)) {
        const QRegularExpressionMatch match = row.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        QCOMPARE(match.captured(1), host);
        const QDateTime time = QDateTime::fromString(match.captured(2), Qt::ISODateWithMs);
        // Ten minutes either way leave room for a slow run, but not for a time written with the
        // wrong offset, which would be off by 3600 seconds in a zone one hour away.
        QVERIFY2(qAbs(time.secsTo(QDateTime::currentDateTime())) < 600, qPrintable(line));
    }
    // The first line after the header must end its time with Z, whatever the time zone of the
    // machine.
    const Run inUtc = runPanel(QStringList { QStringLiteral("--export-log"), QStringLiteral("TankLog"), QStringLiteral("--utc") }
                               + where + QStringList { project.path() });
    QVERIFY2(QString::fromUtf8(inUtc.out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).value(1).contains(QRegularExpression(QStringLiteral("T[\\d:.]+Z,"))),
             inUtc.out.constData());
    // Another panel's id shows none of these rows.
    const Run other = runPanel(QStringList { QStringLiteral("--export-log"), QStringLiteral("TankLog") } + self + where
                               + QStringList { project.path() });
    QCOMPARE(other.exitCode, 0);
    // Asked for one panel, the export leaves out the Panel column. A panel without rows still gets
    // its header and status 0, as an empty history is not an error.
    QCOMPARE(QString::fromUtf8(other.out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), QStringList { QStringLiteral("Time,Level %,Temperature °C") });

    // Lies in the storage folder itself, but is not one of the medium's own files, so the export
    // may write there.
    const QString file = storage.filePath(QStringLiteral("tanklog.csv"));
    // The end lies a minute ahead and so cuts off nothing, which makes the file comparable with
    // the unlimited export. The model is now written in lower case to show that case does not
    // matter.
    const QStringList writeFile { QStringLiteral("--export-log"), QStringLiteral("tanklog"), QStringLiteral("--csv"), file,
                                  QStringLiteral("--to"), QDateTime::currentDateTime().addSecs(60).toString(Qt::ISODate) };
    const Run written = runPanel(writeFile + where + QStringList { project.path() });
    QCOMPARE(written.exitCode, 0);
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // Byte for byte the same, so the two ways out share header, line ends and encoding.
    QCOMPARE(csv.readAll(), exported.out);
    csv.close();

    // An existing file is replaced only with --force, a file of a medium never; a refused
    // export leaves the file as it was and no temporary file beside it.
    const QString database = QDir(storage.path()).entryList({ QStringLiteral("*.sqlite") }, QDir::Files).value(0);
    const QString csvFolder = storage.filePath(QStringLiteral("csv"));
    QVERIFY(QDir().mkpath(csvFolder));
    // Named like a CSV file the logger could have written, in the folder where the medium keeps
    // them. That is enough for the export to leave it alone, even with --force.
    const QString mediumCsv = QDir(csvFolder).filePath(QStringLiteral("tanklog_20270101.csv"));
    // A target, whether --force is given, and the status and message to expect.
    struct Case { QString target; bool force; int status; QString message; };
    // The first two cases use the file written above, so it must exist by now. The second replaces
    // it, and the last two show that --force does not reach the files of a medium.
    const QList<Case> cases {
        { file, false, 1, QStringLiteral("exists; --force replaces it") },
        { file, true, 0, QString() },
        { storage.filePath(database), true, 1, QStringLiteral("is a file of a storage medium") },
        { mediumCsv, true, 1, QStringLiteral("is a file of a storage medium") },
    };
    for (const Case& refusal : cases) {
        // Applies to the CSV file in the medium's folder, which does not exist yet; the database
        // and the earlier export do. A file has to be there to prove that it is kept.
        if (!QFile::exists(refusal.target)) {
            QFile made(refusal.target);
            QVERIFY(made.open(QIODevice::WriteOnly));
            made.write("kept\n");
        }
        QFile before(refusal.target);
        QVERIFY(before.open(QIODevice::ReadOnly));
        // The contents before the run, to be compared with those after it when the export is
        // refused.
        const QByteArray bytes = before.readAll();
        before.close();
        QStringList arguments { QStringLiteral("--export-log"), QStringLiteral("tanklog"), QStringLiteral("--csv"), refusal.target };
        if (refusal.force)
            arguments << QStringLiteral("--force");
        const Run run = runPanel(arguments + where + QStringList { project.path() });
        QCOMPARE(run.exitCode, refusal.status);
        QVERIFY2(QString::fromUtf8(run.err).contains(refusal.message), run.err.constData());
        QFile after(refusal.target);
        QVERIFY(after.open(QIODevice::ReadOnly));
        // The one successful case must hold a new export; the others must be unchanged to the
        // byte.
        if (refusal.status == 0)
            QVERIFY(after.readAll().startsWith("Panel,Time,"));
        else
            QCOMPARE(after.readAll(), bytes);
        // Hidden files have to be asked for explicitly. A name such as .tanklog.csv.x1 would match
        // the patterns, being a temporary file left beside its target.
        QCOMPARE(QDir(QFileInfo(refusal.target).absolutePath()).entryList({ QStringLiteral(".*.csv.*"), QStringLiteral(".*.sqlite*.*") },
                                                                           QDir::Files | QDir::Hidden),
                 QStringList());
    }
    // The database was the target of a forced export, so it is opened once more to see that its
    // rows can still be read.
    QVERIFY(committedSamples(storage.path()) >= 3);

    // From the last row's time on: only that row.
    const QString lastTime = lines.last().section(QLatin1Char(','), 1, 1);
    const Run latest = runPanel(QStringList { QStringLiteral("--export-log"), QStringLiteral("tanklog"), QStringLiteral("--from"), lastTime }
                                + where + QStringList { project.path() });
    // The row at the given time itself is included, and the rows before it are gone.
    QCOMPARE(QString::fromUtf8(latest.out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), QStringList({ lines.first(), lines.last() }));

    const Run unknown = runPanel(QStringList { QStringLiteral("--export-log"), QStringLiteral("nolog") } + where
                                 + QStringList { project.path() });
    // An unknown model is status 1 and not 2: the command line is well-formed, but the project has
    // no such log.
    QCOMPARE(unknown.exitCode, 1);
    QVERIFY(unknown.err.contains("no data logger model named nolog"));

    // A medium that is not there: the reason and status 1, not an empty CSV.
    const Run missing = runPanel(QStringList { QStringLiteral("--export-log"), QStringLiteral("tanklog"), QStringLiteral("--storage"),
                                               QStringLiteral("internal=") + storage.filePath(QStringLiteral("unplugged")) }
                                 + QStringList { project.path() });
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.contains("internal memory is missing"), missing.err.constData());
    // Not even the header is printed, which tells this case apart from a medium that is there and
    // has no rows.
    QVERIFY(missing.out.isEmpty());
}

// The demo, whose script logs in and out at its start, in the panel window with an idle logout
// after a second, killed with SIGKILL: the export lists who logged in and out, in order, and
// no password appears in the export or the log.
void tst_App::auditTrailSurvivesKillAndExports()
{
    QTemporaryDir project;
    QTemporaryDir storage;
    QVERIFY(project.isValid() && storage.isValid());
    QVERIFY(copyProjectFiles(QStringLiteral(ORVAN_SOURCE_DIR "/examples/demo"), project.path()));
    const QString users = project.filePath(QStringLiteral("demo.SEC.xml"));
    // The demo's passwords are short numbers, which could turn up by chance in a time or a value.
    // Long distinctive ones make the search at the end meaningful.
    QVERIFY(replaceInFile(users, "UserPW=\"1111\"", "UserPW=\"Op-Pass-77\""));
    QVERIFY(replaceInFile(users, "UserPW=\"5555\"", "UserPW=\"Eng-Pass-99\""));
    // The script runs again and again, so a flag limits the logins to its first run; typeof is
    // needed because reading an undeclared name would throw. The matched line is put back at the
    // end, so the script goes on as before.
    QVERIFY(replaceInFile(project.filePath(QStringLiteral("demo.SIF.xml")), "var level = tag.getTag(\"tank1.level\");",
                          "if (typeof loggedOnce === \"undefined\") { loggedOnce = true;"
                          " security.login(\"engineer\", \"Wrong-Pass-00\"); security.login(\"operator\", \"Op-Pass-77\");"
                          " security.logout(); security.login(\"engineer\", \"Eng-Pass-99\"); }\n"
                          "var level = tag.getTag(\"tank1.level\");"));
    const QStringList where = mediaIn(storage.path());
    QProcess panel;
    panel.setProcessEnvironment(offscreen());
    // With nobody at the panel, the engineer's login at the end of the script is followed by a
    // logout after one idle second.
    panel.start(QStringLiteral(ORVAN_HMI_PATH),
                where + QStringList { QStringLiteral("--idle-logout"), QStringLiteral("1"), project.path() });
    QVERIFY(panel.waitForStarted());
    // The idle logout is the last of the expected events, so once it is committed the earlier ones
    // should be there too and the panel can be killed.
    QTRY_VERIFY_WITH_TIMEOUT(committedCount(storage.path(), QStringLiteral("SELECT count(*) FROM audit_entry WHERE event = 'idle logout'")) >= 1,
                             30000);
    ::kill(pid_t(panel.processId()), SIGKILL);
    QVERIFY(panel.waitForFinished(10000));
    // Read after the process has ended, so it holds what the panel printed during its whole run.
    const QByteArray log = panel.readAllStandardError() + panel.readAllStandardOutput();

    // Here audit takes the place of a model's name and selects the audit trail, with the same
    // options for storage and time.
    const Run exported = runPanel(QStringList { QStringLiteral("--export-log"), QStringLiteral("audit") } + where
                                  + QStringList { project.path() });
    QCOMPARE(exported.exitCode, 0);
    const QStringList lines = QString::fromUtf8(exported.out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Every panel's entries, each naming its panel.
    QCOMPARE(lines.value(0), QStringLiteral("Panel,Time,Event,Source,User,Level,Page,Object,Tag,Old value,New value"));
    QStringList events;
    for (const QString& line : lines.mid(1)) {
        // Each entry begins with the panel's name and a time with milliseconds.
        QVERIFY2(QRegularExpression(QStringLiteral("^[^,]+,\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}")).match(line).hasMatch(),
                 qPrintable(line));
        // The page changes write the current page into a system data tag, a write of its own.
        const QString event = line.section(QLatin1Char(','), 2, 2);
        // Fields 4 and 5 are user and level, so a line for the operator's login becomes "login
        // operator,1". Writes are left out because their number depends on the page changes.
        if (event != QLatin1String("write"))
            events.append(event + QLatin1Char(' ') + line.section(QLatin1Char(','), 4, 5));
    }
    // Order matters, as it follows the script. The refused login is kept with the name that was
    // tried and level 0, and a logout names the user who was logged in until then.
    QCOMPARE(events, (QStringList { QStringLiteral("login failed engineer,0"), QStringLiteral("login operator,1"),
                                    QStringLiteral("logout operator,1"), QStringLiteral("login engineer,5"),
                                    QStringLiteral("idle logout engineer,5") }));
    // An end long before the first entry: the time limit works on the audit trail too, and the
    // header remains.
    const Run before = runPanel(QStringList { QStringLiteral("--export-log"), QStringLiteral("audit"), QStringLiteral("--to"),
                                              QStringLiteral("2000-01-01T00:00:00") }
                                + where + QStringList { project.path() });
    QCOMPARE(QString::fromUtf8(before.out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), QStringList { lines.first() });
    // The wrong password is looked for as well, since a failed login is the place where an entry
    // might repeat what was typed.
    for (const QByteArray& password : { QByteArray("Wrong-Pass-00"), QByteArray("Op-Pass-77"), QByteArray("Eng-Pass-99") }) {
        QVERIFY2(!exported.out.contains(password) && !exported.err.contains(password), password.constData());
        // Covers the output of the killed panel itself, where the logins took place; the line
        // before covers the run that exported them.
        QVERIFY2(!log.contains(password), password.constData());
    }
}

#include "tst_app.moc"
