#pragma once

#include "XmlValidationMessageHandler.h"

#include <QColor>
#include <QDomDocument>
#include <QFileInfo>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QFile;
class QXmlStreamReader;

namespace orvan {

class IODeviceManager;
class ProjectFile;

// Base of every project file parser: the DOM of the file, the attribute accessor with its
// "<name> is NULL" rule, the file check and schema validation against the kind's resource.
class LegacyBaseFileParser
{
public:
    LegacyBaseFileParser();
    virtual ~LegacyBaseFileParser();

    LegacyBaseFileParser(const LegacyBaseFileParser&) = delete;
    LegacyBaseFileParser& operator=(const LegacyBaseFileParser&) = delete;

    // Reads one file; every error is thrown as a QString.
    virtual void parse(const QString& filePath) = 0;
    virtual QString parseAttribute(const QDomNode& node, const QString& name);
    virtual QString getXSDFilePath() = 0;

    bool checkFileSuccessful(QFile& file);
    // Hands over the document the parser read; it keeps none.
    QDomDocument takeDocument();
    bool validateXmlSchema(const QString& xmlFilePath, bool fileOutput, QString outputFileName);

protected:
    // Typed reads on top of parseAttribute, so a missing attribute throws alike everywhere.
    int parseIntAttribute(const QDomNode& node, const QString& name);
    double parseDoubleAttribute(const QDomNode& node, const QString& name);
    bool parseFlagAttribute(const QDomNode& node, const QString& name);
    QColor parseColorAttribute(const QDomNode& node, const QString& name);

    // Throws "<path> is not valid" when the file fails its schema.
    void validateOrThrow(const QString& filePath);
    // Loads the file into the document, from the bytes validation read when it did, else read
    // now; throws as checkFileSuccessful does when it is missing or cannot be opened (not a
    // regular file, or too large). A document that is not well formed (with a warning naming the
    // file, line and column), declares a DTD or nests absurdly deep leaves it empty.
    void loadDocument(QFile& file);
    // The same checks and warnings, for a parser that streams the bytes instead of loading
    // them: the bytes of a safe, well-formed file, else none (the document stays empty).
    QByteArray loadCheckedBytes(QFile& file);
    // The file read once: the one the load's file pool prepared for that path, else read now.
    static std::shared_ptr<ProjectFile> acquireFile(const QString& path);
    // The file checked for loading (throws or warns as loadDocument does); null when it reads as empty.
    std::shared_ptr<ProjectFile> loadCheckedFile(QFile& file);
    // Notes, for the load report, that the message about to be thrown is about that node
    // (its file and line); returns the message unchanged.
    QString locatedAt(const QDomNode& node, const QString& message) const;
    // The same, for the element a streaming parser's reader stands on (streamedLine, streamedColumn).
    QString locatedAtStreamedElement(const QString& message) const;
    // Throws, located at the node, when a node read as an element is an XML comment:
    // "<prefix>an XML comment at line N where an element is expected". For formats whose
    // messages say so; the others name the attribute the comment lacks.
    void refuseComment(const QDomNode& node, const QString& prefix = QString()) const;
    // The first element of that name anywhere in the document, or a null node.
    QDomNode firstElement(const QString& tagName) const;

    // For a parser that streams the bytes instead of loading a document: calls read(reader)
    // with the reader on the first start tag of that name anywhere in the bytes, as
    // firstElement would find it; not at all when there is none. Names read as written, as the
    // DOM holds them without namespace processing.
    static void streamFirstElement(const QByteArray& data, const QString& tagName,
                                   const std::function<void(QXmlStreamReader&)>& read);
    // Hands each child node of the element the reader is on to visit, in order, as the DOM
    // holds them (text that is only white space is dropped): an element with its attributes but
    // no children, whose content visit must read or skip through the reader before it returns,
    // or a text, CDATA section, comment or processing instruction. Returns at the element's end
    // tag. Each node is made in a scratch document and stands where the reader is
    // (streamedLine, streamedColumn). With visitElement, elements go to it instead, with the
    // reader on their start tag and no node made, under the same rule: it reads or skips their
    // content.
    void streamChildNodes(QXmlStreamReader& reader, const std::function<void(const QDomNode&)>& visit,
                          const std::function<void(QXmlStreamReader&)>& visitElement = {});

    // Calls visit(element) for each child element of parent, in order; with a tag name, only
    // the children of that name. A null parent has no children.
    template<typename Visitor>
    static void forEachChildElement(const QDomNode& parent, const QString& tagName, Visitor visit)
    {
        for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!child.isElement())
                continue;
            if (!tagName.isEmpty() && child.nodeName() != tagName)
                continue;
            visit(child.toElement());
        }
    }
    template<typename Visitor>
    static void forEachChildElement(const QDomNode& parent, Visitor visit)
    {
        forEachChildElement(parent, QString(), visit);
    }

    // Calls visit(node) for every child node of parent, elements or not (comments included),
    // for the formats that read each child node as an entry.
    template<typename Visitor>
    static void forEachChildNode(const QDomNode& parent, Visitor visit)
    {
        for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling())
            visit(child);
    }

    // Device parameters in the order they are set.
    using DeviceParameters = QVector<QPair<QString, QString>>;
    // For the device and server files: fills a new configuration of the type with the
    // parameters and creates the device, which registers itself under its "Name".
    static void createDevice(IODeviceManager* deviceManager, const QString& deviceType,
                             const DeviceParameters& parameters);

    // True when the bytes hold no DTD and nest no deeper than the limit. With wellFormed, also
    // tells whether the whole input is well-formed XML (encoding errors included).
    static bool isSafeXml(const QByteArray& data, bool* wellFormed = nullptr);

private:
    QString locatedAt(bool element, int line, int column, const QString& message) const;

protected:

    QDomDocument document;
    // The file the document was loaded from.
    QString documentPath;
    // The file being parsed, read once for validation and the DOM.
    std::shared_ptr<ProjectFile> currentFile;
    // Where a streaming parser's reader stands, for nodes it made itself (which have no place).
    int streamedLine = -1;
    int streamedColumn = -1;
    QFileInfo fileInfo;
    XmlValidationMessageHandler messageHandler;
};

} // namespace orvan
