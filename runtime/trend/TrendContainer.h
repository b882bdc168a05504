#pragma once

#include "storage/PersistentDataHandler.h"
#include "gui/GUIObject.h"

#include <QColor>
#include <QList>
#include <QTimer>
#include <QVariant>
#include <QVariantList>

namespace orvan {

class TrendTag;

// A trend graph: its pens (TrendTag) take a sample of their tag's latest value every sample
// period while logging runs, and the graph shows the last display range of them. While
// suspended (its page is closed) it keeps sampling but does not ask the view to redraw.
class TrendContainer : public GUIObject
{
    Q_OBJECT
    Q_PROPERTY(int displayRange READ getDisplayRange WRITE setDisplayRange NOTIFY settingsChanged)
    Q_PROPERTY(QColor gridColor READ getGridColor WRITE setGridColor NOTIFY settingsChanged)
    Q_PROPERTY(QColor plotAreaBackgroundColor READ getPlotAreaBackgroundColor WRITE setPlotAreaBackgroundColor NOTIFY settingsChanged)
    Q_PROPERTY(bool inverted READ isInverted WRITE setInverted NOTIFY settingsChanged)
    Q_PROPERTY(int xGridLineCount READ getXGridLineCount WRITE setXGridLineCount NOTIFY settingsChanged)
    Q_PROPERTY(int yGridLineCount READ getYGridLineCount WRITE setYGridLineCount NOTIFY settingsChanged)
    Q_PROPERTY(bool showControls READ getShowControls WRITE setShowControls NOTIFY settingsChanged)
    Q_PROPERTY(bool showLegend READ getShowLegend WRITE setShowLegend NOTIFY settingsChanged)
    Q_PROPERTY(bool showDate READ getShowDate WRITE setShowDate NOTIFY settingsChanged)
    Q_PROPERTY(QString dateFormat READ getDateFormat WRITE setDateFormat NOTIFY settingsChanged)
    Q_PROPERTY(bool showYAxisLabels READ getShowYAxisLabels WRITE setShowYAxisLabels NOTIFY settingsChanged)
    Q_PROPERTY(bool showXAxisLabels READ getShowXAxisLabels WRITE setShowXAxisLabels NOTIFY settingsChanged)
    Q_PROPERTY(int samplePeriod READ getSamplePeriod WRITE setSamplePeriod NOTIFY settingsChanged)
    Q_PROPERTY(QVariant maximumY READ getMaximumY WRITE setMaximumY NOTIFY settingsChanged)
    Q_PROPERTY(QVariant minimumY READ getMinimumY WRITE setMinimumY NOTIFY settingsChanged)
    Q_PROPERTY(bool logging READ isLogging NOTIFY loggingChanged)
    Q_PROPERTY(QVariantList trendTags READ getTrendTagObjects NOTIFY trendTagsChanged)
    Q_PROPERTY(double viewEndTime READ getViewEndTimeValue NOTIFY viewEndTimeChanged)
    Q_PROPERTY(bool live READ isLive NOTIFY viewChanged)

public:
    explicit TrendContainer(QObject* parent = nullptr);
    ~TrendContainer() override;

    // Display settings of the page file; the range is in seconds.
    void setDisplayRange(int seconds);
    int getDisplayRange() const { return displayRange; }
    void setGridColor(const QColor& color);
    QColor getGridColor() const { return gridColor; }
    void setPlotAreaBackgroundColor(const QColor& color);
    QColor getPlotAreaBackgroundColor() const { return plotAreaBackgroundColor; }
    void setInverted(bool on);
    bool isInverted() const { return inverted; }
    void setXGridLineCount(int count);
    int getXGridLineCount() const { return xGridLineCount; }
    void setYGridLineCount(int count);
    int getYGridLineCount() const { return yGridLineCount; }
    void setShowControls(bool on);
    bool getShowControls() const { return showControls; }
    void setShowLegend(bool on);
    bool getShowLegend() const { return showLegend; }
    void setShowDate(bool on);
    bool getShowDate() const { return showDate; }
    void setDateFormat(const QString& format);
    QString getDateFormat() const { return dateFormat; }
    void setShowYAxisLabels(bool on);
    bool getShowYAxisLabels() const { return showYAxisLabels; }
    void setShowXAxisLabels(bool on);
    bool getShowXAxisLabels() const { return showXAxisLabels; }

    // Logging settings of the trend logging file; the period is in milliseconds.
    void setSamplePeriod(int milliseconds);
    int getSamplePeriod() const { return samplePeriod; }
    void setSaveTrendData(bool on) { saveTrendData = on; }
    bool getSaveTrendData() const { return saveTrendData; }
    void setStorageType(PersistentDataHandler::StorageType type) { storageType = type; }
    PersistentDataHandler::StorageType getStorageType() const { return storageType; }
    void setMaximumY(const QVariant& maximum);
    QVariant getMaximumY() const { return maximumY; }
    void setMinimumY(const QVariant& minimum);
    QVariant getMinimumY() const { return minimumY; }

    // Takes the pen over (it becomes the pen's parent when it is not already).
    void appendTrendTag(TrendTag& trendTag);
    QList<TrendTag*> getTrendTags() const { return trendTags; }
    QVariantList getTrendTagObjects() const;

    // The latest value of a tag, for every pen that draws it; GUI thread.
    void setTrendTagValue(const QString& tagName, const QVariant& value);

    bool isLogging() const { return timer.isActive(); }
    // How far back the pens keep samples (ms), and how many at most, from the display range:
    // twice the range, so that the view can scroll back.
    qint64 keptSpanMsecs() const;
    int keptSampleLimit() const;
    bool isSuspendUpdate() const { return suspendUpdate; }

    // The time of the newest sample of any pen; 0 before the first.
    qint64 getLastSampleTime() const { return lastSampleTime; }
    // The time at the newest edge of the view: the newest sample while live, where the
    // operator stopped it otherwise.
    qint64 getViewEndTime() const;
    double getViewEndTimeValue() const { return double(getViewEndTime()); }
    bool isLive() const { return live; }

    // The controls row: stop the view where it is, go back or forward by half the display
    // range through the kept samples (leaving live view), and return to live view.
    Q_INVOKABLE void pause();
    Q_INVOKABLE void scrollBack();
    Q_INVOKABLE void scrollForward();
    Q_INVOKABLE void goLive();

public slots:
    // Starts or stops sampling at the sample period.
    void setStartLogging(bool on);
    void setSuspendUpdate(bool suspend);
    // Takes one sample of every pen now.
    void sample();
    // Takes one sample of every pen as of the time given.
    void sampleAt(qint64 msecsSinceEpoch);

signals:
    void settingsChanged();
    void loggingChanged();
    void trendTagsChanged();
    // New samples to draw; not emitted while suspended.
    void samplesChanged();
    // Every sample taken, suspended or not, with its time (ms since the epoch).
    void sampled(qint64 msecsSinceEpoch);
    // The view moved or stopped (not emitted for the live view following new samples).
    void viewChanged();
    // The time at the view's newest edge changed, also by a new sample in live view; not
    // emitted while suspended.
    void viewEndTimeChanged();

private:
    void updateTimer();
    void setViewEnd(qint64 end);
    qint64 oldestKeptTime() const;

    int displayRange = 0;
    QColor gridColor = Qt::lightGray;
    QColor plotAreaBackgroundColor = Qt::white;
    bool inverted = false;
    int xGridLineCount = 0;
    int yGridLineCount = 0;
    bool showControls = false;
    bool showLegend = false;
    bool showDate = false;
    QString dateFormat;
    bool showYAxisLabels = false;
    bool showXAxisLabels = false;

    int samplePeriod = 0;
    bool saveTrendData = false;
    PersistentDataHandler::StorageType storageType = PersistentDataHandler::InternalMemory;
    QVariant maximumY;
    QVariant minimumY;
    bool startLogging = false;
    bool suspendUpdate = false;
    bool samplesPending = false;

    QList<TrendTag*> trendTags;
    QTimer timer;
    qint64 lastSampleTime = 0;
    bool live = true;
    qint64 viewEnd = 0;
};

} // namespace orvan
