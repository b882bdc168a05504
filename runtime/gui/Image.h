/*
 * Gives a GUI object one picture and announces through a signal when another takes its place.
 */
#pragma once

#include "gui/GUIObject.h"
#include "gui/ImageProperties.h"

#include <QPointer>

namespace orvan {



// A bitmap drawn scaled to the object.
class Image : public GUIObject
{
    Q_OBJECT
    Q_PROPERTY(orvan::ImageProperties* imageProperties READ getImageProperties WRITE setImageProperties NOTIFY imagePropertiesChanged)

public:
    explicit Image(QObject* parent = nullptr);

    void setImageProperties(ImageProperties* properties);
    ImageProperties* getImageProperties() const;

signals:
    void imagePropertiesChanged();

private:
    // Reads as null once the picture is deleted, which can happen while a shared one has another
    // owner.
    QPointer<ImageProperties> imageProperties;
};

} // namespace orvan
