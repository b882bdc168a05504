/*
 * Gives the file parsers their common steps: validating a project file against its schema, loading
 * it, reading attributes and reporting where an error lies. Validation leaves the file in
 * currentFile and the load that follows takes it from there, so it is read once. A parser then
 * works either on the DOM tree, through firstElement(), or on the raw bytes, through
 * streamFirstElement() and streamChildNodes(). Streaming keeps the reader's position in
 * streamedLine and streamedColumn, which locatedAt() uses for nodes that have none of their own.
 */
#include "LegacyBaseFileParser.h"

#include "LoadReport.h"

#include "devices/IODeviceConfiguration.h"
#include "devices/IODeviceFactory.h"
#include "devices/IODeviceManager.h"
#include "logging/RuntimeLogging.h"

#include "ProjectFile.h"
#include "ProjectFilePool.h"
#include "SchemaValidator.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QVariant>
#include <QXmlStreamReader>

namespace orvan {

namespace {

// False without an application object or with the property unset, so a flag counts only when it
// was set on purpose.
bool applicationFlag(const char* name)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    const QVariant value = app->property(name);
    return value.isValid() && value.toBool();
}
} // namespace

LegacyBaseFileParser::LegacyBaseFileParser() = default;
LegacyBaseFileParser::~LegacyBaseFileParser() = default;

// Throws when the attribute is missing, and so do the typed readers built on it; an attribute that
// is present but empty returns an empty string. Text nodes, comments and null nodes have no
// attributes and throw as well.
QString LegacyBaseFileParser::parseAttribute(const QDomNode& node, const QString& name)
{
    const QDomNode attribute = node.attributes().namedItem(name);
    if (attribute.isNull())
        throw locatedAt(node, QString(name + QLatin1String(" is NULL")));
    return attribute.nodeValue();
}

QString LegacyBaseFileParser::locatedAt(const QDomNode& node, const QString& message) const
{
    // A node made by a streaming parser has no place of its own: it stands where the reader was.
    // A null node (a child that is not there) has no place at all.
    const bool placed = node.lineNumber() >= 0 || node.isNull();
    return locatedAt(node.isElement(), placed ? node.lineNumber() : streamedLine,
                     placed ? node.columnNumber() : streamedColumn, message);
}

// For code that is handed the reader instead of a node. Call it before reading on with
// streamChildNodes(), which moves the stored position.
QString LegacyBaseFileParser::locatedAtStreamedElement(const QString& message) const
{
    return locatedAt(true, streamedLine, streamedColumn, message);
}

// Returns the message unchanged and only notes the place in the active report, so the thrown text
// is the same with or without one. The position known for an element lies past its start tag,
// hence the way back through startTagPosition().
QString LegacyBaseFileParser::locatedAt(bool element, int line, int column, const QString& message) const
{
    LoadReport* report = LoadReport::active();
    if (!report)
        return message;
    const QPair<int, int> position = element ? LoadReport::startTagPosition(documentPath, line, column)
                                             : qMakePair(line, column);
    report->noteThrowSite(message, documentPath, position.first, position.second);
    return message;
}

void LegacyBaseFileParser::refuseComment(const QDomNode& node, const QString& prefix) const
{
    if (!node.isComment())
        return;
    const int line = node.lineNumber() >= 0 ? node.lineNumber() : streamedLine;
    throw locatedAt(node, prefix + QLatin1String("an XML comment at line ") + QString::number(line)
                                  + QLatin1String(" where an element is expected"));
}

// Never returns false: failures are thrown. On success the file is left open for the caller, in
// text mode, which turns CR LF into LF.
bool LegacyBaseFileParser::checkFileSuccessful(QFile& file)
{
    if (!file.exists())
        throw QStringLiteral("Project file does not exist");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw QStringLiteral("Cannot open project file");
    return true;
}

bool LegacyBaseFileParser::validateXmlSchema(const QString& xmlFilePath, bool fileOutput,
                                             QString outputFileName)
{
    // Leaves currentFile as it is, so with validation skipped loadCheckedFile() gets the file
    // itself and its own checks are the only ones made.
    if (applicationFlag("skip-validation"))
        return true;
    const LoadReport::ValidationTimer validationTime(xmlFilePath, LoadReport::ValidationTimer::LoaderThread);

    messageHandler.setFileName(outputFileName);
    messageHandler.setFileOutput(fileOutput);

    const QString schemaPath = getXSDFilePath();
    // The schema comes first: if it cannot be used, the project file is not even acquired.
    const SchemaValidator::Result schema = SchemaValidator::compileSchema(schemaPath);
    if (schema == SchemaValidator::SchemaUnreadable) {
        qCWarning(parser) << "Cannot open schema file";
        return false;
    }
    if (schema == SchemaValidator::SchemaBroken)
        return false;

    // Kept in the member, not a local, so that the load after validation can reuse what was read
    // here.
    currentFile = acquireFile(xmlFilePath);
    if (currentFile->readStatus() != ProjectFile::Read) {
        if (!currentFile->readProblem().isEmpty())
            qCWarning(parser).noquote() << currentFile->readProblem();
        qCWarning(parser) << "Cannot open XML file";
        return false;
    }
    // The validator would expand entities and follow a DTD; project files have none. The
    // validation itself stops where it meets one.
    const SchemaValidator::Result verdict = currentFile->validate(schemaPath);
    // Asked before the messages are passed on, so a file refused here gives this warning and none
    // of the validator's messages.
    if (!currentFile->isSafe()) {
        qCWarning(parser).noquote() << xmlFilePath << "declares a DTD or nests too deep";
        return false;
    }
    // Passed on whatever the verdict is, since a valid file may have messages too.
    for (const ValidationMessage& message : currentFile->messages())
        messageHandler.report(message, xmlFilePath);
    return verdict == SchemaValidator::Valid;
}

// Text that is no whole decimal number, such as "12.5" or an empty value, gives 0, and so does a
// number beyond the int range; only a missing attribute throws.
int LegacyBaseFileParser::parseIntAttribute(const QDomNode& node, const QString& name)
{
    return parseAttribute(node, name).toInt();
}

double LegacyBaseFileParser::parseDoubleAttribute(const QDomNode& node, const QString& name)
{
    return parseAttribute(node, name).toDouble();
}

// Only the exact text "true" counts; "True" and "1" are false.
bool LegacyBaseFileParser::parseFlagAttribute(const QDomNode& node, const QString& name)
{
    return parseAttribute(node, name) == QLatin1String("true");
}

// A name Qt does not know gives an invalid color, not an exception; callers can tell by isValid().
QColor LegacyBaseFileParser::parseColorAttribute(const QDomNode& node, const QString& name)
{
    QColor color;
    color.setNamedColor(parseAttribute(node, name));
    return color;
}

// Prefers a file the active pool has prepared; with no pool, or nothing in it for this path, a new
// one is made.
std::shared_ptr<ProjectFile> LegacyBaseFileParser::acquireFile(const QString& path)
{
    if (ProjectFilePool* pool = ProjectFilePool::active()) {
        if (std::shared_ptr<ProjectFile> prepared = pool->take(path))
            return prepared;
    }
    return std::make_shared<ProjectFile>(path);
}

void LegacyBaseFileParser::validateOrThrow(const QString& filePath)
{
    if (!validateXmlSchema(filePath, false, QStringLiteral("output.log")))
        throw QString(filePath + QLatin1String(" is not valid"));
}

void LegacyBaseFileParser::loadDocument(QFile& file)
{
    // Cleared first, so neither a throw nor a refused file leaves the tree of an earlier file
    // behind; a refused file then looks like an empty document.
    document = QDomDocument();
    if (std::shared_ptr<ProjectFile> content = loadCheckedFile(file))
        document = content->takeDocument();
}

QByteArray LegacyBaseFileParser::loadCheckedBytes(QFile& file)
{
    document = QDomDocument();
    std::shared_ptr<ProjectFile> content = loadCheckedFile(file);
    return content ? content->takeBytes() : QByteArray();
}

// Fails in two ways: a file that is missing or cannot be opened throws, while one that is refused
// or not well-formed returns null and reads as empty. The QFile only supplies the path and is not
// opened here.
std::shared_ptr<ProjectFile> LegacyBaseFileParser::loadCheckedFile(QFile& file)
{
    const QString path = file.fileName();
    // Moved out, so a later load cannot meet it again. It is used only if the path is spelled the
    // same: after validating "./a.xml", loading "a.xml" acquires the file anew.
    std::shared_ptr<ProjectFile> content = std::move(currentFile);
    if (!content || content->path() != path)
        content = acquireFile(path);
    // Set before the checks, so that errors thrown while the content is parsed are placed in this
    // file.
    documentPath = path;
    if (content->readStatus() == ProjectFile::Missing)
        throw QStringLiteral("Project file does not exist");
    if (content->readStatus() == ProjectFile::CannotOpen) {
        if (!content->readProblem().isEmpty())
            qCWarning(parser).noquote() << content->readProblem();
        throw QStringLiteral("Cannot open project file");
    }
    if (!content->isSafe()) {
        qCWarning(parser).noquote() << path << "declares a DTD or nests too deep";
        return nullptr;
    }
    // Only an unvalidated file can get here broken: it reads as empty, but not silently.
    if (!content->isWellFormed()) {
        qCWarning(parser).noquote() << QStringLiteral("%1 is not well-formed XML and reads as empty: %2 "
                                                      "(line %3, column %4)")
                                               .arg(path, content->syntaxError())
                                               .arg(content->errorLine())
                                               .arg(content->errorColumn());
        if (LoadReport* report = LoadReport::active())
            report->addValidationMessage(path, int(content->errorLine()), int(content->errorColumn()),
                                         QStringLiteral("error"), content->syntaxError());
        return nullptr;
    }
    return content;
}

// QDomDocument is a handle to a shared tree: the copy keeps the tree alive while the member moves
// on to an empty document, after which firstElement() finds nothing here.
QDomDocument LegacyBaseFileParser::takeDocument()
{
    QDomDocument taken = document;
    document = QDomDocument();
    return taken;
}

// Searches at any depth, in document order. With no match item(0) is a null node, which callers
// must expect for a file that read as empty.
QDomNode LegacyBaseFileParser::firstElement(const QString& tagName) const
{
    return document.elementsByTagName(tagName).item(0);
}

void LegacyBaseFileParser::streamFirstElement(const QByteArray& data, const QString& tagName,
                                              const std::function<void(QXmlStreamReader&)>& read)
{
    // Through a device, so that the reader decodes a few kilobytes at a time, not the whole file.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);
    // Names keep their prefix as written, which is why qualifiedName() is compared here and used
    // for the scratch nodes.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.qualifiedName() == tagName) {
            // The reader stands on the start tag, where streamChildNodes() expects it. If the
            // element never comes, or a syntax error ends the reading first, the callback is not
            // called.
            read(reader);
            return;
        }
    }
}

void LegacyBaseFileParser::streamChildNodes(QXmlStreamReader& reader,
                                            const std::function<void(const QDomNode&)>& visit,
                                            const std::function<void(QXmlStreamReader&)>& visitElement)
{
    // Only a maker of nodes: they are never put into it, so a visitor sees a node without parent
    // or siblings, and an element with its attributes but no children.
    QDomDocument scratch;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Stored before the visitor runs, because an error it throws about a scratch node is
        // placed here.
        streamedLine = int(reader.lineNumber());
        streamedColumn = int(reader.columnNumber());
        switch (token) {
        case QXmlStreamReader::EndElement:
            return;
        case QXmlStreamReader::StartElement: {
            if (visitElement) {
                // The callback must read up to this child's own end tag, for instance with a
                // nested streamChildNodes(); otherwise that tag would end this loop as if it were
                // the parent's.
                visitElement(reader);
                break;
            }
            QDomElement element = scratch.createElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                element.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            visit(element);
            break;
        }
        case QXmlStreamReader::Characters:
            // The DOM keeps no text that is only white space.
            if (reader.isWhitespace())
                break;
            visit(reader.isCDATA() ? QDomNode(scratch.createCDATASection(reader.text().toString()))
                                   : QDomNode(scratch.createTextNode(reader.text().toString())));
            break;
        case QXmlStreamReader::Comment:
            // The DOM places a comment or processing instruction one column past its end.
            ++streamedColumn;
            visit(scratch.createComment(reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            ++streamedColumn;
            visit(scratch.createProcessingInstruction(reader.processingInstructionTarget().toString(),
                                                      reader.processingInstructionData().toString()));
            break;
        // A syntax error lands here too; atEnd() is true after it, so the loop ends without a
        // throw.
        default:
            break;
        }
    }
}

void LegacyBaseFileParser::createDevice(IODeviceManager* deviceManager, const QString& deviceType,
                                        const DeviceParameters& parameters)
{
    IODeviceConfiguration* configuration = deviceManager->getFactory().createConfiguration(deviceType);
    // Set in the order given, so for a name that occurs twice the later value is set last. The
    // device is created only once its configuration is filled.
    for (const auto& parameter : parameters)
        configuration->setParameter(parameter.first, parameter.second);
    deviceManager->getFactory().createDevice(deviceType, configuration);
}

bool LegacyBaseFileParser::isSafeXml(const QByteArray& data, bool* wellFormed)
{
    return ProjectFile::scan(data, wellFormed);
}

} // namespace orvan
