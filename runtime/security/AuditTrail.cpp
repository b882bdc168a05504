/*
 * Logins, refused touches and tag writes become audit entries here, which can be read back by time
 * range and turned into CSV lines. The recording methods fill an entry and pass it to record(),
 * which stamps it under the mutex and either writes it to the internal storage medium or holds it
 * in memory. Signals of the storage watcher switch between the two: attach() writes out what was
 * held, detach() goes back to holding. Reading asks the watcher for the medium itself, so held
 * entries do not appear in the results.
 */
#include "security/AuditTrail.h"

#include "datalogger/DataLoggerCsvFile.h"
#include "security/WriteOrigin.h"
#include "storage/StorageMedium.h"
#include "storage/StorageWatcher.h"
#include "tags/Tag.h"

namespace orvan {

const char* const AuditTrail::ModbusServer = "modbus";
const char* const AuditTrail::TagServer = "tagserver";
const char* const AuditTrail::Mqtt = "mqtt";

namespace {

// Entries kept while no medium takes them; the oldest go first.
constexpr std::size_t MaxPending = 1000;

QString valueText(const QVariant& value)
{
    // Other types go through QVariant's own conversion; an invalid value, or a type without a text
    // form, gives an empty text.
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

// A CSV field. A text a spreadsheet would take for a formula (=, @, or + and - not starting a
// number) gets a leading quote: operators' entries and tag texts end up in these files.
QByteArray csvField(const QString& text)
{
    QString field = text;
    if (!field.isEmpty()) {
        const QChar first = field.at(0);
        bool number = false;
        // The whole text has to parse as a number: "-12.5" stays as it is, while "-A1" becomes
        // "'-A1" and "+5 bar" becomes "'+5 bar".
        field.toDouble(&number);
        if (first == QLatin1Char('=') || first == QLatin1Char('@')
            || ((first == QLatin1Char('+') || first == QLatin1Char('-')) && !number))
            field.prepend(QLatin1Char('\''));
    }
    // The CSV quoting comes last, so that the added quote ends up inside the field.
    return DataLoggerCsvFile::field(field).toUtf8();
}

} // namespace

AuditTrail* AuditTrail::instance()
{
    static AuditTrail trail;
    return &trail;
}

AuditTrail::AuditTrail()
{
    StorageWatcher* watcher = StorageWatcher::instance();
    QObject::connect(watcher, &StorageWatcher::initializing, watcher, [this] { attach(); });
    QObject::connect(watcher, &StorageWatcher::closing, watcher, [this] { detach(); });
    // Storage may have been set up before the first use of the trail, and that signal is then
    // already past. Connecting before this check means a set-up in between is not missed; a second
    // attach() finds nothing pending and does no harm.
    if (watcher->isInitialized())
        attach();
}

void AuditTrail::attach()
{
    StorageMedium* internal = StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory);
    std::lock_guard<std::mutex> locker(mutex);
    // May be null; the held entries then stay for a later attach().
    medium = internal;
    if (!medium)
        return;
    // Written under the same lock that record() takes, so the held entries reach the medium before
    // newer ones. They keep the time at which they were recorded.
    for (const Entry& entry : pending)
        write(entry);
    pending.clear();
}

void AuditTrail::detach()
{
    // Waits for a write in progress, since writes are made under this mutex; once this returns,
    // the trail no longer uses the medium.
    std::lock_guard<std::mutex> locker(mutex);
    medium = nullptr;
}

void AuditTrail::recordUserEvent(const QString& event, const QString& user, int level)
{
    Entry entry;
    entry.event = event;
    entry.user = user;
    entry.level = level;
    record(std::move(entry));
}

void AuditTrail::recordLogin(const QString& user, int level)
{
    recordUserEvent(QStringLiteral("login"), user, level);
}

void AuditTrail::recordLogout(const QString& user, int level, bool idle)
{
    recordUserEvent(idle ? QStringLiteral("idle logout") : QStringLiteral("logout"), user, level);
}

void AuditTrail::recordLoginFailed(const QString& name)
{
    recordUserEvent(QStringLiteral("login failed"), name, 0);
}

void AuditTrail::recordLocked(const QString& name)
{
    recordUserEvent(QStringLiteral("locked"), name, 0);
}

void AuditTrail::recordRefusedTouch(const QString& user, int level, const QString& page, const QString& object)
{
    Entry entry;
    entry.event = QStringLiteral("refused");
    entry.user = user;
    entry.level = level;
    entry.page = page;
    entry.object = object;
    record(std::move(entry));
}

// Records without any filter; the overload taking a WriteOrigin decides whether a write is worth
// an entry. The values become text here, and the entry keeps its default level.
void AuditTrail::recordWrite(const QString& source, const QString& tag, const QVariant& oldValue,
                             const QVariant& newValue, const QString& user, const QString& page, const QString& object)
{
    Entry entry;
    entry.event = QStringLiteral("write");
    entry.source = source;
    entry.user = user;
    entry.page = page;
    entry.object = object;
    entry.tag = tag;
    entry.oldValue = valueText(oldValue);
    entry.newValue = valueText(newValue);
    record(std::move(entry));
}

void AuditTrail::recordWrite(const WriteOrigin& origin, const QString& tag, const QVariant& oldValue,
                             const QVariant& newValue)
{
    // Periodic scripts, for example, run with this flag off.
    if (!origin.recorded)
        return;
    // An operator's write counts even when it changes nothing: entering 5 over 5 gives an entry,
    // while a script writing 5 over 5 gives none.
    if (origin.source != QLatin1String(WriteOrigin::Operator) && oldValue == newValue)
        return;
    recordWrite(origin.source, tag, oldValue, newValue, origin.user, origin.page, origin.object);
}

bool AuditTrail::writeTag(Tag& tag, const QVariant& value, const WriteOrigin& origin)
{
    // Read before the write, as the tag holds only the new value afterwards. The entry's new value
    // is read back from the tag, so it shows what the tag holds and not what was asked for. A
    // refused write leaves no entry.
    const QVariant oldValue = tag.getValue();
    if (!tag.setValue(value))
        return false;
    recordWrite(origin, tag.getName(), oldValue, tag.getValue());
    return true;
}

// Switching off makes record() drop new entries; those already held are kept and still written at
// the next attach().
void AuditTrail::setRecording(bool on)
{
    std::lock_guard<std::mutex> locker(mutex);
    recording = on;
}

bool AuditTrail::isRecording() const
{
    std::lock_guard<std::mutex> locker(mutex);
    return recording;
}

void AuditTrail::record(Entry&& entry)
{
    std::lock_guard<std::mutex> locker(mutex);
    if (!recording)
        return;
    // Time and sequence are taken under the lock: the stored order is the recorded order.
    entry.time = QDateTime::currentDateTimeUtc();
    if (medium) {
        write(entry);
        return;
    }
    // At the limit the oldest entry makes room for the new one, so the queue stays at 1000 and
    // holds the latest events.
    if (pending.size() >= MaxPending)
        pending.pop_front();
    pending.push_back(std::move(entry));
}

// The caller must hold the mutex and have checked that medium is set. The sequence number is given
// here and not in record(), so held entries get theirs when they are written out; it tells apart
// entries of the same millisecond. The values must stay in the order the insert statement expects.
void AuditTrail::write(const Entry& entry)
{
    medium->write(StorageSchema::InsertAuditEntry,
                  { entry.time.toMSecsSinceEpoch(), ++sequence, entry.event, entry.source, entry.user, entry.level,
                    entry.page, entry.object, entry.tag, entry.oldValue, entry.newValue });
}

// Collects the whole range in memory and passes no error on; without storage the list is empty.
// forEachEntry hands over one entry at a time instead.
QList<AuditTrail::Entry> AuditTrail::readEntries(const QDateTime& from, const QDateTime& to) const
{
    QList<Entry> entries;
    forEachEntry(from, to, StorageMedium::ThisPanel,
                 [&entries](const QString&, const Entry& entry) { entries.append(entry); });
    return entries;
}

bool AuditTrail::forEachEntry(const QDateTime& from, const QDateTime& to, StorageMedium::Scope scope,
                              const std::function<void(const QString& panel, const Entry& entry)>& take,
                              QString* error) const
{
    StorageMedium* internal = StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory);
    if (!internal) {
        if (error)
            *error = QStringLiteral("no storage is set up");
        return false;
    }
    // The records come with the panel first.
    const auto takeRecord = [&take](const QVariantList& row) {
        // The indexes follow the columns of the select statements, which do not include the
        // sequence number. For a row that is too short, value() gives an invalid variant, hence an
        // empty text or 0. Times are UTC milliseconds, as write() stores them.
        Entry entry;
        entry.time = QDateTime::fromMSecsSinceEpoch(row.value(1).toLongLong(), Qt::UTC);
        entry.event = row.value(2).toString();
        entry.source = row.value(3).toString();
        entry.user = row.value(4).toString();
        entry.level = row.value(5).toInt();
        entry.page = row.value(6).toString();
        entry.object = row.value(7).toString();
        entry.tag = row.value(8).toString();
        entry.oldValue = row.value(9).toString();
        entry.newValue = row.value(10).toString();
        take(row.value(0).toString(), entry);
    };
    // The scope picks the statement and is also passed on to the medium; the two must agree.
    return internal->selectEach(scope == StorageMedium::ThisPanel ? StorageSchema::SelectAuditEntries
                                                                  : StorageSchema::SelectAuditEntriesOfAllPanels,
                                { from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch() }, takeRecord, scope, error);
}

// The column names must stay in the order in which csvLine lists its fields.
QByteArray AuditTrail::csvHeader()
{
    return QByteArrayLiteral("Time,Event,Source,User,Level,Page,Object,Tag,Old value,New value\r\n");
}

// The time comes ready formatted from the caller, so entry.time is not used; it passes through
// csvField like the other fields.
QByteArray AuditTrail::csvLine(const Entry& entry, const QString& time)
{
    const QStringList fields { time, entry.event, entry.source, entry.user, QString::number(entry.level), entry.page,
                               entry.object, entry.tag, entry.oldValue, entry.newValue };
    QByteArray line;
    for (const QString& field : fields) {
        if (!line.isEmpty())
            line += ',';
        line += csvField(field);
    }
    return line + "\r\n";
}

} // namespace orvan
