#pragma once

#include "gui/Text.h"

namespace orvan {

// Shows the current date and time in a Qt date-time format; the template refreshes it.
class DateTime : public Text
{
    Q_OBJECT
    Q_PROPERTY(QString displayFormat READ getDisplayFormat WRITE setDisplayFormat NOTIFY displayFormatChanged)

public:
    explicit DateTime(QObject* parent = nullptr);

    void setDisplayFormat(const QString& format);
    QString getDisplayFormat() const { return displayFormat; }

signals:
    void displayFormatChanged();

private:
    QString displayFormat;
};

} // namespace orvan
