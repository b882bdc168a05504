#pragma once

#include <QString>

namespace orvan {

// Text from project files or from the operator as one single-quoted script string literal:
// backslashes, quotes, line breaks and other control characters are escaped, so the text
// can never end the literal and run as script.
QString scriptStringLiteral(const QString& text);

} // namespace orvan
