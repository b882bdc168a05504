/*
 * Writes an export under a temporary name and renames it into place at the end. The caller runs
 * open(), writes through device(), then calls commit(). Whether an existing target may be replaced
 * is fixed in open() and applied again in commit(), because the target can appear while the rows
 * are being written.
 */
#include "ExportFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvan {

namespace {

QString existsText(const QString& path)
{
    return QStringLiteral("%1 exists; --force replaces it").arg(path);
}

} // namespace

// The temporary file sits in the target's own directory, since rename() cannot cross file systems.
// For /data/log.csv the template is /data/.log.csv.XXXXXX.
ExportFile::ExportFile(const QString& path)
    : path(QFileInfo(path).absoluteFilePath())
    , temporary(QFileInfo(path).absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(path).fileName())))
{
}

bool ExportFile::open(bool replaceExisting, QString* error)
{
    replace = replaceExisting;
    // Refuses early, before any rows are written; the check that counts is the rename in commit().
    if (!replace && QFileInfo::exists(path)) {
        *error = existsText(path);
        return false;
    }
    if (!temporary.open()) {
        *error = QStringLiteral("cannot write in %1: %2").arg(QFileInfo(path).absolutePath(), temporary.errorString());
        return false;
    }
    return true;
}

bool ExportFile::commit(QString* error)
{
    // The data must be on disk before the rename, or a power loss could leave the final name on an
    // incomplete file.
    if (!temporary.flush() || ::fsync(temporary.handle()) != 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, temporary.errorString());
        return false;
    }
    // A temporary file is the owner's alone; the export is as readable as any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(temporary.handle(), 0666 & ~mask);
    temporary.close();
    const QByteArray from = QFile::encodeName(temporary.fileName());
    const QByteArray to = QFile::encodeName(path);
    if (replace) {
        if (::rename(from.constData(), to.constData()) != 0) {
            *error = QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
    } else if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        // A file system that cannot refuse atomically still refuses what it sees now.
        int failure = errno;
        // EINVAL comes from a file system without RENAME_NOREPLACE, ENOSYS from a kernel without
        // renameat2(). Other failures, EEXIST among them, skip the fallback and are reported.
        const bool unsupported = failure == EINVAL || failure == ENOSYS;
        if (unsupported && !QFileInfo::exists(path) && ::rename(from.constData(), to.constData()) == 0) {
            temporary.setAutoRemove(false);
            return true;
        }
        if (unsupported)
            failure = QFileInfo::exists(path) ? EEXIST : errno;
        *error = failure == EEXIST ? existsText(path)
                                   : QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(failure)));
        return false;
    }
    // The file now belongs to the target's name, so the destructor has nothing to delete. On the
    // failing paths auto-remove stays on, and the temporary file goes with this object.
    temporary.setAutoRemove(false);
    return true;
}

} // namespace orvan
