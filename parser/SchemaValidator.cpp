#include "SchemaValidator.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSet>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace orvan {

namespace {

std::mutex schemasMutex;
std::mutex verdictsMutex;
std::atomic<bool> remembersVerdicts{false};

// Compiled schemas live as long as the process: threads may be validating until it exits.
QHash<QString, xmlSchemaPtr>& compiledSchemas()
{
    static auto* schemas = new QHash<QString, xmlSchemaPtr>;
    return *schemas;
}

QSet<QByteArray>& validVerdicts()
{
    static auto* verdicts = new QSet<QByteArray>;
    return *verdicts;
}

// Schemas, DTDs and entities from outside are never read, from a file or the network.
xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

void ignoreError(void*, xmlErrorPtr) {}

void initializeLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalEntity);
    });
}

// A schema that does not compile fails silently, as a broken resource would.
xmlSchemaPtr compile(const QByteArray& source)
{
    xmlSetStructuredErrorFunc(nullptr, ignoreError);
    xmlSchemaParserCtxtPtr parserContext = xmlSchemaNewMemParserCtxt(source.constData(), source.size());
    xmlSchemaPtr schema = nullptr;
    if (parserContext) {
        xmlSchemaSetParserStructuredErrors(parserContext, ignoreError, nullptr);
        schema = xmlSchemaParse(parserContext);
        xmlSchemaFreeParserCtxt(parserContext);
    }
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    return schema;
}

SchemaValidator::Result compiledSchema(const QString& schemaPath, xmlSchemaPtr* schema)
{
    initializeLibxml();
    std::lock_guard<std::mutex> lock(schemasMutex);
    if ((*schema = compiledSchemas().value(schemaPath)))
        return SchemaValidator::Valid;
    QFile file(schemaPath);
    if (!file.open(QIODevice::ReadOnly))
        return SchemaValidator::SchemaUnreadable;
    if (!(*schema = compile(file.readAll())))
        return SchemaValidator::SchemaBroken;
    compiledSchemas().insert(schemaPath, *schema);
    return SchemaValidator::Valid;
}

// Validation contexts are not shareable: each thread keeps one per schema.
class ThreadContexts
{
public:
    ~ThreadContexts()
    {
        for (xmlSchemaValidCtxtPtr context : qAsConst(contexts))
            xmlSchemaFreeValidCtxt(context);
    }
    xmlSchemaValidCtxtPtr contextFor(xmlSchemaPtr schema)
    {
        xmlSchemaValidCtxtPtr& context = contexts[schema];
        if (!context)
            context = xmlSchemaNewValidCtxt(schema);
        return context;
    }

private:
    QHash<xmlSchemaPtr, xmlSchemaValidCtxtPtr> contexts;
};

void collectMessage(void* data, xmlErrorPtr error)
{
    auto* messages = static_cast<QVector<ValidationMessage>*>(data);
    if (!messages || !error || error->level == XML_ERR_NONE)
        return;
    ValidationMessage message;
    message.type = error->level == XML_ERR_WARNING ? QtWarningMsg : QtFatalMsg;
    message.description = QString::fromUtf8(error->message).trimmed();
    message.code = error->domain == XML_FROM_SCHEMASV ? QStringLiteral("XSDError")
                                                      : QStringLiteral("XMLError");
    message.line = error->line;
    message.column = error->int2;
    messages->append(message);
}

QByteArray verdictKey(const QString& schemaPath, const QByteArray& data)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(schemaPath.toUtf8());
    hash.addData("\0", 1);
    hash.addData(data);
    return hash.result();
}

struct ByteSource
{
    const QByteArray& data;
    int offset;
};

int readBytes(void* context, char* buffer, int length)
{
    auto* source = static_cast<ByteSource*>(context);
    const int count = qMin(length, source->data.size() - source->offset);
    memcpy(buffer, source->data.constData() + source->offset, size_t(count));
    source->offset += count;
    return count;
}

int closeBytes(void*)
{
    return 0;
}

bool validateStream(xmlSchemaPtr schema, const QByteArray& data, QVector<ValidationMessage>* messages)
{
    thread_local ThreadContexts contexts;
    xmlSchemaValidCtxtPtr context = contexts.contextFor(schema);
    if (!context)
        return false;
    // Schema messages come through the context, syntax errors of the bytes through the thread's
    // handler; both are collected.
    xmlSchemaSetValidStructuredErrors(context, collectMessage, messages);
    xmlSetStructuredErrorFunc(messages, collectMessage);
    // Read in chunks from the bytes themselves: a memory buffer would be a copy of the whole
    // file, and libxml2 2.9 misreads static buffers that span more than one read.
    ByteSource source{data, 0};
    xmlParserInputBufferPtr input = xmlParserInputBufferCreateIO(readBytes, closeBytes, &source,
                                                                 XML_CHAR_ENCODING_NONE);
    // Without a SAX handler of ours nothing but the validation runs: no tree is built.
    const int result = input ? xmlSchemaValidateStream(context, input, XML_CHAR_ENCODING_NONE, nullptr, nullptr)
                             : -1;
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSchemaSetValidStructuredErrors(context, nullptr, nullptr);
    return result == 0;
}

} // namespace

SchemaValidator::Result SchemaValidator::compileSchema(const QString& schemaPath)
{
    xmlSchemaPtr schema = nullptr;
    return compiledSchema(schemaPath, &schema);
}

void SchemaValidator::setRemembersVerdicts(bool enabled)
{
    remembersVerdicts = enabled;
}

SchemaValidator::Result SchemaValidator::validate(const QString& schemaPath, const QByteArray& data,
                                                  QVector<ValidationMessage>* messages)
{
    xmlSchemaPtr schema = nullptr;
    const Result compiled = compiledSchema(schemaPath, &schema);
    if (compiled != Valid)
        return compiled;
    if (!remembersVerdicts)
        return validateStream(schema, data, messages) ? Valid : Invalid;

    const QByteArray key = verdictKey(schemaPath, data);
    {
        std::lock_guard<std::mutex> lock(verdictsMutex);
        if (validVerdicts().contains(key))
            return Valid;
    }
    if (!validateStream(schema, data, messages))
        return Invalid;
    std::lock_guard<std::mutex> lock(verdictsMutex);
    validVerdicts().insert(key);
    return Valid;
}

} // namespace orvan
