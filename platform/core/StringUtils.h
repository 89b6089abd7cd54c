// Text routines with the classic behaviour. Texts are UTF-8; the routines that look at
// characters treat only ASCII specially, so multi-byte characters pass through unchanged.
#pragma once

#include "platform/core/Types.h"

#include <string_view>
#include <vector>

namespace platform {

// Letter case and blanks of the system's texts are ASCII only: Chinese characters and every
// other byte keep their value, whatever the process locale says.
constexpr char AsciiUpper(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char AsciiLower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr bool IsAsciiDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}
constexpr bool IsAsciiLetter(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Space, tab, line feed, carriage return, vertical tab and form feed.
constexpr bool IsAsciiSpace(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
// Space and every control character (code points 0x00..0x20), what Trim strips.
constexpr bool IsBlankOrControl(char c) noexcept {
    return static_cast<unsigned char>(c) <= 0x20;
}

// Strip every character up to and including space (code points 0x00..0x20) at the ends.
String Trim(std::string_view text);
String TrimLeft(std::string_view text);
String TrimRight(std::string_view text);
// The same cut as Trim, as a view into the text.
std::string_view TrimBlanksAndControls(std::string_view text) noexcept;
// Only spaces and tabs at the ends, as typed values are read.
std::string_view TrimSpacesAndTabs(std::string_view text) noexcept;

// Every part between separators, empty ones included ("a;;b" gives "a", "", "b").
std::vector<String> SplitText(std::string_view text, char separator);
// The same parts, each trimmed as Trim does.
std::vector<String> SplitAndTrim(std::string_view text, char separator);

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
