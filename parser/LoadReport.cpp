/*
 * Collects the timing, failures and diagnostics of a load behind one mutex, and publishes a report
 * through a process-wide atomic pointer so that code elsewhere can reach it without being handed
 * it. Steps run in sequence: beginStep closes the step before it, failStep and markStopped act on
 * the latest one, and endStep settles its times. Validation times and throw sites wait in hashes,
 * keyed by relative file name or message text, until endStep or failStep takes them out. A
 * separate static helper moves a reported position back to the start of its XML tag.
 */
#include "LoadReport.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace orvan {

namespace {
// Atomic because other threads read it while a Recording swaps it. It does not own the report.
std::atomic<LoadReport*> activeReport{nullptr};

double milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}
} // namespace

LoadReport::LoadReport()
{
    loadTimer.start();
}

LoadReport::~LoadReport()
{
    // On a mismatch compare_exchange_strong writes the actual value into its first argument, so it
    // needs a local copy of this. A report that is not the active one leaves the pointer alone.
    LoadReport* self = this;
    activeReport.compare_exchange_strong(self, nullptr);
}

LoadReport* LoadReport::active()
{
    return activeReport.load();
}

// The report replaced here is remembered, so recordings can nest as long as they are destroyed in
// reverse order.
LoadReport::Recording::Recording(LoadReport* report)
    : previous(activeReport.exchange(report))
{
}

// The load is over: its last step ends here.
LoadReport::Recording::~Recording()
{
    if (LoadReport* report = activeReport.exchange(previous))
        report->endStep();
}

LoadReport::ValidationTimer::ValidationTimer(const QString& filePath, Kind kind)
    : filePath(filePath)
    , kind(kind)
{
    timer.start();
}

LoadReport::ValidationTimer::~ValidationTimer()
{
    // Looked up when the timer ends, so the time goes to the report active at that moment and is
    // dropped if there is none.
    LoadReport* report = LoadReport::active();
    if (report && kind == Validation)
        report->addValidationTime(filePath, timer.nsecsElapsed());
    else if (report)
        report->addLoaderValidationTime(filePath, timer.nsecsElapsed());
}

void LoadReport::setProjectDirectory(const QString& absolutePath)
{
    std::lock_guard<std::mutex> lock(mutex);
    projectDirectory = absolutePath;
}

// Takes no lock: addValidationMessage and the other recording methods call it with the mutex held,
// and std::mutex is not recursive. With the project in /p, /p/a/b.xml becomes a/b.xml, while
// /q/c.xml would become ../q/c.xml and is returned as given.
QString LoadReport::relativeFile(const QString& filePath) const
{
    if (filePath.isEmpty() || projectDirectory.isEmpty())
        return filePath;
    const QString relative = QDir(projectDirectory).relativeFilePath(filePath);
    return relative.startsWith(QLatin1String("..")) ? filePath : relative;
}

QPair<int, int> LoadReport::startTagPosition(const QString& filePath, int line, int column)
{
    const QPair<int, int> unchanged(qMax(line, 0), qMax(column, 0));
    if (line <= 0)
        return unchanged;
    // Where the lines of the last file asked about start, on this thread, while it stays as it
    // was: a diagnostic needs a line or two, and a file may be hundreds of megabytes.
    struct Lines
    {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        QVector<qint64> starts;
    };
    // One cache per thread lets this static method run on several threads without a lock.
    thread_local Lines cache;
    const QFileInfo info(filePath);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return unchanged;
    if (cache.path != filePath || cache.modified != info.lastModified() || cache.size != info.size()) {
        cache = Lines{filePath, info.lastModified(), info.size(), {0}};
        qint64 offset = 0;
        // Reading in 1 MiB chunks keeps memory small. A line feed at index 4 of the second chunk
        // gives a line start at 1048576 + 4 + 1 = 1048581.
        for (QByteArray chunk; !(chunk = file.read(1 << 20)).isEmpty(); offset += chunk.size()) {
            for (int i = chunk.indexOf('\n'); i >= 0; i = chunk.indexOf('\n', i + 1))
                cache.starts.append(offset + i + 1);
        }
    }
    const QVector<qint64>& starts = cache.starts;
    if (starts.size() < line)
        return unchanged;
    // The text of a line, without its line feed.
    const auto lineAt = [&](int number) {
        const qint64 begin = starts.at(number - 1);
        const qint64 end = number < starts.size() ? starts.at(number) - 1 : cache.size;
        return file.seek(begin) ? file.read(end - begin) : QByteArray();
    };
    // Both the DOM and the validators place an element at the end of its start tag: the ">"
    // that ends it is at the position, or just before or after it. Going back from there, a
    // "<" before any other ">" is the tag's own ("<" cannot stand inside a start tag, attribute
    // values escape it); a ">" first means the place was not in a start tag.
    const QByteArray last = lineAt(line);
    // Columns count from 1 and indexes from 0, so column 12 searches indexes 10 to 12, cut to the
    // length of the line.
    int end = -1;
    for (int i = qMax(column - 2, 0); i <= qMin(column, int(last.size()) - 1) && end < 0; ++i) {
        if (last.at(i) == '>')
            end = i;
    }
    // Anywhere else (a syntax error, say) the position itself is the one to give.
    if (end < 0)
        return unchanged;
    int at = end - 1;
    if (at >= 0 && last.at(at) == '/')
        --at;
    for (int current = line; current >= 1; --current) {
        const QByteArray text = current == line ? last : lineAt(current);
        for (int i = current == line ? at : text.size() - 1; i >= 0; --i) {
            if (text.at(i) == '<')
                return qMakePair(current, i + 1);
            if (text.at(i) == '>')
                return unchanged;
        }
    }
    return unchanged;
}

void LoadReport::beginStep(const QString& step, const QString& file)
{
    // Must come before the lock, because endStep locks the same mutex.
    endStep();
    std::lock_guard<std::mutex> lock(mutex);
    Step entry{step, file, true, QString()};
    entry.afterStop = stopped;
    steps.append(entry);
    stepTimer.start();
}

void LoadReport::endStep()
{
    std::lock_guard<std::mutex> lock(mutex);
    totalMilliseconds = milliseconds(loadTimer.nsecsElapsed());
    // The total above is refreshed on every call, but a step is timed once: the timer is invalid
    // after the first endStep, so a repeated call leaves the step's figures alone.
    if (steps.isEmpty() || !stepTimer.isValid())
        return;
    Step& last = steps.last();
    last.milliseconds = milliseconds(stepTimer.nsecsElapsed());
    last.validationMilliseconds = milliseconds(validationNanoseconds.take(last.file));
    // A 50 ms step with 20 ms of loader validation leaves 30 ms of reading. Taking the entries out
    // of the hashes keeps a later step on the same file from counting them again.
    last.readingMilliseconds = last.milliseconds - milliseconds(loaderValidationNanoseconds.take(last.file));
    stepTimer.invalidate();
}

// Call it before the step ends, since endStep finds the validation times by this name.
void LoadReport::setStepFile(const QString& file)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!steps.isEmpty())
        steps.last().file = file;
}

void LoadReport::failStep(const QString& message)
{
    Diagnostic diagnostic;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A failure before any step gets a blank step, so its message is not lost.
        if (steps.isEmpty())
            steps.append(Step());
        Step& last = steps.last();
        last.ok = false;
        if (!last.message.isEmpty())
            last.message += QLatin1String("; ");
        last.message += message;

        // The site is found by the exact message text and used up. Without one, the step's file is
        // given with line and column 0.
        const Location site = throwSites.take(message);
        diagnostic.file = site.file.isEmpty() ? last.file : site.file;
        diagnostic.line = site.line;
        diagnostic.column = site.column;
        diagnostic.step = last.step;
    }
    diagnostic.severity = QStringLiteral("warning");
    diagnostic.message = message;
    std::lock_guard<std::mutex> lock(mutex);
    // The index the append below will fill. It stays valid because diagnostics are only ever
    // appended.
    lastThrown = diagnostics.size();
    diagnostics.append(diagnostic);
}

void LoadReport::markStopped()
{
    std::lock_guard<std::mutex> lock(mutex);
    stopped = true;
    // Only the latest failure is raised to an error; earlier ones stay warnings.
    if (lastThrown >= 0)
        diagnostics[lastThrown].severity = QStringLiteral("error");
    lastThrown = -1;
}

int LoadReport::stepOfFile(const QString& file) const
{
    // Searched from the end so that the latest step on a file wins. The fallback is the last step,
    // or -1 when there are none. The caller holds the mutex.
    for (int i = steps.size() - 1; i >= 0; --i) {
        if (steps.at(i).file == file)
            return i;
    }
    return steps.size() - 1;
}

void LoadReport::addValidationMessage(const QString& filePath, int line, int column,
                                      const QString& severity, const QString& text)
{
    Diagnostic diagnostic;
    // Done before locking, as it may read the whole file and would keep other threads waiting.
    const QPair<int, int> position = startTagPosition(filePath, line, column);
    diagnostic.line = position.first;
    diagnostic.column = position.second;
    diagnostic.severity = severity;
    diagnostic.message = text;
    {
        std::lock_guard<std::mutex> lock(mutex);
        diagnostic.file = relativeFile(filePath);
        const int step = stepOfFile(diagnostic.file);
        if (step >= 0)
            diagnostic.step = steps.at(step).step;
    }
    addDiagnostic(diagnostic);
}

void LoadReport::noteThrowSite(const QString& message, const QString& filePath, int line, int column)
{
    std::lock_guard<std::mutex> lock(mutex);
    // A second note with the same message replaces the first.
    throwSites.insert(message, Location{relativeFile(filePath), qMax(line, 0), qMax(column, 0)});
}

void LoadReport::addValidationTime(const QString& filePath, qint64 nanoseconds)
{
    std::lock_guard<std::mutex> lock(mutex);
    validationNanoseconds[relativeFile(filePath)] += nanoseconds;
}

void LoadReport::addLoaderValidationTime(const QString& filePath, qint64 nanoseconds)
{
    std::lock_guard<std::mutex> lock(mutex);
    loaderValidationNanoseconds[relativeFile(filePath)] += nanoseconds;
}

void LoadReport::addDiagnostic(const Diagnostic& diagnostic)
{
    std::lock_guard<std::mutex> lock(mutex);
    diagnostics.append(diagnostic);
}

QList<LoadReport::Diagnostic> LoadReport::getDiagnostics() const
{
    // Returns a copy, so the caller can go through it while other threads append.
    std::lock_guard<std::mutex> lock(mutex);
    return diagnostics;
}

} // namespace orvan
