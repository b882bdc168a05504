#pragma once

#include <QString>
#include <QVariant>

namespace orvan {

// Text from project files or from the operator as one single-quoted script string literal:
// backslashes, quotes, line breaks and other control characters are escaped, so the text
// can never end the literal and run as script.
QString scriptStringLiteral(const QString& text);

// A value for a script: a number as itself when its text is a plain decimal number,
// a boolean as true or false, anything else as a string literal.
QString scriptValueLiteral(const QVariant& value);

} // namespace orvan
