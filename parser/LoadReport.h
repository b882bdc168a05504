#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace orvan {

// What one load did, step by step, for the application's report. The loader fills it when one
// is set; it knows nothing of how the report is shown.
class LoadReport
{
public:
    struct Step
    {
        QString step;
        QString file;
        bool ok = true;
        QString message;
    };

    void beginStep(const QString& step, const QString& file = QString());
    void setStepFile(const QString& file);
    void failStep(const QString& message);
    void addSubscriptions(int count) { subscriptionCount += count; }
    void setCompleted(bool done) { completed = done; }
    // Counts only the loader sees (for example the scripts of the script file).
    void setCount(const QString& key, int value) { counts.insert(key, value); }

    const QList<Step>& getSteps() const { return steps; }
    int getSubscriptionCount() const { return subscriptionCount; }
    bool isCompleted() const { return completed; }
    const QMap<QString, int>& getCounts() const { return counts; }

private:
    QList<Step> steps;
    QMap<QString, int> counts;
    int subscriptionCount = 0;
    bool completed = false;
};

} // namespace orvan
