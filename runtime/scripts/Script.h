#pragma once

#include <QString>
#include <QStringList>

// One script of the project: a global program (run periodically or on demand) or a command
// script (run when an action asks for it). Immutable once the load has finished, so the
// script runtime may read it from any thread.
class Script
{
public:
    // The values are the "Startup" numbers of the script file; numbers without a name here are
    // kept as they are and treated like Cyclic.
    enum Mode : int {
        Cyclic = 0,  // started after the load, run every period
        Command = 1, // run only when asked for (commands, system.runScript)
    };

    Script(const QString& name, const QString& source, Mode mode);

    QString getName() const { return name; }
    QString getScript() const { return source; }
    Mode getMode() const { return mode; }

    void setPeriod(int milliseconds) { period = milliseconds; }
    int getPeriod() const { return period; }

    QStringList getUsedTags() const { return usedTags; }
    // Adds the names not yet present, keeping first-seen order.
    void insertUsedTag(const QStringList& tagNames);

private:
    QString name;
    QString source;
    Mode mode;
    int period = 0;
    QStringList usedTags;
};
