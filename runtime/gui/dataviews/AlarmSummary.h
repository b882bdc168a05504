#pragma once

#include "alarms/AlarmManager.h"
#include "alarms/AlarmSummaryView.h"
#include "gui/TextGUIObject.h"
#include "security/SecurityManager.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

namespace orvan {

class AlarmColumn;
class AlarmSummaryGroup;
class AlarmSummaryModel;

// A list of the alarms of an alarm group, with filters and level colours. Its rows follow the
// group live; a touch on a row acknowledges that alarm, behind the security gate when the
// summary has a level.
class AlarmSummary : public TextGUIObject, public AlarmSummaryView
{
    Q_OBJECT
    Q_PROPERTY(QObject* rowModel READ getRowModelObject CONSTANT)
    Q_PROPERTY(QStringList columnTitles READ getColumnTitles NOTIFY columnsChanged)
    Q_PROPERTY(QVariantList columnWidths READ getColumnWidths NOTIFY columnsChanged)
    Q_PROPERTY(bool showHeader READ getShowHeader NOTIFY settingsChanged)
    Q_PROPERTY(bool showTools READ getShowTools NOTIFY settingsChanged)
    Q_PROPERTY(bool frameVisible READ getFrameVisible NOTIFY settingsChanged)
    Q_PROPERTY(bool activeFilter READ getActiveFilter WRITE setActiveFilter NOTIFY filterChanged)
    Q_PROPERTY(bool warningFilter READ getWarningFilter WRITE setWarningFilter NOTIFY filterChanged)
    Q_PROPERTY(bool clearFilter READ getClearFilter WRITE setClearFilter NOTIFY filterChanged)
    Q_PROPERTY(bool ackedFilter READ getAckedFilter WRITE setAckedFilter NOTIFY filterChanged)

public:
    struct LevelColors
    {
        QColor occurs;
        QColor release;
        QColor acknowledgment;
    };

    explicit AlarmSummary(QObject* parent = nullptr);
    ~AlarmSummary() override;

    void setCreateNewClearRows(bool create);
    void setFrameVisible(bool visible);
    // The initial filters are also the filters in force until the tools change them.
    void setInitActiveFilter(bool filter);
    void setInitWarningFilter(bool filter);
    void setInitClearFilter(bool filter);
    void setInitAckedFilter(bool filter);
    void setShowHeader(bool show);
    void setShowTools(bool show);
    void setInitialAlarmGroup(int group);
    // Takes the columns over.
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
    int getInitialAlarmGroup() const override { return initialAlarmGroup; }
    QList<AlarmColumn*> getAlarmColumns() const { return columns; }
    QHash<int, LevelColors> getAlarmLevelColors() const { return levelColors; }

    // The filter in force. The active filter shows the alarms not cleared yet; otherwise, when
    // any of the other three is on, a row shows when its state's filter is on; with none on,
    // every row shows.
    bool getActiveFilter() const { return activeFilter; }
    bool getWarningFilter() const { return warningFilter; }
    bool getClearFilter() const { return clearFilter; }
    bool getAckedFilter() const { return ackedFilter; }
    void setActiveFilter(bool on);
    void setWarningFilter(bool on);
    void setClearFilter(bool on);
    void setAckedFilter(bool on);

    // Set by AlarmManager::connectAlarmSummary: where the summary finds its group.
    void setAlarmManager(AlarmManager* manager) override;
    QObject* viewObject() override { return this; }
    AlarmSummaryGroup* getAlarmSummaryGroup() const;

    // Acknowledging by touch needs a user of this level (0: anyone).
    void setSecurityManager(SecurityManager* manager);
    SecurityManager* getSecurityManager() const { return securityManager; }
    void setSecurityLevel(int level) { securityLevel = level; }
    int getSecurityLevel() const { return securityLevel; }

    AlarmSummaryModel* getRowModel() const { return model; }
    QObject* getRowModelObject() const;
    QStringList getColumnTitles() const;
    QVariantList getColumnWidths() const;

    // Acknowledges the alarm of a shown row (0 is the newest) when the security gate lets the
    // current user; returns whether it was let through.
    Q_INVOKABLE bool acknowledgeRow(int row);
    // Acknowledges every alarm of the group, behind the same gate.
    Q_INVOKABLE bool acknowledgeAll();

signals:
    void columnsChanged();
    void settingsChanged();
    void filterChanged();

private:
    void updateGroup();
    bool permitted() const;

    bool createNewClearRows = false;
    bool frameVisible = false;
    bool initActiveFilter = false;
    bool initWarningFilter = false;
    bool initClearFilter = false;
    bool initAckedFilter = false;
    bool activeFilter = false;
    bool warningFilter = false;
    bool clearFilter = false;
    bool ackedFilter = false;
    bool showHeader = false;
    bool showTools = false;
    int initialAlarmGroup = 0;
    QList<AlarmColumn*> columns;
    QHash<int, LevelColors> levelColors;
    QPointer<AlarmManager> alarmManager;
    QPointer<SecurityManager> securityManager;
    int securityLevel = 0;
    AlarmSummaryModel* model = nullptr;
};

} // namespace orvan
