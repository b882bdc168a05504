#pragma once

#include <QString>
#include <QVariant>

namespace orvan {

// How a tag value is written as text: digits, decimals, hexadecimal, leading zeroes and
// thousands separators.
class TextFormatter
{
public:
    TextFormatter() = default;

    void setTotalDigitNum(int digits) { totalDigitNum = digits; }
    void setDecimalDigitNum(int digits) { decimalDigitNum = digits; }
    void setShowHexadecimal(bool show) { showHexadecimal = show; }
    void setShowLeadingZeroes(bool show) { showLeadingZeroes = show; }
    void setShowThousandsSeparator(bool show) { showThousandsSeparator = show; }

    int getTotalDigitNum() const { return totalDigitNum; }
    int getDecimalDigitNum() const { return decimalDigitNum; }
    bool getShowHexadecimal() const { return showHexadecimal; }
    bool getShowLeadingZeroes() const { return showLeadingZeroes; }
    bool getShowThousandsSeparator() const { return showThousandsSeparator; }

    // Numbers as set up here; text that is not a number is returned unchanged. No value (an
    // invalid QVariant) gives dashes, one per digit set up, three when none is.
    QString format(const QVariant& value) const;

    bool operator==(const TextFormatter& other) const;

private:
    int totalDigitNum = 0;
    int decimalDigitNum = 0;
    bool showHexadecimal = false;
    bool showLeadingZeroes = false;
    bool showThousandsSeparator = false;
};

} // namespace orvan
