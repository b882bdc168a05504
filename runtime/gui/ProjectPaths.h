#pragma once

#include <QString>

namespace orvan {

// Whether the file lies inside the directory once "..", and symbolic links in both, are
// resolved: the check before any project file named by another file is opened.
bool isInsideDirectory(const QString& directory, const QString& filePath);

} // namespace orvan
