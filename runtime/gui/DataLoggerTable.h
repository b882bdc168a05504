/*
 * Holds the settings of a table over a data logger model: which date, time and summary parts are
 * switched on, how values are written, and the columns, tag names and formats by tag. The inline
 * getters hand back the stored fields unchanged. Containers are returned by value, but the
 * pointers in them still refer to the same column and format objects.
 */
#pragma once

#include "gui/TextGUIObject.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVector>

namespace orvan {

class DataLoggerModel;
class DataLoggerTableColumn;
class DataLoggerTagFormat;

// A table of the rows of a data logger model.
class DataLoggerTable : public TextGUIObject
{
    Q_OBJECT

public:
    explicit DataLoggerTable(QObject* parent = nullptr);

    void setIsDateSelected(bool selected);
    void setIsTimeSelected(bool selected);
    void setIsMaximumEnabled(bool enabled);
    void setIsMinimumEnabled(bool enabled);
    void setIsAverageEnabled(bool enabled);
    void setIsSumEnabled(bool enabled);
    void setIsDateTimeSelected(bool selected);
    // Plain reads of the flags; the date, time and date-time flags are stored separately, and no
    // getter combines them.
    bool getIsDateSelected() const { return isDateSelected; }
    bool getIsTimeSelected() const { return isTimeSelected; }
    bool getIsMaximumEnabled() const { return isMaximumEnabled; }
    bool getIsMinimumEnabled() const { return isMinimumEnabled; }
    bool getIsAverageEnabled() const { return isAverageEnabled; }
    bool getIsSumEnabled() const { return isSumEnabled; }
    bool getIsDateTimeSelected() const { return isDateTimeSelected; }

    void setValueDisplayFormatType(int type);
    void setDecimalPoints(int points);
    void setDateTimeFormat(const QString& format);
    void setDateTimeColumnWidth(int width);
    void addDataLoggerColumns(QVector<DataLoggerTableColumn*>& columns);
    void connectDataLoggerModel(DataLoggerModel& model);
    void setTagDisplayFormats(const QHash<QString, DataLoggerTagFormat*>& formats);
    void setTagnames(const QStringList& names);

    int getValueDisplayFormatType() const { return valueDisplayFormatType; }
    int getDecimalPoints() const { return decimalPoints; }
    QString getDateTimeFormat() const { return dateTimeFormat; }
    int getDateTimeColumnWidth() const { return dateTimeColumnWidth; }
    // The caller gets its own vector: adding or removing entries there leaves the table's list
    // alone, while changing a column object affects the table too.
    QVector<DataLoggerTableColumn*> getDataLoggerColumns() const { return columns; }
    // Null is a normal result here, as the pointer starts out null.
    DataLoggerModel* getDataLoggerModel() const { return model; }
    QHash<QString, DataLoggerTagFormat*> getTagDisplayFormats() const { return tagDisplayFormats; }
    QStringList getTagnames() const { return tagnames; }

private:
    // Every option starts switched off.
    bool isDateSelected = false;
    bool isTimeSelected = false;
    bool isMaximumEnabled = false;
    bool isMinimumEnabled = false;
    bool isAverageEnabled = false;
    bool isSumEnabled = false;
    bool isDateTimeSelected = false;
    int valueDisplayFormatType = 0;
    int decimalPoints = 0;
    QString dateTimeFormat;
    int dateTimeColumnWidth = 0;
    QVector<DataLoggerTableColumn*> columns;
    DataLoggerModel* model = nullptr;
    QHash<QString, DataLoggerTagFormat*> tagDisplayFormats;
    QStringList tagnames;
};

} // namespace orvan
