#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace orvan {

// The named settings of one device, as the device files give them (text), for one device type.
class IODeviceConfiguration
{
public:
    explicit IODeviceConfiguration(const QString& deviceType = QString());

    QString getDeviceType() const { return deviceType; }

    // Setting a key again replaces its value and keeps its first position.
    void setParameter(const QString& key, const QString& value);
    QString parameter(const QString& key, const QString& defaultValue = QString()) const;
    bool hasParameter(const QString& key) const;
    QMap<QString, QString> parameters() const;
    // The keys in the order they were first set.
    QStringList keys() const;

private:
    QString deviceType;
    QVector<QPair<QString, QString>> entries;
};

} // namespace orvan
