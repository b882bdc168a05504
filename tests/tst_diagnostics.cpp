// The load report as a project author reads it to fix a project: every problem of a broken
// project in one --check --all run, each at its file and line; the references one file makes
// to things the project lacks; --strict; and the time of each step.

#include "PanelRun.h"
#include "ProjectFiles.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvan;

namespace {

QString brokenProject()
{
    return QStringLiteral(ORVAN_FIXTURES "/projects/broken");
}

QString minimalProject()
{
    return QStringLiteral(ORVAN_FIXTURES "/projects/minimal");
}

QJsonArray section(const QJsonObject& report, const char* name)
{
    return report.value(QLatin1String(name)).toArray();
}

// "file:line severity [step]" of each diagnostic, with what its message must hold.
QStringList diagnosticKeys(const QJsonArray& diagnostics)
{
    QStringList keys;
    for (const QJsonValue& value : diagnostics) {
        const QJsonObject d = value.toObject();
        keys.append(QStringLiteral("%1:%2 %3 [%4]")
                        .arg(d.value(QStringLiteral("file")).toString())
                        .arg(d.value(QStringLiteral("line")).toInt())
                        .arg(d.value(QStringLiteral("severity")).toString(), d.value(QStringLiteral("step")).toString()));
    }
    return keys;
}

QString messageAt(const QJsonArray& diagnostics, const QString& file, int line)
{
    for (const QJsonValue& value : diagnostics) {
        const QJsonObject d = value.toObject();
        if (d.value(QStringLiteral("file")).toString() == file && d.value(QStringLiteral("line")).toInt() == line)
            return d.value(QStringLiteral("message")).toString();
    }
    return QString();
}

QStringList referenceKeys(const QJsonArray& references)
{
    QStringList keys;
    for (const QJsonValue& value : references) {
        const QJsonObject r = value.toObject();
        keys.append(QStringLiteral("%1 %2 %3:%4 %5")
                        .arg(r.value(QStringLiteral("kind")).toString(), r.value(QStringLiteral("name")).toString(),
                             r.value(QStringLiteral("file")).toString())
                        .arg(r.value(QStringLiteral("line")).toInt())
                        .arg(r.value(QStringLiteral("severity")).toString()));
    }
    return keys;
}

// The line of the first occurrence of text in the file.
int lineOf(const QString& path, const QString& text)
{
    const QString content = readTextFile(path);
    const int at = content.indexOf(text);
    return at < 0 ? 0 : content.leftRef(at).count(QLatin1Char('\n')) + 1;
}

// A running panel with --watch, read line by line.
class WatchedPanel
{
public:
    explicit WatchedPanel(const QString& project)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(ORVAN_HMI_PATH), {QStringLiteral("--watch"), project});
    }
    ~WatchedPanel()
    {
        process.kill();
        process.waitForFinished();
    }

    // The next line holding text, within the time; lines passed over are kept in skipped.
    QString waitFor(const QString& text, int milliseconds = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.contains(text))
                    return line;
                skipped.append(line);
            }
            process.waitForReadyRead(100);
        }
        return QString();
    }
    // Lines that arrive within the time.
    QStringList linesWithin(int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        QStringList lines;
        while (timer.elapsed() < milliseconds) {
            process.waitForReadyRead(50);
            while (process.canReadLine())
                lines.append(QString::fromUtf8(process.readLine()).trimmed());
        }
        return lines;
    }

    QStringList skipped;

private:
    QProcess process;
};

// Saves as editors do: the new text goes to another file, which then replaces the old one.
bool saveThroughRename(const QString& path, const QString& text)
{
    const QString temporary = path + QStringLiteral(".swp");
    return writeTextFile(temporary, text) && QFile::remove(path) && QFile::rename(temporary, path);
}

} // namespace

class tst_Diagnostics : public QObject
{
    Q_OBJECT

private slots:
    void checkAllReportsEveryProblemInOneRun();
    void checkWithoutAllStopsWithTheLoad();
    void checkAllBuildsTheWaitingLinkedPages();
    void parserMessagesHaveTheirElementsLine();
    void referencesOfTheBrokenProject();
    void fileThatIsNotXmlHasItsLine_data();
    void fileThatIsNotXmlHasItsLine();
    void strictFailsOnMissingReferences_data();
    void strictFailsOnMissingReferences();
    void unusedTagsAreInformation();
    void missingAnimationFramesAreRuns();
    void timingsSplitValidationFromReading();
    void watchRebuildsChangedPagesAndKeepsFailingOnes();
};

void tst_Diagnostics::checkAllReportsEveryProblemInOneRun()
{
    const PanelRun run = runPanel({QStringLiteral("--check"), QStringLiteral("--all"), QStringLiteral("--json"),
                                   brokenProject()});
    QCOMPARE(run.exitCode, 1);
    const QJsonObject report = jsonOf(run);
    QCOMPARE(report.value(QStringLiteral("completed")).toBool(), false);
    const QJsonArray diagnostics = section(report, "diagnostics");
    const QString absolute = QDir(brokenProject()).absolutePath();

    // The tag database stops the load; two page files are broken further on, one against its
    // schema and one only for the parser (an attribute the schema lets go missing).
    QCOMPARE(diagnosticKeys(diagnostics),
             (QStringList{QStringLiteral("invalid-broken.DBX.xml:10 error [tags]"),
                          QStringLiteral("invalid-broken.DBX.xml:0 error [tags]"),
                          QStringLiteral("invalid-Alarms.XPG.xml:3 error [page]"),
                          QStringLiteral("invalid-Alarms.XPG.xml:22 error [page]"),
                          QStringLiteral("invalid-Alarms.XPG.xml:0 error [page]"),
                          QStringLiteral("Tank.XPG.xml:3 error [page]")}));
    QVERIFY(messageAt(diagnostics, QStringLiteral("invalid-broken.DBX.xml"), 10).contains(QLatin1String("DataType")));
    QCOMPARE(messageAt(diagnostics, QStringLiteral("invalid-broken.DBX.xml"), 0),
             absolute + QStringLiteral("/invalid-broken.DBX.xml is not valid"));
    QVERIFY(messageAt(diagnostics, QStringLiteral("invalid-Alarms.XPG.xml"), 22).contains(QLatin1String("PenColor")));
    // The validator places the missing "PageColor" where the two-line start tag ends; the
    // report, where it begins.
    QVERIFY(messageAt(diagnostics, QStringLiteral("invalid-Alarms.XPG.xml"), 3).contains(QLatin1String("PageColor")));
    // The start tag of "FileInformation" spans lines 3 and 4: the line is where it begins.
    QCOMPARE(messageAt(diagnostics, QStringLiteral("Tank.XPG.xml"), 3), QStringLiteral("Tank:FileInformation:Level is NULL"));
    QVERIFY(diagnostics.at(0).toObject().value(QStringLiteral("column")).toInt() > 0);

    const QJsonObject summary = report.value(QStringLiteral("summary")).toObject();
    QCOMPARE(summary.value(QStringLiteral("stoppedAt")).toString(), QStringLiteral("tags"));
    const QJsonArray afterStop = summary.value(QStringLiteral("reachedOnlyAfterStop")).toArray();
    QVERIFY(afterStop.contains(QStringLiteral("scripts broken.SIF.xml")));
    QVERIFY(afterStop.contains(QStringLiteral("page Tank.XPG.xml")));
    QVERIFY(afterStop.contains(QStringLiteral("system data broken.SDF.xml")));
    QVERIFY(!afterStop.contains(QStringLiteral("tags invalid-broken.DBX.xml")));
    for (const QJsonValue& value : section(report, "steps")) {
        const QJsonObject step = value.toObject();
        const bool before = step.value(QStringLiteral("step")).toString() == QLatin1String("directory")
                || step.value(QStringLiteral("file")).toString().endsWith(QLatin1String(".XPR.xml"))
                || step.value(QStringLiteral("file")).toString().endsWith(QLatin1String(".XDV.xml"))
                || step.value(QStringLiteral("file")).toString().endsWith(QLatin1String(".DBX.xml"));
        QCOMPARE(step.value(QStringLiteral("afterStop")).toBool(), !before);
    }

    // The text report says the same.
    const PanelRun text = runPanel({QStringLiteral("--check"), QStringLiteral("--all"), brokenProject()});
    QCOMPARE(text.exitCode, 1);
    QVERIFY(text.out.contains("Tank.XPG.xml:3:3: error: Tank:FileInformation:Level is NULL  [page]"));
    QVERIFY(text.out.contains("Reached only because of --all: scripts broken.SIF.xml"));
}

void tst_Diagnostics::checkWithoutAllStopsWithTheLoad()
{
    const PanelRun run = runPanel({QStringLiteral("--check"), QStringLiteral("--json"), brokenProject()});
    QCOMPARE(run.exitCode, 1);
    const QJsonObject report = jsonOf(run);
    QCOMPARE(diagnosticKeys(section(report, "diagnostics")),
             (QStringList{QStringLiteral("invalid-broken.DBX.xml:10 error [tags]"),
                          QStringLiteral("invalid-broken.DBX.xml:0 error [tags]")}));
    const QJsonArray steps = section(report, "steps");
    QCOMPARE(steps.last().toObject().value(QStringLiteral("step")).toString(), QStringLiteral("tags"));
    QVERIFY(report.value(QStringLiteral("summary")).toObject().value(QStringLiteral("reachedOnlyAfterStop")).toArray().isEmpty());
}

// Unvalidated, the same broken files reach their parsers, whose messages name no line of their
// own: the report gives the line of the element they are about.
void tst_Diagnostics::parserMessagesHaveTheirElementsLine()
{
    const PanelRun run = runPanel({QStringLiteral("--check"), QStringLiteral("--all"), QStringLiteral("--json"),
                                   QStringLiteral("--skip-validation"), brokenProject()});
    const QJsonArray diagnostics = section(jsonOf(run), "diagnostics");
    QCOMPARE(diagnosticKeys(diagnostics),
             (QStringList{QStringLiteral("invalid-broken.DBX.xml:10 error [tags]"),
                          QStringLiteral("invalid-Alarms.XPG.xml:3 error [page]"),
                          QStringLiteral("Tank.XPG.xml:3 error [page]")}));
    QCOMPARE(messageAt(diagnostics, QStringLiteral("invalid-broken.DBX.xml"), 10), QStringLiteral("Unknown Tag Data Type"));
    QCOMPARE(messageAt(diagnostics, QStringLiteral("invalid-Alarms.XPG.xml"), 3),
             QStringLiteral("invalid-Alarms:FileInformation:PageColor is NULL"));
}

// The pages of multi links wait for their first show; a check of every problem builds them all,
// so its counts hold every linked page. The page-link project: Main shows the jog faceplate of
// its three and leaves pump and nest waiting; the nest popup's own link leaves jog and pump;
// built, the nest faceplate's link adds jog and pump again.
void tst_Diagnostics::checkAllBuildsTheWaitingLinkedPages()
{
    const QString project = QStringLiteral(ORVAN_FIXTURES "/projects/pagelinks");
    const QJsonObject load = jsonOf(runPanel({QStringLiteral("--check"), QStringLiteral("--json"), project}))
                                 .value(QStringLiteral("counts")).toObject();
    const QJsonObject all = jsonOf(runPanel({QStringLiteral("--check"), QStringLiteral("--all"),
                                             QStringLiteral("--json"), project}))
                                .value(QStringLiteral("counts")).toObject();
    QCOMPARE(load.value(QStringLiteral("waitingLinkedPages")).toInt(), 4);
    QCOMPARE(all.value(QStringLiteral("waitingLinkedPages")).toInt(), 0);
    // Three more pump faceplates (a lamp each), two jog ones (a lamp each), one nest.
    QCOMPARE(all.value(QStringLiteral("lamps")).toInt() - load.value(QStringLiteral("lamps")).toInt(), 5);
    QCOMPARE(all.value(QStringLiteral("objects")).toInt() - load.value(QStringLiteral("objects")).toInt(),
             3 * 6 + 2 * 4 + 3);
}

void tst_Diagnostics::referencesOfTheBrokenProject()
{
    // The references are the same whether the load stopped or not, and whether the load's
    // validation read the files or the check read them itself: they come from the files.
    for (const QStringList& options : {QStringList{QStringLiteral("--all")}, QStringList(),
                                       QStringList{QStringLiteral("--skip-validation")}}) {
        const PanelRun run = runPanel(options + QStringList{QStringLiteral("--check"), QStringLiteral("--json"),
                                                            brokenProject()});
        QCOMPARE(referenceKeys(section(jsonOf(run), "references")),
                 (QStringList{QStringLiteral("command 7 Main.XPG.xml:3 warning"),
                              QStringLiteral("image img/Main/Logo_2.bmp Main.XPG.xml:10 warning"),
                              QStringLiteral("string group 9 Main.XPG.xml:102 warning"),
                              QStringLiteral("tag index 42 Main.XPG.xml:149 warning"),
                              QStringLiteral("page trends Main.XPG.xml:197 warning"),
                              // A touch control's and a lamp's key, and a lamp state's image.
                              QStringLiteral("key Numlock Main.XPG.xml:212 warning"),
                              QStringLiteral("key Hyper Main.XPG.xml:227 warning"),
                              QStringLiteral("lamp image 5 Main.XPG.xml:234 warning"),
                              QStringLiteral("tag tank1.volume Main.XPG.xml:240 warning"),
                              QStringLiteral("page list orphan Orphan.XPG.xml:2 warning"),
                              QStringLiteral("page file Trends broken.PGS.xml:7 warning"),
                              QStringLiteral("tag info.clicks broken.SIF.xml:31 warning"),
                              QStringLiteral("page overview broken.SIF.xml:32 warning")}));
    }
}

void tst_Diagnostics::fileThatIsNotXmlHasItsLine_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addRow("validated") << QStringList();
    QTest::addRow("unvalidated") << QStringList{QStringLiteral("--skip-validation")};
}

// A page file cut short: the schema check, or without it the reader, says where it breaks off.
void tst_Diagnostics::fileThatIsNotXmlHasItsLine()
{
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    QVERIFY(copyProjectFiles(minimalProject(), dir.path()));
    const QString page = dir.filePath(QStringLiteral("Main.XPG.xml"));
    const QString cut = readTextFile(page).left(300);
    QVERIFY(writeTextFile(page, cut));
    const int lastLine = cut.count(QLatin1Char('\n')) + 1;

    const PanelRun run = runPanel(options + QStringList{QStringLiteral("--check"), QStringLiteral("--json"), dir.path()});
    QCOMPARE(run.exitCode, 1);
    const QStringList keys = diagnosticKeys(section(jsonOf(run), "diagnostics"));
    QVERIFY2(keys.contains(QStringLiteral("Main.XPG.xml:%1 error [page]").arg(lastLine)), qPrintable(keys.join(", ")));
}

void tst_Diagnostics::strictFailsOnMissingReferences_data()
{
    QTest::addColumn<QString>("tagInfo");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<int>("status");
    const QString known = QStringLiteral("<TagInfo index=\"1\" TagName=\"Counter\" DataType=\"Unsigned integer 16\"/>");
    const QString unknown = QStringLiteral("<TagInfo index=\"1\" TagName=\"Tank.Missing\" DataType=\"Float\"/>");
    QTest::addRow("dangling tag, plain check") << unknown << false << 0;
    QTest::addRow("dangling tag, strict") << unknown << true << 1;
    QTest::addRow("known tag, strict") << known << true << 0;
}

void tst_Diagnostics::strictFailsOnMissingReferences()
{
    QFETCH(QString, tagInfo);
    QFETCH(bool, strict);
    QFETCH(int, status);
    QTemporaryDir dir;
    QVERIFY(copyProjectFiles(minimalProject(), dir.path()));
    const QString page = dir.filePath(QStringLiteral("Main.XPG.xml"));
    QVERIFY(writeTextFile(page, readTextFile(page).replace(
        QStringLiteral("<NumberOfFullTagInfo value=\"0\"/>"),
        QStringLiteral("<NumberOfFullTagInfo value=\"1\">\n    ") + tagInfo + QStringLiteral("\n  </NumberOfFullTagInfo>"))));

    QStringList arguments{QStringLiteral("--check"), QStringLiteral("--json"), dir.path()};
    if (strict)
        arguments.prepend(QStringLiteral("--strict"));
    const PanelRun run = runPanel(arguments);
    QCOMPARE(run.exitCode, status);
    const QJsonObject report = jsonOf(run);
    QCOMPARE(report.value(QStringLiteral("completed")).toBool(), true);
    const QStringList missing = referenceKeys(section(report, "references")).filter(QStringLiteral(" warning"));
    const QJsonObject summary = report.value(QStringLiteral("summary")).toObject();
    QCOMPARE(summary.value(QStringLiteral("missingReferences")).toInt(-1), missing.size());
    if (tagInfo.contains(QLatin1String("Missing")))
        QCOMPARE(missing, QStringList{QStringLiteral("tag tank.missing Main.XPG.xml:%1 warning")
                                          .arg(lineOf(page, QStringLiteral("<TagInfo")))});
    else
        QCOMPARE(missing, QStringList());
}

void tst_Diagnostics::unusedTagsAreInformation()
{
    // The minimal project's page names no tag; its global script reads both of its tags, and
    // here no longer reads one of them.
    QTemporaryDir dir;
    QVERIFY(copyProjectFiles(minimalProject(), dir.path()));
    const QString scripts = dir.filePath(QStringLiteral("minimal.SIF.xml"));
    const QString text = readTextFile(scripts);
    QVERIFY(text.contains(QLatin1String("tag.getTag(\"running\")")));
    QVERIFY(writeTextFile(scripts, QString(text).replace(QStringLiteral("tag.getTag(\"running\")"),
                                                         QStringLiteral("true"))));
    const PanelRun run = runPanel({QStringLiteral("--check"), QStringLiteral("--json"), QStringLiteral("--strict"),
                                   dir.path()});
    // Information never fails a check, not even a strict one.
    QCOMPARE(run.exitCode, 0);
    const QString database = dir.filePath(QStringLiteral("minimal.DBX.xml"));
    QCOMPARE(referenceKeys(section(jsonOf(run), "references")),
             QStringList{QStringLiteral("unused tag running minimal.DBX.xml:%1 information")
                             .arg(lineOf(database, QStringLiteral("Name=\"Running\"")))});
}

void tst_Diagnostics::missingAnimationFramesAreRuns()
{
    // A million frames, of which two files are there: the frames without a file are three runs,
    // and the check reads no more than the folder holds.
    QTemporaryDir dir;
    QVERIFY(copyProjectFiles(minimalProject(), dir.path()));
    const QString page = dir.filePath(QStringLiteral("Main.XPG.xml"));
    QVERIFY(writeTextFile(page, readTextFile(page).replace(
        QStringLiteral("</NumberOfObjectBase>"),
        QStringLiteral("  <ObjectBase index=\"7\" ObjectX1=\"0\" ObjectY1=\"0\" ObjectX2=\"40\" ObjectY2=\"40\" "
                       "ObjectText=\"Fan\">\n      <AnimationDetails UseTransMode=\"false\" Interval100ms=\"2\" "
                       "NumberOfImages=\"1000000\" RunCount=\"0\"/>\n    </ObjectBase>\n  </NumberOfObjectBase>"))));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("img/Main")));
    // Frames 1 and 3 are there; "Fan_02_7.bmp" is not how the panel names frame 2.
    for (const char* name : {"Fan_1_7.bmp", "Fan_3_7.bmp", "Fan_02_7.bmp", "Fan_5_17.bmp"})
        QVERIFY(writeTextFile(dir.filePath(QStringLiteral("img/Main/") + QLatin1String(name)), QString()));
    const PanelRun run = runPanel({QStringLiteral("--check"), QStringLiteral("--json"), dir.path()});
    const int line = lineOf(page, QStringLiteral("<AnimationDetails"));
    QStringList messages;
    for (const QJsonValue& value : section(jsonOf(run), "references")) {
        const QJsonObject reference = value.toObject();
        if (reference.value(QStringLiteral("kind")).toString() != QLatin1String("image"))
            continue;
        QCOMPARE(reference.value(QStringLiteral("line")).toInt(), line);
        messages.append(reference.value(QStringLiteral("message")).toString());
    }
    QCOMPARE(messages, (QStringList{
        QStringLiteral("Image file img/Main/Fan_0_7.bmp does not exist"),
        QStringLiteral("Image file img/Main/Fan_2_7.bmp does not exist"),
        QStringLiteral("Image files img/Main/Fan_4_7.bmp to img/Main/Fan_999999_7.bmp do not exist (frames 4 to 999999)"),
    }));
}

void tst_Diagnostics::timingsSplitValidationFromReading()
{
    for (const bool validated : {true, false}) {
        QStringList arguments{QStringLiteral("--check"), QStringLiteral("--json"), minimalProject()};
        if (!validated)
            arguments.prepend(QStringLiteral("--skip-validation"));
        const QJsonObject timings = jsonOf(runPanel(arguments)).value(QStringLiteral("timings")).toObject();
        const QJsonArray pages = timings.value(QStringLiteral("pages")).toArray();
        QCOMPARE(pages.size(), 1);
        const QJsonObject page = pages.first().toObject();
        QCOMPARE(page.value(QStringLiteral("file")).toString(), QStringLiteral("Main.XPG.xml"));
        const double ms = page.value(QStringLiteral("ms")).toDouble();
        const double reading = page.value(QStringLiteral("readingMs")).toDouble();
        QVERIFY(ms > 0);
        // Validation may run ahead on another thread, so only reading is part of the step.
        QCOMPARE(page.value(QStringLiteral("validationMs")).toDouble() > 0, validated);
        QVERIFY(reading > 0);
        QVERIFY(reading <= ms);
        double steps = 0;
        for (const QJsonValue& step : timings.value(QStringLiteral("steps")).toArray())
            steps += step.toObject().value(QStringLiteral("ms")).toDouble();
        QVERIFY(steps <= timings.value(QStringLiteral("totalMs")).toDouble() + 0.01);
    }
}

void tst_Diagnostics::watchRebuildsChangedPagesAndKeepsFailingOnes()
{
    QTemporaryDir dir;
    QVERIFY(copyProjectFiles(minimalProject(), dir.path()));
    const QString page = dir.filePath(QStringLiteral("Main.XPG.xml"));
    const QString original = readTextFile(page);
    WatchedPanel panel(dir.path());
    QVERIFY(!panel.waitFor(QStringLiteral("watching")).isEmpty());

    // Saved through a rename: rebuilt.
    QVERIFY(saveThroughRename(page, setXmlAttribute(original, QStringLiteral("PageColor"), QStringLiteral("#00ff00"))));
    QVERIFY2(!panel.waitFor(QStringLiteral("page Main.XPG.xml rebuilt")).isEmpty(), qPrintable(panel.skipped.join('\n')));

    // A version that fails its schema: kept, with where it fails.
    QString broken = original;
    broken.remove(QRegularExpression(QStringLiteral("\\sPageColor=\"[^\"]*\"")));
    QVERIFY(writeTextFile(page, broken));
    const QString kept = panel.waitFor(QStringLiteral("Main.XPG.xml kept"));
    QVERIFY2(kept.contains(QRegularExpression(QStringLiteral("Main\\.XPG\\.xml:\\d+: "))), qPrintable(kept));
    QVERIFY2(kept.contains(QStringLiteral("Main.XPG.xml is not valid")), qPrintable(kept));

    // A burst of writes, and a file written in two parts with a pause shorter than the quiet
    // period: each is taken once, whole.
    for (int i = 0; i < 200; ++i)
        QVERIFY(writeTextFile(page, original + QStringLiteral("<!-- %1 -->\n").arg(i)));
    QStringList lines = panel.linesWithin(2500);
    QCOMPARE(lines.filter(QStringLiteral("Main.XPG.xml")).size(), 1);
    QVERIFY2(lines.filter(QStringLiteral("rebuilt")).size() == 1, qPrintable(lines.join('\n')));
    {
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray text = setXmlAttribute(original, QStringLiteral("PageColor"), QStringLiteral("#0000ff")).toUtf8();
        file.write(text.left(text.size() / 2));
        file.flush();
        QTest::qWait(100);
        file.write(text.mid(text.size() / 2));
    }
    lines = panel.linesWithin(2500);
    QVERIFY2(lines.filter(QStringLiteral("Main.XPG.xml")) == QStringList{lines.filter(QStringLiteral("rebuilt")).value(0)},
             qPrintable(lines.join('\n')));
    QCOMPARE(lines.filter(QStringLiteral("rebuilt")).size(), 1);

    // Another file changed, and the new version loads: the panel starts again on it.
    const QString strings = dir.filePath(QStringLiteral("minimal.XSF.xml"));
    QVERIFY(writeTextFile(strings, readTextFile(strings) + QStringLiteral("<!-- changed -->\n")));
    QVERIFY(!panel.waitFor(QStringLiteral("minimal.XSF.xml changed: checking the project")).isEmpty());
    QVERIFY(!panel.waitFor(QStringLiteral("loading it again")).isEmpty());
    QVERIFY(!panel.waitFor(QStringLiteral("watching")).isEmpty());

    // The page file deleted: the project as it now is does not load, so what runs stays.
    QVERIFY(QFile::remove(page));
    QVERIFY(!panel.waitFor(QStringLiteral("checking the project")).isEmpty());
    const QString projectKept = panel.waitFor(QStringLiteral("project kept"));
    QVERIFY2(projectKept.contains(QStringLiteral("Cannot open XPG.xml file")), qPrintable(projectKept));
}

QTEST_GUILESS_MAIN(tst_Diagnostics)
#include "tst_diagnostics.moc"
