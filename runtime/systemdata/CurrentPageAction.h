#pragma once

#include "gui/input/GUIScriptAction.h"

namespace orvan {

// Reports the number of the base page shown: on every trigger (each page change) it sends
// the script that writes the page number to its tag. Its parent is the page manager.
class CurrentPageAction : public GUIScriptAction
{
    Q_OBJECT
public:
    CurrentPageAction(const QString& tagName, QObject* parent = nullptr);

    QString getTagName() const { return tagName; }

public slots:
    void trigger() override;

private:
    QString tagName;
};

} // namespace orvan
