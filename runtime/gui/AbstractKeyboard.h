#pragma once

#include "gui/GUIObject.h"
#include "gui/TextFormatter.h"

namespace orvan {

// An entry dialog (keypad or keyboard). Its item exists only while it is shown: open()
// makes it from the template and shows it; the template destroys it when hidden.
class AbstractKeyboard : public GUIObject
{
    Q_OBJECT
    Q_PROPERTY(QString header READ getHeader WRITE setHeader NOTIFY headerChanged)
    Q_PROPERTY(QString subheader READ getSubheader WRITE setSubheader NOTIFY headerChanged)
    Q_PROPERTY(QString currentValue READ getCurrentValue NOTIFY currentValueChanged)
    Q_PROPERTY(bool visibility READ getVisibility WRITE setVisibility NOTIFY visibilityChanged)

public:
    explicit AbstractKeyboard(QObject* parent = nullptr);

    void setTextFormatter(const TextFormatter& formatter);
    TextFormatter getTextFormatter() const { return textFormatter; }
    void setHeader(const QString& header);
    void setSubheader(const QString& subheader);
    QString getHeader() const { return header; }
    QString getSubheader() const { return subheader; }

    // Operations of the entry controls, in this order.
    virtual QString getEnteredText() const;
    virtual void open();
public slots:
    virtual void close();

public:
    // The tag value the dialog opens with, written by the text formatter.
    QString getCurrentValue() const { return currentValue; }
    void setTagValue(const QVariant& value) override;
    bool getVisibility() const { return visibility; }
    void setVisibility(bool shown);

    bool hasItemWhileShownOnly() const override { return true; }

    // Called by the template on "Enter" with the dialog still shown.
    Q_INVOKABLE void submit();

signals:
    void submitted();
    void opened();
    void activeChanged(bool active);
    void headerChanged();
    void currentValueChanged();
    void visibilityChanged();

protected:
    void setCurrentValue(const QString& text);
    // Whether the text may be submitted; a refusal is warned about by the subclass.
    virtual bool acceptEntry(const QString& text) const;
    QObject* dialog() const;

private:
    TextFormatter textFormatter;
    QString header;
    QString subheader;
    QString currentValue;
    QString enteredText;
    bool visibility = false;
};

} // namespace orvan
