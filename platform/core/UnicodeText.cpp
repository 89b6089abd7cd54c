/*
 * Converts text between UTF-8 and UTF-16 through ICU and steps through UTF-8 character by
 * character. Both conversions size a buffer for the longest possible result, let ICU fill it, then
 * cut it to the length ICU reports. Splitting, counting and taking a prefix share one step
 * function built on Utf8SequenceLength, so they agree on where a character ends.
 */
#include "platform/core/UnicodeText.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <limits>
#include <unicode/ustring.h>

namespace platform {

namespace {

constexpr UChar32 kReplacement = 0xFFFD;

// ICU takes lengths as int32_t. Dividing the limit by three also keeps the tripled buffer of
// Utf16ToUtf8 within that range.
void CheckLength(std::size_t length) {
    if (length > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 3))
        throw EConvertError("Text too long to convert");
}

} // namespace

WideString Utf8ToUtf16(std::string_view text) {
    CheckLength(text.size());
    // UTF-16 never needs more code units than UTF-8 has bytes.
    WideString result(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(result.data(), static_cast<int32_t>(result.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), kReplacement, nullptr, &status);
    // A result that fills the buffer exactly leaves no room for a terminator; ICU reports that as
    // a warning, which U_FAILURE does not count.
    if (U_FAILURE(status))
        throw EConvertError("Cannot convert text to UTF-16");
    result.resize(static_cast<std::size_t>(length));
    return result;
}

String Utf16ToUtf8(std::u16string_view text) {
    CheckLength(text.size());
    // At most three bytes per UTF-16 code unit.
    String result(text.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(result.data(), static_cast<int32_t>(result.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), kReplacement, nullptr, &status);
    if (U_FAILURE(status))
        throw EConvertError("Cannot convert text to UTF-8");
    result.resize(static_cast<std::size_t>(length));
    return result;
}

namespace {

// A malformed byte counts as one character, so walking a text always moves on.
std::size_t CharacterLength(std::string_view text) {
    return std::max<std::size_t>(1, Utf8SequenceLength(text));
}

} // namespace

std::size_t Utf8SequenceLength(std::string_view text) {
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    // C0 and C1 could only start overlong forms, and F5 upwards would exceed U+10FFFF, so these
    // bytes fall through with length 0, as do stray continuation bytes.
    if (lead < 0x80)
        length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 0 || length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 0;
    return length;
}

// The returned views point into the caller's bytes, which must outlive them.
std::vector<std::string_view> SplitCharacters(std::string_view text) {
    std::vector<std::string_view> characters;
    characters.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = CharacterLength(text);
        characters.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return characters;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (; !text.empty(); ++count)
        text.remove_prefix(CharacterLength(text));
    return count;
}

// Cuts on a character boundary: one character of "éa" is two bytes. A count beyond the end gives
// the whole text.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t used = 0;
    for (; count > 0 && used < text.size(); --count)
        used += CharacterLength(text.substr(used));
    return text.substr(0, used);
}

} // namespace platform
