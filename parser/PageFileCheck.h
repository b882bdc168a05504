#pragma once

#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <atomic>

namespace orvan {

// Reads and checks page files on two threads of its own, in the order given, while the panel
// runs: each file is read, checked for safety and validated (or, without validation, checked
// for well-formed XML), then dropped. Files that fail are named on the thread that started the
// check; the pages of the others are built when they are first shown.
class PageFileCheck : public QObject
{
    Q_OBJECT

public:
    // Files are validated against schemaPath unless validate is false.
    PageFileCheck(const QString& schemaPath, bool validate, QObject* parent = nullptr);
    // Waits for the files being read; the rest are not read.
    ~PageFileCheck() override;

    void start(const QStringList& paths);
    bool isFinished() const { return queued.isEmpty() && running == 0; }

    // Whether the file can be read and passes the checks. Thread-safe.
    static bool passes(const QString& path, const QString& schemaPath, bool validate);

signals:
    void failed(const QString& path);
    void finished();

private:
    void startNext();
    void checked(const QString& path, bool ok);

    const QString schemaPath;
    const bool validate;
    QThreadPool threads;
    QStringList queued;
    int running = 0;
    std::atomic<bool> stopping{false};
};

} // namespace orvan
