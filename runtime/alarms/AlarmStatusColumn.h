#pragma once

#include "alarms/AlarmColumn.h"

namespace orvan {

// The status column of an alarm summary, with the texts it shows for a raised and for a
// cleared alarm.
class AlarmStatusColumn : public AlarmColumn
{
    Q_OBJECT

public:
    explicit AlarmStatusColumn(QObject* parent = nullptr);
    ~AlarmStatusColumn() override;

    void setWarningDescription(const QString& text) { warningDescription = text; }
    QString getWarningDescription() const { return warningDescription; }
    void setClearDescription(const QString& text) { clearDescription = text; }
    QString getClearDescription() const { return clearDescription; }

    // The text of a row's state.
    QString statusText(bool active) const { return active ? warningDescription : clearDescription; }

private:
    QString warningDescription = QStringLiteral("Warning");
    QString clearDescription = QStringLiteral("Clear");
};

} // namespace orvan
