/*
 * Keeps a pen's samples in one time-ordered vector whose live part begins at an offset. A value
 * set through setValue enters the history only when sample is called; trim then moves the offset
 * forward, and the readers count from it. The binary search in firstSampleFrom depends on that
 * time order.
 */
#include "TrendTag.h"

#include <algorithm>
#include <limits>

namespace orvan {

TrendTag::TrendTag(QObject* parent)
    : QObject(parent)
{
}

void TrendTag::setColor(const QColor& newColor)
{
    color = newColor;
    emit changed();
}

void TrendTag::setMaximum(double newMaximum)
{
    maximum = newMaximum;
    emit changed();
}

void TrendTag::setMinimum(double newMinimum)
{
    minimum = newMinimum;
    emit changed();
}

void TrendTag::setTagDescription(const QString& description)
{
    tagDescription = description;
    emit changed();
}

void TrendTag::setTagName(const QString& name)
{
    tagName = name;
    emit changed();
}

void TrendTag::setType(int newType)
{
    type = newType;
    emit changed();
}

void TrendTag::setValue(const QVariant& newValue)
{
    value = newValue;
    emit valueChanged();
}

bool TrendTag::sample(qint64 msecsSinceEpoch)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return false;
    // Kept in time order even if the clock steps back, so that drawing can search by time.
    double time = double(msecsSinceEpoch);
    // With the last sample at 5000, a clock reading of 4800 is stored at 5000 too, so neighbours
    // can share a time.
    if (sampleCount() > 0)
        time = qMax(time, samples.constLast().x());
    samples.append(QPointF(time, number));
    return true;
}

// The past points must already be in time order, as they are filtered but not sorted. A point at
// exactly the oldest kept time is left out, so it is not doubled.
void TrendTag::insertPastSamples(const QVector<QPointF>& past)
{
    const double oldest = sampleCount() == 0 ? std::numeric_limits<double>::max() : sampleAt(0).x();
    QVector<QPointF> merged;
    merged.reserve(past.size() + sampleCount());
    for (const QPointF& point : past) {
        if (point.x() < oldest)
            merged.append(point);
    }
    merged += samples.mid(first);
    samples.swap(merged);
    first = 0;
}

void TrendTag::trim(qint64 oldestMsecs, int maximumCount)
{
    // firstSampleFrom counts from first, so first is added back to get a storage index. With 200
    // stored, first at 10 and 5 more too old, keep is 15; a maximumCount of 100 then raises it to
    // 100.
    int keep = qMax(first, firstSampleFrom(double(oldestMsecs)) + first);
    keep = qMax(keep, samples.size() - qMax(0, maximumCount));
    first = qMin(keep, samples.size());
    if (first > samples.size() / 2 && first > 64) {
        samples.remove(0, first);
        first = 0;
    }
}

QVector<QPointF> TrendTag::getSamples() const
{
    return samples.mid(first);
}

int TrendTag::firstSampleFrom(double msecsSinceEpoch) const
{
    const auto begin = samples.cbegin() + first;
    const auto found = std::lower_bound(begin, samples.cend(), msecsSinceEpoch,
                                        [](const QPointF& point, double x) { return point.x() < x; });
    return int(found - begin);
}

QVariantList TrendTag::points() const
{
    QVariantList list;
    list.reserve(sampleCount());
    for (int i = 0; i < sampleCount(); ++i)
        list.append(sampleAt(i));
    return list;
}

} // namespace orvan
