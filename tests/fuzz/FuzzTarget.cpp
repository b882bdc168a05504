/*
 * Writes one input into a temporary project copy and drives either the whole loader or a single
 * parser over it. initialize() must run first, since the application object and the copy it makes
 * are shared by the functions below. run() passes each input through runOnce() twice; from there
 * runStandalone() takes the kinds with a parser of their own, and runLoader() swaps one project
 * file, loads, and undoes the swap. That undoing lets thousands of inputs share one copy without
 * seeing each other.
 */
#include "FuzzTarget.h"

#include "LegacyGPSParser.h"
#include "LegacyLIFParser.h"
#include "LegacyXSVAParser.h"
#include "LoaderRuntime.h"
#include "devices/IODeviceManager.h"
#include "tags/Subscription.h"
#include "subscriptions/SubscriptionManager.h"
#include "tags/TagManager.h"
#include "trend/PersistentTrendManager.h"
#include "trend/TrendContainer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

namespace orvan {
namespace fuzz {

namespace {

// Where the loader's kinds go in the project copy: the project's own file, or a new one.
struct LoaderKind
{
    const char* kind;
    const char* fileName;
};

// The order is part of the input format: the first byte of a "project" input picks an entry by
// position, so inserting or moving one changes what saved inputs mean.
const LoaderKind LoaderKinds[] = {
    {"xpr", "minimal.XPR.xml"}, {"xdv", "fuzz.XDV.xml"}, {"dbx", "minimal.DBX.xml"},
    {"sif", "minimal.SIF.xml"}, {"sec", "minimal.SEC.xml"}, {"mbs", "minimal.MBS.xml"},
    {"itf", "fuzz.ITF.xml"}, {"xsf", "minimal.XSF.xml"}, {"aif", "fuzz.AIF.xml"},
    {"pgs", "minimal.PGS.xml"}, {"glb", "SwitchLamp.GLB.xml"}, {"lgr", "fuzz.LGR.xml"},
    {"xpg", "Main.XPG.xml"}, {"sdf", "minimal.SDF.xml"},
};

const char* const WindowQml = R"(
import QtQuick 2.12
import QtQuick.Window 2.12
Window {
    width: 320
    height: 240
    function setProgressBarVisible(visible) {}
    function setProgressBar(value) {}
    Item { objectName: "content"; anchors.fill: parent }
}
)";

// Both are null until initialize() and are dereferenced without a check afterwards.
QGuiApplication* application = nullptr;
QTemporaryDir* project = nullptr;

void copyDirectory(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite, so the target should be a fresh directory.
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            copyDirectory(entry.filePath(), to + QLatin1Char('/') + entry.fileName());
        else
            QFile::copy(entry.filePath(), to + QLatin1Char('/') + entry.fileName());
    }
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void load()
{
    // A new runtime for each load keeps objects of one input out of the next. The window is loaded
    // before parsing starts.
    LoaderRuntime runtime;
    runtime.engine.loadData(WindowQml);
    try {
        runtime.loader.parse(project->path());
    } catch (const QString&) {
        // A failed step, reported as the panel reports it.
    }
}

// The whole load, with the file of that kind replaced by the input (or added, for a kind the
// project does not have), then the project put back.
void runLoader(const LoaderKind& kind, const QByteArray& data)
{
    const QString path = project->filePath(QLatin1String(kind.fileName));
    // Tested on disk instead of listed in the table, so a file added to the fixture project is
    // restored, not removed.
    const bool existed = QFile::exists(path);
    const QByteArray original = existed ? readFile(path) : QByteArray();
    if (!writeFile(path, data))
        return;
    load();
    if (existed)
        writeFile(path, original);
    else
        QFile::remove(path);
}

// The parser and its managers live inside the callable, so a thrown QString has already destroyed
// them when the file is removed.
template<typename Parse>
void runAlone(const QString& extension, const QByteArray& data, Parse parse)
{
    const QString path = project->filePath(QStringLiteral("alone.") + extension);
    if (!writeFile(path, data))
        return;
    try {
        parse(path);
    } catch (const QString&) {
    }
    QFile::remove(path);
}

// The three kinds that the loader does not read, or reads only with a trend on a page.
bool runStandalone(const QString& kind, const QByteArray& data)
{
    // The result tells whether the kind was recognised, not whether the parse succeeded.
    if (kind == QLatin1String("gps")) {
        runAlone(QStringLiteral("GPS.xml"), data, [](const QString& path) {
            TagManager tags;
            IODeviceManager devices;
            LegacyGPSParser parser;
            parser.setTagManager(&tags);
            parser.setDeviceManager(&devices);
            parser.parse(path);
        });
        return true;
    }
    if (kind == QLatin1String("xsva")) {
        runAlone(QStringLiteral("XSVA.xml"), data, [](const QString& path) {
            TagManager tags;
            LegacyXSVAParser parser;
            parser.setTagManager(&tags);
            parser.parse(path);
        });
        return true;
    }
    if (kind == QLatin1String("lif")) {
        runAlone(QStringLiteral("LIF.xml"), data, [](const QString& path) {
            SubscriptionManager subscriptions;
            PersistentTrendManager persistent;
            TrendContainer first;
            TrendContainer second;
            LegacyLIFParser parser;
            parser.setSubscriptionFactory(subscriptions.getFactory());
            parser.setTrendObjects({{QStringLiteral("t1"), &first}, {QStringLiteral("stored"), &second}});
            parser.setPersistentTrendManager(&persistent);
            // Deletes the subscriptions on a normal return and on a throw alike. Declared after
            // the parser, it is destroyed first, while the parser can still hand out its list.
            struct Owner
            {
                LegacyLIFParser& parser;
                ~Owner() { qDeleteAll(*parser.getTrendSubscriptions()); }
            } owner{parser};
            parser.parse(path);
        });
        return true;
    }
    return false;
}

void runOnce(const QString& kind, const QByteArray& data)
{
    if (runStandalone(kind, data))
        return;
    if (kind == QLatin1String("project")) {
        // Without a first byte there is nothing to choose a file by.
        if (data.isEmpty())
            return;
        const int count = int(sizeof(LoaderKinds) / sizeof(LoaderKinds[0]));
        // With 14 entries, a first byte of 16 gives index 2, "dbx", and the remaining bytes become
        // the file. The cast keeps bytes above 127 from giving a negative index where char is
        // signed: 255 gives 3, "sif".
        runLoader(LoaderKinds[uchar(data.at(0)) % count], data.mid(1));
        return;
    }
    for (const LoaderKind& loaderKind : LoaderKinds) {
        if (kind == QLatin1String(loaderKind.kind)) {
            runLoader(loaderKind, data);
            return;
        }
    }
    qFatal("Unknown fuzz target %s", qPrintable(kind));
}

} // namespace

QStringList kinds()
{
    QStringList list;
    for (const LoaderKind& kind : LoaderKinds)
        list.append(QLatin1String(kind.kind));
    return list << QStringLiteral("gps") << QStringLiteral("xsva") << QStringLiteral("lif")
                << QStringLiteral("project");
}

void initialize(int* argc, char*** argv)
{
    if (application)
        return;
    // Set before the application is constructed, because the constructor picks the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    // Millions of inputs: the parsers' warnings would only slow the run down, unless asked for
    // to see what an input does.
    if (!qEnvironmentVariableIsSet("ORVAN_FUZZ_VERBOSE"))
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    // Qt keeps references to argc and argv, so the caller's variables must outlive the
    // application.
    application = new QGuiApplication(*argc, *argv);
    project = new QTemporaryDir;
    copyDirectory(QStringLiteral(ORVAN_FIXTURES "/projects/minimal"), project->path());
}

void run(const QString& kind, const QByteArray& data)
{
    for (bool skipValidation : {false, true}) {
        // Set on both passes, so the skipped validation of one input does not carry over to the
        // next.
        application->setProperty("skip-validation", skipValidation);
        runOnce(kind, data);
    }
}

} // namespace fuzz
} // namespace orvan
