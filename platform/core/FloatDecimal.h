// The decimal digits of a floating-point value, as the formatting routines round and lay them
// out. Rounding works on the decimal text of 15 significant digits, so a value written as
// 2.675 rounds to 2.68 although the binary value lies just below the tie.
#pragma once

#include "platform/core/Types.h"

namespace platform::detail {

struct DecimalNumber {
    bool Negative = false;
    // Significant digits without leading or trailing zeros; empty for zero.
    String Digits;
    // The value is 0.Digits times ten to this power.
    int Exponent = 0;

    bool IsZero() const { return Digits.empty(); }
    // The digit at a power of ten (0 for units, -1 for tenths, ...), '0' outside the digits.
    char DigitAt(int power) const;
};

// A finite value with at most `significant` digits (1..17), correctly rounded.
DecimalNumber ToDecimal(double value, int significant = 15);
// Rounds to `decimals` places after the point, half away from zero (negative places round
// to tens, hundreds...). A value that rounds to zero loses its sign.
void RoundToDecimals(DecimalNumber& number, int decimals);
// Rounds to at most `significant` digits, half away from zero.
void RoundToSignificant(DecimalNumber& number, int significant);

} // namespace platform::detail

namespace platform::detail {

// Texts of NaN and the infinities ("NAN", "INF", "-INF"); empty for a finite value.
String NonFiniteText(double value);
// The integer digits of a rounded number ("0" for none), grouped with `separator` when it is
// not '\0'.
String IntegerDigits(const DecimalNumber& number, char separator);
// "-ddd.ddd" with exactly `decimals` decimals, the regional decimal separator and, when
// `grouped`, the regional thousand separator.
String FormatFixed(double value, int decimals, bool grouped);
// "-d.dddE+ddd": `significant` digits, the exponent with its sign and at least
// `exponentDigits` digits.
String FormatScientific(double value, int significant, int exponentDigits);
// General format, see FloatToStr.
String FormatGeneral(double value, int precision);

} // namespace platform::detail
