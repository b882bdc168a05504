#include "PageFileCheck.h"

#include "ProjectFile.h"

#include <QtConcurrent>

namespace orvan {

namespace {
// Two threads keep ahead of any operator and leave the other cores to the panel; fewer threads
// also mean fewer malloc arenas.
constexpr int CheckThreads = 2;
} // namespace

PageFileCheck::PageFileCheck(const QString& schemaPath, bool validate, QObject* parent)
    : QObject(parent)
    , schemaPath(schemaPath)
    , validate(validate)
{
    threads.setMaxThreadCount(CheckThreads);
}

PageFileCheck::~PageFileCheck()
{
    stopping = true;
    queued.clear();
    threads.waitForDone();
}

bool PageFileCheck::passes(const QString& path, const QString& schemaPath, bool validate)
{
    try {
        ProjectFile file(path);
        if (file.readStatus() != ProjectFile::Read)
            return false;
        if (validate)
            return file.validate(schemaPath) == SchemaValidator::Valid;
        return file.isSafe() && file.isWellFormed();
    } catch (...) {
        // Out of memory and the like: the page's own build meets it again and says what it is.
        return false;
    }
}

void PageFileCheck::start(const QStringList& paths)
{
    queued.append(paths);
    while (running < CheckThreads && !queued.isEmpty())
        startNext();
    if (isFinished())
        emit finished();
}

void PageFileCheck::startNext()
{
    const QString path = queued.takeFirst();
    ++running;
    QtConcurrent::run(&threads, [this, path] {
        const bool ok = stopping ? true : passes(path, schemaPath, validate);
        // Queued to this object: dropped when it is gone before the call runs.
        QMetaObject::invokeMethod(this, [this, path, ok] { checked(path, ok); }, Qt::QueuedConnection);
    });
}

void PageFileCheck::checked(const QString& path, bool ok)
{
    --running;
    if (!queued.isEmpty())
        startNext();
    if (!ok)
        emit failed(path);
    if (isFinished())
        emit finished();
}

} // namespace orvan
