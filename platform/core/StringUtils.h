// Text routines with the classic behaviour. Texts are UTF-8; the routines that look at
// characters treat only ASCII specially, so multi-byte characters pass through unchanged.
#pragma once

#include "platform/core/Types.h"

#include <string_view>

namespace platform {

// Strip every character up to and including space (code points 0x00..0x20) at the ends.
String Trim(std::string_view text);
String TrimLeft(std::string_view text);
String TrimRight(std::string_view text);

// ASCII letters only; other characters are kept as they are.
String UpperCase(std::string_view text);
String LowerCase(std::string_view text);

// Negative, zero or positive as a sorts before, with or after b; ASCII letters compare
// without case, every other byte by its value.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Byte-wise comparison with case.
int CompareStr(std::string_view a, std::string_view b);

String IntToStr(Int64 value);
// Hexadecimal with upper-case digits, at least `digits` of them.
String IntToHex(Int64 value, int digits);

// Integers: optional leading blanks, a sign, then decimal digits or "$"/"0x" and hexadecimal
// digits, and nothing after. StrToInt raises EConvertError.
bool TryStrToInt(std::string_view text, int& value);
bool TryStrToInt64(std::string_view text, Int64& value);
int StrToInt(std::string_view text);
Int64 StrToInt64(std::string_view text);
int StrToIntDef(std::string_view text, int defaultValue);
Int64 StrToInt64Def(std::string_view text, Int64 defaultValue);

// Floating-point numbers in the fixed "C" format: optional blanks, sign, digits with '.' as
// the decimal point, optional exponent, optional blanks; no grouping. Independent of the
// regional settings. StrToFloat raises EConvertError.
bool TryStrToFloat(std::string_view text, double& value);
double StrToFloat(std::string_view text);
double StrToFloatDef(std::string_view text, double defaultValue);

// The text in single quotes, inner quotes doubled.
String QuotedStr(std::string_view text);

} // namespace platform
