#include "platform/ui/Utf8Chars.h"

namespace platform::ui_detail {
namespace {

int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

} // namespace

std::vector<std::string_view> SplitCharacters(std::string_view text) {
    std::vector<std::string_view> chars;
    chars.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = static_cast<std::size_t>(SequenceLength(static_cast<unsigned char>(text[i])));
        if (i + n > text.size())
            n = 1;
        for (std::size_t k = 1; k < n; ++k)
            if (!IsContinuation(static_cast<unsigned char>(text[i + k]))) {
                n = 1;
                break;
            }
        chars.push_back(text.substr(i, n));
        i += n;
    }
    return chars;
}

char32_t CodePoint(std::string_view c) {
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(c[i])); };
    switch (c.size()) {
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default: return c.empty() ? 0 : b(0);
    }
}

bool IsWideCharacter(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

} // namespace platform::ui_detail
