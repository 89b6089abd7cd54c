// Conversion between the two Unicode forms the platform meets: UTF-8 (every text in memory)
// and UTF-16 (wide texts of the host interface). Ill-formed input is replaced by U+FFFD.
#pragma once

#include "platform/core/Types.h"

#include <string_view>
#include <vector>

namespace platform {

WideString Utf8ToUtf16(std::string_view text);
String Utf16ToUtf8(std::u16string_view text);

// The characters (code points) of a UTF-8 text, each as its bytes; a byte that starts no
// well-formed sequence counts as one character.
std::vector<std::string_view> SplitCharacters(std::string_view text);
// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 when it starts with
// none (or is empty).
std::size_t Utf8SequenceLength(std::string_view text);
std::size_t CharacterCount(std::string_view text);
// The first `count` characters of a text.
std::string_view FirstCharacters(std::string_view text, std::size_t count);

} // namespace platform
