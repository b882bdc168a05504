/*
 * Turns each validation message into a time-stamped line and, during a load, an entry in the load
 * report. report packs a message into markup, a URN and a source location and gives them to the
 * base class, which calls back the protected handleMessage. That one picks the stream, and the
 * overload taking a stream does the printing and recording. The output file is opened by the first
 * message that needs it, so its name has to be set before then.
 */
#include "XmlValidationMessageHandler.h"

#include "LoadReport.h"
#include "SchemaValidator.h"

#include <QDateTime>
#include <QSourceLocation>
#include <QTextStream>
#include <QUrl>
#include <QXmlStreamReader>

#include <cstdio>

namespace orvan {

XmlValidationMessageHandler::XmlValidationMessageHandler() = default;

XmlValidationMessageHandler::~XmlValidationMessageHandler()
{
    closeFile();
}

// The code travels as the fragment of the URN, where formatLine finds it again.
void XmlValidationMessageHandler::report(const ValidationMessage& validationMessage, const QString& filePath)
{
    // Descriptions are rich text to the handler; the validator's plain text is escaped into it.
    message(validationMessage.type,
            QLatin1String("<p>") + validationMessage.description.toHtmlEscaped() + QLatin1String("</p>"),
            QUrl(QLatin1String("urn:orvan:validation#") + validationMessage.code),
            QSourceLocation(QUrl::fromLocalFile(filePath), validationMessage.line, validationMessage.column));
}

void XmlValidationMessageHandler::setFileName(const QString& fileName)
{
    // The same name again leaves an open file as it is, so its lines continue. A new name closes
    // the old file first, because QFile must not be renamed while open.
    if (file.fileName() != fileName) {
        closeFile();
        file.setFileName(fileName);
    }
}

void XmlValidationMessageHandler::setFileOutput(bool enabled)
{
    // Switching output off does not close the file; switching it on again continues after the
    // lines already there.
    fileOutput = enabled;
}

void XmlValidationMessageHandler::closeFile()
{
    if (file.isOpen())
        file.close();
}

void XmlValidationMessageHandler::handleMessage(QtMsgType type, const QString& description,
                                                const QUrl& identifier,
                                                const QSourceLocation& sourceLocation)
{
    if (!fileOutput) {
        QTextStream out(stdout);
        handleMessage(type, description, identifier, sourceLocation, out);
        return;
    }
    // The file may still be closed here; the overload opens it before anything is written to the
    // stream.
    QTextStream out(&file);
    handleMessage(type, description, identifier, sourceLocation, out);
}

void XmlValidationMessageHandler::handleMessage(QtMsgType type, const QString& description,
                                                const QUrl& identifier,
                                                const QSourceLocation& sourceLocation,
                                                QTextStream& out)
{
    if (fileOutput) {
        // WriteOnly empties an existing file, so a message that comes after closeFile starts the
        // file anew.
        if (!file.isOpen())
            file.open(QIODevice::WriteOnly | QIODevice::Text);
        // Echoed only when the line goes to the file; otherwise out is standard output already and
        // the line would appear twice.
        printToConsole(type, description, identifier, sourceLocation);
    }
    out << formatLine(type, description, identifier, sourceLocation) << Qt::endl;
    recordMessage(type, description, sourceLocation);
}

void XmlValidationMessageHandler::recordMessage(QtMsgType type, const QString& description,
                                                const QSourceLocation& sourceLocation)
{
    LoadReport* report = LoadReport::active();
    if (!report)
        return;
    // Critical and fatal both count as errors, debug and info as information.
    const QString severity = type == QtWarningMsg ? QStringLiteral("warning")
            : type == QtCriticalMsg || type == QtFatalMsg ? QStringLiteral("error")
                                                          : QStringLiteral("information");
    report->addValidationMessage(sourceLocation.uri().path(QUrl::FullyDecoded), int(sourceLocation.line()),
                                 int(sourceLocation.column()), severity, plainText(description));
}

void XmlValidationMessageHandler::printToConsole(QtMsgType type, const QString& description,
                                                 const QUrl& identifier,
                                                 const QSourceLocation& sourceLocation)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    QTextStream out(stdout);
    out << formatLine(type, description, identifier, sourceLocation) << Qt::endl;
}

static QString typeTag(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("[DBG] ");
    case QtWarningMsg: return QStringLiteral("[WRN] ");
    case QtCriticalMsg: return QStringLiteral("[CRT] ");
    case QtFatalMsg: return QStringLiteral("[FTL] ");
    case QtInfoMsg: return QStringLiteral("[INF] ");
    }
    return QString();
}

QString XmlValidationMessageHandler::formatLine(QtMsgType type, const QString& description,
                                                const QUrl& identifier,
                                                const QSourceLocation& sourceLocation)
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz "))
            + typeTag(type)
            + QLatin1String("Error ") + identifier.fragment()
            + QLatin1String(" Error in file:")
            + sourceLocation.uri().path(QUrl::FullyDecoded)
            + QLatin1String(", at line ") + QString::number(sourceLocation.line())
            + QLatin1String(", column ") + QString::number(sourceLocation.column())
            + QLatin1String(": ") + plainText(description);
}

QString XmlValidationMessageHandler::plainText(const QString& richText)
{
    // Reading as XML drops the tags and decodes the entities: "<p>a &lt; b</p>" becomes "a < b".
    // The loop also ends at a syntax error, and text read before it is kept.
    QXmlStreamReader reader(richText);
    QString text;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::Characters)
            text += reader.text();
    }
    // A description that is not markup at all is already plain text.
    if (reader.hasError() && text.isEmpty())
        return richText;
    return text;
}

} // namespace orvan
