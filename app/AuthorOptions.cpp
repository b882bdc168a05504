/*
 * Turns three author switches into panel settings, an exit status and a running file watcher. The
 * flags stay false until read() takes them from a parsed command line that addTo() prepared, so
 * applyTo(), exitStatus() and startWatching() have to come after it.
 */
#include "AuthorOptions.h"

#include "Panel.h"
#include "ProjectWatcher.h"
#include "ReportSections.h"
#include "SchemaValidator.h"

#include <QCommandLineParser>

namespace orvan {

namespace {
constexpr int LoadCompleted = 0;
constexpr int LoadStopped = 1;
} // namespace

AuthorOptions::AuthorOptions()
    : allOption(QStringLiteral("all"),
                QStringLiteral("With --check: go on after a step that stops the load and report every problem, "
                               "building the pages of multi page links as well."))
    , strictOption(QStringLiteral("strict"),
                   QStringLiteral("With --check: references to missing tags, pages, commands, images or string "
                                  "groups make the check fail."))
    , watchOption(QStringLiteral("watch"),
                  QStringLiteral("In the window: rebuild a page when its file changes, and load the project "
                                 "again when another file does."))
{
}

// Defined here, where ProjectWatcher is a complete type: the header merely declares it, and
// unique_ptr needs the full type to delete it.
AuthorOptions::~AuthorOptions() = default;

void AuthorOptions::addTo(QCommandLineParser& parser) const
{
    parser.addOption(allOption);
    parser.addOption(strictOption);
    parser.addOption(watchOption);
}

void AuthorOptions::read(const QCommandLineParser& parser)
{
    all = parser.isSet(allOption);
    strict = parser.isSet(strictOption);
    watch = parser.isSet(watchOption);
}

void AuthorOptions::applyTo(Panel& panel, bool report) const
{
    // --all takes effect together with a report; without one, false is passed even when the flag
    // is set.
    panel.setContinueAfterStop(report && all);
    panel.setCheckReferences(report);
    // A watched project is loaded again as it changes: its unchanged files need no new validation.
    SchemaValidator::setRemembersVerdicts(watch && !report);
}

int AuthorOptions::exitStatus(int status, const Panel& panel) const
{
    // Strict problems can turn 0 into 1, never the reverse: a nonzero status is returned as it
    // came, and nothing is counted for it.
    if (strict && status == LoadCompleted && ReportSections::strictProblemCount(panel) > 0)
        return LoadStopped;
    return status;
}

void AuthorOptions::startWatching(Panel& panel, const QString& projectDirectory)
{
    if (!watch)
        return;
    watcher.reset(new ProjectWatcher(panel, projectDirectory));
    watcher->start();
}

} // namespace orvan

