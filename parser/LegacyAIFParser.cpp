/*
 * Builds the runtime's alarm objects from the alarm file. parse() validates and loads the file,
 * then walks from the list to its groups and from each group to its alarms, and joins the interest
 * groups handed over beforehand last. The group number, counted from 0, ties everything together:
 * it is the key in handlerGroups, in the alarm manager and in the interest groups. The alarm
 * manager and the command scripts must be set before parse(). Subscriptions made on the way
 * collect in alarmSubscriptions for the caller, and errors are thrown as QString.
 */
#include "LegacyAIFParser.h"

#include "alarms/AlarmEventHandler.h"
#include "alarms/AlarmEventHandlerGroup.h"
#include "alarms/AlarmInterest.h"
#include "alarms/AlarmInterestGroup.h"
#include "alarms/AlarmInterestTag.h"
#include "alarms/AlarmInterestTagSubscription.h"
#include "alarms/AlarmManager.h"
#include "alarms/AlarmMultiLanguageStringSubscription.h"
#include "alarms/AlarmSummaryGroup.h"
#include "alarms/AlarmTagSubscription.h"
#include "gui/input/ScriptLiteral.h"
#include "scripts/Script.h"
#include "scripts/ScriptManager.h"
#include "strings/StringTable.h"
#include "tags/SubscriptionFactory.h"

#include <QFile>

#include <memory>

namespace orvan {

LegacyAIFParser::LegacyAIFParser() = default;

LegacyAIFParser::~LegacyAIFParser()
{
    qDeleteAll(interestGroups);
}

void LegacyAIFParser::setAlarmManager(AlarmManager& manager)
{
    alarmManager = &manager;
}

void LegacyAIFParser::setScriptManager(ScriptManager& manager)
{
    scriptManager = &manager;
}

void LegacyAIFParser::setStringTable(StringTable* table)
{
    stringTable = table;
}

void LegacyAIFParser::setSubscriptionFactory(SubscriptionFactory& factory)
{
    subscriptionFactory = &factory;
}

void LegacyAIFParser::setMultiLanguageSelectorTagName(const QString& tagName)
{
    multiLanguageSelectorTagName = tagName;
}

void LegacyAIFParser::insertCommandScripts(const QHash<int, Script*>& scripts)
{
    commandScripts = &scripts;
}

void LegacyAIFParser::insertAlarmInterestGroups(QHash<int, AlarmInterestGroup*>& groups)
{
    // Copies the map but not the groups: the caller's map still holds the same pointers, which
    // dangle once this parser's destructor has deleted the groups.
    interestGroups = groups;
}

QString LegacyAIFParser::getXSDFilePath()
{
    return QStringLiteral(":/xsd/AIF.xsd");
}

// Relies on parse() having refused to run without commandScripts. An index with no entry and an
// entry holding null both count as no script.
bool LegacyAIFParser::hasCommandScript(int index) const
{
    return commandScripts->value(index, nullptr) != nullptr;
}

QString LegacyAIFParser::commandScriptText(int index) const
{
    const Script* script = commandScripts->value(index, nullptr);
    return script ? script->getScript() : QString();
}

// The type string decides which class the factory makes, and T has to match it: for another class
// or a null result the cast gives null, and the alarm fails with a thrown message.
template<typename T>
T* LegacyAIFParser::createSubscription(const QString& type, const QString& tagName)
{
    if (!subscriptionFactory)
        throw QStringLiteral("LegacyAIFParser not initialized correctly");
    auto* subscription = qobject_cast<T*>(subscriptionFactory->create(type, tagName));
    if (!subscription)
        throw QString(QLatin1String("No subscription of type ") + type);
    // Recorded before it is returned, so the caller can still reach it if reading the same alarm
    // throws later on.
    alarmSubscriptions.append(subscription);
    return subscription;
}

// The order matters: validation leaves the file it read in the base class, where loadDocument()
// picks it up instead of reading it again. The interest tags come last because they look up
// handlers in groups that parseAlarmList() has to fill first.
void LegacyAIFParser::parse(const QString& filePath)
{
    validateOrThrow(filePath);
    QFile file(filePath);
    loadDocument(file);
    if (!alarmManager || !commandScripts)
        throw QStringLiteral("LegacyAIFParser not initialized correctly");
    parseAlarmList(firstElement(QStringLiteral("AlarmInformation")));
    addAlarmInterestTagsToAlarmTagInfo();
}

void LegacyAIFParser::parseAlarmList(const QDomNode& node)
{
    // A group's number is its position; the interest file and the summaries count alike.
    int groupNumber = 0;
    forEachChildNode(node, [this, &groupNumber](const QDomNode& alarm) { parseAlarm(alarm, groupNumber++); });
}

void LegacyAIFParser::parseAlarm(const QDomNode& node, int groupNumber)
{
    auto* handlerGroup = new AlarmEventHandlerGroup;
    // Entered before any alarm is read, since parseTag() finds this group again through the index
    // of the summary group.
    handlerGroups.insert(groupNumber, handlerGroup);

    auto* summaryGroup = new AlarmSummaryGroup(nullptr);
    summaryGroup->setGroupIndex(groupNumber);
    summaryGroup->setAlarmEventHandlerGroup(handlerGroup);
    alarmManager->addAlarmSummaryGroups(groupNumber, *summaryGroup);

    const bool saveEvent = parseFlagAttribute(node, QStringLiteral("SaveEvent"));
    const bool useStringTable = parseFlagAttribute(node, QStringLiteral("UseStrTbl"));
    const int stringGroup = parseIntAttribute(node, QStringLiteral("RefTableIndex"));
    const int alarmTagCount = parseIntAttribute(node, QStringLiteral("AlarmTagCount"));
    const QString text = parseAttribute(node, QStringLiteral("Text"));

    summaryGroup->setSaveAlarmEvents(saveEvent);
    summaryGroup->setDescription(text);
    // This is the number the file states in AlarmTagCount, not a count of the alarms parsed below.
    summaryGroup->setRegisteredAlarmTriggerCount(alarmTagCount);

    forEachChildNode(node, [&](const QDomNode& tag) {
        parseTag(tag, *summaryGroup, useStringTable, stringGroup);
    });

    // Only now is the group complete.
    summaryGroup->prepareDb();
    summaryGroup->fetchSavedAlarmData();
}

void LegacyAIFParser::parseTag(const QDomNode& node, AlarmSummaryGroup& summaryGroup,
                               bool useStringTable, int stringGroup)
{
    // Owned here until its handler group takes it, so an alarm that fails half-way is not lost
    // memory; subscriptions made for it see it gone.
    std::unique_ptr<AlarmEventHandler> owned(new AlarmEventHandler(nullptr));
    // Stays usable after the release() below, when the handler group has taken over the object.
    AlarmEventHandler* handler = owned.get();
    parseTagScripts(node, *handler);
    parseTagDescription(node, *handler, useStringTable, stringGroup);

    const QString condition = parseAttribute(node, QStringLiteral("AlarmCondition"));
    const int level = parseIntAttribute(node, QStringLiteral("AlarmLevel"));
    // In lower case, so alarms written for "Tank1" and "tank1" watch the same name; handler and
    // subscription get the same string.
    const QString tagName = parseAttribute(node, QStringLiteral("TagName")).toLower();
    // Text that is not a number gives 0, and only float precision is kept: 16777217 becomes
    // 16777216.
    const float conditionValue = parseAttribute(node, QStringLiteral("ConditionValue")).toFloat();
    const int driverIndex = parseIntAttribute(node, QStringLiteral("DriverIndex"));
    QString deviceAddress;
    // A missing attribute throws, so Device is asked for only with an index of 0 or more; with -1
    // the file may leave it out and the address stays empty.
    if (driverIndex >= 0)
        deviceAddress = parseAttribute(node, QStringLiteral("Device"));

    handler->setTagname(tagName);
    handler->setDeviceAddress(deviceAddress);
    handler->setAlarmLevel(level);
    handler->setConditionValue(QVariant(conditionValue));

    // The document has already turned an escaped &lt; into the plain character. Any other text
    // leaves the operator the handler was constructed with.
    if (condition == QLatin1String("<"))
        handler->setConditionOperator(LessThan);
    else if (condition == QLatin1String(">"))
        handler->setConditionOperator(GreaterThan);
    else if (condition == QLatin1String("="))
        handler->setConditionOperator(EqualTo);

    // Connected before the subscription below learns of the handler, so no alarm raised through it
    // can miss the summary group.
    setupAlarmEventHandlerConnections(*handler, summaryGroup);

    createSubscription<AlarmTagSubscription>(QStringLiteral("alarmtag"), tagName)
        ->setAlarmEventHandler(*handler);

    if (AlarmEventHandlerGroup* handlerGroup = handlerGroups.value(summaryGroup.getGroupIndex(), nullptr)) {
        handlerGroup->addAlarmEventHandler(*owned.release());
        // The index is the position just filled: the third alarm makes the size 3 and gets index
        // 2. Interests find their alarm by the same position.
        handler->setHandlerIndex(handlerGroup->alarmEventHandlerSize() - 1);
    } else {
        // Its subscription still refers to it.
        owned.release();
    }
}

// The off and acknowledge scripts are read whatever the action is, while Handle and PageName are
// read only for the action that needs them, because a missing attribute throws. An index that
// names no script leaves that script unset.
void LegacyAIFParser::parseTagScripts(const QDomNode& node, AlarmEventHandler& handler)
{
    const QString action = parseAttribute(node, QStringLiteral("AlarmAction"));
    const int offScript = parseIntAttribute(node, QStringLiteral("AlarmOffActOffset"));
    const int ackScript = parseIntAttribute(node, QStringLiteral("AlarmAckActOffset"));

    if (hasCommandScript(ackScript))
        handler.setAckScript(commandScriptText(ackScript));
    if (hasCommandScript(offScript))
        handler.setOffScript(commandScriptText(offScript));

    if (action == QLatin1String("CommandScripts")) {
        const int onScript = parseIntAttribute(node, QStringLiteral("Handle"));
        if (hasCommandScript(onScript))
            handler.setOnScript(commandScriptText(onScript));
    } else if (action == QLatin1String("OpenPages")) {
        // Keeps what stands before the first dot: "Main.page" opens "Main", and a name without a
        // dot is used whole. KeepEmptyParts guarantees at least one part, so first() is valid even
        // for an empty name.
        const QString pageName = parseAttribute(node, QStringLiteral("PageName"))
                                     .split(QLatin1Char('.'), Qt::KeepEmptyParts)
                                     .first();
        // The name is file text: it goes into the script as a string literal, never as code.
        handler.setOnScript(QStringLiteral("page.openPage(%1);").arg(scriptStringLiteral(pageName)));
    }

    if (scriptManager)
        QObject::connect(&handler, &AlarmEventHandler::runCmd, scriptManager, &ScriptManager::runCmd);
}

// Text written in the file wins. The string table is used only when the group asks for it and the
// description is empty, and only then must AlarmDescriptionIndex and a table be present.
void LegacyAIFParser::parseTagDescription(const QDomNode& node, AlarmEventHandler& handler,
                                          bool useStringTable, int stringGroup)
{
    const QString description = parseAttribute(node, QStringLiteral("AlarmDescription"));
    handler.setAlarmDescription(description);
    if (!useStringTable || !description.isEmpty())
        return;

    const int row = parseIntAttribute(node, QStringLiteral("AlarmDescriptionIndex"));
    if (!stringTable)
        throw QStringLiteral("StringTable instance does not exist");
    // With no selector tag there is nothing to follow, so the text is looked up once, here.
    if (multiLanguageSelectorTagName.isEmpty()) {
        handler.setAlarmDescription(stringTable->getString(stringGroup, row, 0));
        return;
    }
    // The description is still empty at this point; the subscription on the selector tag is given
    // all that a lookup needs: handler, row, group and table.
    auto* subscription = createSubscription<AlarmMultiLanguageStringSubscription>(
        QStringLiteral("alarmmultilanguagestring"), multiLanguageSelectorTagName);
    subscription->setAlarmEventHandler(&handler);
    subscription->setRowIndex(row);
    subscription->setGroupIndex(stringGroup);
    subscription->setStringTable(*stringTable);
}

void LegacyAIFParser::setupAlarmEventHandlerConnections(AlarmEventHandler& handler,
                                                        AlarmSummaryGroup& summaryGroup)
{
    QObject::connect(&handler, &AlarmEventHandler::alarmSet, &summaryGroup,
                     &AlarmSummaryGroup::createAlarmSetRow);
    QObject::connect(&handler, &AlarmEventHandler::alarmCleared, &summaryGroup,
                     &AlarmSummaryGroup::createAlarmClearedRow);
}

void LegacyAIFParser::addAlarmInterestTagsToAlarmTagInfo()
{
    // QHash has no fixed order, so the interest subscriptions of different groups may be made in
    // any order; the matching goes by key and does not depend on it.
    for (auto entry = interestGroups.cbegin(); entry != interestGroups.cend(); ++entry) {
        const AlarmEventHandlerGroup* handlerGroup = handlerGroups.value(entry.key(), nullptr);
        if (!handlerGroup)
            continue;
        const AlarmInterestGroup* interestGroup = entry.value();
        // Interest i belongs to alarm i; interests beyond the group's alarms have no alarm.
        for (int i = 0; i < interestGroup->alarmInterestsSize(); ++i) {
            const AlarmInterest* interest = interestGroup->getAlarmInterest(i);
            AlarmEventHandler* handler = handlerGroup->getAlarmEventHandler(i);
            if (!handler)
                break;
            for (int t = 0; t < interest->alarmInterestTagSize(); ++t) {
                const AlarmInterestTag* tag = interest->getAlarmInterestTag(t);
                handler->addInterestTag(tag->getInterestTagIndex(), tag->getTagName());
                // Each interest tag gets its own subscription: an alarm with three of them ends up
                // with four, or five if its description follows the selector tag.
                createSubscription<AlarmInterestTagSubscription>(QStringLiteral("alarminterest"),
                                                                 tag->getTagName())
                    ->setAlarmEventHandler(*handler);
            }
        }
    }
}

} // namespace orvan
