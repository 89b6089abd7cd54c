/*
 * Works byte by byte without consulting a locale, so the bytes of multi-byte UTF-8 characters pass
 * through folding unchanged.
 */
#include "platform/sys/CaseFold.h"

namespace platform::sys_detail {

String AsciiLowerCase(std::string_view text) {
    String result(text);
    for (char& c : result)
        c = AsciiLower(c);
    return result;
}

bool SameTextAscii(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

std::string_view TrimBlanks(std::string_view text) noexcept {
    const auto isBlank = [](char c) {
        // The cast matters where char is signed: a byte such as 0xE4 would otherwise be negative
        // and count as a blank.
        return static_cast<unsigned char>(c) <= ' ';
    };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace platform::sys_detail
