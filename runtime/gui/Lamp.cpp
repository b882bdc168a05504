#include "gui/Lamp.h"

#include "gui/GUIFactory.h"
#include "gui/ImageProperties.h"

#include <algorithm>

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("lamp", Lamp, "Rectangle")

Lamp::Lamp(QObject* parent)
    : GUIObject(parent)
{
}

void Lamp::setDelayInterval(int milliseconds)
{
    delayInterval = milliseconds;
}

void Lamp::setDelayType(Lamp::ActionDelayTypes type)
{
    delayType = type;
}

void Lamp::setEmptyImage(bool empty)
{
    emptyImage = empty;
}

void Lamp::setShowDelay(bool show)
{
    showDelay = show;
}

void Lamp::setStateMode(Lamp::StateMode mode)
{
    stateMode = mode;
}

void Lamp::addImageProperties(int& stateIndex, ImageProperties& properties)
{
    images.insert(stateIndex, &properties);
}

void Lamp::addText(int stateIndex, const QString& text)
{
    texts[stateIndex].text = text;
}

void Lamp::addTextColor(int stateIndex, const QColor& color)
{
    texts[stateIndex].color = color;
}

void Lamp::addFontFamily(int stateIndex, const QString& family)
{
    texts[stateIndex].fontFamily = family;
}

void Lamp::addBold(int stateIndex, bool bold)
{
    texts[stateIndex].bold = bold;
}

void Lamp::addItalic(int stateIndex, bool italic)
{
    texts[stateIndex].italic = italic;
}

void Lamp::addUnderline(int stateIndex, bool underline)
{
    texts[stateIndex].underline = underline;
}

void Lamp::addFontSize(int stateIndex, int size)
{
    texts[stateIndex].fontSize = size;
}

void Lamp::addHorizontalAlignment(int stateIndex, int alignment)
{
    texts[stateIndex].horizontalAlignment = alignment;
}

void Lamp::addVerticalAlignment(int stateIndex, int alignment)
{
    texts[stateIndex].verticalAlignment = alignment;
}

ImageProperties* Lamp::getImageProperties(int stateIndex) const
{
    return images.value(stateIndex);
}

QList<int> Lamp::getStates() const
{
    QList<int> states = texts.keys();
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        if (!states.contains(it.key()))
            states.append(it.key());
    }
    std::sort(states.begin(), states.end());
    return states;
}

void Lamp::setState(int value)
{
    if (state == value)
        return;
    state = value;
    emit stateChanged();
}

} // namespace orvan
