#include "platform/core/RttiText.h"

#include "platform/core/Exceptions.h"
#include "platform/core/IdentText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace platform::detail {

Int64 TextToInteger(std::string_view text, Int64 minValue, Int64 maxValue)
{
    const auto invalid = [&] {
        return EConvertError("'" + String(text) + "' is not a valid integer value");
    };
    std::string_view digits = TrimBlanks(text);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    if (!digits.empty() && digits.front() == '$') {
        base = 16;
        digits.remove_prefix(1);
    } else if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size())
        throw invalid();
    constexpr std::uint64_t limit = std::uint64_t{1} << 63;
    if (magnitude > (negative ? limit : limit - 1))
        throw invalid();
    Int64 value = negative ? static_cast<Int64>(0 - magnitude) : static_cast<Int64>(magnitude);
    if (!negative && minValue == std::numeric_limits<std::int32_t>::min() && value > maxValue &&
        value <= std::numeric_limits<std::uint32_t>::max())
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    if (value < minValue || value > maxValue)
        throw invalid();
    return value;
}

double TextToFloat(std::string_view text)
{
    const std::string_view number = TrimBlanks(text);
    std::string_view digits = number;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
        !std::isfinite(value))
        throw EConvertError("'" + String(text) + "' is not a valid floating point value");
    return value;
}

String FloatToText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15G", value);
    return text;
}

} // namespace platform::detail
