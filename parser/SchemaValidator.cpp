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

// An observed pass: the parser's events go to the observer, and a DTD stops the pass before its
// declarations are read.
struct ObservedPass
{
    xmlSchemaValidCtxtPtr context;
    ValidationObserver* observer;
    bool refused = false;
};

void refuse(ObservedPass* pass)
{
    pass->refused = true;
    if (xmlParserCtxtPtr parser = xmlSchemaValidCtxtGetParserCtxt(pass->context))
        xmlStopParser(parser);
}

void refuseDoctype(void* data, const xmlChar*, const xmlChar*, const xmlChar*)
{
    refuse(static_cast<ObservedPass*>(data));
}

void refuseEntity(void* data, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    refuse(static_cast<ObservedPass*>(data));
}

xmlParserInputPtr parserInput(const ObservedPass* pass)
{
    const xmlParserCtxtPtr parser = xmlSchemaValidCtxtGetParserCtxt(pass->context);
    return parser ? parser->input : nullptr;
}

// The parser has read a start tag up to its closing ">": the line of its "<" is the current line
// less the line breaks inside the tag, which the input still holds.
int startTagLine(const ObservedPass* pass)
{
    const xmlParserInputPtr input = parserInput(pass);
    if (!input)
        return 0;
    int line = input->line;
    for (const xmlChar* at = input->cur; at > input->base;) {
        --at;
        if (*at == '<')
            break;
        if (*at == '\n')
            --line;
    }
    return line;
}

void observeStart(void* data, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int, const xmlChar**,
                  int attributeCount, int defaultedCount, const xmlChar** attributes)
{
    auto* pass = static_cast<ObservedPass*>(data);
    if (pass->refused)
        return;
    // Defaulted attributes come from a DTD, which is refused.
    const XmlStartTag tag(prefix, localName, attributes, attributeCount - defaultedCount, startTagLine(pass));
    if (!pass->observer->startElement(tag))
        refuse(pass);
}

void observeEnd(void* data, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* pass = static_cast<ObservedPass*>(data);
    if (!pass->refused)
        pass->observer->endElement();
}

void observeCharacterData(void* data, const xmlChar* text, int length)
{
    auto* pass = static_cast<ObservedPass*>(data);
    if (pass->refused)
        return;
    // Handed over once the section has been read: it starts as many lines up as its text breaks.
    const QString content = QString::fromUtf8(reinterpret_cast<const char*>(text), length);
    const xmlParserInputPtr input = parserInput(pass);
    pass->observer->characterData(content, (input ? input->line : 0) - content.count(QLatin1Char('\n')));
}

xmlSAXHandler observingHandler()
{
    xmlSAXHandler handler;
    memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.internalSubset = refuseDoctype;
    handler.entityDecl = refuseEntity;
    handler.startElementNs = observeStart;
    handler.endElementNs = observeEnd;
    handler.cdataBlock = observeCharacterData;
    return handler;
}

// Returns Valid, Invalid or, for an observed pass that was stopped, Refused.
SchemaValidator::Result validateStream(xmlSchemaPtr schema, const QByteArray& data,
                                       QVector<ValidationMessage>* messages, ValidationObserver* observer)
{
    thread_local ThreadContexts contexts;
    xmlSchemaValidCtxtPtr context = contexts.contextFor(schema);
    if (!context)
        return SchemaValidator::Invalid;
    // Schema messages come through the context, syntax errors of the bytes through the thread's
    // handler; both are collected.
    xmlSchemaSetValidStructuredErrors(context, collectMessage, messages);
    xmlSetStructuredErrorFunc(messages, collectMessage);
    // Read in chunks from the bytes themselves: a memory buffer would be a copy of the whole
    // file, and libxml2 2.9 misreads static buffers that span more than one read.
    ByteSource source{data, 0};
    xmlParserInputBufferPtr input = xmlParserInputBufferCreateIO(readBytes, closeBytes, &source,
                                                                 XML_CHAR_ENCODING_NONE);
    // Without a SAX handler of ours nothing but the validation runs: no tree is built. An
    // observer's handler sees the parser's events besides the validation.
    ObservedPass pass{context, observer};
    xmlSAXHandler handler = observingHandler();
    const int result = !input ? -1
            : observer ? xmlSchemaValidateStream(context, input, XML_CHAR_ENCODING_NONE, &handler, &pass)
                       : xmlSchemaValidateStream(context, input, XML_CHAR_ENCODING_NONE, nullptr, nullptr);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSchemaSetValidStructuredErrors(context, nullptr, nullptr);
    if (pass.refused)
        return SchemaValidator::Refused;
    return result == 0 ? SchemaValidator::Valid : SchemaValidator::Invalid;
}

QString fromUtf8(const xmlChar* begin, const xmlChar* end)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(begin), int(end - begin));
}

QString qualifiedName(const xmlChar* prefix, const xmlChar* localName)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(localName));
    return prefix ? QString::fromUtf8(reinterpret_cast<const char*>(prefix)) + QLatin1Char(':') + name : name;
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
                                                  QVector<ValidationMessage>* messages, ValidationObserver* observer)
{
    xmlSchemaPtr schema = nullptr;
    const Result compiled = compiledSchema(schemaPath, &schema);
    if (compiled != Valid)
        return compiled;
    if (!remembersVerdicts)
        return validateStream(schema, data, messages, observer);

    const QByteArray key = verdictKey(schemaPath, data);
    {
        std::lock_guard<std::mutex> lock(verdictsMutex);
        if (validVerdicts().contains(key))
            return Valid;
    }
    const Result verdict = validateStream(schema, data, messages, observer);
    if (verdict != Valid)
        return verdict;
    std::lock_guard<std::mutex> lock(verdictsMutex);
    validVerdicts().insert(key);
    return Valid;
}

ValidationObserver::~ValidationObserver() = default;

XmlStartTag::XmlStartTag(const unsigned char* prefix, const unsigned char* localName,
                         const unsigned char** attributes, int attributeCount, int line)
    : prefix(prefix)
    , localName(localName)
    , attributes(attributes)
    , count(attributeCount)
    , startLine(line)
{
}

QString XmlStartTag::name() const
{
    return qualifiedName(prefix, localName);
}

// Each attribute is five pointers: local name, prefix, namespace, value and the value's end.
QString XmlStartTag::attributeName(int index) const
{
    return qualifiedName(attributes[5 * index + 1], attributes[5 * index]);
}

QString XmlStartTag::attributeValue(int index) const
{
    QString value = fromUtf8(attributes[5 * index + 3], attributes[5 * index + 4]);
    // Without entity substitution the parser hands an "&" of a value on as a character reference.
    if (value.contains(QLatin1Char('&')))
        value.replace(QLatin1String("&#38;"), QLatin1String("&"));
    return value;
}

} // namespace orvan
