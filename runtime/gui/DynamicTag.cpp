/*
 * Turns tag values into text through the formatter, passing an empty QVariant instead of the value
 * while the tag is not valid.
 */
#include "gui/DynamicTag.h"

#include "gui/GUIFactory.h"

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
    setTextContent(textFormatter.format(tagValid ? value : QVariant()));
}

void DynamicTag::setTagValid(bool valid)
{
    tagValid = valid;
    // Turning valid writes nothing: the text stays until the next setTagValue.
    if (!valid)
        setTextContent(textFormatter.format(QVariant()));
}

} // namespace orvan
