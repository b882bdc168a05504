#pragma once

#include "SchemaValidator.h"

#include <QByteArray>
#include <QDomDocument>
#include <QHash>
#include <QString>
#include <QVector>

namespace orvan {

// One project file, read once: the bytes are checked for a DTD and for absurd nesting, and the
// schema verdict and the DOM both come from those same bytes, so a file that changes meanwhile
// cannot be validated in one version and parsed in another. The checks are made by the
// validating parser as it reads, or, for a file that is not validated, by a reader of their own.
// Used by one thread at a time.
class ProjectFile
{
public:
    enum ReadStatus { Read, Missing, CannotOpen };

    // The largest file of each kind that is read; a larger one, or anything that is not a
    // regular file, is refused unread. No real project comes near them: a tag database of a
    // million tags is about 200 MiB, a string table of a million rows about 130 MiB.
    static constexpr qint64 MaximumTagDatabaseSize = 512 * 1024 * 1024;
    static constexpr qint64 MaximumStringTableSize = 256 * 1024 * 1024;
    static constexpr qint64 MaximumSize = 64 * 1024 * 1024;
    // The limit for the file at that path, by its kind.
    static qint64 maximumSize(const QString& path);
    // Project files are a few levels deep; anything far deeper is hostile or broken.
    static constexpr int MaximumNestingDepth = 256;

    explicit ProjectFile(const QString& path);

    QString path() const { return filePath; }
    ReadStatus readStatus() const { return status; }
    // Why the file cannot be opened, for the warning (empty when it was read).
    QString readProblem() const { return problem; }

    // False when the bytes declare a DTD or nest deeper than the limit.
    bool isSafe();
    bool isWellFormed();
    // The first syntax error of the bytes and where it is (when not well formed).
    QString syntaxError();
    qint64 errorLine();
    qint64 errorColumn();

    // The verdict of the schema on the bytes, computed once per schema; messages of the first
    // computation are kept for messages(). Bytes that are not safe are not validated: Invalid,
    // without messages. The pass also gives the project's reference check what the file names.
    SchemaValidator::Result validate(const QString& schemaPath);
    const QVector<ValidationMessage>& messages() const { return validationMessages; }

    // The DOM of the bytes (built now when not built yet); empty when the bytes are unsafe or
    // not well formed. Taking it drops the bytes and the document.
    void buildDocument();
    QDomDocument takeDocument();
    // The bytes, for a caller that reads them itself; they are not kept.
    QByteArray takeBytes();

    // The safety scan: true when the bytes hold no DTD and nest no deeper than the limit; also
    // tells whether they are well-formed XML, and where the first syntax error is.
    static bool scan(const QByteArray& data, bool* wellFormed, QString* error = nullptr,
                     qint64* line = nullptr, qint64* column = nullptr);

private:
    // Whether the bytes name a DOCTYPE anywhere, in any encoding the validator reads.
    static bool mayHoldDoctype(const QByteArray& data);
    void read();
    // The safety scan of the bytes, unless it ran already.
    void scanBytes();
    SchemaValidator::Result validateSafely(const QString& schemaPath);

    QString filePath;
    ReadStatus status = CannotOpen;
    QString problem;
    QByteArray bytes;
    bool scanned = false;
    // Known from the scan, or from a validation that read the whole file.
    bool safetyKnown = false;
    bool safe = false;
    bool wellFormedKnown = false;
    bool wellFormed = false;
    QString error;
    qint64 line = 0;
    qint64 column = 0;
    QHash<QString, SchemaValidator::Result> verdicts;
    QVector<ValidationMessage> validationMessages;
    QDomDocument document;
    bool documentBuilt = false;
};

} // namespace orvan
