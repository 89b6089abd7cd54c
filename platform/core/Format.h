// Number formatting and the Format routine.
//
// Floating-point values are rounded on their decimal text of 15 significant digits, half away
// from zero (2.675 with two decimals gives 2.68, although the binary value is 2.67499...).
// Decimal and thousand separators come from the regional settings.
#pragma once

#include "platform/core/Types.h"
#include "platform/core/Variant.h"

#include <initializer_list>
#include <span>
#include <string_view>

namespace platform {

// The value in general format with `precision` significant digits (at most 15 for doubles):
// fixed notation while the integer part has at most `precision` digits and the value is at
// least 1E-4 in magnitude, else scientific ("1.5E20", "1E-5"); trailing zeros dropped.
String FloatToStr(double value, int precision = 15);
// At most four decimals, trailing zeros dropped ("12.5").
String CurrToStr(Currency value);

// Formats by a picture of up to three sections "positive;negative;zero":
//   0 digit (always written), # digit (written when significant), . decimal point,
//   , thousands grouping (anywhere in the integer part), E+ E- e+ e- scientific notation
//   followed by the minimum exponent digits as 0s, "..." and '...' literal texts; any other
//   character is written as it is. An empty picture gives FloatToStr.
String FormatFloat(std::string_view picture, double value);

// Formats the arguments into the format text by its directives
//   %[index:][-][width][.precision]type   with index, width and precision also given as *,
// types d u x (integer kinds), e f g n m (floating-point kinds, currency and dates), s (texts)
// and p (integer kinds as an address), in either case; %% writes "%". For d, u and x the
// precision is the minimum number of digits. The arguments are checked against the
// directives as typed values: an argument of the wrong kind, or a missing one, raises
// EConvertError, as does a malformed directive or a width or precision above 65535.
String Format(std::string_view format, std::span<const Variant> args);
inline String Format(std::string_view format, std::initializer_list<Variant> args) {
    return Format(format, std::span<const Variant>(args.begin(), args.size()));
}

} // namespace platform
