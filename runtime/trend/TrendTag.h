#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>

namespace orvan {

// One pen of a trend: the tag it draws, its colour and range, its latest value and the
// samples its container has taken (x: time in ms since the epoch, y: value).
class TrendTag : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ getColor WRITE setColor NOTIFY changed)
    Q_PROPERTY(double maximum READ getMaximum WRITE setMaximum NOTIFY changed)
    Q_PROPERTY(double minimum READ getMinimum WRITE setMinimum NOTIFY changed)
    Q_PROPERTY(QString tagDescription READ getTagDescription WRITE setTagDescription NOTIFY changed)
    Q_PROPERTY(QString tagName READ getTagName WRITE setTagName NOTIFY changed)
    Q_PROPERTY(int type READ getType WRITE setType NOTIFY changed)
    Q_PROPERTY(QVariant value READ getValue NOTIFY valueChanged)

public:
    explicit TrendTag(QObject* parent = nullptr);

    void setColor(const QColor& color);
    QColor getColor() const { return color; }
    void setMaximum(double maximum);
    double getMaximum() const { return maximum; }
    void setMinimum(double minimum);
    double getMinimum() const { return minimum; }
    void setTagDescription(const QString& description);
    QString getTagDescription() const { return tagDescription; }
    void setTagName(const QString& name);
    QString getTagName() const { return tagName; }
    // QMetaType id of the tag's values.
    void setType(int type);
    int getType() const { return type; }

    void setValue(const QVariant& value);
    QVariant getValue() const { return value; }

    // Takes a sample of the latest value at the time given; a value that is no number is
    // not sampled. Returns whether a sample was taken.
    bool sample(qint64 msecsSinceEpoch);
    // Drops samples older than the time given, and the oldest beyond the limit.
    void trim(qint64 oldestMsecs, int maximumCount);
    QVector<QPointF> getSamples() const;
    // The kept samples without a copy, oldest first: for drawing.
    int sampleCount() const { return samples.size() - first; }
    const QPointF& sampleAt(int index) const { return samples.at(first + index); }
    // Index of the first sample taken at or after the time; sampleCount() when none.
    int firstSampleFrom(double msecsSinceEpoch) const;
    // Puts samples taken before the first one kept (a past run's, read back) in front.
    void insertPastSamples(const QVector<QPointF>& past);
    // The samples as a list of points, for the template.
    Q_INVOKABLE QVariantList points() const;

signals:
    void changed();
    void valueChanged();

private:
    QColor color;
    double maximum = 0;
    double minimum = 0;
    QString tagDescription;
    QString tagName;
    int type = 0;
    QVariant value;
    // Kept samples start at first: dropping the oldest moves it, and the storage is compacted
    // only once half of it is dropped, so trimming costs nothing per sample.
    QVector<QPointF> samples;
    int first = 0;
};

} // namespace orvan
