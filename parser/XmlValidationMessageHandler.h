#pragma once

#include <QAbstractMessageHandler>
#include <QFile>

class QTextStream;

namespace orvan {

struct ValidationMessage;

// Prints schema validation messages as time-stamped lines, on standard output or into a file
// (with warnings and worse echoed on standard output). Each message also goes, in structured
// form, to the load report of the running load, if any.
class XmlValidationMessageHandler : public QAbstractMessageHandler
{
public:
    XmlValidationMessageHandler();
    ~XmlValidationMessageHandler() override;

    // Every validation message of a file goes through here, and on to handleMessage.
    void report(const ValidationMessage& message, const QString& filePath);

    void setFileName(const QString& fileName);
    void setFileOutput(bool fileOutput);
    void closeFile();

    void handleMessage(QtMsgType type, const QString& description, const QUrl& identifier,
                       const QSourceLocation& sourceLocation, QTextStream& out);
    void printToConsole(QtMsgType type, const QString& description, const QUrl& identifier,
                        const QSourceLocation& sourceLocation);

    // The line of one message, without its end of line.
    static QString formatLine(QtMsgType type, const QString& description, const QUrl& identifier,
                              const QSourceLocation& sourceLocation);
    // The character data of a rich-text description.
    static QString plainText(const QString& richText);

protected:
    void handleMessage(QtMsgType type, const QString& description, const QUrl& identifier,
                       const QSourceLocation& sourceLocation) override;

private:
    void recordMessage(QtMsgType type, const QString& description, const QSourceLocation& sourceLocation);

    bool fileOutput = false;
    QFile file;
};

} // namespace orvan
