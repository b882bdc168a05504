/*
 * Cuts text to the tag's length after Tag has converted it.
 */
#include "tags/StringTag.h"

namespace orvan {

StringTag::StringTag(const QString& name, unsigned int type, QVariant& initValue, bool save,
                     const QString& address, unsigned int length, QObject* parent)
    : Tag(name, type, initValue, save, address, parent)
    , length(length)
{
    // The base constructor's own call could not reach this class's convertValue(), so the initial
    // value is set again here, now with the length applied.
    applyInitValue();
}

QVariant StringTag::convertValue(const QVariant& value) const
{
    QVariant converted = Tag::convertValue(value);
    if (length > 0 && converted.userType() == QMetaType::QString) {
        const QString text = converted.toString();
        if (uint(text.size()) > length)
            converted = text.left(int(length));
    }
    return converted;
}

} // namespace orvan
