#pragma once

#include "LegacyBaseFileParser.h"

#include <QHash>

namespace orvan {

class AlarmInterest;
class AlarmInterestGroup;
class AlarmInterestTag;

// Reads the alarm interest file: per alarm group (by position), per alarm (by position), the
// tags recorded with its events. The groups are handed on and never deleted here.
class LegacyITFParser : public LegacyBaseFileParser
{
public:
    LegacyITFParser();
    ~LegacyITFParser() override;

    void parse(const QString& filePath) override;
    QString getXSDFilePath() override;

    QHash<int, AlarmInterestGroup*> getAlarmInterestGroups() const { return alarmInterestGroups; }

    void parseAlarmGroupList(const QDomNode& node);
    void parseAlarmGroup(const QDomNode& node, int position);
    AlarmInterest* parseInterest(const QDomNode& node);
    AlarmInterestTag* parseTag(const QDomNode& node);

private:
    QHash<int, AlarmInterestGroup*> alarmInterestGroups;
};

} // namespace orvan
