#include "PageDocuments.h"

#include <QFileInfo>

namespace orvan {

QDomDocument PageDocuments::document(const QString& filePath, const Reader& reader)
{
    const QString key = QFileInfo(filePath).absoluteFilePath();
    // Held while reading, so that a file is never read twice, whichever thread asks.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = entries.find(key);
    if (it == entries.end()) {
        Entry entry;
        ++reads;
        try {
            entry.document = reader(filePath);
        } catch (const QString& message) {
            entry.error = message;
            entry.failed = true;
        }
        it = entries.insert(key, entry);
    }
    ++it->requests;
    if (it->failed)
        throw it->error;
    return it->document;
}

void PageDocuments::releaseUnshared(const QString& filePath)
{
    const QString key = QFileInfo(filePath).absoluteFilePath();
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = entries.constFind(key);
    if (it != entries.constEnd() && it->requests <= 1)
        entries.erase(it);
}

int PageDocuments::readCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return reads;
}

} // namespace orvan
