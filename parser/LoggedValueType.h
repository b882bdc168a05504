#pragma once

#include <QString>

namespace orvan {

// The QMetaType id of a logged value by the type name the data logger and trend logging
// files write ("Bit", "Signed integer 16", "Unsigned BCD 32", "Float", "String", ...);
// QMetaType::UnknownType for any other text. The names are matched exactly.
int loggedValueType(const QString& typeName);

} // namespace orvan
