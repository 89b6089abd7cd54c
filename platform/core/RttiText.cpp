/*
 * Parses integer property text within a type's range and checks the spelling of published names.
 */
#include "platform/core/RttiText.h"

#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"

#include <cstdint>
#include <limits>

namespace platform::detail {

Int64 TextToInteger(std::string_view text, Int64 minValue, Int64 maxValue) {
    Int64 value = 0;
    if (!TryStrToInt64(Trim(text), value))
        throw EConvertError(QuotedStr(text) + " is not a valid integer value");
    // Applies only to ranges that start at the 32-bit minimum. "$FFFFFFFF" reads as 4294967295,
    // above the maximum, and wraps to -1; the range check must follow so that it sees the wrapped
    // value.
    if (minValue == std::numeric_limits<std::int32_t>::min() && value > maxValue &&
        value <= std::numeric_limits<std::uint32_t>::max())
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    if (value < minValue || value > maxValue)
        throw EConvertError(QuotedStr(text) + " is not a valid integer value");
    return value;
}

// Compares ASCII ranges directly, so the locale has no influence: "_a1" passes, "1a" does not.
bool IsValidIdent(std::string_view name) {
    if (name.empty())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

} // namespace platform::detail
