#include "ProjectFile.h"

#include "LoadReport.h"
#include "ProjectReferences.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <memory>

namespace orvan {

namespace {
// Refuses, through the validating parser, bytes that nest deeper than the limit, and hands the
// elements on to the reference check when it is collecting.
class NestingGuard : public ValidationObserver
{
public:
    explicit NestingGuard(ValidationObserver* next)
        : next(next)
    {
    }
    bool startElement(const XmlStartTag& tag) override
    {
        if (++depth > ProjectFile::MaximumNestingDepth)
            return false;
        return !next || next->startElement(tag);
    }
    void endElement() override
    {
        --depth;
        if (next)
            next->endElement();
    }
    void characterData(const QString& text, int line) override
    {
        if (next)
            next->characterData(text, line);
    }

private:
    ValidationObserver* next;
    int depth = 0;
};
} // namespace

ProjectFile::ProjectFile(const QString& path)
    : filePath(path)
{
    read();
}

void ProjectFile::scanBytes()
{
    if (scanned || status != Read)
        return;
    scanned = true;
    safe = scan(bytes, &wellFormed, &error, &line, &column);
    safetyKnown = true;
    wellFormedKnown = true;
}

bool ProjectFile::isSafe()
{
    if (!safetyKnown)
        scanBytes();
    return safe;
}

bool ProjectFile::isWellFormed()
{
    if (!wellFormedKnown)
        scanBytes();
    return wellFormed;
}

QString ProjectFile::syntaxError()
{
    scanBytes();
    return error;
}

qint64 ProjectFile::errorLine()
{
    scanBytes();
    return line;
}

qint64 ProjectFile::errorColumn()
{
    scanBytes();
    return column;
}

namespace {
struct SizeLimit
{
    qint64 bytes;
    const char* kind;
};

SizeLimit sizeLimitOf(const QString& path)
{
    switch (ProjectReferences::kindOf(QFileInfo(path).fileName())) {
    case ProjectReferences::TagDatabase:
        return {ProjectFile::MaximumTagDatabaseSize, "a tag database"};
    case ProjectReferences::StringTable:
        return {ProjectFile::MaximumStringTableSize, "a string table"};
    default:
        return {ProjectFile::MaximumSize, "a project file"};
    }
}
} // namespace

qint64 ProjectFile::maximumSize(const QString& path)
{
    return sizeLimitOf(path).bytes;
}

void ProjectFile::read()
{
    const QFileInfo info(filePath);
    if (!info.exists()) {
        status = Missing;
        return;
    }
    // A device or a pipe (a link to /dev/zero, say) would be read without end.
    if (!info.isFile()) {
        problem = QStringLiteral("%1 is not a regular file").arg(filePath);
        return;
    }
    const SizeLimit sizeLimit = sizeLimitOf(filePath);
    const qint64 limit = sizeLimit.bytes;
    const QString tooLarge = QStringLiteral("%1 is larger than %2 MiB, the limit for %3")
                                     .arg(filePath)
                                     .arg(limit >> 20)
                                     .arg(QLatin1String(sizeLimit.kind));
    if (info.size() > limit) {
        problem = tooLarge;
        return;
    }
    QFile file(filePath);
    // Binary: text mode would drop the 0x0D bytes of a UTF-16 file with CRLF line ends.
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("%1: %2").arg(filePath, file.errorString());
        return;
    }
    // The size as listed, and one byte more to see whether the file has grown since.
    bytes = file.read(info.size() + 1);
    if (bytes.size() > info.size())
        bytes += file.read(limit + 1 - bytes.size());
    if (bytes.size() > limit) {
        bytes.clear();
        problem = tooLarge;
        return;
    }
    status = Read;
}

bool ProjectFile::scan(const QByteArray& data, bool* isWellFormed, QString* syntaxError, qint64* errorLine,
                       qint64* errorColumn)
{
    // Through a device: handed a byte array, the reader would decode all of it at once.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);
    // Like the DOM load, which does no namespace processing: an undeclared prefix is no fault.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return false;
        case QXmlStreamReader::StartElement:
            rootSeen = true;
            if (++depth > MaximumNestingDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (isWellFormed)
        *isWellFormed = !reader.hasError();
    if (reader.hasError()) {
        if (syntaxError)
            *syntaxError = reader.errorString();
        if (errorLine)
            *errorLine = reader.lineNumber();
        if (errorColumn)
            *errorColumn = reader.columnNumber();
    }
    // A DOCTYPE this reader gave up on before the root element may still be one the validator
    // reads as far as its entity declarations.
    if (reader.hasError() && !rootSeen && mayHoldDoctype(data))
        return false;
    // Otherwise malformed input is not dangerous by itself: the validator or the DOM reader
    // rejects it.
    return true;
}

bool ProjectFile::mayHoldDoctype(const QByteArray& data)
{
    // In any of the encodings the validator detects without a declaration: 8-bit, UTF-16 and
    // UTF-32 of either byte order.
    static const QByteArray keyword("<!DOCTYPE");
    for (int width : {1, 2, 4}) {
        for (bool bigEndian : {false, true}) {
            if (width == 1 && bigEndian)
                continue;
            QByteArray pattern;
            for (char c : keyword) {
                QByteArray unit(width, '\0');
                unit[bigEndian ? width - 1 : 0] = c;
                pattern += unit;
            }
            if (data.contains(pattern))
                return true;
        }
    }
    return false;
}

SchemaValidator::Result ProjectFile::validate(const QString& schemaPath)
{
    const auto known = verdicts.constFind(schemaPath);
    if (known != verdicts.constEnd())
        return known.value();
    const SchemaValidator::Result verdict = validateSafely(schemaPath);
    verdicts.insert(schemaPath, verdict);
    return verdict;
}

SchemaValidator::Result ProjectFile::validateSafely(const QString& schemaPath)
{
    // Where the bytes may hold a DOCTYPE the validating parser might not report as one (a broken
    // one, say), the scan decides first.
    if (!safetyKnown && mayHoldDoctype(bytes))
        scanBytes();
    if (safetyKnown && !safe)
        return SchemaValidator::Invalid;
    const LoadReport::ValidationTimer validationTime(filePath, LoadReport::ValidationTimer::Validation);
    std::unique_ptr<ProjectReferences::FileReader> references = ProjectReferences::readerFor(filePath);
    NestingGuard guard(references.get());
    const SchemaValidator::Result verdict = SchemaValidator::validate(schemaPath, bytes, &validationMessages, &guard);
    if (verdict == SchemaValidator::Refused) {
        safe = false;
        safetyKnown = true;
        validationMessages.clear();
        return SchemaValidator::Invalid;
    }
    if (verdict != SchemaValidator::Valid && verdict != SchemaValidator::Invalid)
        return verdict;
    // The parser read every byte and met neither a DTD nor too deep a nesting; a valid file is
    // well formed too.
    safe = true;
    safetyKnown = true;
    if (verdict == SchemaValidator::Valid && !wellFormedKnown) {
        wellFormed = true;
        wellFormedKnown = true;
    }
    if (references)
        references->finish(validationMessages);
    return verdict;
}

void ProjectFile::buildDocument()
{
    if (documentBuilt)
        return;
    documentBuilt = true;
    // A broken file reads as empty: setContent would keep what it read up to a syntax error.
    if (status != Read || !isSafe() || !isWellFormed() || !document.setContent(bytes))
        document = QDomDocument();
}

QByteArray ProjectFile::takeBytes()
{
    QByteArray taken = bytes;
    bytes = QByteArray();
    return taken;
}

QDomDocument ProjectFile::takeDocument()
{
    buildDocument();
    QDomDocument taken = document;
    document = QDomDocument();
    bytes = QByteArray();
    return taken;
}

} // namespace orvan
