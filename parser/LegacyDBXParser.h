#pragma once

#include "LegacyBaseFileParser.h"

#include <QHash>
#include <QList>

class QXmlStreamReader;

namespace orvan {

class IODeviceManager;
class Tag;
class TagManager;

// Reads the tag database: one digital, analog or string tag per entry, named by its group
// path, with its initial value, scaling and device. The tags are kept in file order for the
// tag registry.
class LegacyDBXParser : public LegacyBaseFileParser
{
public:
    LegacyDBXParser();

    void setTagManager(TagManager* tagManager);
    void setDeviceManager(IODeviceManager* deviceManager);
    QList<Tag*>& getTagList();

    void parse(const QString& filePath) override;
    QString getXSDFilePath() override;

    void parseTagList(const QDomNode& tagLists);
    void parseGroup(const QDomNode& group, QString groupPath);
    void parseTag(const QDomNode& tag, const QString& groupPath);

    // The "DataType" names of the file and their tag data type codes.
    static const QHash<QString, unsigned int>& dataTypeNames();

private:
    class Entry;
    class NodeEntry;
    class StreamedEntry;

    void parseTag(const Entry& tag, const QString& groupPath);
    Tag* createAnalogTag(const Entry& tag, const QString& name, unsigned int type,
                         QVariant& initValue, bool save, const QString& address);
    // Visits the children of a tag list or group: groups as groups, every other node as a tag.
    void parseChildren(const QDomNode& parent, const QString& groupPath);
    // The same walk over the file's bytes, from its first "TagLists", without a DOM.
    void streamChildren(QXmlStreamReader& reader, const QString& groupPath);
    // The path of a group's members: the parent's path and the group's "Name".
    QString groupPathOf(const Entry& group, const QString& parentPath);

    QList<Tag*> tagList;
    TagManager* tagManager = nullptr;
    IODeviceManager* deviceManager = nullptr;
};

} // namespace orvan
