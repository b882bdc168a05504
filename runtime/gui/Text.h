/*
 * Adds one string property, textContent, to the font and alignment settings inherited from
 * TextGUIObject. The text starts empty, and changes are announced through textContentChanged().
 */
#pragma once

#include "gui/TextGUIObject.h"

namespace orvan {

class Text : public TextGUIObject
{
    Q_OBJECT
    Q_PROPERTY(QString textContent READ getTextContent WRITE setTextContent NOTIFY textContentChanged)

public:
    explicit Text(QObject* parent = nullptr);

    void setTextContent(const QString& text);
    QString getTextContent() const { return textContent; }

signals:
    void textContentChanged();

private:
    QString textContent;
};

} // namespace orvan
