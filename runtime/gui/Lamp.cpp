/*
 * Turns touches into pressed() and released(), at once or delayed, and tag values into a state
 * that selects the image and text shown. One single-shot timer holds back the press and another
 * the release, while a third only moves the visible progress. Each new touch event first settles a
 * release still waiting, so the signals keep their order. Separately, setPlaceValue() stores a
 * tag's value and recomputes the state from the stored values; a change of state then tells the
 * template to read its content again.
 */
#include "gui/Lamp.h"

#include "gui/GUIFactory.h"
#include "gui/ImageProperties.h"

#include <algorithm>

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("lamp", Lamp, "Lamp")

namespace {
// How often a shown hold delay's progress moves on, in milliseconds.
constexpr int ProgressStep = 30;
} // namespace

Lamp::Lamp(QObject* parent)
    : GUIObject(parent)
{
    setBackgroundColor(Qt::transparent);
    setBorderColor(Qt::transparent);
    // The content getters look up the current state, so a new state changes what they all return.
    connect(this, &Lamp::stateChanged, this, &Lamp::stateContentChanged);
    holdTimer.setSingleShot(true);
    offDelayTimer.setSingleShot(true);
    progressTimer.setInterval(ProgressStep);
    connect(&holdTimer, &QTimer::timeout, this, &Lamp::completeHold);
    connect(&offDelayTimer, &QTimer::timeout, this, &GUIObject::released);
    connect(&progressTimer, &QTimer::timeout, this, &Lamp::updateDelayProgress);
}

void Lamp::press()
{
    // Must come before anything else here, or the earlier touch's release would follow this press.
    runPendingRelease();
    if (!delays(HoldToOperate)) {
        emit pressed();
        return;
    }
    holdTimer.start(delayInterval);
    if (showDelay) {
        holdClock.start();
        progressTimer.start();
    }
}

void Lamp::release()
{
    runPendingRelease();
    cancelHold();
    if (delays(OffDelay))
        offDelayTimer.start(delayInterval);
    else
        emit released();
}

void Lamp::completeHold()
{
    // Stops the progress ticks and returns the bar to 0 before the press actions run.
    cancelHold();
    emit pressed();
}

void Lamp::cancelHold()
{
    holdTimer.stop();
    progressTimer.stop();
    setDelayProgress(0);
}

void Lamp::runPendingRelease()
{
    if (!offDelayTimer.isActive())
        return;
    // Stopped before emitting, so the timeout cannot send the same release a second time.
    offDelayTimer.stop();
    emit released();
}

void Lamp::updateDelayProgress()
{
    // Capped at 1 because a tick may come late: 90 ms of a 300 ms delay gives 0.3, and 310 ms
    // gives 1.
    setDelayProgress(qMin(qreal(1), qreal(holdClock.elapsed()) / delayInterval));
}

void Lamp::setDelayProgress(qreal progress)
{
    // The 1 is added because qFuzzyCompare compares relatively and does not work against 0.
    if (qFuzzyCompare(progress + 1, delayProgress + 1))
        return;
    delayProgress = progress;
    emit delayProgressChanged();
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
    emit stateContentChanged();
}

void Lamp::setShowDelay(bool show)
{
    showDelay = show;
}

// Does not recompute the state; a new mode counts from the next tag value on.
void Lamp::setStateMode(Lamp::StateMode mode)
{
    stateMode = mode;
}

void Lamp::addImageProperties(int& stateIndex, ImageProperties& properties)
{
    images.insert(stateIndex, &properties);
    emit stateContentChanged();
}

void Lamp::addText(int stateIndex, const QString& text)
{
    // Creates the entry with default font values if the state has none yet, so the text and font
    // setters can come in any order.
    texts[stateIndex].text = text;
    emit stateContentChanged();
}

void Lamp::addTextColor(int stateIndex, const QColor& color)
{
    texts[stateIndex].color = color;
    emit stateContentChanged();
}

void Lamp::addFontFamily(int stateIndex, const QString& family)
{
    texts[stateIndex].fontFamily = family;
    emit stateContentChanged();
}

void Lamp::addBold(int stateIndex, bool bold)
{
    texts[stateIndex].bold = bold;
    emit stateContentChanged();
}

void Lamp::addItalic(int stateIndex, bool italic)
{
    texts[stateIndex].italic = italic;
    emit stateContentChanged();
}

void Lamp::addUnderline(int stateIndex, bool underline)
{
    texts[stateIndex].underline = underline;
    emit stateContentChanged();
}

void Lamp::addFontSize(int stateIndex, int size)
{
    texts[stateIndex].fontSize = size;
    emit stateContentChanged();
}

void Lamp::addHorizontalAlignment(int stateIndex, int alignment)
{
    texts[stateIndex].horizontalAlignment = alignment;
    emit stateContentChanged();
}

void Lamp::addVerticalAlignment(int stateIndex, int alignment)
{
    texts[stateIndex].verticalAlignment = alignment;
    emit stateContentChanged();
}

ImageProperties* Lamp::getImageProperties(int stateIndex) const
{
    return images.value(stateIndex);
}

QList<int> Lamp::getStates() const
{
    // Merges both tables without duplicates: texts for 0 and 2 with images for 1 and 2 give 0, 1,
    // 2.
    QList<int> states = texts.keys();
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        if (!states.contains(it.key()))
            states.append(it.key());
    }
    std::sort(states.begin(), states.end());
    return states;
}

QString Lamp::getStateImageSource() const
{
    const ImageProperties* properties = images.value(state);
    if (emptyImage || !properties)
        return QString();
    return properties->getSourceUrl();
}

void Lamp::setPlaceValue(int place, const QVariant& value)
{
    if (place < 0 || place > 3)
        return;
    placeValues[place] = value;
    // Tried as a number first, so the text "0.00" counts as off although toBool() would call it
    // true. A place that has received no value is off.
    const auto isOn = [this](int p) {
        bool isNumber = false;
        const double number = placeValues[p].toDouble(&isNumber);
        return isNumber ? number != 0.0 : placeValues[p].toBool();
    };
    switch (stateMode) {
    case BitState:
        setState(isOn(0) ? 1 : 0);
        break;
    // Places 0 and 2 on give 1 + 4 = 5.
    case BitsState: {
        int bits = 0;
        for (int p = 0; p < 4; ++p)
            bits |= isOn(p) ? 1 << p : 0;
        setState(bits);
        break;
    }
    case ValueState:
        // A value that does not convert to an integer gives state 0.
        setState(placeValues[0].toInt());
        break;
    default: {
        int first = 0;
        // Runs downwards so that the lowest place has the last word: with places 1 and 3 on, first
        // becomes 4, then 2.
        for (int p = 3; p >= 0; --p)
            first = isOn(p) ? p + 1 : first;
        setState(first);
        break;
    }
    }
}

void Lamp::setState(int value)
{
    // An unchanged state sends no signal, so repeated tag values do not refresh the template.
    if (state == value)
        return;
    state = value;
    emit stateChanged();
}

} // namespace orvan
