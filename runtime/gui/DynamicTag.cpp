/*
 * Shows a tag's value as formatted text and, while the tag is not valid, the last valid value with
 * its age. setTagValid() switches between the two states. Once a valid value has been kept, a
 * one-second timer renews the age through showNotCurrent() until the tag is valid again.
 */
#include "gui/DynamicTag.h"

#include "gui/GUIFactory.h"

#include <QTimerEvent>

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("dynamictag", DynamicTag, "Text")

DynamicTag::DynamicTag(QObject* parent)
    : Text(parent)
{
}

void DynamicTag::setTextFormatter(const TextFormatter& formatter)
{
    textFormatter = formatter;
}

void DynamicTag::setTagValue(const QVariant& value)
{
    if (tagValid)
        lastValue = value;
    setTextContent(textFormatter.format(tagValid ? value : QVariant()));
}

void DynamicTag::setTagValid(bool valid)
{
    if (valid) {
        tagValid = true;
        ageTimer.stop();
        return;
    }
    // Only the change from valid to not valid starts the clock, so repeated calls keep the age
    // counting.
    if (tagValid)
        notCurrentFor.start();
    tagValid = false;
    showNotCurrent();
    if (lastValue.isValid())
        ageTimer.start(1000, this);
}

void DynamicTag::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != ageTimer.timerId()) {
        Text::timerEvent(event);
        return;
    }
    showNotCurrent();
}

void DynamicTag::showNotCurrent()
{
    if (!lastValue.isValid()) {
        setTextContent(textFormatter.format(QVariant()));
        return;
    }
    setTextContent(QStringLiteral("%1 (%2)").arg(textFormatter.format(lastValue), ageText(notCurrentFor.elapsed() / 1000)));
}

QString DynamicTag::ageText(qint64 seconds)
{
    // Units round down: 150 seconds give "2 min", and 100000 give "27 h" because days start at
    // 172800.
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min").arg(seconds / 60);
    if (seconds < 2 * 86400)
        return QStringLiteral("%1 h").arg(seconds / 3600);
    return QStringLiteral("%1 d").arg(seconds / 86400);
}

} // namespace orvan
