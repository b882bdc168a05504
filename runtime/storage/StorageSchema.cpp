/*
 * Supplies the SQL for the history tables as plain text and runs none of it. migration(n) gives
 * the steps from version n to n + 1, so a new database passes through cases 0, 1 and 2 in turn to
 * reach currentVersion(). statement() gives the reads and writes for the tables as the last step
 * leaves them, so a changed column needs both a new migration case and matching statement texts.
 * Placeholders are positional: project first, then panel except in the two reads over all panels,
 * matching what StorageMedium puts in front of the caller's values.
 */
#include "storage/StorageSchema.h"

namespace orvan {

// Must stay one above the highest case in migration(): case 2 leads to version 3. A new case needs
// this number raised with it.
int StorageSchema::currentVersion()
{
    return 3;
}

namespace {

// Gives a table of version 1 a panel column, part of its key: the table is made anew under
// its name and the rows move over, as the migrating panel's. SQLite cannot change a key in
// place.
QStringList addPanelColumn(const QString& table, const QString& columns, const QString& definition,
                           const QStringList& indexes)
{
    // The order matters: the old table has to give up its name before the new one can take it, and
    // is dropped only once its rows are copied. The column list must name neither project nor
    // panel, which the INSERT adds itself, and a column left out of it is lost with the DROP. The
    // :panel placeholder needs a value bound when that step runs; the CAST gives it a type, which
    // a bare placeholder in a select list lacks.
    QStringList steps {
        QStringLiteral("ALTER TABLE %1 RENAME TO %1_version1").arg(table),
        QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definition),
        QStringLiteral("INSERT INTO %1 (project, panel, %2) SELECT project, CAST(:panel AS TEXT), %2 FROM %1_version1")
                .arg(table, columns),
        QStringLiteral("DROP TABLE %1_version1").arg(table),
    };
    // Indexes come last because a renamed table keeps its indexes under their old names. Until the
    // DROP removes them, creating log_value_sample again would clash.
    return steps + indexes;
}

} // namespace

// Gives the steps for a single version, to be run in list order.
QStringList StorageSchema::migration(int fromVersion)
{
    // BIGINT and DOUBLE PRECISION mean the same to both back ends (SQLite reads them as its
    // integer and real affinities); times are milliseconds since the epoch, UTC.
    switch (fromVersion) {
    // These tables have no panel column yet and should stay that way, since case 1 renames and
    // copies exactly these. Giving them a panel here would break the step that follows for a new
    // database.
    case 0:
        return {
            QStringLiteral("CREATE TABLE alarm_event (project TEXT NOT NULL, group_index BIGINT NOT NULL,"
                           " seq BIGINT NOT NULL, handler_index BIGINT, tag_name TEXT, device_address TEXT,"
                           " description TEXT, level BIGINT, value TEXT, interest_values TEXT,"
                           " set_time BIGINT, clear_time BIGINT, ack_time BIGINT,"
                           " PRIMARY KEY (project, group_index, seq))"),
            QStringLiteral("CREATE TABLE log_value (project TEXT NOT NULL, model TEXT NOT NULL,"
                           " sample BIGINT NOT NULL, time BIGINT NOT NULL, tag TEXT NOT NULL,"
                           " num_value DOUBLE PRECISION, text_value TEXT)"),
            QStringLiteral("CREATE INDEX log_value_sample ON log_value (project, model, sample)"),
            QStringLiteral("CREATE INDEX log_value_time ON log_value (project, model, time)"),
            QStringLiteral("CREATE TABLE trend_sample (project TEXT NOT NULL, container TEXT NOT NULL,"
                           " tag TEXT NOT NULL, time BIGINT NOT NULL, value DOUBLE PRECISION)"),
            QStringLiteral("CREATE INDEX trend_sample_time ON trend_sample (project, container, time)"),
            QStringLiteral("CREATE TABLE retained_tag (project TEXT NOT NULL, tag TEXT NOT NULL, value TEXT,"
                           " changed BIGINT, PRIMARY KEY (project, tag))"),
        };
    // log_value_sample gains the panel because sample numbers are looked up per panel.
    // log_value_time leaves it out so that the time range read over all panels, which has no panel
    // to filter by, can still use the index up to the time.
    case 1:
        // Every row belongs to one panel: the panels of a plant share one server.
        return addPanelColumn(QStringLiteral("alarm_event"),
                              QStringLiteral("group_index, seq, handler_index, tag_name, device_address, description,"
                                             " level, value, interest_values, set_time, clear_time, ack_time"),
                              QStringLiteral("project TEXT NOT NULL, panel TEXT NOT NULL, group_index BIGINT NOT NULL,"
                                             " seq BIGINT NOT NULL, handler_index BIGINT, tag_name TEXT, device_address TEXT,"
                                             " description TEXT, level BIGINT, value TEXT, interest_values TEXT,"
                                             " set_time BIGINT, clear_time BIGINT, ack_time BIGINT,"
                                             " PRIMARY KEY (project, panel, group_index, seq)"),
                              {})
                + addPanelColumn(QStringLiteral("log_value"), QStringLiteral("model, sample, time, tag, num_value, text_value"),
                                 QStringLiteral("project TEXT NOT NULL, panel TEXT NOT NULL, model TEXT NOT NULL,"
                                                " sample BIGINT NOT NULL, time BIGINT NOT NULL, tag TEXT NOT NULL,"
                                                " num_value DOUBLE PRECISION, text_value TEXT"),
                                 { QStringLiteral("CREATE INDEX log_value_sample ON log_value (project, panel, model, sample)"),
                                   QStringLiteral("CREATE INDEX log_value_time ON log_value (project, model, time)") })
                + addPanelColumn(QStringLiteral("trend_sample"), QStringLiteral("container, tag, time, value"),
                                 QStringLiteral("project TEXT NOT NULL, panel TEXT NOT NULL, container TEXT NOT NULL,"
                                                " tag TEXT NOT NULL, time BIGINT NOT NULL, value DOUBLE PRECISION"),
                                 { QStringLiteral("CREATE INDEX trend_sample_time ON trend_sample (project, panel, container, time)") })
                + addPanelColumn(QStringLiteral("retained_tag"), QStringLiteral("tag, value, changed"),
                                 QStringLiteral("project TEXT NOT NULL, panel TEXT NOT NULL, tag TEXT NOT NULL, value TEXT,"
                                                " changed BIGINT, PRIMARY KEY (project, panel, tag)"),
                                 {});
    // The table has no unique key: seq belongs to one run, so the same number can occur again in a
    // later one.
    case 2:
        // The audit trail: who did what, in the order it happened (time, then the sequence of
        // the run that recorded it).
        return {
            QStringLiteral("CREATE TABLE audit_entry (project TEXT NOT NULL, panel TEXT NOT NULL, time BIGINT NOT NULL,"
                           " seq BIGINT NOT NULL, event TEXT NOT NULL, source TEXT, user_name TEXT, level BIGINT,"
                           " page TEXT, object TEXT, tag TEXT, old_value TEXT, new_value TEXT)"),
            QStringLiteral("CREATE INDEX audit_entry_time ON audit_entry (project, panel, time, seq)"),
        };
    // Version 3 ends up here, as does any number without a case, so an empty list alone doesn't
    // tell a current database from an unknown version.
    default:
        return {};
    }
}

QString StorageSchema::statement(Statement statement)
{
    // There is no default label, so a compiler that checks enum switches can point out a new
    // enumerator without a text.
    switch (statement) {
    // Writing the same event again changes only its clear and ack times; the other columns keep
    // what the first write stored. Both times are overwritten together, so a later write must
    // carry the ack time already known or it is replaced with null.
    case UpsertAlarmEvent:
        return QStringLiteral(
            "INSERT INTO alarm_event (project, panel, group_index, seq, handler_index, tag_name, device_address,"
            " description, level, value, interest_values, set_time, clear_time, ack_time)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
            " ON CONFLICT (project, panel, group_index, seq) DO UPDATE SET"
            " clear_time = excluded.clear_time, ack_time = excluded.ack_time");
    // Newest first, so that the limit cuts off the oldest: with seq 1 to 10 stored and a limit of
    // 3, the rows are 10, 9, 8.
    case SelectAlarmEvents:
        return QStringLiteral(
            "SELECT seq, handler_index, tag_name, device_address, description, level, value,"
            " interest_values, set_time, clear_time, ack_time FROM alarm_event"
            " WHERE project = ? AND panel = ? AND group_index = ? ORDER BY seq DESC LIMIT ?");
    // The bound itself survives: 8 deletes up to 7. It is the second value after project and
    // panel, where renumberQueued() expects the number.
    case DeleteAlarmEventsBefore:
        return QStringLiteral("DELETE FROM alarm_event WHERE project = ? AND panel = ? AND group_index = ? AND seq < ?");
    // One row per tag, with the tags of a logged row sharing a sample number. No key rejects a
    // repeated number, so numbering has to continue after the stored samples or two logged rows
    // would merge into one.
    case InsertLogValue:
        return QStringLiteral("INSERT INTO log_value (project, panel, model, sample, time, tag, num_value, text_value)"
                              " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    case DeleteLogSamplesBefore:
        return QStringLiteral("DELETE FROM log_value WHERE project = ? AND panel = ? AND model = ? AND sample < ?");
    case SelectLogValuesFrom:
        return QStringLiteral("SELECT sample, time, tag, num_value, text_value FROM log_value"
                              " WHERE project = ? AND panel = ? AND model = ? AND sample >= ? ORDER BY sample");
    // Both ends of the time range are included, so two ranges that share an end both return the
    // rows at that time. The panel is returned although it is fixed, which gives the same columns
    // as the read over all panels.
    case SelectLogValuesBetween:
        return QStringLiteral("SELECT panel, sample, time, tag, num_value, text_value FROM log_value"
                              " WHERE project = ? AND panel = ? AND model = ? AND time >= ? AND time <= ? ORDER BY sample");
    // Sorted by panel first because each panel counts its own samples: sample 5 of two panels
    // would otherwise come out mixed as if it were one logged row.
    case SelectLogValuesOfAllPanels:
        return QStringLiteral("SELECT panel, sample, time, tag, num_value, text_value FROM log_value"
                              " WHERE project = ? AND model = ? AND time >= ? AND time <= ? ORDER BY panel, sample");
    // With no samples stored, MAX still yields one row, holding null, so an empty history must be
    // recognised by the null and not by a missing row.
    case SelectLastLogSample:
        return QStringLiteral("SELECT MAX(sample) FROM log_value WHERE project = ? AND panel = ? AND model = ?");
    case InsertTrendSample:
        return QStringLiteral("INSERT INTO trend_sample (project, panel, container, tag, time, value) VALUES (?, ?, ?, ?, ?, ?)");
    // Trend samples carry no number and are pruned by time. SelectTrendSamples starts at the bound
    // with >=, so the same time given to both splits the rows without overlap.
    case DeleteTrendSamplesBefore:
        return QStringLiteral("DELETE FROM trend_sample WHERE project = ? AND panel = ? AND container = ? AND time < ?");
    case SelectTrendSamples:
        return QStringLiteral("SELECT tag, time, value FROM trend_sample"
                              " WHERE project = ? AND panel = ? AND container = ? AND time >= ? ORDER BY time");
    // Keeps one row per tag of a panel: a later write replaces both the value and its time.
    case UpsertRetainedTag:
        return QStringLiteral("INSERT INTO retained_tag (project, panel, tag, value, changed) VALUES (?, ?, ?, ?, ?)"
                              " ON CONFLICT (project, panel, tag) DO UPDATE SET value = excluded.value,"
                              " changed = excluded.changed");
    case SelectRetainedTags:
        return QStringLiteral("SELECT tag, value FROM retained_tag WHERE project = ? AND panel = ?");
    case InsertAuditEntry:
        return QStringLiteral("INSERT INTO audit_entry (project, panel, time, seq, event, source, user_name, level,"
                              " page, object, tag, old_value, new_value) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Time leads because seq is only comparable within a run; it settles the order of entries
    // recorded in the same millisecond.
    case SelectAuditEntries:
        return QStringLiteral("SELECT panel, time, event, source, user_name, level, page, object, tag, old_value,"
                              " new_value FROM audit_entry WHERE project = ? AND panel = ? AND time >= ? AND time <= ?"
                              " ORDER BY time, seq");
    case SelectAuditEntriesOfAllPanels:
        return QStringLiteral("SELECT panel, time, event, source, user_name, level, page, object, tag, old_value,"
                              " new_value FROM audit_entry WHERE project = ? AND time >= ? AND time <= ?"
                              " ORDER BY panel, time, seq");
    // Not a statement but the default in StorageMedium's Record, which has no SQL text.
    case StatementCount:
        break;
    }
    return QString();
}

} // namespace orvan
