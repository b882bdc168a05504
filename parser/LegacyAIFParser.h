#pragma once

#include "LegacyBaseFileParser.h"

#include <QHash>
#include <QList>

class Script;
class ScriptManager;

namespace orvan {

class AlarmEventHandler;
class AlarmEventHandlerGroup;
class AlarmInterestGroup;
class AlarmManager;
class AlarmSummaryGroup;
class StringTable;
class Subscription;
class SubscriptionFactory;

// Reads the alarm file: per alarm group (by position) a summary group registered with the
// alarm manager, per alarm (by position in its group) an event handler watching its tag, and
// the interest tags of the interest file attached to their alarms.
class LegacyAIFParser : public LegacyBaseFileParser
{
public:
    LegacyAIFParser();
    // Deletes the interest groups handed over; everything built here lives on.
    ~LegacyAIFParser() override;

    void setAlarmManager(AlarmManager& manager);
    void setScriptManager(ScriptManager& manager);
    void setStringTable(StringTable* table);
    void setSubscriptionFactory(SubscriptionFactory& factory);
    void setMultiLanguageSelectorTagName(const QString& tagName);
    // Keeps the address of the caller's map, which must outlive the parse.
    void insertCommandScripts(const QHash<int, Script*>& scripts);
    // Takes the groups over.
    void insertAlarmInterestGroups(QHash<int, AlarmInterestGroup*>& groups);

    void parse(const QString& filePath) override;
    QString getXSDFilePath() override;

    // In the order made; the caller attaches and owns them.
    QList<Subscription*>& getAlarmSubscriptions() { return alarmSubscriptions; }

    void parseAlarmList(const QDomNode& node);
    void parseAlarm(const QDomNode& node, int groupNumber);
    void parseTag(const QDomNode& node, AlarmSummaryGroup& summaryGroup, bool useStringTable,
                  int stringGroup);
    void parseTagScripts(const QDomNode& node, AlarmEventHandler& handler);
    void parseTagDescription(const QDomNode& node, AlarmEventHandler& handler, bool useStringTable,
                             int stringGroup);
    void setupAlarmEventHandlerConnections(AlarmEventHandler& handler, AlarmSummaryGroup& summaryGroup);
    void addAlarmInterestTagsToAlarmTagInfo();

private:
    // The text of a command script; empty when the index names none.
    QString commandScriptText(int index) const;
    bool hasCommandScript(int index) const;
    // A subscription of the type for the tag, kept in alarmSubscriptions.
    template<typename T>
    T* createSubscription(const QString& type, const QString& tagName);

    AlarmManager* alarmManager = nullptr;
    ScriptManager* scriptManager = nullptr;
    StringTable* stringTable = nullptr;
    SubscriptionFactory* subscriptionFactory = nullptr;
    const QHash<int, Script*>* commandScripts = nullptr;
    QList<Subscription*> alarmSubscriptions;
    QHash<int, AlarmInterestGroup*> interestGroups;
    QHash<int, AlarmEventHandlerGroup*> handlerGroups;
    QString multiLanguageSelectorTagName;
};

} // namespace orvan
