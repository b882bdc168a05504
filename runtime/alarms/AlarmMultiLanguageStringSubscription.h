#pragma once

#include "alarms/AlarmEventHandler.h"
#include "strings/StringTable.h"
#include "tags/Subscription.h"

#include <QPointer>

namespace orvan {

// Follows the language selector tag: its value is the string table column, and the alarm's
// description becomes the text of that column in the subscription's group and row.
class AlarmMultiLanguageStringSubscription : public Subscription
{
    Q_OBJECT

public:
    AlarmMultiLanguageStringSubscription(const QString& tagName, SubscriptionManager* manager,
                                         QObject* parent = nullptr);
    ~AlarmMultiLanguageStringSubscription() override;

    void setAlarmEventHandler(AlarmEventHandler* handler);
    AlarmEventHandler* getAlarmEventHandler() const { return handler; }
    void setRowIndex(int row) { rowIndex = row; }
    int getRowIndex() const { return rowIndex; }
    void setGroupIndex(int group) { groupIndex = group; }
    int getGroupIndex() const { return groupIndex; }
    void setStringTable(StringTable& table) { stringTable = &table; }
    StringTable* getStringTable() const { return stringTable; }

    void update(const QVariant& value) override;

private:
    QPointer<AlarmEventHandler> handler;
    int rowIndex = 0;
    int groupIndex = 0;
    StringTable* stringTable = nullptr;
};

} // namespace orvan
