#include "platform/sys/SystemText.h"

#include "platform/text/AnsiText.h"

#include <string_view>

namespace platform::sys_detail {

namespace {

// The converters stop at a NUL; a stray one in a file must not cut off the rest of it, so each
// run between NULs is converted on its own and the NULs are kept.
template <typename Convert> String ConvertAroundNuls(std::string_view input, Convert convert) {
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

} // namespace

bool StripUtf8Bom(std::string_view& bytes) noexcept {
    if (!bytes.starts_with(Utf8Bom))
        return false;
    bytes.remove_prefix(Utf8Bom.size());
    return true;
}

String DecodeSystemLine(std::string_view bytes) {
    return ConvertAroundNuls(bytes, [](std::string_view run) { return DecodeAnsi(run, CP_ACP); });
}

AnsiBytes EncodeSystemLine(std::string_view text) {
    return ConvertAroundNuls(text, [](std::string_view run) { return EncodeAnsi(run, CP_ACP); });
}

} // namespace platform::sys_detail
