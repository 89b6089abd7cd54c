// Walking UTF-8 text character by character, for text layout and fixed metrics.
#pragma once

#include "platform/core/Types.h"

#include <string_view>
#include <vector>

namespace platform::ui_detail {

// The text split into its characters (each a slice of the text); a malformed byte is a
// character of its own, so nothing is lost.
std::vector<std::string_view> SplitCharacters(std::string_view text);

// The code point of one character from SplitCharacters (the byte itself for a malformed one).
char32_t CodePoint(std::string_view character);

// Characters that take a full cell in East Asian text (and may be broken between in wrapping).
bool IsWideCharacter(char32_t cp);

} // namespace platform::ui_detail
