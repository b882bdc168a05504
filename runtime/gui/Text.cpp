/*
 * Keeps the shown text and emits textContentChanged() only when it differs, after storing it, so
 * receivers read the new text.
 */
#include "gui/Text.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("Text", Text, "Text")

Text::Text(QObject* parent)
    : TextGUIObject(parent)
{
}

void Text::setTextContent(const QString& text)
{
    if (textContent == text)
        return;
    textContent = text;
    emit textContentChanged();
}

} // namespace orvan
