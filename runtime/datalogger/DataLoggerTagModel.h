#pragma once

#include <QObject>
#include <QString>

namespace orvan {

// One logged tag of a data logger model: its name, column title, value type and decimals.
class DataLoggerTagModel : public QObject
{
    Q_OBJECT
public:
    DataLoggerTagModel(const QString& tagName, const QString& displayName, int type,
                       QObject* parent = nullptr);

    QString getTagName() const { return tagName; }
    QString getDisplayName() const { return displayName; }
    int getType() const { return type; }

    void setDecimalPlaces(int decimals) { decimalPlaces = decimals; }
    int getDecimalPlaces() const { return decimalPlaces; }

private:
    QString tagName;
    QString displayName;
    int type;
    int decimalPlaces = 0;
};

} // namespace orvan
