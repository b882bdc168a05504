#pragma once

#include <orvan/OrvanExport.h>

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <mutex>

namespace orvan {

// What one load did, step by step, for the application's report. The loader fills it when one
// is set; it knows nothing of how the report is shown.
//
// While a load runs, the report is the process' active one: the parser base and the validation
// message handler hand it what they see (validation messages, the element a thrown message is
// about, validation time), possibly from several threads.
class ORVAN_EXPORT LoadReport
{
public:
    struct Step
    {
        QString step;
        QString file;
        bool ok = true;
        QString message;
        // Reached only because the load was told to go on after a stopping step.
        bool afterStop = false;
        double milliseconds = 0;
        // The time the step's file took to validate, on whichever thread it was validated.
        double validationMilliseconds = 0;
        // The rest of the step: reading the file into runtime objects. Files validated ahead
        // on other threads leave the step only the wait for their verdict, counted here.
        double readingMilliseconds = 0;
    };

    // One problem of a file: a schema validation message or a thrown message. Line and
    // column are 0 when unknown; the file is relative to the project directory when inside it.
    struct Diagnostic
    {
        QString file;
        int line = 0;
        int column = 0;
        QString severity; // "error", "warning" or "information"
        QString message;
        QString step;
    };

    LoadReport();
    ~LoadReport();
    LoadReport(const LoadReport&) = delete;
    LoadReport& operator=(const LoadReport&) = delete;

    void setProjectDirectory(const QString& absolutePath);
    QString getProjectDirectory() const { return projectDirectory; }

    void beginStep(const QString& step, const QString& file = QString());
    void setStepFile(const QString& file);
    // Fails the current step; the message also becomes a diagnostic, at the element it is
    // about when a parser noted one: a warning, or an error once markStopped says the
    // load stops there.
    void failStep(const QString& message);
    // The failed step stops the load: from now on steps run only because the load goes on.
    void markStopped();
    bool wasStopped() const { return stopped; }
    // Closes the timing of the last step (also done by beginStep).
    void endStep();
    void addSubscriptions(int count) { subscriptionCount += count; }
    void setCompleted(bool done) { completed = done; }
    // Counts only the loader sees (for example the scripts of the script file).
    void setCount(const QString& key, int value) { counts.insert(key, value); }

    // Thread-safe. The step is the one whose file it is, else the current one.
    void addValidationMessage(const QString& filePath, int line, int column, const QString& severity,
                              const QString& text);
    // Thread-safe: the element a message about to be thrown is about.
    void noteThrowSite(const QString& message, const QString& filePath, int line, int column);
    // Thread-safe: time spent validating that file, and the part of it (or the wait for it) on
    // the loader's thread.
    void addValidationTime(const QString& filePath, qint64 nanoseconds);
    void addLoaderValidationTime(const QString& filePath, qint64 nanoseconds);
    void addDiagnostic(const Diagnostic& diagnostic);

    const QList<Step>& getSteps() const { return steps; }
    QList<Diagnostic> getDiagnostics() const;
    int getSubscriptionCount() const { return subscriptionCount; }
    bool isCompleted() const { return completed; }
    const QMap<QString, int>& getCounts() const { return counts; }
    double getTotalMilliseconds() const { return totalMilliseconds; }

    // The report that the parsers of the running load feed, or null.
    static LoadReport* active();
    // Makes a report the active one for its lifetime.
    class Recording
    {
    public:
        explicit Recording(LoadReport* report);
        ~Recording();
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;

    private:
        LoadReport* previous;
    };

    // Adds the time from its construction to its destruction to the validation time of the
    // file in the active report: the validation itself, or the loader's part of it.
    class ValidationTimer
    {
    public:
        enum Kind { Validation, LoaderThread };
        ValidationTimer(const QString& filePath, Kind kind);
        ~ValidationTimer();
        ValidationTimer(const ValidationTimer&) = delete;
        ValidationTimer& operator=(const ValidationTimer&) = delete;

    private:
        QString filePath;
        Kind kind;
        QElapsedTimer timer;
    };

    // The DOM and the validators give an element the line where its start tag ends; this is
    // the line and column of the start tag's "<", read back from that position in the file
    // (the position itself when it is not at a start tag; 0 when unknown).
    static QPair<int, int> startTagPosition(const QString& filePath, int line, int column);

    // The file as the report names it: relative to the project directory when inside it.
    QString relativeFile(const QString& filePath) const;

private:
    struct Location
    {
        QString file;
        int line = 0;
        int column = 0;
    };
    int stepOfFile(const QString& file) const;
    QString currentStepName() const;

    mutable std::mutex mutex;
    QString projectDirectory;
    QList<Step> steps;
    QList<Diagnostic> diagnostics;
    int lastThrown = -1;
    QHash<QString, Location> throwSites;
    QHash<QString, qint64> validationNanoseconds;
    QHash<QString, qint64> loaderValidationNanoseconds;
    QMap<QString, int> counts;
    QElapsedTimer stepTimer;
    QElapsedTimer loadTimer;
    double totalMilliseconds = 0;
    int subscriptionCount = 0;
    bool completed = false;
    bool stopped = false;
};

} // namespace orvan
