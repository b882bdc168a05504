#pragma once

#include <QJsonObject>

class QTextStream;

namespace orvan {

class Panel;

// The parts of the load report that project authors read to fix a project: every problem with
// its file and line (diagnostics), the names one file gives another that are not there
// (references), where the load spends its time (timings), and which steps ran only because
// the check went on after a stopping step.
class ReportSections
{
public:
    // The version of the report's layout, given in its "version" field: raised when a field
    // changes its meaning or goes, not when one is added.
    static constexpr int formatVersion = 1;

    // Everything but the references, which writeJson writes one by one.
    static void addTo(QJsonObject& report, const Panel& panel);
    // The report as indented JSON, with the references of the panel.
    static void writeJson(const QJsonObject& report, const Panel& panel, QTextStream& out);
    static void print(const Panel& panel, QTextStream& out);
    // What --strict fails on besides a stopped load: the references to missing things.
    static int strictProblemCount(const Panel& panel);
};

} // namespace orvan
