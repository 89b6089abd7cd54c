#include "platform/sys/SystemText.h"

#include "platform/text/AnsiText.h"

#include <string_view>

namespace platform::sys_detail {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// The converters stop at a NUL; a stray one in a file must not cut off the rest of it, so each
// run between NULs is converted on its own and the NULs are kept.
template <typename Convert>
String ConvertAroundNuls(std::string_view input, Convert convert) {
    String output;
    for (;;) {
        const auto nul = input.find('\0');
        output += convert(input.substr(0, nul));
        if (nul == std::string_view::npos)
            return output;
        output += '\0';
        input.remove_prefix(nul + 1);
    }
}

String FromSystemCodePage(const AnsiBytes& bytes) {
    return ConvertAroundNuls(bytes, [](std::string_view run) { return DecodeAnsi(run, CP_ACP); });
}

AnsiBytes ToSystemCodePage(const String& text) {
    return ConvertAroundNuls(text, [](std::string_view run) { return EncodeAnsi(run, CP_ACP); });
}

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
