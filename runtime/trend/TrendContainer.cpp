/*
 * Samples the pens on a timer and keeps track of which stretch of time the graph shows. Each tick
 * takes a sample from every pen, trims the pens to the kept span, reports the sample to listeners
 * such as storage, and then asks the view to redraw unless it is suspended. The view end either
 * follows the newest sample (live) or stays at a fixed time that the scroll methods move within
 * the kept samples.
 */
#include "TrendContainer.h"

#include "TrendTag.h"
#include "gui/GUIFactory.h"

#include <QDateTime>

#include <limits>

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("trendcontainer", TrendContainer, "TrendContainer")

namespace {
// Without a display range a pen keeps this many samples.
constexpr int DefaultSampleLimit = 1000;
// A display range never keeps more than this many samples per pen.
constexpr int MaximumSampleLimit = 100000;
} // namespace

TrendContainer::TrendContainer(QObject* parent)
    : GUIObject(parent)
{
    connect(&timer, &QTimer::timeout, this, &TrendContainer::sample);
}

TrendContainer::~TrendContainer() = default;

// Generates setters that return early on an equal value, because settingsChanged makes the plot
// redraw everything it has drawn.
#define ORVAN_TREND_SETTER(Setter, Type, member)                                                   \
    void TrendContainer::Setter(Type value)                                                        \
    {                                                                                              \
        if (member == value)                                                                       \
            return;                                                                                \
        member = value;                                                                            \
        emit settingsChanged();                                                                    \
    }

ORVAN_TREND_SETTER(setDisplayRange, int, displayRange)
ORVAN_TREND_SETTER(setGridColor, const QColor&, gridColor)
ORVAN_TREND_SETTER(setPlotAreaBackgroundColor, const QColor&, plotAreaBackgroundColor)
ORVAN_TREND_SETTER(setInverted, bool, inverted)
ORVAN_TREND_SETTER(setXGridLineCount, int, xGridLineCount)
ORVAN_TREND_SETTER(setYGridLineCount, int, yGridLineCount)
ORVAN_TREND_SETTER(setShowControls, bool, showControls)
ORVAN_TREND_SETTER(setShowLegend, bool, showLegend)
ORVAN_TREND_SETTER(setShowDate, bool, showDate)
ORVAN_TREND_SETTER(setDateFormat, const QString&, dateFormat)
ORVAN_TREND_SETTER(setShowYAxisLabels, bool, showYAxisLabels)
ORVAN_TREND_SETTER(setShowXAxisLabels, bool, showXAxisLabels)
ORVAN_TREND_SETTER(setMaximumY, const QVariant&, maximumY)
ORVAN_TREND_SETTER(setMinimumY, const QVariant&, minimumY)

#undef ORVAN_TREND_SETTER

void TrendContainer::setSamplePeriod(int milliseconds)
{
    samplePeriod = milliseconds;
    // Restarts a running timer with the new period; zero or less stops it.
    updateTimer();
    emit settingsChanged();
}

void TrendContainer::appendTrendTag(TrendTag& trendTag)
{
    // A pen that already has a parent keeps it, so its lifetime stays with that parent.
    if (!trendTag.parent())
        trendTag.setParent(this);
    trendTags.append(&trendTag);
    emit trendTagsChanged();
}

QVariantList TrendContainer::getTrendTagObjects() const
{
    QVariantList list;
    for (TrendTag* trendTag : trendTags)
        list.append(QVariant::fromValue<QObject*>(trendTag));
    return list;
}

void TrendContainer::setTrendTagValue(const QString& tagName, const QVariant& value)
{
    // No early exit at a match, since several pens may draw the same tag. The comparison is
    // case-sensitive.
    for (TrendTag* trendTag : qAsConst(trendTags)) {
        if (trendTag->getTagName() == tagName)
            trendTag->setValue(value);
    }
}

void TrendContainer::setStartLogging(bool on)
{
    startLogging = on;
    updateTimer();
}

void TrendContainer::updateTimer()
{
    // Logging needs both the start flag and a positive period, which may be set in either order.
    // Only a real start or stop gets past the check below, so a new period during logging neither
    // emits loggingChanged nor takes an extra sample.
    const bool wasLogging = timer.isActive();
    if (startLogging && samplePeriod > 0)
        timer.start(samplePeriod);
    else
        timer.stop();
    if (wasLogging == timer.isActive())
        return;
    emit loggingChanged();
    // The graph shows the pens' values from the start, not one period later.
    if (timer.isActive())
        sample();
}

void TrendContainer::setSuspendUpdate(bool suspend)
{
    suspendUpdate = suspend;
    // However many samples were taken while suspended, the view is told once.
    if (!suspend && samplesPending) {
        samplesPending = false;
        emit viewEndTimeChanged();
        emit samplesChanged();
    }
}

qint64 TrendContainer::keptSpanMsecs() const
{
    // Seconds to milliseconds, times two: a range of 60 keeps 120000 ms. The cast comes first
    // because an int would overflow at ranges above about 12 days.
    if (displayRange > 0)
        return qint64(displayRange) * 2000;
    return qint64(qMax(samplePeriod, 1)) * DefaultSampleLimit;
}

int TrendContainer::keptSampleLimit() const
{
    // 120000 ms at a period of 500 ms gives 240 + 2 = 242 samples. A range of one day at 1000 ms
    // would give 172802 and is cut to 100000.
    if (displayRange > 0 && samplePeriod > 0)
        return int(qMin<qint64>(MaximumSampleLimit, keptSpanMsecs() / samplePeriod + 2));
    return DefaultSampleLimit;
}

void TrendContainer::sample()
{
    sampleAt(QDateTime::currentMSecsSinceEpoch());
}

void TrendContainer::sampleAt(qint64 now)
{
    // Without a display range no sample is too old, and the count alone limits what is kept.
    const qint64 oldest = displayRange > 0 ? now - keptSpanMsecs() : std::numeric_limits<qint64>::min();
    const int limit = keptSampleLimit();
    for (TrendTag* trendTag : qAsConst(trendTags)) {
        trendTag->sample(now);
        trendTag->trim(oldest, limit);
    }
    // A time earlier than the last one does not move the live view back.
    lastSampleTime = qMax(lastSampleTime, now);
    // Comes after the loop, because listeners read the pens' newest samples, and before the
    // suspend check, so that storing goes on while the page is closed.
    emit sampled(now);
    if (suspendUpdate) {
        samplesPending = true;
        return;
    }
    if (live)
        emit viewEndTimeChanged();
    emit samplesChanged();
}

qint64 TrendContainer::getViewEndTime() const
{
    if (!live)
        return viewEnd;
    return lastSampleTime > 0 ? lastSampleTime : QDateTime::currentMSecsSinceEpoch();
}

qint64 TrendContainer::oldestKeptTime() const
{
    // Index 0 is a pen's oldest sample. With no samples in any pen the result is the last sample
    // time.
    qint64 oldest = lastSampleTime;
    for (const TrendTag* trendTag : trendTags) {
        if (trendTag->sampleCount() > 0)
            oldest = qMin(oldest, qint64(trendTag->sampleAt(0).x()));
    }
    return oldest;
}

void TrendContainer::setViewEnd(qint64 end)
{
    // Not back beyond the point where the view would start before the oldest sample kept.
    const qint64 newest = lastSampleTime > 0 ? lastSampleTime : QDateTime::currentMSecsSinceEpoch();
    // With a range of 60, the newest sample at 1000000 and the oldest at 880000, the view can end
    // no earlier than 940000. If the oldest is at 970000 the sum is 1030000, and qMin brings it
    // down to the newest, so the lower bound never exceeds the upper.
    const qint64 earliest = qMin(newest, oldestKeptTime() + qint64(displayRange) * 1000);
    viewEnd = qBound(earliest, end, newest);
    live = false;
    emit viewChanged();
    emit viewEndTimeChanged();
}

void TrendContainer::pause()
{
    if (live)
        setViewEnd(getViewEndTime());
}

void TrendContainer::scrollBack()
{
    // Range in seconds times 500 is half the range in milliseconds: 30000 for a range of 60.
    setViewEnd(getViewEndTime() - qint64(displayRange) * 500);
}

void TrendContainer::scrollForward()
{
    const qint64 end = getViewEndTime() + qint64(displayRange) * 500;
    // Reaching the newest sample means following it again instead of stopping there.
    if (end >= lastSampleTime)
        goLive();
    else
        setViewEnd(end);
}

void TrendContainer::goLive()
{
    if (live)
        return;
    live = true;
    emit viewChanged();
    emit viewEndTimeChanged();
}

} // namespace orvan
