#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace orvan {

// Holds a script and its condition and hands both on when triggered (a touch, an entry).
// An action that writes a value holds it apart from its script and hands it on with it
// (runCmdWithValue): the script reads it as its argument `value`.
class GUIScriptAction : public QObject
{
    Q_OBJECT

public:
    GUIScriptAction(const QString& script, const QString& condition, QObject* parent = nullptr);

    QString getScript() const { return script; }
    QString getCondition() const { return condition; }
    // Invalid for an action without a value.
    QVariant getArgument() const { return argument; }

public slots:
    virtual void trigger();

signals:
    void runCmd(const QString& script, const QString& condition);
    void runCmdWithValue(const QString& script, const QString& condition, const QVariant& value);

protected:
    void setScript(const QString& text) { script = text; }
    void setArgument(const QVariant& value) { argument = value; }

private:
    QString script;
    QString condition;
    QVariant argument;
};

} // namespace orvan
