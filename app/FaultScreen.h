#pragma once

#include <QString>
#include <QVariantList>

namespace orvan {

class LoadReport;

// What the window's fault screen shows of a load that did not complete, from its report: the
// step that stopped it, and every problem with its file, line, column and reason, errors first.
class FaultScreen
{
public:
    static QString stoppedAt(const LoadReport& report);
    // Rows with "file", "line", "column", "severity" and "reason".
    static QVariantList problems(const LoadReport& report);
    // A message of the load in the words of the screen: files named relative to the project,
    // a missing file said so.
    static QString reason(const QString& message, const QString& projectDirectory);
    static QVariantMap problem(const QString& file, int line, int column, const QString& severity,
                               const QString& reason);
};

} // namespace orvan
