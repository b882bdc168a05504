// Logs N tags every P ms into a real database for S seconds, the way the panel does: the
// values change on the GUI thread, a data logger model samples them there and its medium's
// writer thread commits them. Prints what was committed and how long the GUI thread was held.
//
//   storage-bench --dir DIR [--tags N] [--period-ms P] [--seconds S]

#include "datalogger/DataLoggerManager.h"
#include "datalogger/DataLoggerModel.h"
#include "storage/StorageMedium.h"
#include "storage/StorageWatcher.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvan;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("Storage folder."), QStringLiteral("dir"));
    const QCommandLineOption tagsOption(QStringLiteral("tags"), QStringLiteral("Logged tags."), QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption periodOption(QStringLiteral("period-ms"), QStringLiteral("Sampling period."), QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Run time."), QStringLiteral("s"), QStringLiteral("60"));
    options.addOptions({ dirOption, tagsOption, periodOption, secondsOption });
    options.process(app);
    const int tags = options.value(tagsOption).toInt();
    const int period = options.value(periodOption).toInt();
    const int seconds = options.value(secondsOption).toInt();
    const QString dir = options.value(dirOption);
    if (dir.isEmpty() || !QDir().mkpath(dir) || tags <= 0 || period <= 0) {
        fprintf(stderr, "usage: storage-bench --dir DIR [--tags N] [--period-ms P] [--seconds S]\n");
        return 2;
    }

    StorageSettings settings;
    settings.projectUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    settings.directories.insert(PersistentDataHandler::InternalMemory, dir);
    StorageWatcher::instance()->setSettings(settings);

    DataLoggerManager manager;
    auto* model = new DataLoggerModel(QStringLiteral("bench"), PersistentDataHandler::InternalMemory);
    QStringList names;
    for (int i = 0; i < tags; ++i) {
        names.append(QStringLiteral("plant.line%1.value%2").arg(i / 100).arg(i % 100));
        model->addTagname(names.last());
    }
    // A day kept in blocks of an hour, as a panel logging around the clock would.
    model->setBlockSize(qMax(1, 3600000 / period));
    model->setBlockCount(24);
    manager.addModel(model);
    StorageWatcher::instance()->initializeAllStorage();
    StorageMedium* medium = StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory);

    // The GUI thread's work per period: new values for every tag, then the sample.
    std::vector<qint64> sampleNs;
    qint64 round = 0;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        QElapsedTimer busy;
        busy.start();
        for (int i = 0; i < tags; ++i)
            model->setTagValue(names.at(i), double(round * 7 + i) * 0.25);
        model->sample();
        sampleNs.push_back(busy.nsecsElapsed());
        ++round;
    });
    // A 5 ms tick on the GUI thread: how late it comes is how long the thread was held.
    constexpr int Tick = 5;
    qint64 worstLateness = 0;
    QElapsedTimer tickClock;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 gap = tickClock.nsecsElapsed();
        tickClock.restart();
        worstLateness = std::max(worstLateness, gap - qint64(Tick) * 1000000);
    });
    QElapsedTimer wall;
    wall.start();
    tickClock.start();
    sampler.start(period);
    probe.start(Tick);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    sampler.stop();
    probe.stop();
    const double ran = wall.nsecsElapsed() / 1e9;
    QElapsedTimer drain;
    drain.start();
    const bool flushed = medium->flush();
    const double drainMs = drain.nsecsElapsed() / 1e6;
    const qint64 committed = medium->committedWrites();
    std::sort(sampleNs.begin(), sampleNs.end());
    const double medianSampleMs = sampleNs.empty() ? 0 : sampleNs[sampleNs.size() / 2] / 1e6;
    const double maxSampleMs = sampleNs.empty() ? 0 : sampleNs.back() / 1e6;
    const qint64 dbBytes = QFileInfo(QDir(dir).filePath(settings.projectUuid + QStringLiteral(".sqlite"))).size()
            + QFileInfo(QDir(dir).filePath(settings.projectUuid + QStringLiteral(".sqlite-wal"))).size();
    printf("samples=%lld values=%lld committed=%lld dropped=%lld flushed=%d rows_per_s=%.0f "
           "sample_median_ms=%.3f sample_max_ms=%.3f gui_stall_max_ms=%.3f drain_ms=%.1f db_bytes=%lld\n",
           (long long)round, (long long)round * tags, (long long)committed, (long long)medium->droppedRows(), flushed ? 1 : 0,
           committed / (ran + drainMs / 1000), medianSampleMs, maxSampleMs, worstLateness / 1e6, drainMs, (long long)dbBytes);
    StorageWatcher::instance()->close();
    return flushed && committed == round * tags ? 0 : 1;
}
