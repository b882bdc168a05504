#pragma once

#include <QObject>
#include <QString>

namespace orvan {

// One column of an alarm summary: its title, what it shows, its position, width and the
// precision of shown values.
class AlarmColumn : public QObject
{
    Q_OBJECT

public:
    // What a column shows. Values below AlarmTime are interest tag columns: Interest plus
    // the interest tag number.
    enum ColumnType : int {
        Interest = 0,
        AlarmTime = 20,
        Device = 23,
        Value = 25,
        AlarmDescription = 26,
        AlarmStatus = 27,
        AckTime = 28,
        ClearTime = 29,
    };

    explicit AlarmColumn(QObject* parent = nullptr);
    ~AlarmColumn() override;

    // valuePoint: decimals of shown values, 0 to 5, or -1 for as they come.
    void addAlarmColumn(const QString& title, const ColumnType& type, int columnIndex, int width,
                        int valuePoint);

    QString getTitle() const { return title; }
    ColumnType getColumnType() const { return type; }
    int getColumnIndex() const { return columnIndex; }
    int getWidth() const { return width; }
    int getValuePoint() const { return valuePoint; }
    bool isInterestColumn() const { return type < AlarmTime; }
    // The interest tag number an interest column shows; -1 for other columns.
    int getInterestTagIndex() const { return isInterestColumn() ? int(type) - Interest : -1; }

private:
    QString title;
    ColumnType type = AlarmTime;
    int columnIndex = 0;
    int width = 0;
    int valuePoint = -1;
};

} // namespace orvan
