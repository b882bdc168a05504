#pragma once

#include "gui/input/LampScriptAction.h"

#include <QVariant>

namespace orvan {

// Arithmetic of a lamp's calculated write, as the page files number it.
enum LampOperationType : int { LampAdd = 0, LampSubtract = 1, LampMultiply = 2, LampDivide = 3 };

// Writes a tag's value combined with an operand, a constant or another tag's value:
// "tag.setTag('<tag>', tag.getTag('<tag>') <op> <operand>);", a constant operand handed to
// the script as its argument. A division by zero writes nothing; an operation of another
// number makes no script.
class LampOperationAction : public LampScriptAction
{
    Q_OBJECT

public:
    LampOperationAction(const QString& tagName, QVariant operand, LampOperationType operation, bool operandIsTag,
                        const QString& condition, QObject* parent = nullptr);

    QString getTagName() const { return tagName; }
    QVariant getOperand() const { return operand; }
    LampOperationType getOperation() const { return operation; }
    bool isOperandTag() const { return operandIsTag; }

    static QString operationScript(const QString& tagName, const QVariant& operand, LampOperationType operation,
                                   bool operandIsTag);

private:
    QString tagName;
    QVariant operand;
    LampOperationType operation;
    bool operandIsTag;
};

} // namespace orvan
