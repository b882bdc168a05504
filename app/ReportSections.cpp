/*
 * Adds the sections for project authors to a load report and writes it as JSON or as plain text.
 * The JSON way takes two calls: addTo() puts everything into the object but leaves the references
 * as an empty array, and writeJson() finds that array in the finished text and streams the entries
 * into its place. print() takes its data straight from the panel and needs neither. The helpers
 * above them turn single steps, diagnostics and references into JSON or text.
 */
#include "ReportSections.h"

#include "Panel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

namespace orvan {

namespace {
// A column is given only along with a line: a.xml with 12 and 5 gives a.xml:12:5, with 12 and 0
// a.xml:12, and with 0 and 5 just a.xml.
QString location(const QString& file, int line, int column)
{
    QString text = file.isEmpty() ? QStringLiteral("(project)") : file;
    if (line > 0)
        text += QLatin1Char(':') + QString::number(line);
    if (line > 0 && column > 0)
        text += QLatin1Char(':') + QString::number(column);
    return text;
}

// Keeps three decimals: 12.34567 becomes 12345.67, is rounded to 12346 and comes back as 12.346.
double rounded(double milliseconds)
{
    return qRound64(milliseconds * 1000.0) / 1000.0;
}

QJsonObject timingOf(const LoadReport::Step& step)
{
    return QJsonObject{{QStringLiteral("step"), step.step},
                       {QStringLiteral("file"), step.file},
                       {QStringLiteral("ms"), rounded(step.milliseconds)},
                       {QStringLiteral("validationMs"), rounded(step.validationMilliseconds)},
                       {QStringLiteral("readingMs"), rounded(step.readingMilliseconds)}};
}

// A page step without a file is left out of the "pages" list of the timings, but still stands in
// their "steps".
bool isPageStep(const LoadReport::Step& step)
{
    return step.step == QLatin1String("page") && !step.file.isEmpty();
}

// The summary counts its errors and warnings from the "severity" field written here, through
// countOf(); under another name both counts would drop to zero without an error.
QJsonArray diagnosticsArray(const LoadReport& report)
{
    QJsonArray diagnostics;
    for (const LoadReport::Diagnostic& diagnostic : report.getDiagnostics()) {
        diagnostics.append(QJsonObject{{QStringLiteral("file"), diagnostic.file},
                                       {QStringLiteral("line"), diagnostic.line},
                                       {QStringLiteral("column"), diagnostic.column},
                                       {QStringLiteral("severity"), diagnostic.severity},
                                       {QStringLiteral("message"), diagnostic.message},
                                       {QStringLiteral("step"), diagnostic.step}});
    }
    return diagnostics;
}

QJsonObject referenceObject(const ProjectReferences::Reference& reference)
{
    return QJsonObject{{QStringLiteral("kind"), reference.kind},
                       {QStringLiteral("name"), reference.name},
                       {QStringLiteral("file"), reference.file},
                       {QStringLiteral("line"), reference.line},
                       {QStringLiteral("severity"), reference.severity},
                       {QStringLiteral("message"), reference.message}};
}

int missingReferenceCount(const Panel& panel)
{
    int count = 0;
    for (const ProjectReferences::Reference& reference : panel.references())
        count += reference.severity == QLatin1String("warning") ? 1 : 0;
    return count;
}

QJsonObject timingsObject(const Panel& panel)
{
    QJsonArray steps;
    QJsonArray pages;
    for (const LoadReport::Step& step : panel.report().getSteps()) {
        steps.append(timingOf(step));
        if (isPageStep(step))
            pages.append(timingOf(step));
    }
    return QJsonObject{{QStringLiteral("totalMs"), rounded(panel.report().getTotalMilliseconds())},
                       {QStringLiteral("referencesMs"), rounded(panel.referencesMilliseconds())},
                       {QStringLiteral("steps"), steps},
                       {QStringLiteral("pages"), pages}};
}

// An entry is the step's name, followed by a blank and the file if it has one.
QStringList stepsAfterStop(const LoadReport& report)
{
    QStringList names;
    for (const LoadReport::Step& step : report.getSteps()) {
        if (step.afterStop)
            names.append(step.file.isEmpty() ? step.step : step.step + QLatin1Char(' ') + step.file);
    }
    return names;
}

// Skips failed steps that ran after the stop, as they did not cause it. Empty for a completed
// load, and also when no step fits; print() takes an empty name as no stop to report.
QString firstStop(const LoadReport& report)
{
    if (report.isCompleted())
        return QString();
    for (const LoadReport::Step& step : report.getSteps()) {
        if (!step.ok && !step.afterStop)
            return step.step;
    }
    return QString();
}

int countOf(const QJsonArray& entries, const QString& severity)
{
    int count = 0;
    for (const QJsonValue& entry : entries)
        count += entry.toObject().value(QStringLiteral("severity")).toString() == severity ? 1 : 0;
    return count;
}
} // namespace

void ReportSections::addTo(QJsonObject& report, const Panel& panel)
{
    const LoadReport& loadReport = panel.report();
    QJsonArray steps = report.value(QStringLiteral("steps")).toArray();
    // Steps are matched by position alone, so the report's "steps" must be in the order of the
    // load report. If the lengths differ, the loop ends with the shorter list.
    for (int i = 0; i < steps.size() && i < loadReport.getSteps().size(); ++i) {
        QJsonObject step = steps.at(i).toObject();
        step.insert(QStringLiteral("afterStop"), loadReport.getSteps().at(i).afterStop);
        // toObject() and toArray() return copies, so the changed step goes back into the array
        // here and the array into the report below.
        steps.replace(i, step);
    }
    report.insert(QStringLiteral("steps"), steps);

    const QJsonArray diagnostics = diagnosticsArray(loadReport);
    report.insert(QStringLiteral("diagnostics"), diagnostics);
    // Filled in as the report is written (writeJson): a project with millions of tags has as
    // many references, too many to hold as one JSON document.
    report.insert(QStringLiteral("references"), QJsonArray());
    report.insert(QStringLiteral("timings"), timingsObject(panel));
    report.insert(QStringLiteral("summary"), QJsonObject{
        {QStringLiteral("stoppedAt"), firstStop(loadReport)},
        {QStringLiteral("continuedAfterStop"), panel.continuesAfterStop()},
        {QStringLiteral("reachedOnlyAfterStop"), QJsonArray::fromStringList(stepsAfterStop(loadReport))},
        {QStringLiteral("errors"), countOf(diagnostics, QStringLiteral("error"))},
        {QStringLiteral("warnings"), countOf(diagnostics, QStringLiteral("warning"))},
        {QStringLiteral("missingReferences"), missingReferenceCount(panel)},
    });
}

void ReportSections::writeJson(const QJsonObject& report, const Panel& panel, QTextStream& out)
{
    // Without its references the document stays small enough to build whole; after this, only one
    // reference at a time exists as JSON.
    const QByteArray text = QJsonDocument(report).toJson(QJsonDocument::Indented);
    // The empty array addTo left, as the indented layout writes it one level in.
    static const QByteArray emptyReferences("\n    \"references\": [\n    ]");
    // The match cannot lie inside a string value, where JSON escapes line ends, nor deeper in the
    // document, where more than four blanks follow the line end. The text must fit the layout of
    // toJson() exactly, blanks included.
    const int at = text.indexOf(emptyReferences);
    // With no references the empty array is already right, and a report without that array is
    // written as it stands.
    if (at < 0 || panel.references().isEmpty()) {
        out << text;
        return;
    }
    out << text.left(at) << "\n    \"references\": [\n";
    // Each entry as the indented layout writes it two levels in.
    bool first = true;
    for (const ProjectReferences::Reference& reference : panel.references()) {
        // The comma goes before each entry but the first, since JSON allows none after the last.
        if (!first)
            out << ",\n";
        first = false;
        QByteArray entry = QJsonDocument(referenceObject(reference)).toJson(QJsonDocument::Indented);
        // toJson() ends with a line end, which would part the entry from its comma. The first line
        // gets its eight blanks when written, the others through the replacement: a field indented
        // by 4 ends up at 12, the closing brace at 8.
        entry.chop(1);
        entry.replace('\n', "\n        ");
        out << "        " << entry;
    }
    // Goes on right after the old closing bracket, so the comma and the sections that follow are
    // kept as they were.
    out << "\n    ]" << text.mid(at + emptyReferences.size());
}

void ReportSections::print(const Panel& panel, QTextStream& out)
{
    const LoadReport& loadReport = panel.report();
    const QStringList afterStop = stepsAfterStop(loadReport);
    // The stop and the steps reached after it share one line, so the line end is written
    // separately, after both.
    if (!firstStop(loadReport).isEmpty())
        out << "\nThe load stopped at step \"" << firstStop(loadReport) << "\".";
    if (!afterStop.isEmpty())
        out << " Reached only because of --all: " << afterStop.join(QStringLiteral(", ")) << '.';
    if (!firstStop(loadReport).isEmpty())
        out << '\n';

    const QList<LoadReport::Diagnostic> diagnostics = loadReport.getDiagnostics();
    out << "\nDiagnostics: " << diagnostics.size() << '\n';
    for (const LoadReport::Diagnostic& diagnostic : diagnostics) {
        out << "  " << location(diagnostic.file, diagnostic.line, diagnostic.column) << ": " << diagnostic.severity
            << ": " << diagnostic.message;
        if (!diagnostic.step.isEmpty())
            out << "  [" << diagnostic.step << ']';
        out << '\n';
    }

    out << "\nReferences: " << panel.references().size() << '\n';
    // A column of 0 makes location() leave it out, as references are listed by line only.
    for (const ProjectReferences::Reference& reference : panel.references())
        out << "  " << location(reference.file, reference.line, 0) << ": " << reference.severity << ": "
            << reference.message << '\n';

    out << "\nTimings (ms: step, validation, reading):\n";
    for (const LoadReport::Step& step : loadReport.getSteps()) {
        // One decimal, padded on the left to line the columns up: 12.34 is written as 12.3 with
        // four blanks before it. A longer number is not cut but pushes its row to the right. The
        // two closing rows use the same first width.
        out << "  " << QString::number(step.milliseconds, 'f', 1).rightJustified(8) << "  "
            << QString::number(step.validationMilliseconds, 'f', 1).rightJustified(7) << "  "
            << QString::number(step.readingMilliseconds, 'f', 1).rightJustified(7) << "  "
            << step.step;
        if (!step.file.isEmpty())
            out << "  " << step.file;
        out << '\n';
    }
    out << "  " << QString::number(panel.referencesMilliseconds(), 'f', 1).rightJustified(8) << "  references\n";
    out << "  " << QString::number(loadReport.getTotalMilliseconds(), 'f', 1).rightJustified(8) << "  load in all\n";
}

// Uses the same rule as missingReferenceCount(), which fills "missingReferences" in the summary;
// change both together, or --strict and the report will disagree.
int ReportSections::strictProblemCount(const Panel& panel)
{
    int count = 0;
    for (const ProjectReferences::Reference& reference : panel.references())
        count += reference.severity == QLatin1String("warning") ? 1 : 0;
    return count;
}

} // namespace orvan
