// The text forms of property values, shared by the RTTI routines and the identifier tables.
#pragma once

#include "platform/core/Types.h"

#include <string_view>

namespace platform::detail {

// A whole number as StrToInt64 reads it (decimal, "$1F" or "0x1F"), blanks around it allowed.
// Raises EConvertError "'x' is not a valid integer value" for anything else or a number outside
// MinValue..MaxValue; a 32-bit signed range also takes its unsigned spelling ("$8000000F" is
// -2147483633), as colours are written.
Int64 TextToInteger(std::string_view text, Int64 minValue, Int64 maxValue);

// A published name: a letter or "_" first, then letters, digits and "_".
bool IsValidIdent(std::string_view name);

} // namespace platform::detail
