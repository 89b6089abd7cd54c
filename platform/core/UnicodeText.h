// Conversion between the two Unicode forms the platform meets: UTF-8 (every text in memory)
// and UTF-16 (wide texts of the host interface). Ill-formed input is replaced by U+FFFD.
#pragma once

#include "platform/core/Types.h"

#include <string_view>

namespace platform {

WideString Utf8ToUtf16(std::string_view text);
String Utf16ToUtf8(std::u16string_view text);

} // namespace platform
