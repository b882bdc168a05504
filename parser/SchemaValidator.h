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

// A start tag as the validating parser meets it. Valid only during the call it is handed to.
class XmlStartTag
{
public:
    XmlStartTag(const unsigned char* prefix, const unsigned char* localName, const unsigned char** attributes,
                int attributeCount, int line);

    QString name() const;
    // The line of the tag's "<".
    int line() const { return startLine; }
    int attributeCount() const { return count; }
    QString attributeName(int index) const;
    QString attributeValue(int index) const;

private:
    const unsigned char* prefix;
    const unsigned char* localName;
    const unsigned char** attributes;
    int count;
    int startLine;
};

// Sees a validation pass from inside the parser, on the validating thread: the file's elements
// in document order, and the text of its CDATA sections.
class ValidationObserver
{
public:
    virtual ~ValidationObserver();
    // False stops the pass: the verdict is then Refused.
    virtual bool startElement(const XmlStartTag& tag) = 0;
    virtual void endElement() = 0;
    // A CDATA section's text and the line where the section starts.
    virtual void characterData(const QString& text, int line) = 0;
};

// Validates bytes against a schema with libxml2. Each schema is compiled once per process and
// shared read-only by all threads; each thread validates with a context of its own. Nothing is
// fetched from anywhere: a document cannot name schemas, entities or DTDs of its own. When asked
// to, a valid verdict is remembered by schema and a hash of the bytes, so loading unchanged files
// again does not redo it.
class SchemaValidator
{
public:
    // Refused: the pass stopped at a DTD (before reading its declarations) or where the
    // observer stopped it; it says nothing about the schema.
    enum Result { Valid, Invalid, SchemaUnreadable, SchemaBroken, Refused };

    // Whether valid verdicts are remembered (off by default: only a panel that loads the same
    // files again gains from hashing every file). Thread-safe.
    static void setRemembersVerdicts(bool enabled);

    // Compiles the schema unless it was compiled already: Valid when it is usable.
    static Result compileSchema(const QString& schemaPath);
    // Messages are appended to messages (when not null); a remembered verdict has none. With an
    // observer, the pass always runs and refuses a DTD.
    static Result validate(const QString& schemaPath, const QByteArray& data,
                           QVector<ValidationMessage>* messages, ValidationObserver* observer = nullptr);
};

} // namespace orvan
