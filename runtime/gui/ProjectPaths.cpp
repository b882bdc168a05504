/*
 * Compares resolved paths as text, using cleaned absolute paths for what does not exist, since
 * canonicalFilePath() is then empty.
 */
#include "gui/ProjectPaths.h"

#include <QDir>
#include <QFileInfo>

namespace orvan {

bool isInsideDirectory(const QString& directory, const QString& filePath)
{
    const QFileInfo directoryInfo(directory);
    const QString root = directoryInfo.canonicalFilePath().isEmpty()
        ? QDir::cleanPath(directoryInfo.absoluteFilePath())
        : directoryInfo.canonicalFilePath();
    const QFileInfo file(filePath);
    const QString resolved = file.exists() ? file.canonicalFilePath() : QDir::cleanPath(file.absoluteFilePath());
    // The added slash keeps /a/proj2/x from counting as inside /a/proj; the directory itself does
    // not count either.
    return resolved.startsWith(root + QLatin1Char('/'));
}

} // namespace orvan
