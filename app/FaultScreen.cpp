/*
 * Turns a load report into what a fault display needs: a phrase for the stopping step and a list
 * of problem rows. problems() sorts the diagnostics, passes each message through reason() to
 * shorten or reword it, and packs the result with problem(). Nothing is kept between calls, and
 * the report is not changed.
 */
#include "FaultScreen.h"

#include "LoadReport.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace orvan {

QString FaultScreen::stoppedAt(const LoadReport& report)
{
    // Failed steps before the stopping one were optional files; the last failure stopped it.
    const QList<LoadReport::Step>& steps = report.getSteps();
    // Searches from the end and passes over steps marked afterStop, which may have failed too.
    // With steps A ok, B failed, C failed and D failed afterStop, C is named. Without such a
    // failure the result is an empty string.
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        if (!it->ok && !it->afterStop)
            return it->file.isEmpty() ? QStringLiteral("the step \"%1\"").arg(it->step)
                                      : QStringLiteral("the step \"%1\", file %2").arg(it->step, it->file);
    }
    return QString();
}

QVariantList FaultScreen::problems(const LoadReport& report)
{
    QList<LoadReport::Diagnostic> diagnostics = report.getDiagnostics();
    // The comparison separates errors from the rest and nothing more, so the stable sort keeps the
    // report's order within both groups: warning A, error B, warning C, error D become B, D, A, C.
    std::stable_sort(diagnostics.begin(), diagnostics.end(),
                     [](const LoadReport::Diagnostic& a, const LoadReport::Diagnostic& b) {
                         return a.severity == QLatin1String("error") && b.severity != QLatin1String("error");
                     });
    QVariantList rows;
    for (const LoadReport::Diagnostic& diagnostic : diagnostics) {
        rows.append(problem(diagnostic.file, diagnostic.line, diagnostic.column, diagnostic.severity,
                            reason(diagnostic.message, report.getProjectDirectory())));
    }
    return rows;
}

// The project path is cut first, so that the patterns below see and capture relative names. For
// project /p, "/p/pages/a.xml is not valid" becomes "pages/a.xml does not follow the rules of its
// file kind", with the hint after it.
QString FaultScreen::reason(const QString& message, const QString& projectDirectory)
{
    QString text = message;
    if (!projectDirectory.isEmpty())
        text.replace(QDir(projectDirectory).absolutePath() + QLatin1Char('/'), QString());
    // Anchored at both ends: a message with more text around these words is not reworded and goes
    // on to the next pattern.
    static const QRegularExpression missingFile(QStringLiteral("^Invalid project name: Cannot open (\\S+) file$"));
    const QRegularExpressionMatch missing = missingFile.match(text);
    if (missing.hasMatch())
        return QStringLiteral("The project has no *.%1 file.").arg(missing.captured(1));
    static const QRegularExpression notValid(QStringLiteral("^(\\S+) is not valid$"));
    const QRegularExpressionMatch invalid = notValid.match(text);
    if (invalid.hasMatch())
        return QStringLiteral("%1 does not follow the rules of its file kind (see the lines above).")
                .arg(invalid.captured(1));
    // The schema engine's own classification helps nobody reading the panel.
    static const QRegularExpression facet(QStringLiteral("\\[facet '[^']*'\\] "));
    // Takes out each such tag with its trailing space and leaves the rest of the message as it
    // was.
    text.remove(facet);
    return text;
}

QVariantMap FaultScreen::problem(const QString& file, int line, int column, const QString& severity,
                                 const QString& reason)
{
    return {{QStringLiteral("file"), file}, {QStringLiteral("line"), line}, {QStringLiteral("column"), column},
            {QStringLiteral("severity"), severity}, {QStringLiteral("reason"), reason}};
}

} // namespace orvan
