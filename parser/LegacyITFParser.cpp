#include "LegacyITFParser.h"

#include "alarms/AlarmInterest.h"
#include "alarms/AlarmInterestGroup.h"
#include "alarms/AlarmInterestTag.h"

#include <QFile>

#include <memory>

namespace orvan {

LegacyITFParser::LegacyITFParser() = default;
LegacyITFParser::~LegacyITFParser() = default;

QString LegacyITFParser::getXSDFilePath()
{
    return QStringLiteral(":/xsd/ITF.xsd");
}

void LegacyITFParser::parse(const QString& filePath)
{
    validateOrThrow(filePath);
    QFile file(filePath);
    loadDocument(file);
    parseAlarmGroupList(firstElement(QStringLiteral("AlarmGroupLists")));
}

void LegacyITFParser::parseAlarmGroupList(const QDomNode& node)
{
    // A group's number is its position: the alarm file numbers its groups the same way. Only
    // elements count: a comment taking a position would shift every later group onto the
    // wrong alarms without any message.
    int position = 0;
    forEachChildElement(node, [this, &position](const QDomNode& group) { parseAlarmGroup(group, position++); });
}

void LegacyITFParser::parseAlarmGroup(const QDomNode& node, int position)
{
    // Owned here until complete: a group that fails half-way does not reach the map.
    std::unique_ptr<AlarmInterestGroup> group(new AlarmInterestGroup);
    forEachChildElement(node, [this, &group](const QDomNode& interest) {
        group->appendAlarmInterest(*parseInterest(interest));
    });
    alarmInterestGroups.insert(position, group.release());
}

AlarmInterest* LegacyITFParser::parseInterest(const QDomNode& node)
{
    std::unique_ptr<AlarmInterest> interest(new AlarmInterest);
    forEachChildElement(node, [this, &interest](const QDomNode& tag) {
        interest->appendAlarmInterestTag(*parseTag(tag));
    });
    return interest.release();
}

AlarmInterestTag* LegacyITFParser::parseTag(const QDomNode& node)
{
    const QString tagName = parseAttribute(node, QStringLiteral("TagName")).toLower();
    const int index = parseIntAttribute(node, QStringLiteral("index"));
    return new AlarmInterestTag(tagName, index);
}

} // namespace orvan
