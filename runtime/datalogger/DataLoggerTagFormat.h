#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

namespace orvan {

// How the values of one logged tag are shown: decimal places, hexadecimal, value type.
class DataLoggerTagFormat : public QObject
{
    Q_OBJECT
public:
    DataLoggerTagFormat(int decimals, bool hex, QMetaType::Type type, QObject* parent = nullptr);

    int getDecimals() const { return decimals; }
    bool getHex() const { return hex; }
    QMetaType::Type getType() const { return type; }

    // The value as the table shows it; an invalid value (not sampled yet) is empty.
    QString toText(const QVariant& value) const;

private:
    int decimals;
    bool hex;
    QMetaType::Type type;
};

} // namespace orvan
