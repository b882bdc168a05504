/*
 * Keeps parsed page documents and their link outlines in two maps keyed by absolute path, both
 * guarded by one mutex. Requests go through fetch, which runs the caller's reader on a miss and
 * stores either the document or the thrown message. The count of requests made through document()
 * decides whether releaseUnshared may drop an entry; outlines stay after that.
 */
#include "PageDocuments.h"

#include "gui/ProjectPaths.h"

#include <QFileInfo>

namespace orvan {

QDomDocument PageDocuments::document(const QString& filePath, const Reader& reader)
{
    return fetch(filePath, reader, true);
}

// The reader runs with the mutex held, so it must not call back into this object, or it would
// deadlock.
QDomDocument PageDocuments::fetch(const QString& filePath, const Reader& reader, bool counted)
{
    const QString key = QFileInfo(filePath).absoluteFilePath();
    // Held while reading, so that a file is never read twice, whichever thread asks.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = entries.find(key);
    if (it == entries.end()) {
        Entry entry;
        ++reads;
        // Only a thrown QString is stored. Any other exception leaves no entry, though the read
        // has been counted.
        try {
            entry.document = reader(filePath);
        } catch (const QString& message) {
            entry.error = message;
            entry.failed = true;
        }
        it = entries.insert(key, entry);
    }
    if (counted)
        ++it->requests;
    if (it->failed)
        throw it->error;
    // QDomDocument copies share one tree, so a change made through one is seen by every holder.
    return it->document;
}

PageDocuments::LinkOutline PageDocuments::linkOutline(const QString& filePath, const QString& projectDirectory,
                                                      const Reader& reader)
{
    const QString key = QFileInfo(filePath).absoluteFilePath();
    {
        // Released before fetch, which takes the same mutex. Two threads may therefore both build
        // an outline, but the later insert just replaces the earlier one.
        std::lock_guard<std::mutex> lock(mutex);
        const auto known = outlines.constFind(key);
        if (known != outlines.constEnd())
            return known.value();
    }
    LinkOutline outline;
    outline.inside = isInsideDirectory(projectDirectory, filePath);
    if (outline.inside) {
        try {
            // The outline is kept, so reading it is no use of the document that keeps it.
            const QDomDocument linked = fetch(filePath, reader, false);
            outline.readable = true;
            outline.holdsTrend = !linked.elementsByTagName(QStringLiteral("TrendDetails")).isEmpty();
            const QDomNodeList links = linked.elementsByTagName(QStringLiteral("PageLinkDetails"));
            for (int i = 0; i < links.count(); ++i) {
                const QDomElement link = links.item(i).toElement();
                // A missing or non-numeric PageNum gives 0.
                outline.links.append({link.attribute(QStringLiteral("ControlType")),
                                      link.attribute(QStringLiteral("PageType")),
                                      link.attribute(QStringLiteral("PageNum")).toInt()});
            }
        } catch (const QString&) {
            // Whoever builds from it meets the failure again and reports it.
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Failed and outside files are kept too, so they are not tried again for an outline.
    outlines.insert(key, outline);
    return outline;
}

QDomDocument PageDocuments::releaseUnshared(const QString& filePath)
{
    const QString key = QFileInfo(filePath).absoluteFilePath();
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = entries.find(key);
    // One request, or none when only the outline was read, lets the document go; a page parsed
    // itself and also linked once has two and stays.
    if (it == entries.end() || it->requests > 1)
        return QDomDocument();
    // This copy keeps the tree alive past the erase, so it is not freed under the lock.
    QDomDocument released = it->document;
    entries.erase(it);
    return released;
}

int PageDocuments::readCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return reads;
}

} // namespace orvan
