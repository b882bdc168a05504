#include "LegacyBaseFileParser.h"

#include "LoadReport.h"

#include "devices/IODeviceConfiguration.h"
#include "devices/IODeviceFactory.h"
#include "devices/IODeviceManager.h"
#include "logging/RuntimeLogging.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <QVariant>
#include <QXmlSchema>
#include <QXmlSchemaValidator>
#include <QXmlStreamReader>

namespace orvan {

namespace {
// Project files are a few levels deep; anything far deeper is hostile or broken.
constexpr int MaximumNestingDepth = 256;

// A project file may name schemas of its own (xsi:schemaLocation, xsi:noNamespaceSchemaLocation).
// The validator would fetch them, from anywhere, and add them to the kind's schema, so a file
// could declare its own rules. Every fetch is answered "not found", as for a missing file.
class NoFetchAccessManager : public QNetworkAccessManager
{
protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest&, QIODevice* data) override
    {
        const QNetworkRequest nowhere(QUrl(QStringLiteral("qrc:/orvan/no-schema-from-the-document")));
        return QNetworkAccessManager::createRequest(operation, nowhere, data);
    }
};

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

QString LegacyBaseFileParser::parseAttribute(const QDomNode& node, const QString& name)
{
    const QDomNode attribute = node.attributes().namedItem(name);
    if (attribute.isNull())
        throw locatedAt(node, QString(name + QLatin1String(" is NULL")));
    return attribute.nodeValue();
}

QString LegacyBaseFileParser::locatedAt(const QDomNode& node, const QString& message) const
{
    LoadReport* report = LoadReport::active();
    if (!report)
        return message;
    const int line = node.isElement() ? LoadReport::startTagLine(documentPath, node.lineNumber(), node.columnNumber())
                                      : node.lineNumber();
    report->noteThrowSite(message, documentPath, line, node.isElement() ? 0 : node.columnNumber());
    return message;
}

bool LegacyBaseFileParser::checkFileSuccessful(QFile& file)
{
    if (!file.exists())
        throw QStringLiteral("Project file does not exist");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw QStringLiteral("Cannot open project file");
    return true;
}

// Compiling the page schema costs several milliseconds, and a project validates every page
// against it: each thread keeps the schemas it compiled (a compiled schema is only used by the
// thread that made it).
bool LegacyBaseFileParser::loadSchema(const QString& schemaPath, QXmlSchema& schema)
{
    thread_local QHash<QString, QXmlSchema> compiled;
    const auto cached = compiled.constFind(schemaPath);
    if (cached != compiled.constEnd()) {
        schema = cached.value();
        return true;
    }
    QFile schemaFile(schemaPath);
    if (!schemaFile.open(QIODevice::ReadOnly)) {
        qCWarning(parser) << "Cannot open schema file";
        return false;
    }
    if (!schema.load(&schemaFile, QUrl::fromLocalFile(schemaFile.fileName())) || !schema.isValid())
        return false;
    compiled.insert(schemaPath, schema);
    return true;
}

bool LegacyBaseFileParser::validateXmlSchema(const QString& xmlFilePath, bool fileOutput,
                                             QString outputFileName)
{
    if (applicationFlag("skip-validation"))
        return true;
    const LoadReport::ValidationTimer validationTime(xmlFilePath);

    messageHandler.setFileName(outputFileName);
    messageHandler.setFileOutput(fileOutput);

    QXmlSchema schema;
    if (!loadSchema(getXSDFilePath(), schema))
        return false;

    QFile xmlFile(xmlFilePath);
    if (!xmlFile.open(QIODevice::ReadOnly)) {
        qCWarning(parser) << "Cannot open XML file";
        return false;
    }
    // The validator would expand entities and follow a DTD; project files have none.
    const QByteArray data = xmlFile.readAll();
    if (!isSafeXml(data)) {
        qCWarning(parser).noquote() << xmlFilePath << "declares a DTD or nests too deep";
        return false;
    }
    QXmlSchemaValidator validator(schema);
    validator.setMessageHandler(&messageHandler);
    NoFetchAccessManager noFetch;
    validator.setNetworkAccessManager(&noFetch);
    return validator.validate(data, QUrl::fromLocalFile(xmlFilePath));
}

int LegacyBaseFileParser::parseIntAttribute(const QDomNode& node, const QString& name)
{
    return parseAttribute(node, name).toInt();
}

double LegacyBaseFileParser::parseDoubleAttribute(const QDomNode& node, const QString& name)
{
    return parseAttribute(node, name).toDouble();
}

bool LegacyBaseFileParser::parseFlagAttribute(const QDomNode& node, const QString& name)
{
    return parseAttribute(node, name) == QLatin1String("true");
}

QColor LegacyBaseFileParser::parseColorAttribute(const QDomNode& node, const QString& name)
{
    QColor color;
    color.setNamedColor(parseAttribute(node, name));
    return color;
}

void LegacyBaseFileParser::validateOrThrow(const QString& filePath)
{
    if (!validateXmlSchema(filePath, false, QStringLiteral("output.log")))
        throw QString(filePath + QLatin1String(" is not valid"));
}

void LegacyBaseFileParser::loadDocument(QFile& file)
{
    checkFileSuccessful(file);
    documentPath = file.fileName();
    const QByteArray data = file.readAll();
    file.close();
    document = QDomDocument();
    bool wellFormed = false;
    if (!isSafeXml(data, &wellFormed)) {
        qCWarning(parser).noquote() << file.fileName() << "declares a DTD or nests too deep";
        return;
    }
    // A broken file reads as empty: setContent would keep what it read up to a syntax error,
    // and would read bytes that are not UTF-8 as replacement characters.
    if (!wellFormed || !document.setContent(data))
        document = QDomDocument();
}

QDomNode LegacyBaseFileParser::firstElement(const QString& tagName) const
{
    return document.elementsByTagName(tagName).item(0);
}

void LegacyBaseFileParser::createDevice(IODeviceManager* deviceManager, const QString& deviceType,
                                        const DeviceParameters& parameters)
{
    IODeviceConfiguration* configuration = deviceManager->getFactory().createConfiguration(deviceType);
    for (const auto& parameter : parameters)
        configuration->setParameter(parameter.first, parameter.second);
    deviceManager->getFactory().createDevice(deviceType, configuration);
}

bool LegacyBaseFileParser::isSafeXml(const QByteArray& data, bool* wellFormed)
{
    QXmlStreamReader reader(data);
    // Like the DOM load, which does no namespace processing: an undeclared prefix is no fault.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return false;
        case QXmlStreamReader::StartElement:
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
    if (wellFormed)
        *wellFormed = !reader.hasError();
    // Malformed input is not dangerous by itself: the validator or the DOM reader rejects it.
    return true;
}

} // namespace orvan
