/*
 * Holds the frames and playback settings of an animation and signals their changes; stepping
 * through the frames is left to whoever reads the properties. A trigger tag comes in through
 * setTagValue and goes on to setRunning, where a repeated value sends no signal.
 */
#include "gui/Animation.h"

#include "gui/GUIFactory.h"
#include "gui/ImageProperties.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("animation", Animation, "Animation")

Animation::Animation(QObject* parent)
    : GUIObject(parent)
{
    setBackgroundColor(Qt::transparent);
    setBorderColor(Qt::transparent);
}

void Animation::addImageProperties(ImageProperties* properties)
{
    frames.append(properties);
    // Frames without a parent become owned by the animation. Others stay with their parent and may
    // be deleted earlier, which leaves a null pointer in the list.
    if (properties && !properties->parent())
        properties->setParent(this);
    emit fileNamesChanged();
}

QList<ImageProperties*> Animation::getImageProperties() const
{
    QList<ImageProperties*> list;
    list.reserve(frames.size());
    for (const auto& frame : frames)
        list.append(frame.data());
    return list;
}

void Animation::setInterval(int milliseconds)
{
    if (interval == milliseconds)
        return;
    interval = milliseconds;
    emit intervalChanged();
}

void Animation::setMaxRepeatCount(int count)
{
    if (maxRepeatCount == count)
        return;
    maxRepeatCount = count;
    emit maxRepeatCountChanged();
}

void Animation::setRunning(bool value)
{
    if (running == value)
        return;
    running = value;
    emit runningChanged();
}

void Animation::setAnimationSuspended(bool suspended)
{
    if (animationSuspended == suspended)
        return;
    animationSuspended = suspended;
    emit animationSuspendedChanged();
}

QStringList Animation::getFileNames() const
{
    QStringList names;
    names.reserve(frames.size());
    for (const auto& frame : frames) {
        // A deleted frame gives an empty name, so positions still match the frames.
        names.append(frame ? frame->getSourceUrl() : QString());
    }
    return names;
}

void Animation::setTagValue(const QVariant& value)
{
    // By QVariant's rules 0, an empty text and "false" stop it.
    setRunning(value.toBool());
}

} // namespace orvan
