#include "alarms/AlarmSummaryGroup.h"

#include "alarms/AlarmEventHandler.h"
#include "alarms/AlarmEventHandlerGroup.h"
#include "logging/RuntimeLogging.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace orvan {

namespace {

AlarmSummaryGroup::Row rowFromEvent(const QVariantMap& event)
{
    AlarmSummaryGroup::Row row;
    row.handlerIndex = event.value(QStringLiteral("handlerIndex"), -1).toInt();
    row.tagName = event.value(QStringLiteral("tagName")).toString();
    row.deviceAddress = event.value(QStringLiteral("deviceAddress")).toString();
    row.description = event.value(QStringLiteral("description")).toString();
    row.level = event.value(QStringLiteral("level")).toInt();
    row.value = event.value(QStringLiteral("value"));
    row.interestValues = event.value(QStringLiteral("interestValues")).toMap();
    return row;
}

QString timeText(const QDateTime& time)
{
    return time.isValid() ? time.toString(Qt::ISODateWithMs) : QString();
}

QJsonObject rowToJson(const AlarmSummaryGroup::Row& row)
{
    return {
        { QStringLiteral("handlerIndex"), row.handlerIndex },
        { QStringLiteral("tagName"), row.tagName },
        { QStringLiteral("deviceAddress"), row.deviceAddress },
        { QStringLiteral("description"), row.description },
        { QStringLiteral("level"), row.level },
        { QStringLiteral("value"), QJsonValue::fromVariant(row.value) },
        { QStringLiteral("interestValues"), QJsonObject::fromVariantMap(row.interestValues) },
        { QStringLiteral("setTime"), timeText(row.setTime) },
        { QStringLiteral("clearTime"), timeText(row.clearTime) },
        { QStringLiteral("ackTime"), timeText(row.ackTime) },
    };
}

AlarmSummaryGroup::Row rowFromJson(const QJsonObject& object)
{
    AlarmSummaryGroup::Row row = rowFromEvent(object.toVariantMap());
    row.setTime = QDateTime::fromString(object.value(QStringLiteral("setTime")).toString(), Qt::ISODateWithMs);
    row.clearTime = QDateTime::fromString(object.value(QStringLiteral("clearTime")).toString(), Qt::ISODateWithMs);
    row.ackTime = QDateTime::fromString(object.value(QStringLiteral("ackTime")).toString(), Qt::ISODateWithMs);
    return row;
}

} // namespace

AlarmSummaryGroup::AlarmSummaryGroup(QObject* parent)
    : QObject(parent)
{
}

AlarmSummaryGroup::~AlarmSummaryGroup()
{
    delete handlerGroup;
}

void AlarmSummaryGroup::setAlarmEventHandlerGroup(AlarmEventHandlerGroup* group)
{
    if (group == handlerGroup)
        return;
    delete handlerGroup;
    handlerGroup = group;
}

void AlarmSummaryGroup::prepareDb()
{
    dbFilePath.clear();
    if (!saveAlarmEvents || storageDirectory.isEmpty())
        return;
    if (!QDir().mkpath(storageDirectory)) {
        qCWarning(gui).noquote() << "Cannot create the alarm storage directory" << storageDirectory;
        return;
    }
    dbFilePath = QDir(storageDirectory).filePath(QStringLiteral("alarmgroup%1.json").arg(groupIndex));
}

int AlarmSummaryGroup::fetchSavedAlarmData()
{
    if (dbFilePath.isEmpty())
        return 0;
    QFile file(dbFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        qCWarning(gui).noquote() << "Ignoring unreadable saved alarm events in" << dbFilePath;
        return 0;
    }
    QList<Row> saved;
    const QJsonArray array = document.array();
    for (const QJsonValue& value : array)
        saved.append(rowFromJson(value.toObject()));
    rows = saved + rows;
    for (int i = 0; i < saved.size(); ++i)
        emit rowAdded(i);
    if (!saved.isEmpty())
        emit rowsChanged();
    return saved.size();
}

QVariantList AlarmSummaryGroup::getRowMaps() const
{
    QVariantList maps;
    maps.reserve(rows.size());
    for (const Row& row : rows) {
        maps.append(QVariantMap {
            { QStringLiteral("handlerIndex"), row.handlerIndex },
            { QStringLiteral("tagName"), row.tagName },
            { QStringLiteral("deviceAddress"), row.deviceAddress },
            { QStringLiteral("description"), row.description },
            { QStringLiteral("level"), row.level },
            { QStringLiteral("value"), row.value },
            { QStringLiteral("interestValues"), row.interestValues },
            { QStringLiteral("setTime"), row.setTime },
            { QStringLiteral("clearTime"), row.clearTime },
            { QStringLiteral("ackTime"), row.ackTime },
            { QStringLiteral("active"), row.isActive() },
            { QStringLiteral("acknowledged"), row.isAcknowledged() },
        });
    }
    return maps;
}

int AlarmSummaryGroup::activeAlarmCount() const
{
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const Row& row) { return row.isActive(); }));
}

int AlarmSummaryGroup::findActiveRow(int handlerIndex) const
{
    for (int i = rows.size() - 1; i >= 0; --i) {
        if (rows.at(i).handlerIndex == handlerIndex && rows.at(i).isActive())
            return i;
    }
    return -1;
}

void AlarmSummaryGroup::createAlarmSetRow(const QVariant& event)
{
    const QVariantMap data = event.toMap();
    Row row = rowFromEvent(data);
    row.setTime = data.value(QStringLiteral("time")).toDateTime();
    rows.append(row);
    save();
    emit rowAdded(rows.size() - 1);
    emit rowsChanged();
}

void AlarmSummaryGroup::createAlarmClearedRow(const QVariant& event)
{
    const QVariantMap data = event.toMap();
    const QDateTime time = data.value(QStringLiteral("time")).toDateTime();
    const int index = findActiveRow(data.value(QStringLiteral("handlerIndex"), -1).toInt());
    if (index < 0) {
        Row row = rowFromEvent(data);
        row.clearTime = time;
        rows.append(row);
        save();
        emit rowAdded(rows.size() - 1);
        emit rowsChanged();
        return;
    }
    rows[index].clearTime = time;
    save();
    emit rowChanged(index);
    emit rowsChanged();
}

void AlarmSummaryGroup::acknowledgeRow(int row)
{
    if (row < 0 || row >= rows.size() || rows.at(row).isAcknowledged())
        return;
    rows[row].ackTime = QDateTime::currentDateTime();
    save();
    emit rowChanged(row);
    emit rowsChanged();
    if (handlerGroup) {
        if (AlarmEventHandler* handler = handlerGroup->getAlarmEventHandler(rows.at(row).handlerIndex))
            handler->acknowledge();
    }
}

void AlarmSummaryGroup::acknowledgeAll()
{
    for (int i = 0; i < rows.size(); ++i)
        acknowledgeRow(i);
}

void AlarmSummaryGroup::save() const
{
    if (dbFilePath.isEmpty())
        return;
    QJsonArray array;
    for (const Row& row : rows)
        array.append(rowToJson(row));
    QSaveFile file(dbFilePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(array).toJson(QJsonDocument::Compact)) < 0
        || !file.commit()) {
        qCWarning(gui).noquote() << "Cannot save the alarm events to" << dbFilePath;
    }
}

} // namespace orvan
