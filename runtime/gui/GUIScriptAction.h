#pragma once

#include <QObject>
#include <QString>

namespace orvan {

// Holds a script and its condition and hands both on when triggered (a touch, an entry).
class GUIScriptAction : public QObject
{
    Q_OBJECT

public:
    GUIScriptAction(const QString& script, const QString& condition, QObject* parent = nullptr);

    QString getScript() const { return script; }
    QString getCondition() const { return condition; }

public slots:
    virtual void trigger();

signals:
    void runCmd(const QString& script, const QString& condition);

protected:
    void setScript(const QString& text) { script = text; }

private:
    QString script;
    QString condition;
};

} // namespace orvan
