// Letter-case folding for names the system compares without regard to case: ini sections and
// keys, registry keys and values, file names in folders spelt in several cases. Only ASCII
// letters have case in these names; Chinese characters and other bytes compare as they are.
#pragma once

#include "platform/core/Types.h"

#include <string_view>

namespace platform::sys_detail {

constexpr char AsciiLower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

String AsciiLowerCase(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b) noexcept;

// Trims blanks, tabs and the other ASCII control characters from both ends, as the classic
// Trim does for settings read from files.
std::string_view TrimBlanks(std::string_view text) noexcept;

} // namespace platform::sys_detail
