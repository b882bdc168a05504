#pragma once

#include <QObject>
#include <QString>

namespace orvan {

// One column of a data-log table: the model column it shows ("datetime" for the time of the
// row, otherwise a logged tag's name), its title, position and width.
class DataLoggerTableColumn : public QObject
{
    Q_OBJECT

public:
    explicit DataLoggerTableColumn(QObject* parent = nullptr);
    ~DataLoggerTableColumn() override;

    void addDataLoggerTableColumnInfo(const QString& name, const QString& displayName, int columnIndex, int width);

    QString getName() const { return name; }
    QString getDisplayName() const { return displayName; }
    int getColumnIndex() const { return columnIndex; }
    int getWidth() const { return width; }
    bool isDateTimeColumn() const { return name == QLatin1String("datetime"); }

private:
    QString name;
    QString displayName;
    int columnIndex = 0;
    int width = 0;
};

} // namespace orvan
