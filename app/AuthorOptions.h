#pragma once

#include <QCommandLineOption>

class QCommandLineParser;

namespace orvan {

class Panel;

// The options for project authors: --all (a check goes on after a stopping step) and
// --strict (references to missing things fail the check).
class AuthorOptions
{
public:
    AuthorOptions();

    void addTo(QCommandLineParser& parser) const;
    void read(const QCommandLineParser& parser);
    // Sets the panel up for the run; report tells whether a load report is printed.
    void applyTo(Panel& panel, bool report) const;
    // The exit status of a run that would exit with status.
    int exitStatus(int status, const Panel& panel) const;

    bool checkAll() const { return all; }
    bool isStrict() const { return strict; }

private:
    QCommandLineOption allOption;
    QCommandLineOption strictOption;
    bool all = false;
    bool strict = false;
};

} // namespace orvan
