#pragma once

#include <QCommandLineOption>

#include <memory>

class QCommandLineParser;

namespace orvan {

class Panel;
class ProjectWatcher;

// The options for project authors: --all (a check goes on after a stopping step), --strict
// (references to missing things fail the check) and --watch (the window follows the files).
class AuthorOptions
{
public:
    AuthorOptions();
    ~AuthorOptions();

    void addTo(QCommandLineParser& parser) const;
    void read(const QCommandLineParser& parser);
    // Sets the panel up for the run; report tells whether a load report is printed.
    void applyTo(Panel& panel, bool report) const;
    // The exit status of a run that would exit with status.
    int exitStatus(int status, const Panel& panel) const;
    // With --watch, the window follows the project's files from now on.
    void startWatching(Panel& panel, const QString& projectDirectory);

    bool checkAll() const { return all; }
    bool isStrict() const { return strict; }

private:
    QCommandLineOption allOption;
    QCommandLineOption strictOption;
    QCommandLineOption watchOption;
    bool all = false;
    bool strict = false;
    bool watch = false;
    std::unique_ptr<ProjectWatcher> watcher;
};

} // namespace orvan
