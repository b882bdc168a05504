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
    samples.append(QPointF(double(msecsSinceEpoch), number));
    return true;
}

void TrendTag::insertPastSamples(const QVector<QPointF>& past)
{
    const double first = samples.isEmpty() ? std::numeric_limits<double>::max() : samples.first().x();
    QVector<QPointF> merged;
    merged.reserve(past.size() + samples.size());
    for (const QPointF& point : past) {
        if (point.x() < first)
            merged.append(point);
    }
    merged += samples;
    samples.swap(merged);
}

void TrendTag::trim(qint64 oldestMsecs, int maximumCount)
{
    const auto firstKept = std::find_if(samples.begin(), samples.end(), [&](const QPointF& point) {
        return point.x() >= double(oldestMsecs);
    });
    samples.erase(samples.begin(), firstKept);
    if (samples.size() > maximumCount)
        samples.erase(samples.begin(), samples.begin() + (samples.size() - maximumCount));
}

QVariantList TrendTag::points() const
{
    QVariantList list;
    list.reserve(samples.size());
    for (const QPointF& point : samples)
        list.append(point);
    return list;
}

} // namespace orvan
