// GUI-thread cost of the live data views.
//
// trend: a trend of 8 pens over a 60-minute range holding 36,000 samples each (a sample every
// 100 ms), 760 by 360 on the screen. Each new sample is taken, drawn and its frame made, and
// the GUI thread's CPU time is split into taking and drawing the sample (refresh of the
// plot's tiles), the scene graph update (polish and sync) and the software rendering of the
// frame. The same run with the whole plot redrawn for every sample is the comparison.
//
// alarms: an alarm summary of 10,000 events, 6 columns, scrolled a row per frame from top to
// bottom and back; per frame the time to make it (polish, sync, render) and how many frames
// take longer than a 60 Hz frame (16.7 ms).
//
// alarm-events: N raise and clear events into one alarm group followed by an alarm summary,
// the time of each tenth of them (an event costs the same however long the list, or grows),
// then "acknowledge all" over what is kept.
//
// datalog: N samples of 8 tags into a data logger model of blocks of 1,000 rows shown by a
// data-log table with all four statistic rows: the time of each tenth of them.
//
//   dataviews-bench [trend|alarms|all] [FRAMES]      (defaults all, 600)
//   dataviews-bench alarm-events|datalog N

#include "ParserLogging.h"
#include "alarms/AlarmColumn.h"
#include "alarms/AlarmEventHandlerGroup.h"
#include "alarms/AlarmManager.h"
#include "alarms/AlarmStatusColumn.h"
#include "alarms/AlarmSummaryGroup.h"
#include "datalogger/DataLoggerModel.h"
#include "gui/dataviews/AlarmSummary.h"
#include "gui/dataviews/AlarmSummaryModel.h"
#include "gui/dataviews/DataLoggerTable.h"
#include "gui/dataviews/DataLoggerTableColumn.h"
#include "gui/dataviews/DataLoggerTableModel.h"
#include "gui/GUIFactory.h"
#include "trend/TrendContainer.h"
#include "trend/TrendTag.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTextStream>

#include <algorithm>
#include <cmath>

#include <time.h>

using namespace orvan;

namespace {

// Builds each data view in process, drives it with generated input and prints timing figures as
// text. The trend and alarm summary runs create their item through GUIFactory inside a Screen,
// fill it first, then step frame by frame and collect milliseconds in Stats, which row prints
// under a header. The two event-count runs open no window and hand their step to timeTenths
// instead. main picks the run, and all of them write to the one stream out. Since the clock read
// here is that of the calling thread, waiting and work on other threads do not show in the CPU
// figures.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Holds one figure per frame or sample. The values stay in the order they were added until
// quantile is called, and benchTrend relies on that to pair two series by index.
struct Stats
{
    QVector<double> values;
    void add(double v) { values.append(v); }
    // Picks a measured value by rank, without interpolating, and returns 0 when there is none.
    // With 600 values, 0.5 gives index 300, 0.99 gives 594, and 1.0 gives 600, which is clamped to
    // 599, the largest. It sorts the values in place, so their original order is lost after the
    // first call.
    double quantile(double q)
    {
        if (values.isEmpty())
            return 0;
        std::sort(values.begin(), values.end());
        return values.at(qMin(values.size() - 1, int(q * values.size())));
    }
    // Strict comparison: a value equal to the limit is not counted. The result does not depend on
    // whether the values have been sorted yet.
    int above(double limit) const
    {
        return int(std::count_if(values.cbegin(), values.cend(), [limit](double v) { return v > limit; }));
    }
};

// Buffered, so timeTenths flushes it after each tenth and main flushes it before returning.
QTextStream out(stdout);

// The stats are not const because quantile sorts them. The name is substituted first, so it must
// not contain a place marker such as %2 itself.
void row(const QString& name, Stats& stats)
{
    out << QStringLiteral("  %1 %2 %3 %4\n")
               .arg(name, -34)
               .arg(stats.quantile(0.5), 9, 'f', 3)
               .arg(stats.quantile(0.99), 9, 'f', 3)
               .arg(stats.quantile(1.0), 9, 'f', 3);
}

void header(const QString& title)
{
    // Same field widths as in row, 34 to the left and 9 to the right, so the titles stand over
    // their figures; the empty first field keeps the room of the name.
    out << '\n' << title << '\n'
        << QStringLiteral("  %1 %2 %3 %4\n").arg(QString(), -34).arg("median", 9).arg("p99", 9).arg("max", 9);
}

// A window rendered on demand through a render control, with the software scene graph, as
// the panel renders offscreen.
struct Screen
{
    // The window is built on the address of the control. Members are constructed in the order of
    // their declaration, so the control has to stay declared before the window; it is then also
    // destroyed after it.
    explicit Screen(const QSize& size)
        : window(&control)
    {
        window.resize(size);
        // The software scene graph needs no OpenGL context, hence the null. This depends on main
        // choosing that backend before a window exists.
        control.initialize(nullptr);
    }
    // The order matters: polish settles the layout of the items, sync carries their state over to
    // the scene graph, and only then can the frame be painted. benchTrend makes the same three
    // calls itself to time them apart.
    void frame()
    {
        control.polishItems();
        control.sync();
        render();
    }
    // The software scene graph paints the frame into an image here, as it would into the
    // panel's window.
    void render() { image = control.grab(); }
    QImage image;
    QQuickRenderControl control;
    QQuickWindow window;
};

// Fills the whole history untimed, then times each new sample in three parts: t0 to t1 takes and
// draws it, t1 to t2 updates the scene graph, t2 to t3 renders. With wholeRedraw a change of the
// grid colour is added to the first part.
void benchTrend(int frames, bool wholeRedraw)
{
    QQmlEngine engine;
    GUIFactory factory;
    factory.setEngine(&engine);
    Screen screen(QSize(800, 400));
    auto* root = new QQuickItem(screen.window.contentItem());
    auto* trend = qobject_cast<TrendContainer*>(factory.create(QStringLiteral("trendcontainer"), root, false));
    trend->setWidth(760);
    trend->setHeight(360);
    // One hour with a sample every 100 ms is 3600 * 1000 / 100 = 36,000 samples, the value of
    // history below. Change the three together, or the range is no longer exactly full when the
    // measuring starts.
    trend->setDisplayRange(3600);
    trend->setSamplePeriod(100);
    trend->setXGridLineCount(5);
    trend->setYGridLineCount(4);
    trend->setShowXAxisLabels(true);
    trend->setShowYAxisLabels(true);
    trend->setShowLegend(true);
    // The generated values stay within 1 + 0.1 = 1.1 of zero, so no curve leaves this fixed range.
    trend->setMinimumY(-1.5);
    trend->setMaximumY(1.5);
    const int pens = 8;
    QList<TrendTag*> tags;
    for (int p = 0; p < pens; ++p) {
        auto* pen = new TrendTag(trend);
        // Hues 45 degrees apart, from 0 to 315 for 8 pens. A ninth would get 360, outside the 0 to
        // 359 that fromHsv accepts.
        pen->setColor(QColor::fromHsv(p * 45, 220, 200));
        trend->appendTrendTag(*pen);
        tags.append(pen);
    }
    // A fixed start instead of the current time gives each run the same input. The cast comes
    // before the multiplication because the product does not fit in 32 bits.
    const qint64 start = qint64(1700000000) * 1000;
    const int history = 36000;
    qint64 time = start;
    // A slow wave, faster for each further pen, with a small quick ripple on top, so the curves
    // differ from each other and change with every sample.
    const auto setValues = [&](int i) {
        for (int p = 0; p < pens; ++p)
            tags.at(p)->setValue(std::sin(i * 0.001 * (p + 1)) + 0.1 * std::sin(i * 0.37 + p));
    };
    // time is not reset after this loop; the measured samples continue from it at the same
    // spacing.
    for (int i = 0; i < history; ++i, time += 100) {
        setValues(i);
        trend->sampleAt(time);
    }
    // Wall time over both frames together, unlike the CPU time used for the samples below.
    QElapsedTimer first;
    first.start();
    screen.frame();
    screen.frame();
    const double firstFrame = first.nsecsElapsed() / 1e6;

    Stats sampling;
    Stats sceneGraph;
    Stats rendering;
    Stats total;
    QQuickItem* plot = trend->getContentItem()->findChild<QQuickItem*>(QStringLiteral("pens"));
    // Draws made while filling and for the first frames are subtracted later, so that only those
    // of the measured loop are reported. If the plot item is not found, the count is printed as
    // -1.
    const int wholeBefore = plot ? plot->property("wholeTileDraws").toInt() : 0;
    for (int i = 0; i < frames; ++i, time += 100) {
        setValues(history + i);
        const double t0 = threadCpuMs();
        trend->sampleAt(time);
        if (wholeRedraw)
            trend->setGridColor(i % 2 ? QColor(Qt::lightGray) : QColor(Qt::gray));
        // Delivers events posted by the calls above before t1 is read, so work they put off is
        // charged to this sample and not to the scene graph update.
        QCoreApplication::sendPostedEvents();
        const double t1 = threadCpuMs();
        screen.control.polishItems();
        screen.control.sync();
        const double t2 = threadCpuMs();
        screen.render();
        const double t3 = threadCpuMs();
        sampling.add(t1 - t0);
        sceneGraph.add(t2 - t1);
        rendering.add(t3 - t2);
        total.add(t3 - t0);
    }
    // Must be added up before the rows are printed: printing sorts each series on its own, and
    // equal indexes would then no longer belong to the same sample.
    Stats guiThread;
    for (int i = 0; i < sampling.values.size(); ++i)
        guiThread.add(sampling.values.at(i) + sceneGraph.values.at(i));
    const int whole = plot ? plot->property("wholeTileDraws").toInt() - wholeBefore : -1;
    header(QStringLiteral("trend, %1 pens x %2 samples, 760x360, %3 new samples%4 (GUI-thread CPU ms per sample)")
               .arg(pens)
               .arg(tags.first()->sampleCount())
               .arg(frames)
               .arg(wholeRedraw ? QStringLiteral(", whole plot redrawn each time") : QString()));
    row(QStringLiteral("take and draw the sample"), sampling);
    row(QStringLiteral("scene graph update (polish, sync)"), sceneGraph);
    row(QStringLiteral("GUI-thread time per sample"), guiThread);
    row(QStringLiteral("software render of the frame (grab)"), rendering);
    row(QStringLiteral("all three"), total);
    out << QStringLiteral("  first frame with the full history: %1 ms; tiles drawn whole while sampling: %2\n")
               .arg(firstFrame, 0, 'f', 1)
               .arg(whole);
    // Takes the items down while the window, the factory and the engine still exist.
    delete root;
}

void benchAlarms(int frames)
{
    QQmlEngine engine;
    GUIFactory factory;
    factory.setEngine(&engine);
    Screen screen(QSize(800, 480));
    auto* root = new QQuickItem(screen.window.contentItem());
    AlarmManager manager;
    auto* group = new AlarmSummaryGroup(nullptr);
    group->setAlarmEventHandlerGroup(new AlarmEventHandlerGroup);
    manager.addAlarmSummaryGroups(0, *group);

    auto* summary = qobject_cast<AlarmSummary*>(factory.create(QStringLiteral("alarm"), root, false));
    summary->setWidth(780);
    summary->setHeight(460);
    summary->setShowHeader(true);
    summary->setFrameVisible(true);
    QList<AlarmColumn*> columns;
    // The widths add up to 780, the width given to the summary above.
    const QList<QPair<AlarmColumn::ColumnType, int>> kinds {
        { AlarmColumn::AlarmTime, 160 }, { AlarmColumn::AlarmStatus, 70 }, { AlarmColumn::AlarmDescription, 260 },
        { AlarmColumn::Value, 70 }, { AlarmColumn::AckTime, 110 }, { AlarmColumn::ClearTime, 110 },
    };
    for (int c = 0; c < kinds.size(); ++c) {
        AlarmColumn* column = kinds.at(c).first == AlarmColumn::AlarmStatus ? new AlarmStatusColumn : new AlarmColumn;
        column->addAlarmColumn(QStringLiteral("c%1").arg(c), kinds.at(c).first, c, kinds.at(c).second, 1);
        columns.append(column);
    }
    summary->addAlarmColumns(columns);
    // Levels 0 to 7, the same range that i % 8 gives the events below.
    for (int level = 0; level < 8; ++level)
        summary->addAlarmLevelColors(level, Qt::red, Qt::blue, Qt::darkGreen);
    summary->setInitialAlarmGroup(0);
    manager.addAlarmSummary(*summary);
    manager.connectAlarmSummary(*summary);

    const int events = 10000;
    QElapsedTimer filling;
    filling.start();
    // The events are one second apart and end just before now: the last one gets start + 9,999 s,
    // one second ago.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-events);
    for (int i = 0; i < events; ++i) {
        const QVariantMap event {
            { QStringLiteral("handlerIndex"), i % 50 }, { QStringLiteral("tagName"), QStringLiteral("t%1").arg(i % 50) },
            { QStringLiteral("description"), QStringLiteral("Alarm number %1 of the plant").arg(i) },
            { QStringLiteral("level"), i % 8 }, { QStringLiteral("value"), i * 0.5 },
            { QStringLiteral("time"), start.addSecs(i) },
        };
        group->createAlarmSetRow(event);
        // Every third event is cleared as well, 3,334 of the 10,000, so the list holds a mix of
        // cleared and standing alarms.
        if (i % 3 == 0)
            group->createAlarmClearedRow(event);
    }
    const double fillMs = filling.nsecsElapsed() / 1e6;
    screen.frame();
    QQuickItem* list = summary->getContentItem()->findChild<QQuickItem*>(QStringLiteral("rows"));
    const double rowHeight = summary->getContentItem()->property("rowHeight").toReal();
    // The furthest scroll position. It is read after a first frame, once the list has been laid
    // out.
    const double maxY = list->property("contentHeight").toReal() - list->height();

    Stats frameTimes;
    Stats wall;
    double y = 0;
    double step = rowHeight;
    for (int i = 0; i < frames; ++i) {
        y += step;
        // Turns round at either end. With step 20 and maxY 110, y goes from 100 to 120, step
        // becomes -20 and y becomes 80, one row back from where it was.
        if (y > maxY || y < 0) {
            step = -step;
            y += 2 * step;
        }
        QElapsedTimer clock;
        clock.start();
        const double t0 = threadCpuMs();
        list->setProperty("contentY", y);
        screen.frame();
        frameTimes.add(threadCpuMs() - t0);
        wall.add(clock.nsecsElapsed() / 1e6);
    }
    // Ten pages a frame: a fling.
    Stats fling;
    for (int i = 0; i < frames / 4; ++i) {
        // Goes on from where the row steps ended and wraps to the top part of the list past maxY:
        // with maxY 1000 and ten pages of 300 in all, 900 becomes 200.
        y = std::fmod(y + 10 * list->height(), maxY);
        const double t0 = threadCpuMs();
        list->setProperty("contentY", y);
        screen.frame();
        fling.add(threadCpuMs() - t0);
    }
    header(QStringLiteral("alarm summary, %1 rows (%2 events), 780x460, %3 frames (GUI-thread CPU ms per frame)")
               .arg(summary->getRowModel()->rowCount())
               .arg(events)
               .arg(frames));
    row(QStringLiteral("scroll a row: polish, sync, render"), frameTimes);
    row(QStringLiteral("the same, wall time"), wall);
    row(QStringLiteral("fling ten pages a frame"), fling);
    out << QStringLiteral("  frames over 16.7 ms: %1 of %2 (row steps), %3 of %4 (fling); %5 events added in %6 ms\n")
               .arg(frameTimes.above(16.7))
               .arg(frames)
               .arg(fling.above(16.7))
               .arg(frames / 4)
               .arg(events)
               .arg(fillMs, 0, 'f', 0);
    delete root;
}

// Times of each tenth of count steps, in ms.
template<typename Step>
void timeTenths(const QString& title, int count, Step step)
{
    out << title << "\n  ms per tenth:";
    QElapsedTimer clock;
    for (int tenth = 0; tenth < 10; ++tenth) {
        clock.start();
        // Integer bounds that meet without gap or overlap when count is not a multiple of ten: 25
        // steps run as 0 to 1, 2 to 4, 5 to 6 and so on. Ten times count has to fit in an int.
        for (int i = tenth * count / 10; i < (tenth + 1) * count / 10; ++i)
            step(i);
        out << " " << clock.elapsed();
        // Shows progress during long runs. It comes after the time is read and before the clock
        // restarts, so it is not measured.
        out.flush();
    }
    out << "\n";
}

void benchAlarmEvents(int count)
{
    AlarmManager manager;
    auto* group = new AlarmSummaryGroup(nullptr);
    group->setAlarmEventHandlerGroup(new AlarmEventHandlerGroup);
    manager.addAlarmSummaryGroups(0, *group);
    AlarmSummary summary;
    auto* column = new AlarmColumn;
    column->addAlarmColumn(QStringLiteral("Text"), AlarmColumn::AlarmDescription, 0, 200, -1);
    QList<AlarmColumn*> columns { column };
    summary.addAlarmColumns(columns);
    summary.setCreateNewClearRows(true);
    summary.setInitialAlarmGroup(0);
    manager.addAlarmSummary(summary);
    manager.connectAlarmSummary(summary);
    const QDateTime start = QDateTime::currentDateTime().addSecs(-count);
    timeTenths(QStringLiteral("alarm events: %1 raises and clears of 50 alarms").arg(count), count, [&](int i) {
        const QVariantMap event { { QStringLiteral("handlerIndex"), i % 50 },
                                  { QStringLiteral("description"), QStringLiteral("Alarm %1").arg(i % 50) },
                                  { QStringLiteral("time"), start.addSecs(i) } };
        // One step makes two calls with the same event, so a count of 100,000 means 200,000 calls,
        // spread over 50 alarms.
        group->createAlarmSetRow(event);
        group->createAlarmClearedRow(event);
    });
    QElapsedTimer clock;
    clock.start();
    group->acknowledgeAll();
    out << QStringLiteral("  acknowledge all over %1 rows kept (%2 shown): %3 ms\n")
               .arg(group->rowCount())
               .arg(summary.getRowModel()->rowCount())
               .arg(clock.elapsed());
}

void benchDatalog(int count)
{
    const int tags = 8;
    DataLoggerModel model(QStringLiteral("log"), PersistentDataHandler::InternalMemory);
    // 1,000 blocks of 1,000 rows give room for 1,000,000 samples, ten times the default count.
    model.setBlockSize(1000);
    model.setBlockCount(1000);
    DataLoggerTable table;
    QStringList names;
    QVector<DataLoggerTableColumn*> columns;
    for (int t = 0; t < tags; ++t) {
        const QString name = QStringLiteral("t%1").arg(t);
        names << name;
        model.addTagname(name);
        model.addTagValueDisplayFormat(name, 1, false, QMetaType::Float);
        auto* column = new DataLoggerTableColumn;
        column->addDataLoggerTableColumnInfo(name, name.toUpper(), t + 1, 60);
        columns << column;
    }
    table.setIsMaximumEnabled(true);
    table.setIsMinimumEnabled(true);
    table.setIsAverageEnabled(true);
    table.setIsSumEnabled(true);
    table.setTagnames(names);
    table.addDataLoggerColumns(columns);
    table.connectDataLoggerModel(model);
    timeTenths(QStringLiteral("data log: %1 samples of %2 tags, all statistic rows").arg(count).arg(tags), count,
               [&](int i) {
                   for (int t = 0; t < tags; ++t)
                       model.setTagValue(names.at(t), (i * 7 + t * 13) % 1000 / 10.0);
                   model.sample();
                   // Run inside the timed step, so updates queued for the table count towards the
                   // sample that caused them and do not pile up.
                   QCoreApplication::processEvents();
               });
    out << QStringLiteral("  rows kept %1; statistic rows %2\n")
               .arg(table.getRowModel()->rowCount())
               .arg(table.getStatisticRows().size());
}

} // namespace

int main(int argc, char* argv[])
{
    // The backend has to be chosen before the first window is made; later it would have no effect.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    // The templates are resources of the parser library; a call into it keeps it loaded.
    (void)orvan::XPGParser();
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    if (what == QLatin1String("alarm-events") || what == QLatin1String("datalog")) {
        // At least 10, so that each tenth has a step to time. Text that is not a number reads as 0
        // and becomes 10 too.
        const int count = argc > 2 ? qMax(10, atoi(argv[2])) : 100000;
        if (what == QLatin1String("alarm-events"))
            benchAlarmEvents(count);
        else
            benchDatalog(count);
        out.flush();
        return 0;
    }
    const int frames = argc > 2 ? qMax(10, atoi(argv[2])) : 600;
    if (what == QLatin1String("trend") || what == QLatin1String("all")) {
        benchTrend(frames, false);
        // The comparison run is limited to 100 samples, whatever FRAMES asks for, but still fills
        // the full history first.
        benchTrend(qMin(frames, 100), true);
    }
    if (what == QLatin1String("alarms") || what == QLatin1String("all"))
        benchAlarms(frames);
    out.flush();
    return 0;
}
