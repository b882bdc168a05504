#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One fuzz target per project file kind, and "project": the whole loader on a small project
// with one file replaced by the input. The same code runs under libFuzzer (fuzz_<kind>) and
// in the replay test, which feeds it a corpus so that a fixed crash stays fixed.
namespace orvan {
namespace fuzz {

// The kinds, in the order the first byte of a "project" input selects them.
QStringList kinds();
// Makes the application object (offscreen) and the project copy the targets write into.
void initialize(int* argc, char*** argv);
// Feeds one input to the target of the kind: once validated, once with validation skipped.
// Every error the parsers report is expected; anything else is a crash the sanitizers see.
void run(const QString& kind, const QByteArray& data);

} // namespace fuzz
} // namespace orvan
