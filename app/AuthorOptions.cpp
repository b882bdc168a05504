#include "AuthorOptions.h"

#include "Panel.h"
#include "ReportSections.h"

#include <QCommandLineParser>

namespace orvan {

namespace {
constexpr int LoadCompleted = 0;
constexpr int LoadStopped = 1;
} // namespace

AuthorOptions::AuthorOptions()
    : allOption(QStringLiteral("all"),
                QStringLiteral("With --check: go on after a step that stops the load and report every problem."))
    , strictOption(QStringLiteral("strict"),
                   QStringLiteral("With --check: references to missing tags, pages, commands, images or string "
                                  "groups make the check fail."))
{
}

void AuthorOptions::addTo(QCommandLineParser& parser) const
{
    parser.addOption(allOption);
    parser.addOption(strictOption);
}

void AuthorOptions::read(const QCommandLineParser& parser)
{
    all = parser.isSet(allOption);
    strict = parser.isSet(strictOption);
}

void AuthorOptions::applyTo(Panel& panel, bool report) const
{
    panel.setContinueAfterStop(report && all);
    panel.setCheckReferences(report);
}

int AuthorOptions::exitStatus(int status, const Panel& panel) const
{
    if (strict && status == LoadCompleted && ReportSections::strictProblemCount(panel) > 0)
        return LoadStopped;
    return status;
}

} // namespace orvan
