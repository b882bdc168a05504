#pragma once

#include "gui/TextGUIObject.h"

#include <QVariant>

namespace orvan {

// A text field on the page into which the operator types a value.
class TextInput : public TextGUIObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ getText WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString textContent READ getText NOTIFY textChanged)
    Q_PROPERTY(bool enableBorder READ getEnableBorder NOTIFY settingsChanged)
    Q_PROPERTY(bool isPasswordField READ getIsPasswordField NOTIFY settingsChanged)
    Q_PROPERTY(QString dataType READ getDataType NOTIFY settingsChanged)

public:
    explicit TextInput(QObject* parent = nullptr);

    void setMinMaxEnabled(bool enabled);
    void setMinValue(const QVariant& value);
    void setMaxValue(const QVariant& value);
    void setEnableBorder(bool enabled);
    void setIsPasswordField(bool password);
    void setClearOnEnter(bool clear);
    // "bool", "number" or "string"; empty when not set.
    void setDataType(const QString& type);

    bool getMinMaxEnabled() const { return minMaxEnabled; }
    QVariant getMinValue() const { return minValue; }
    QVariant getMaxValue() const { return maxValue; }
    bool getEnableBorder() const { return enableBorder; }
    bool getIsPasswordField() const { return isPasswordField; }
    bool getClearOnEnter() const { return clearOnEnter; }
    QString getDataType() const { return dataType; }
    QString getText() const { return text; }
    void setText(const QString& text);
    void setTagValue(const QVariant& value) override;

    // An entry from the field: a number field takes only finite numbers inside its limits
    // (when enabled); a refused entry is warned about (a password field's without the entry)
    // and not passed on.
    Q_INVOKABLE bool enter(const QString& text);

signals:
    void textEntered(const QString& text);
    void textChanged();
    void settingsChanged();

private:
    // Why the entry is not written (for the log); empty when it is.
    QString refuseEntry(const QString& entered) const;

    bool minMaxEnabled = false;
    QVariant minValue;
    QVariant maxValue;
    bool enableBorder = true;
    bool isPasswordField = false;
    bool clearOnEnter = false;
    QString dataType;
    QString text;
};

} // namespace orvan
