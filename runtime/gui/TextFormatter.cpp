/*
 * Turns a value into display text in stages. format() first deals with missing and non-numeric
 * values, then takes either the hexadecimal path or the decimal one. The decimal path rounds,
 * pads, groups and adds the sign, in that order, since each stage works on the digits left by the
 * one before.
 */
#include "gui/TextFormatter.h"

#include <algorithm>
#include <cmath>

namespace orvan {

namespace {

// Digit counts come from page files; a display never shows more, and a count of millions
// would only allocate.
constexpr int MaximumDigits = 64;
// Beyond this a double has no integer value a qlonglong holds.
constexpr double MaximumWhole = 9.2e18;

// Expects digits only, without sign or fraction. A comma goes before each digit that has a
// multiple of three digits from itself to the end, so "1234567" becomes "1,234,567" and "123"
// stays as it is.
QString groupThousands(const QString& digits)
{
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped.append(QLatin1Char(','));
        grouped.append(digits.at(i));
    }
    return grouped;
}

} // namespace

QString TextFormatter::format(const QVariant& value) const
{
    if (!value.isValid())
        return QString(totalDigitNum > 0 ? totalDigitNum : 3, QLatin1Char('-'));
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    // Infinity and NaN convert to double but have no digits to lay out, so they take the text
    // route too.
    if (!isNumber || !std::isfinite(number))
        return value.toString();

    const int totalDigits = qBound(0, totalDigitNum, MaximumDigits);
    const int decimals = qBound(0, decimalDigitNum, MaximumDigits);
    // The total includes the decimals: 5 digits with 2 decimals leave 3 for the whole part, so
    // 3.14159 with leading zeroes gives "003.14". More decimals than total digits leave 0, which
    // means no padding.
    const int integerDigits = qMax(0, totalDigits - decimals);

    if (showHexadecimal) {
        // Bounded before rounding, because converting a double outside the qlonglong range is
        // undefined. Decimals and thousands separators play no part here, and the sign is not
        // counted in the width: -255 with 4 digits and leading zeroes gives "-00FF".
        const qlonglong whole = qRound64(qBound(-MaximumWhole, number, MaximumWhole));
        QString hex = QString::number(qAbs(whole), 16).toUpper();
        if (showLeadingZeroes && hex.size() < totalDigits)
            hex = hex.rightJustified(totalDigits, QLatin1Char('0'));
        return whole < 0 ? QLatin1Char('-') + hex : hex;
    }

    QString text = QString::number(std::fabs(number), 'f', decimals);
    const int point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point);
    if (showLeadingZeroes && whole.size() < integerDigits)
        whole = whole.rightJustified(integerDigits, QLatin1Char('0'));
    // Runs after the padding, so added zeroes are grouped too: 1 padded to 4 digits becomes
    // "0,001".
    if (showThousandsSeparator)
        whole = groupThousands(whole);
    text = whole + fraction;
    // The sign is decided from the rounded text, so -0.004 with 2 decimals shows "0.00" and not
    // "-0.00".
    const bool negative = number < 0
        && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
    return negative ? QLatin1Char('-') + text : text;
}

bool TextFormatter::operator==(const TextFormatter& other) const
{
    return totalDigitNum == other.totalDigitNum && decimalDigitNum == other.decimalDigitNum
        && showHexadecimal == other.showHexadecimal && showLeadingZeroes == other.showLeadingZeroes
        && showThousandsSeparator == other.showThousandsSeparator;
}

} // namespace orvan
