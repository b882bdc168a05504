/*
 * Holds the settings of an alarm list and passes on what affects its rows to an AlarmSummaryModel
 * it owns, which reads them back through the getters when it rebuilds. The alarms come from a
 * group that the alarm manager looks up for this summary; the lookup runs again when the manager
 * or the group number is set or a group is added. Acknowledging turns a shown row into the group's
 * own row number, passes the security gate and then acts on the group.
 */
#include "gui/dataviews/AlarmSummary.h"

#include "alarms/AlarmColumn.h"
#include "alarms/AlarmManager.h"
#include "alarms/AlarmSummaryGroup.h"
#include "gui/dataviews/AlarmSummaryModel.h"
#include "gui/GUIFactory.h"
#include "logging/RuntimeLogging.h"
#include "security/SecurityManager.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("alarm", AlarmSummary, "AlarmSummary")

AlarmSummary::AlarmSummary(QObject* parent)
    : TextGUIObject(parent)
    , model(new AlarmSummaryModel(*this))
{
}

AlarmSummary::~AlarmSummary()
{
    // The model's constructor gives its base no parent, so Qt's parent ownership does not delete
    // it.
    delete model;
}

// The member changes before the rebuild because the model reads it back through the getter, and
// the signal goes out last, when the rows already match. An unchanged value returns early and
// spares the views a reset.
#define ORVAN_SUMMARY_SETTING(Setter, member, signal)                                              \
    void AlarmSummary::Setter(bool on)                                                             \
    {                                                                                              \
        if (member == on)                                                                          \
            return;                                                                                \
        member = on;                                                                               \
        model->rebuild();                                                                          \
        emit signal();                                                                             \
    }

ORVAN_SUMMARY_SETTING(setCreateNewClearRows, createNewClearRows, settingsChanged)
ORVAN_SUMMARY_SETTING(setActiveFilter, activeFilter, filterChanged)
ORVAN_SUMMARY_SETTING(setWarningFilter, warningFilter, filterChanged)
ORVAN_SUMMARY_SETTING(setClearFilter, clearFilter, filterChanged)
ORVAN_SUMMARY_SETTING(setAckedFilter, ackedFilter, filterChanged)

#undef ORVAN_SUMMARY_SETTING

void AlarmSummary::setFrameVisible(bool visible)
{
    frameVisible = visible;
    emit settingsChanged();
}

void AlarmSummary::setInitActiveFilter(bool filter)
{
    // Kept apart from the filter in force: a later setActiveFilter changes the rows but leaves
    // this value as it was.
    initActiveFilter = filter;
    setActiveFilter(filter);
}

void AlarmSummary::setInitWarningFilter(bool filter)
{
    initWarningFilter = filter;
    setWarningFilter(filter);
}

void AlarmSummary::setInitClearFilter(bool filter)
{
    initClearFilter = filter;
    setClearFilter(filter);
}

void AlarmSummary::setInitAckedFilter(bool filter)
{
    initAckedFilter = filter;
    setAckedFilter(filter);
}

void AlarmSummary::setShowHeader(bool show)
{
    showHeader = show;
    emit settingsChanged();
}

void AlarmSummary::setShowTools(bool show)
{
    showTools = show;
    emit settingsChanged();
}

void AlarmSummary::setInitialAlarmGroup(int group)
{
    // Stored before the lookup, which can read it from this summary. Without a manager the group
    // is null until setAlarmManager looks it up.
    initialAlarmGroup = group;
    updateGroup();
}

void AlarmSummary::addAlarmColumns(QList<AlarmColumn*>& newColumns)
{
    for (AlarmColumn* column : qAsConst(newColumns)) {
        // A column that already has a parent stays with it; only the others are deleted along with
        // this summary.
        if (!column->parent())
            column->setParent(this);
    }
    columns += newColumns;
    model->rebuild();
    emit columnsChanged();
}

void AlarmSummary::addAlarmLevelColors(int level, const QColor& occurs, const QColor& release,
                                       const QColor& acknowledgment)
{
    levelColors.insert(level, LevelColors{occurs, release, acknowledgment});
    model->rebuild();
}

void AlarmSummary::setAlarmManager(AlarmManager* manager)
{
    if (alarmManager == manager)
        return;
    if (alarmManager)
        disconnect(alarmManager, nullptr, this, nullptr);
    alarmManager = manager;
    // A group registered later with the summary's number is shown from then on.
    if (manager)
        connect(manager, &AlarmManager::alarmSummaryGroupAdded, this, &AlarmSummary::updateGroup);
    updateGroup();
}

AlarmSummaryGroup* AlarmSummary::getAlarmSummaryGroup() const
{
    return model->getGroup();
}

void AlarmSummary::updateGroup()
{
    // The model ignores the group it already has, so a lookup that finds the same one costs no
    // reset.
    model->setGroup(alarmManager ? alarmManager->getAlarmSummaryGroupOf(*this) : nullptr);
}

void AlarmSummary::setSecurityManager(SecurityManager* manager)
{
    securityManager = manager;
}

QObject* AlarmSummary::getRowModelObject() const
{
    return model;
}

QStringList AlarmSummary::getColumnTitles() const
{
    QStringList titles;
    for (const AlarmColumn* column : columns)
        titles.append(column->getTitle());
    return titles;
}

QVariantList AlarmSummary::getColumnWidths() const
{
    QVariantList widths;
    for (const AlarmColumn* column : columns)
        widths.append(column->getWidth());
    return widths;
}

bool AlarmSummary::permitted() const
{
    // Level 0 or below needs no manager; above it, a missing manager means refusal.
    if (securityLevel <= 0)
        return true;
    if (securityManager && securityManager->permissionCheck(securityLevel))
        return true;
    qCWarning(gui).noquote() << QLatin1String("Alarm summary ") + getName()
            + QLatin1String(": acknowledging needs security level ") + QString::number(securityLevel);
    if (securityManager)
        securityManager->reportRefusedTouch(securityLevel, QString(), getName());
    return false;
}

bool AlarmSummary::acknowledgeRow(int row)
{
    AlarmSummaryGroup* group = model->getGroup();
    // A raise and its clearing carry the same group row, so a touch on either acknowledges the
    // same alarm.
    const qint64 groupRow = model->groupRowAt(row);
    // The gate is asked last because a refusal is logged and reported; a touch outside the shown
    // rows must not cause either.
    if (!group || groupRow < 0 || !permitted())
        return false;
    group->acknowledgeRow(groupRow);
    return true;
}

bool AlarmSummary::acknowledgeAll()
{
    AlarmSummaryGroup* group = model->getGroup();
    if (!group || !permitted())
        return false;
    group->acknowledgeAll();
    return true;
}

} // namespace orvan
