#pragma once

#include <QString>
#include <QStringList>

namespace orvan {

// The tables every storage holds and the fixed statements that write and read them. Values
// always travel as bound parameters; no text from a project file becomes part of a statement.
// The same tables serve the embedded database and a central server: every row carries the
// project's UUID and the panel's id, which come first in every statement's values, so the
// panels of a plant can share one server.
class StorageSchema
{
public:
    enum Dialect { SQLite, PostgreSQL };

    // The statements the writer and the readers use, by role.
    enum Statement {
        UpsertAlarmEvent,
        SelectAlarmEvents,
        DeleteAlarmEventsBefore,
        InsertLogValue,
        DeleteLogSamplesBefore,
        SelectLogValuesFrom,
        SelectLogValuesBetween,
        // As SelectLogValuesBetween, for every panel of the project, one panel after the other.
        SelectLogValuesOfAllPanels,
        SelectLastLogSample,
        InsertTrendSample,
        DeleteTrendSamplesBefore,
        SelectTrendSamples,
        UpsertRetainedTag,
        SelectRetainedTags,
        InsertAuditEntry,
        SelectAuditEntries,
        SelectAuditEntriesOfAllPanels,
        StatementCount
    };

    // The version these migrations bring a database to.
    static int currentVersion();
    // The statements that bring a database from one version to the next: migration(0) makes
    // version 1 from an empty database. A statement may bind ":panel", the migrating panel's
    // id.
    static QStringList migration(int fromVersion);
    static QString statement(Statement statement);
};

} // namespace orvan
