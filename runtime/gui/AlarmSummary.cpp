/*
 * Stores the settings of an alarm list. The setters only assign and signal nothing, so a model
 * already showing the list needs its rebuild() after a change.
 */
#include "gui/AlarmSummary.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("alarm", AlarmSummary, "Rectangle")

AlarmSummary::AlarmSummary(QObject* parent)
    : TextGUIObject(parent)
{
}

void AlarmSummary::setCreateNewClearRows(bool create) { createNewClearRows = create; }
void AlarmSummary::setFrameVisible(bool visible) { frameVisible = visible; }
void AlarmSummary::setInitActiveFilter(bool filter) { initActiveFilter = filter; }
void AlarmSummary::setInitWarningFilter(bool filter) { initWarningFilter = filter; }
void AlarmSummary::setInitClearFilter(bool filter) { initClearFilter = filter; }
void AlarmSummary::setInitAckedFilter(bool filter) { initAckedFilter = filter; }
void AlarmSummary::setShowHeader(bool show) { showHeader = show; }
void AlarmSummary::setShowTools(bool show) { showTools = show; }
void AlarmSummary::setInitialAlarmGroup(int group) { initialAlarmGroup = group; }

// Appends, so repeated calls add up and a column passed twice is listed twice; the caller's list
// is left as it was.
void AlarmSummary::addAlarmColumns(QList<AlarmColumn*>& newColumns)
{
    columns += newColumns;
}

void AlarmSummary::addAlarmLevelColors(int level, const QColor& occurs, const QColor& release,
                                       const QColor& acknowledgment)
{
    // Inserting replaces: giving level 2 its colours twice keeps only the second set.
    levelColors.insert(level, LevelColors{occurs, release, acknowledgment});
}

} // namespace orvan
