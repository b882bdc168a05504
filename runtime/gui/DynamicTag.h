#pragma once

#include "gui/Text.h"
#include "gui/TextFormatter.h"

namespace orvan {

// Shows a tag value written by its text formatter; the initial text stays until a value
// arrives, and dashes replace it while the value is not valid.
class DynamicTag : public Text
{
    Q_OBJECT

public:
    explicit DynamicTag(QObject* parent = nullptr);

    void setTextFormatter(const TextFormatter& formatter);
    TextFormatter getTextFormatter() const { return textFormatter; }
    void setTagValue(const QVariant& value) override;
    void setTagValid(bool valid) override;

private:
    TextFormatter textFormatter;
    bool tagValid = true;
};

} // namespace orvan
