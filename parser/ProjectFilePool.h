#pragma once

#include "ProjectFile.h"

#include <QFuture>
#include <QHash>
#include <QStringList>
#include <QThreadPool>

#include <memory>

namespace orvan {

// Reads, checks, validates and parses project files on a thread pool, a few files ahead of the
// parsers that use them, so that the GUI thread finds each document ready. Nothing is logged
// here: the parser that takes a file reports its messages in its own place in the load. While
// a pool lives it is the active one, and the parser base takes its files from it.
class ProjectFilePool
{
public:
    // Files are validated against schemaPath unless validate is false.
    ProjectFilePool(const QString& schemaPath, bool validate);
    ~ProjectFilePool();

    ProjectFilePool(const ProjectFilePool&) = delete;
    ProjectFilePool& operator=(const ProjectFilePool&) = delete;

    // Queues the files in the order they will be taken.
    void prepare(const QStringList& paths);
    // The prepared file of that path, waiting for it; null when it was not queued or was taken
    // already (the caller then reads it itself).
    std::shared_ptr<ProjectFile> take(const QString& path);

    // Frees the document on the pool's threads, once the caller's handles are gone: a page's
    // tree is as costly to free as to build. Nothing may keep a node of it.
    void dispose(QDomDocument document);

    // The pool of the load in progress, or null. For the GUI thread only.
    static ProjectFilePool* active();

private:
    void startNext();

    QString schemaPath;
    bool validate;
    // At most this many files are read ahead, so their documents do not pile up.
    int window;
    QThreadPool threads;
    QStringList queued;
    QHash<QString, QFuture<std::shared_ptr<ProjectFile>>> started;
    ProjectFilePool* previous;
};

} // namespace orvan
