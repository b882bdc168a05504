/*
 * Holds what an alarm list is configured with: initial filter flags, which parts are shown, the
 * alarm group, the columns and the colours per level. Values go in through the setters and adders
 * and come out unchanged through the getters. No change signal is declared here, so a reader has
 * to ask again to see a later value.
 */
#pragma once

#include "gui/TextGUIObject.h"

#include <QColor>
#include <QHash>
#include <QList>

namespace orvan {

class AlarmColumn;

// A list of the alarms of an alarm group, with filters and level colours.
class AlarmSummary : public TextGUIObject
{
    Q_OBJECT

public:
    // Filled by position as occurs, release, acknowledgment; since all three are QColor,
    // reordering the fields would swap colours without a compile error.
    struct LevelColors
    {
        QColor occurs;
        QColor release;
        QColor acknowledgment;
    };

    explicit AlarmSummary(QObject* parent = nullptr);

    void setCreateNewClearRows(bool create);
    void setFrameVisible(bool visible);
    void setInitActiveFilter(bool filter);
    void setInitWarningFilter(bool filter);
    void setInitClearFilter(bool filter);
    void setInitAckedFilter(bool filter);
    void setShowHeader(bool show);
    void setShowTools(bool show);
    void setInitialAlarmGroup(int group);
    void addAlarmColumns(QList<AlarmColumn*>& columns);
    void addAlarmLevelColors(int level, const QColor& occurs, const QColor& release, const QColor& acknowledgment);

    bool getCreateNewClearRows() const { return createNewClearRows; }
    bool getFrameVisible() const { return frameVisible; }
    bool getInitActiveFilter() const { return initActiveFilter; }
    bool getInitWarningFilter() const { return initWarningFilter; }
    bool getInitClearFilter() const { return initClearFilter; }
    bool getInitAckedFilter() const { return initAckedFilter; }
    bool getShowHeader() const { return showHeader; }
    bool getShowTools() const { return showTools; }
    int getInitialAlarmGroup() const { return initialAlarmGroup; }
    // The list is a copy, but its pointers lead to the same columns.
    QList<AlarmColumn*> getAlarmColumns() const { return columns; }
    QHash<int, LevelColors> getAlarmLevelColors() const { return levelColors; }

private:
    bool createNewClearRows = false;
    bool frameVisible = false;
    bool initActiveFilter = false;
    bool initWarningFilter = false;
    bool initClearFilter = false;
    bool initAckedFilter = false;
    bool showHeader = false;
    bool showTools = false;
    int initialAlarmGroup = 0;
    // Raw pointers, which the list does not delete: the columns must live as long as they are used
    // through it.
    QList<AlarmColumn*> columns;
    QHash<int, LevelColors> levelColors;
};

} // namespace orvan
