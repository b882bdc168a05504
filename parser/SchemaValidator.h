#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace orvan {

// One message of a schema validation: its severity, plain text and place in the file.
struct ValidationMessage
{
    QtMsgType type = QtFatalMsg;
    QString description;
    // "XSDError" when the content breaks the schema, "XMLError" when the bytes are not XML.
    QString code;
    int line = 0;
    int column = 0;
};

// Validates bytes against a schema with libxml2. Each schema is compiled once per process and
// shared read-only by all threads; each thread validates with a context of its own. Nothing is
// fetched from anywhere: a document cannot name schemas, entities or DTDs of its own. When asked
// to, a valid verdict is remembered by schema and a hash of the bytes, so loading unchanged files
// again does not redo it.
class SchemaValidator
{
public:
    enum Result { Valid, Invalid, SchemaUnreadable, SchemaBroken };

    // Whether valid verdicts are remembered (off by default: only a panel that loads the same
    // files again gains from hashing every file). Thread-safe.
    static void setRemembersVerdicts(bool enabled);

    // Compiles the schema unless it was compiled already: Valid when it is usable.
    static Result compileSchema(const QString& schemaPath);
    // Messages are appended to messages (when not null); a remembered verdict has none.
    static Result validate(const QString& schemaPath, const QByteArray& data,
                           QVector<ValidationMessage>* messages);
};

} // namespace orvan
