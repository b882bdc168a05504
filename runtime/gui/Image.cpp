#include "gui/Image.h"

#include "gui/GUIFactory.h"
#include "gui/ImageProperties.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("Image", Image, "Image")

Image::Image(QObject* parent)
    : GUIObject(parent)
{
    setBackgroundColor(Qt::transparent);
    setBorderColor(Qt::transparent);
}

void Image::setImageProperties(ImageProperties* properties)
{
    if (imageProperties == properties)
        return;
    imageProperties = properties;
    // The image owns a picture given to it alone; a shared one keeps its owner.
    if (properties && !properties->parent())
        properties->setParent(this);
    emit imagePropertiesChanged();
}

ImageProperties* Image::getImageProperties() const
{
    return imageProperties;
}

} // namespace orvan
