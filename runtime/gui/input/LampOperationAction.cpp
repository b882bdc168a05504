#include "gui/input/LampOperationAction.h"

#include "gui/input/ScriptLiteral.h"

namespace orvan {

LampOperationAction::LampOperationAction(const QString& tag, QVariant value, LampOperationType type, bool isTag,
                                         const QString& condition, QObject* parent)
    : LampScriptAction(operationScript(tag, value, type, isTag), condition, parent)
    , tagName(tag)
    , operand(value)
    , operation(type)
    , operandIsTag(isTag)
{
    // A constant operand is the script's argument, never part of its text.
    if (!isTag)
        setArgument(value.isValid() ? value : QVariant(QString()));
}

QString LampOperationAction::operationScript(const QString& tagName, const QVariant& operand,
                                             LampOperationType operation, bool operandIsTag)
{
    static const char* const operators[] = { "+", "-", "*", "/" };
    if (operation < LampAdd || operation > LampDivide)
        return QString();
    const QString target = scriptStringLiteral(tagName);
    // Both sides as numbers, so that "+" adds whatever type the tags hold.
    const QString right = operandIsTag ? QStringLiteral("Number(tag.getTag(%1))").arg(scriptStringLiteral(operand.toString()))
                                       : QStringLiteral("Number(value)");
    // In a function of its own, so that the operand is no global of the script engine.
    QString script = QStringLiteral("(function () { var operand = %1; ").arg(right);
    if (operation == LampDivide)
        script += QStringLiteral("if (operand !== 0) ");
    script += QStringLiteral("tag.setTag(%1, Number(tag.getTag(%1)) %2 operand); })();")
                  .arg(target, QLatin1String(operators[operation]));
    return script;
}

} // namespace orvan
