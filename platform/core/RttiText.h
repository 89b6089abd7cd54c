// The text forms of property values, shared by the RTTI routines and the identifier tables.
#pragma once

#include "platform/core/Types.h"

#include <string_view>

namespace platform::detail {

// A whole number, blanks around it allowed: decimal with an optional sign, or hexadecimal as
// "$1F" or "0x1F". Raises EConvertError "'x' is not a valid integer value" for anything else or
// a number outside MinValue..MaxValue; a 32-bit signed range also takes its unsigned spelling
// ("$8000000F" is -2147483633).
Int64 TextToInteger(std::string_view text, Int64 minValue, Int64 maxValue);
// A number in the fixed "." format; raises EConvertError "'x' is not a valid floating point
// value".
double TextToFloat(std::string_view text);
// Shortest text of at most 15 significant digits.
String FloatToText(double value);

} // namespace platform::detail
