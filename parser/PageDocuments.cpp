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
        try {
            entry.document = reader(filePath);
        } catch (const QString& message) {
            entry.error = message;
            entry.failed = true;
        }
        it = entries.insert(key, entry);
    }
    if (it->failed)
        throw it->error;
    return it->document;
}

int PageDocuments::readCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return entries.size();
}

} // namespace orvan
