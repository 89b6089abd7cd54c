/*
 * Turns a double into decimal digits with a power of ten and lays them out in fixed, scientific or
 * general notation. The formatters first return the text of a NaN or infinity, because ToDecimal
 * expects a finite value. FormatFixed then rounds again on the 15 decimal digits, while the other
 * two ask ToDecimal for the wanted count directly. Digits are read back by power of ten, with
 * zeros supplied outside the stored ones.
 */
#include "platform/core/FloatDecimal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform::detail {

namespace {

// Only trailing zeros go, and Exponent stays because it counts from the front: "2500" with
// exponent 4 becomes "25" with exponent 4, still 2500. All zeros collapse to the single form of
// zero, without digits or sign.
void StripZeros(DecimalNumber& number) {
    const std::size_t last = number.Digits.find_last_not_of('0');
    if (last == String::npos) {
        number.Digits.clear();
        number.Exponent = 0;
        number.Negative = false;
        return;
    }
    number.Digits.erase(last + 1);
}

// Keeps the first `keep` digits, rounding half away from zero on the next one.
void KeepDigits(DecimalNumber& number, int keep) {
    if (keep >= static_cast<int>(number.Digits.size()))
        return;
    if (keep < 0) {
        number.Digits.clear();
        StripZeros(number);
        return;
    }
    // With keep 0 the first digit itself decides: 0.7 rounded to units drops "7", finds nothing to
    // carry into and becomes "1" with exponent 1.
    const bool roundUp = number.Digits[static_cast<std::size_t>(keep)] >= '5';
    number.Digits.erase(static_cast<std::size_t>(keep));
    if (roundUp) {
        int i = keep - 1;
        while (i >= 0 && number.Digits[static_cast<std::size_t>(i)] == '9') {
            number.Digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++number.Digits[static_cast<std::size_t>(i)];
        } else {
            // The carry ran past the first digit, so the number gains a place: 9.996 to two
            // decimals goes from "999" to "1000" with exponent 2, stripped to "1", which is 10.
            number.Digits.insert(number.Digits.begin(), '1');
            ++number.Exponent;
        }
    }
    StripZeros(number);
}

} // namespace

char DecimalNumber::DigitAt(int power) const {
    // For 123.45 (digits "12345", exponent 3) power 0 gives index 2, the '3', and power -1 gives
    // index 3, the '4'.
    const int index = Exponent - 1 - power;
    if (index < 0 || index >= static_cast<int>(Digits.size()))
        return '0';
    return Digits[static_cast<std::size_t>(index)];
}

DecimalNumber ToDecimal(double value, int significant) {
    DecimalNumber number;
    number.Negative = std::signbit(value);
    if (value == 0) {
        number.Negative = false;
        return number;
    }
    significant = std::clamp(significant, 1, 17);
    // "%.*e" rounds the exact binary value correctly to the requested digits.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, std::fabs(value));
    const char* p = buffer;
    for (; *p != 'e' && *p != '\0'; ++p)
        if (*p >= '0' && *p <= '9')
            number.Digits += *p;
    // printf puts one digit before the point and DecimalNumber none, hence the added 1: 1234.5
    // prints with e+03 and gets exponent 4.
    number.Exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    StripZeros(number);
    return number;
}

void RoundToDecimals(DecimalNumber& number, int decimals) {
    if (number.IsZero())
        return;
    // 2.675 has exponent 1, so two decimals keep 3 digits and the '5' rounds them up to "268". The
    // sum is made in 64 bits and clamped before narrowing; every negative count means zero alike,
    // as in 0.004 to one decimal.
    const long long keep = static_cast<long long>(number.Exponent) + decimals;
    KeepDigits(number, static_cast<int>(std::clamp<long long>(keep, -1, 1 << 20)));
}

void RoundToSignificant(DecimalNumber& number, int significant) {
    if (!number.IsZero())
        KeepDigits(number, std::max(significant, 0));
}

} // namespace platform::detail

#include "platform/core/RegionalSettings.h"

namespace platform::detail {

String NonFiniteText(double value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    return String();
}

String IntegerDigits(const DecimalNumber& number, char separator) {
    String digits;
    // Starting at power 0 or higher writes a "0" for values below 1. A separator follows powers 3,
    // 6 and so on, never the units: 1234567 gives "1,234,567" with a comma.
    for (int power = std::max(number.Exponent, 1) - 1; power >= 0; --power) {
        digits += number.DigitAt(power);
        if (separator != '\0' && power > 0 && power % 3 == 0)
            digits += separator;
    }
    return digits;
}

String FormatFixed(double value, int decimals, bool grouped) {
    if (String text = NonFiniteText(value); !text.empty())
        return text;
    const TFormatSettings& settings = RegionalSettings();
    DecimalNumber number = ToDecimal(value);
    RoundToDecimals(number, decimals);
    // The sign is read after rounding, so -0.001 with two decimals gives "0.00" without a minus.
    String text = number.Negative ? "-" : "";
    text += IntegerDigits(number, grouped ? settings.ThousandSeparator : '\0');
    if (decimals > 0) {
        text += settings.DecimalSeparator;
        for (int power = -1; power >= -decimals; --power)
            text += number.DigitAt(power);
    }
    return text;
}

String FormatScientific(double value, int significant, int exponentDigits) {
    if (String text = NonFiniteText(value); !text.empty())
        return text;
    significant = std::clamp(significant, 1, 17);
    DecimalNumber number = ToDecimal(value, significant);
    String text = number.Negative ? "-" : "";
    const int exponent = number.IsZero() ? 0 : number.Exponent - 1;
    // Zero has no digits, and DigitAt then yields '0' here and in the loop below. 1500 with three
    // significant digits and three exponent digits gives "1.50E+003" with a point as separator.
    text += number.DigitAt(number.Exponent - 1);
    if (significant > 1) {
        text += RegionalSettings().DecimalSeparator;
        for (int i = 2; i <= significant; ++i)
            text += number.DigitAt(number.Exponent - i);
    }
    String digits = std::to_string(std::abs(exponent));
    if (static_cast<int>(digits.size()) < exponentDigits)
        digits.insert(0, static_cast<std::size_t>(exponentDigits) - digits.size(), '0');
    text += exponent < 0 ? "E-" : "E+";
    return text + digits;
}

String FormatGeneral(double value, int precision) {
    if (String text = NonFiniteText(value); !text.empty())
        return text;
    precision = std::clamp(precision, 1, 15);
    const DecimalNumber number = ToDecimal(value, precision);
    if (number.IsZero())
        return "0";
    const char point = RegionalSettings().DecimalSeparator;
    String text = number.Negative ? "-" : "";
    const int digitCount = static_cast<int>(number.Digits.size());
    // Exponent is one above the scientific one: 0.0001 has -3 and stays fixed, 0.00001 has -4 and
    // becomes "1E-5".
    if (number.Exponent > precision || number.Exponent < -3) {
        text += number.Digits[0];
        if (digitCount > 1)
            text += point + number.Digits.substr(1);
        const int exponent = number.Exponent - 1;
        return text + "E" + (exponent < 0 ? "-" : "") + std::to_string(std::abs(exponent));
    }
    text += IntegerDigits(number, '\0');
    if (digitCount > number.Exponent) {
        text += point;
        // The last stored digit sits at power Exponent - digitCount: 0.05 is "5" with exponent -1,
        // so the loop runs to -2 and writes "05".
        for (int power = -1; power >= number.Exponent - digitCount; --power)
            text += number.DigitAt(power);
    }
    return text;
}

} // namespace platform::detail
