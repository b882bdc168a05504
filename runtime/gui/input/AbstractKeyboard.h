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
    Q_PROPERTY(QString refusal READ getRefusal NOTIFY refusalChanged)
    Q_PROPERTY(int maxLength READ getMaxLength WRITE setMaxLength NOTIFY maxLengthChanged)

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

    // Called by the template on "Enter" with the dialog still shown. False, with the reason
    // in refusal, when the entry cannot be written: the dialog then stays open.
    Q_INVOKABLE bool submit();
    // Why the last entry was refused, in words for the operator; empty once accepted or opened.
    QString getRefusal() const { return refusal; }
    Q_INVOKABLE void clearRefusal();
    // The longest entry the dialog takes; 0 for no limit.
    int getMaxLength() const { return maxLength; }
    void setMaxLength(int length);

signals:
    void submitted();
    void opened();
    void activeChanged(bool active);
    void headerChanged();
    void currentValueChanged();
    void visibilityChanged();
    void refusalChanged();
    void maxLengthChanged();

protected:
    void setCurrentValue(const QString& text);
    // Why the text may not be submitted, in words for the operator; empty when it may.
    virtual QString refuseEntry(const QString& text) const;
    QObject* dialog() const;

private:
    TextFormatter textFormatter;
    QString header;
    QString subheader;
    QString currentValue;
    QString enteredText;
    QString refusal;
    int maxLength = 0;
    bool visibility = false;
};

} // namespace orvan
