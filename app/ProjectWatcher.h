#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTimer>

namespace orvan {

class Panel;

// Follows the files of a running project (--watch). Changes are taken only once the files
// have been quiet for a while, so a burst of writes, an editor's save through a rename or a
// file still being written is taken once, whole. A changed page file is rebuilt in place; any
// other change (a page file added or removed, or one that page links show inside other pages,
// included) loads the whole project again, in a
// new process, once a headless check of the new version completes. A version that fails
// leaves what runs on screen and puts its problems in the banner.
class ProjectWatcher : public QObject
{
    Q_OBJECT

public:
    ProjectWatcher(Panel& panel, const QString& projectDirectory, QObject* parent = nullptr);

    void start();
    void setQuietPeriod(int milliseconds) { quietTimer.setInterval(milliseconds); }

signals:
    void pageRebuilt(const QString& fileName, double milliseconds);
    void changeRejected(const QString& fileName, const QStringList& problems);

private:
    struct FileState
    {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const FileState& other) const { return size == other.size && modified == other.modified; }
        bool operator!=(const FileState& other) const { return !(*this == other); }
    };
    using Snapshot = QMap<QString, FileState>;

    Snapshot takeSnapshot() const;
    void watchFiles();
    void findEmbeddedPages();
    void noteChange();
    void settle();
    QStringList changedFiles(const Snapshot& current) const;
    void rebuildPages(const QStringList& pageFiles);
    void checkProject(const QStringList& changed);
    void projectChecked(int exitCode);
    void report(const QString& line, bool toBanner);

    Panel& panel;
    QString directory;
    QFileSystemWatcher watcher;
    QTimer quietTimer;
    // The files as last taken, and as seen when the quiet period last ended.
    Snapshot applied;
    Snapshot seen;
    // Lower-cased names of the pages that page links show inside other pages.
    QSet<QString> embeddedPages;
    QProcess check;
    QStringList checkedFiles;
};

} // namespace orvan
