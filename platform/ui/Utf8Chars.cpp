/*
 * Decodes one UTF-8 character and tells whether a code point is double-width.
 */
#include "platform/ui/Utf8Chars.h"

namespace platform::ui_detail {
char32_t CodePoint(std::string_view c) {
    // Through unsigned char, since a signed byte above 7F would sign-extend.
    const auto b = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(c[i]));
    };
    // Length alone picks the layout: C3 A9 gives 3 << 6 plus 29 hex, E9.
    switch (c.size()) {
    case 2:
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4:
        return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default:
        return c.empty() ? 0 : b(0);
    }
}

bool IsWideCharacter(char32_t cp) {
    // Both ends are included: FF60 is wide, FF61 isn't.
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

} // namespace platform::ui_detail
