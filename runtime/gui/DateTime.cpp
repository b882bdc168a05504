/*
 * Keeps the date-time format for the template and signals only a real change, so setting an equal
 * format disturbs no bindings.
 */
#include "gui/DateTime.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("datetime", DateTime, "DateTime")

DateTime::DateTime(QObject* parent)
    : Text(parent)
{
}

void DateTime::setDisplayFormat(const QString& format)
{
    if (displayFormat == format)
        return;
    displayFormat = format;
    emit displayFormatChanged();
}

} // namespace orvan
