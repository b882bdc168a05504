/*
 * Builds the literal in one pass over the text, so a backslash written as part of an escape is
 * never escaped again.
 */
#include "gui/input/ScriptLiteral.h"

namespace orvan {

QString scriptStringLiteral(const QString& text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal.append(QLatin1Char('\''));
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': literal.append(QLatin1String("\\\\")); break;
        case '\'': literal.append(QLatin1String("\\'")); break;
        case '"': literal.append(QLatin1String("\\\"")); break;
        case '\n': literal.append(QLatin1String("\\n")); break;
        case '\r': literal.append(QLatin1String("\\r")); break;
        case '\t': literal.append(QLatin1String("\\t")); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029 || c.unicode() == 0x7f)
                literal.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            else
                literal.append(c);
        }
    }
    literal.append(QLatin1Char('\''));
    return literal;
}

} // namespace orvan
