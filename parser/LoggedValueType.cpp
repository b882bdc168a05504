/*
 * Looks a type name up in a constant hash that is built on the first call and shared by later
 * ones.
 */
#include "LoggedValueType.h"

#include <QHash>
#include <QMetaType>

namespace orvan {

int loggedValueType(const QString& typeName)
{
    // BCD and plain integer names of the same width and sign share an id: "Signed BCD 16" and
    // "Signed integer 16" both give Short. A caller that needs the encoding must keep the name, as
    // the id no longer tells them apart.
    static const QHash<QString, int> types = {
        { QStringLiteral("Bit"), QMetaType::Bool },
        { QStringLiteral("Signed integer 8"), QMetaType::SChar },
        { QStringLiteral("Signed BCD 8"), QMetaType::SChar },
        { QStringLiteral("Signed integer 16"), QMetaType::Short },
        { QStringLiteral("Signed BCD 16"), QMetaType::Short },
        { QStringLiteral("Signed integer 32"), QMetaType::Int },
        { QStringLiteral("Signed BCD 32"), QMetaType::Int },
        { QStringLiteral("Unsigned integer 8"), QMetaType::UChar },
        { QStringLiteral("Unsigned BCD 8"), QMetaType::UChar },
        { QStringLiteral("Unsigned integer 16"), QMetaType::UShort },
        { QStringLiteral("Unsigned BCD 16"), QMetaType::UShort },
        { QStringLiteral("Unsigned integer 32"), QMetaType::UInt },
        { QStringLiteral("Unsigned BCD 32"), QMetaType::UInt },
        { QStringLiteral("Float"), QMetaType::Float },
        { QStringLiteral("String"), QMetaType::QString },
    };
    return types.value(typeName, QMetaType::UnknownType);
}

} // namespace orvan
