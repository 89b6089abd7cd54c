#include "platform/core/UnicodeText.h"

#include "platform/core/Exceptions.h"

#include <unicode/ustring.h>

#include <limits>

namespace platform {

namespace {

constexpr UChar32 kReplacement = 0xFFFD;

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
    if (U_FAILURE(status)) throw EConvertError("Cannot convert text to UTF-16");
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
    if (U_FAILURE(status)) throw EConvertError("Cannot convert text to UTF-8");
    result.resize(static_cast<std::size_t>(length));
    return result;
}

} // namespace platform
