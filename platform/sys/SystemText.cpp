#include "platform/sys/SystemText.h"

#include <string_view>

namespace platform::sys_detail {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// Until the code-page converters are in place the bytes pass through unchanged.
String FromSystemCodePage(const AnsiBytes& bytes) { return bytes; }
AnsiBytes ToSystemCodePage(const String& text) { return text; }

} // namespace

DecodedText DecodeSystemText(const AnsiBytes& bytes) {
    if (std::string_view(bytes).starts_with(Utf8Bom))
        return {bytes.substr(Utf8Bom.size()), true};
    return {FromSystemCodePage(bytes), false};
}

AnsiBytes EncodeSystemText(const String& text, bool utf8WithBom) {
    if (utf8WithBom)
        return String(Utf8Bom) + text;
    return ToSystemCodePage(text);
}

} // namespace platform::sys_detail
