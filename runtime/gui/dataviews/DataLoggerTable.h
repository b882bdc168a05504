#pragma once

#include "gui/dataviews/RunningStatistics.h"
#include "gui/TextGUIObject.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace orvan {

class DataLoggerModel;
struct DataLoggerRow;
class DataLoggerTableColumn;
class DataLoggerTableModel;
class DataLoggerTagFormat;

// A table of the rows of a data logger model, newest first, live as they are sampled: the
// date-time column, a column per tag, and the maximum, minimum, average and sum rows when
// they are enabled.
class DataLoggerTable : public TextGUIObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* rowModel READ getRowModelObject CONSTANT)
    Q_PROPERTY(QStringList columnTitles READ getColumnTitles NOTIFY columnsChanged)
    Q_PROPERTY(QVariantList columnWidths READ getColumnWidths NOTIFY columnsChanged)
    Q_PROPERTY(QVariantList statisticRows READ getStatisticRows NOTIFY statisticsChanged)

public:
    // Value display format types.
    enum ValueDisplayFormat {
        // Each tag as the data logger file formats it (decimals, hexadecimal).
        TagFormat = 0,
        // Fixed-point numbers with the table's decimal points.
        FixedFormat = 1,
        // Scientific notation with the table's decimal points.
        ScientificFormat = 2,
    };

    explicit DataLoggerTable(QObject* parent = nullptr);
    ~DataLoggerTable() override;

    void setIsDateSelected(bool selected);
    void setIsTimeSelected(bool selected);
    void setIsMaximumEnabled(bool enabled);
    void setIsMinimumEnabled(bool enabled);
    void setIsAverageEnabled(bool enabled);
    void setIsSumEnabled(bool enabled);
    void setIsDateTimeSelected(bool selected);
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
    QVector<DataLoggerTableColumn*> getDataLoggerColumns() const { return columns; }
    DataLoggerModel* getDataLoggerModel() const { return model; }
    QHash<QString, DataLoggerTagFormat*> getTagDisplayFormats() const { return tagDisplayFormats; }
    QStringList getTagnames() const { return tagnames; }

    // What the template shows. The shown columns are the date-time column (or, with statistic
    // rows and no date or time, their label column) and the tag columns by column index.
    DataLoggerTableModel* getRowModel() const { return rowModel; }
    QObject* getRowModelObject() const;
    QStringList getColumnTitles() const;
    QVariantList getColumnWidths() const;
    // The cells of one sampled row, in shown column order.
    QStringList cellsOf(const DataLoggerRow& row) const;
    // The enabled statistic rows over the rows kept, each a list of cells: its label first.
    QVariantList getStatisticRows() const { return statisticRows; }

signals:
    void columnsChanged();
    void statisticsChanged();

private:
    struct ShownColumn
    {
        QString title;
        int width = 0;
        // Position of the tag in the model's rows; -1 for the date-time or label column.
        int valueIndex = -1;
        QString tagName;
    };

    void updateShownColumns();
    // The running totals per tag, from all rows kept, and from rows as they come and go.
    void recountStatistics();
    void addStatistics(int count);
    void dropStatistics(int count);
    void updateStatistics();
    bool hasLeadColumn() const;
    QString valueText(const QVariant& value, const QString& tagName) const;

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
    QVector<ShownColumn> shownColumns;
    QVariantList statisticRows;
    // Per tag of tagnames.
    QVector<RunningStatistics> statistics;
    DataLoggerTableModel* rowModel = nullptr;
};

} // namespace orvan
