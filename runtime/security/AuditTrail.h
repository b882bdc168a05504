#pragma once

#include "storage/StorageMedium.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <mutex>

namespace orvan {

class Tag;
struct WriteOrigin;

// Who did what on the panel: logins, logouts (by hand or idle), failed logins (the name only),
// refused touches and tag writes, each an entry of the history database of the internal
// medium, written in the order recorded. It records while the panel runs (setRecording, the
// runtime's first start step); entries recorded before the storage is initialized wait (a
// bounded number) and are written then; without storage they go nowhere.
class AuditTrail
{
public:
    // The sources of writes from outside, for the servers that record their writes.
    static const char* const ModbusServer;
    static const char* const TagServer;
    static const char* const Mqtt;

    struct Entry
    {
        QDateTime time;
        QString event; // "login", "logout", "idle logout", "login failed", "locked", "refused", "write"
        QString source; // of a write: "operator", "script", "modbus", "tagserver", "mqtt"...
        QString user;
        int level = 0; // the user's at a login or logout, the needed one of a refused touch
        QString page;
        QString object;
        QString tag;
        QString oldValue;
        QString newValue;
    };

    // Made on first use; the first use is the runtime's, on the GUI thread.
    static AuditTrail* instance();

    // Thread-safe. While off (the default), nothing is recorded.
    void setRecording(bool on);
    bool isRecording() const;

    // Thread-safe.
    void recordLogin(const QString& user, int level);
    void recordLogout(const QString& user, int level, bool idle);
    void recordLoginFailed(const QString& name);
    void recordLocked(const QString& name);
    void recordRefusedTouch(const QString& user, int level, const QString& page, const QString& object);
    // Thread-safe. A write of the tag from old to new value; source says who wrote it.
    void recordWrite(const QString& source, const QString& tag, const QVariant& oldValue, const QVariant& newValue,
                     const QString& user = QString(), const QString& page = QString(),
                     const QString& object = QString());
    // A write done for the origin: an operator's always, others when the value changed; the
    // writes of periodic scripts not at all.
    void recordWrite(const WriteOrigin& origin, const QString& tag, const QVariant& oldValue,
                     const QVariant& newValue);

    // Thread-safe. Writes the value to the tag, converted by its type, and records the write
    // for the origin (as recordWrite above); false when the tag refuses the value.
    bool writeTag(Tag& tag, const QVariant& value, const WriteOrigin& origin);

    // The stored entries of this panel from..to (inclusive), oldest first. On the thread that
    // reads the history (the GUI thread, after the load).
    QList<Entry> readEntries(const QDateTime& from, const QDateTime& to) const;
    // Hands the stored entries from..to to take with their panel: this panel's oldest first, or
    // every panel's, one panel after the other. False, with the reason, when they cannot be read.
    bool forEachEntry(const QDateTime& from, const QDateTime& to, StorageMedium::Scope scope,
                      const std::function<void(const QString& panel, const Entry& entry)>& take,
                      QString* error = nullptr) const;

    static QByteArray csvHeader();
    // The entry as a CSV line, with its time as given.
    static QByteArray csvLine(const Entry& entry, const QString& time);

private:
    AuditTrail();

    void recordUserEvent(const QString& event, const QString& user, int level);
    void record(Entry&& entry);
    void write(const Entry& entry);
    void attach();
    void detach();

    mutable std::mutex mutex;
    StorageMedium* medium = nullptr;
    std::deque<Entry> pending;
    qint64 sequence = 0;
    bool recording = false;
};

} // namespace orvan
