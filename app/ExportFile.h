#pragma once

#include <QString>
#include <QTemporaryFile>

namespace orvan {

// The file an export writes: the rows go to a temporary file beside the target, which takes
// the target's name only once it is whole. An existing file is replaced only when allowed,
// so a failed or refused export leaves what was there.
class ExportFile
{
public:
    explicit ExportFile(const QString& path);

    // False, with the reason, when the temporary file cannot be made, or when the target
    // exists and may not be replaced.
    bool open(bool replace, QString* error);
    QIODevice* device() { return &temporary; }
    // Puts the written file in place; false with the reason.
    bool commit(QString* error);

private:
    QString path;
    bool replace = false;
    QTemporaryFile temporary;
};

} // namespace orvan
