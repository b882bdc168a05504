/*
 * Holds the text style shared by the text objects. Each setter returns early when the value is the
 * one already held; otherwise it stores the value first and then signals, so a receiver reads the
 * new state. Font family, size, weight, italic, underline and colour share fontChanged(), and the
 * two alignments share alignmentChanged().
 */
#include "gui/TextGUIObject.h"

namespace orvan {

TextGUIObject::TextGUIObject(QObject* parent)
    : GUIObject(parent)
{
    // Texts are framed only where a file gives them a line colour.
    setBorderColor(Qt::transparent);
}

void TextGUIObject::setFontColor(const QColor& color)
{
    if (fontColor == color)
        return;
    fontColor = color;
    emit fontChanged();
}

void TextGUIObject::setFontFamily(const QString& family)
{
    if (fontFamily == family)
        return;
    fontFamily = family;
    emit fontChanged();
}

// A new object already holds 10, so setting 10 on it emits nothing.
void TextGUIObject::setPointSize(int size)
{
    if (pointSize == size)
        return;
    pointSize = size;
    emit fontChanged();
}

// The parameter is called value here because one named italic would hide the member.
void TextGUIObject::setItalic(bool value)
{
    if (italic == value)
        return;
    italic = value;
    emit fontChanged();
}

void TextGUIObject::setUnderline(bool value)
{
    if (underline == value)
        return;
    underline = value;
    emit fontChanged();
}

void TextGUIObject::setFontWeight(int weight)
{
    if (fontWeight == weight)
        return;
    fontWeight = weight;
    emit fontChanged();
}

void TextGUIObject::setHorizontalAlignment(int alignment)
{
    if (horizontalAlignment == alignment)
        return;
    horizontalAlignment = alignment;
    emit alignmentChanged();
}

void TextGUIObject::setVerticalAlignment(int alignment)
{
    if (verticalAlignment == alignment)
        return;
    verticalAlignment = alignment;
    emit alignmentChanged();
}

} // namespace orvan
