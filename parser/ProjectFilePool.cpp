#include "ProjectFilePool.h"

#include <QFileInfo>
#include <QtConcurrent>

namespace orvan {

namespace {
ProjectFilePool* activePool = nullptr;
constexpr int MaximumThreads = 4;

QString keyOf(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

std::shared_ptr<ProjectFile> prepareFile(const QString& path, const QString& schemaPath, bool validate)
{
    try {
        auto file = std::make_shared<ProjectFile>(path);
        if (file->readStatus() != ProjectFile::Read)
            return file;
        // A file that fails its schema is never parsed; validation checks the bytes' safety too.
        if (!validate || file->validate(schemaPath) == SchemaValidator::Valid)
            file->buildDocument();
        return file;
    } catch (...) {
        // The parser reads the file itself and meets the failure in its own step.
        return nullptr;
    }
}
} // namespace

ProjectFilePool::ProjectFilePool(const QString& schemaPath, bool validate)
    : schemaPath(schemaPath)
    , validate(validate)
    , previous(activePool)
{
    // A few threads outpace the one parser that takes the files, and each thread that allocates
    // gets a malloc arena of its own that stays mapped after the load.
    threads.setMaxThreadCount(qBound(1, QThread::idealThreadCount(), MaximumThreads));
    window = threads.maxThreadCount() + 2;
    activePool = this;
}

ProjectFilePool::~ProjectFilePool()
{
    activePool = previous;
    queued.clear();
    threads.waitForDone();
}

ProjectFilePool* ProjectFilePool::active()
{
    return activePool;
}

void ProjectFilePool::prepare(const QStringList& paths)
{
    for (const QString& path : paths)
        queued.append(keyOf(path));
    while (started.size() < window && !queued.isEmpty())
        startNext();
}

void ProjectFilePool::dispose(QDomDocument document)
{
    if (document.isNull())
        return;
    // The caller's handle goes here, before the task runs: the task's is then the last, and the
    // tree is freed on its thread.
    auto* held = new QDomDocument(document);
    document = QDomDocument();
    QtConcurrent::run(&threads, [held] { delete held; });
}

void ProjectFilePool::startNext()
{
    const QString path = queued.takeFirst();
    started.insert(path, QtConcurrent::run(&threads, prepareFile, path, schemaPath, validate));
}

std::shared_ptr<ProjectFile> ProjectFilePool::take(const QString& path)
{
    const QString key = keyOf(path);
    // Not started yet: read where it is needed rather than wait for the files before it.
    if (queued.removeOne(key) || !started.contains(key))
        return nullptr;
    std::shared_ptr<ProjectFile> file = started.take(key).result();
    while (started.size() < window && !queued.isEmpty())
        startNext();
    return file;
}

} // namespace orvan
