// Automation matches member names and program identifiers ignoring case.
#pragma once

#include "platform/core/Types.h"

#include <cstdint>
#include <string_view>

namespace platform {

// The key under which a name is matched: ASCII letters folded to lower case. Names are ASCII
// identifiers; other bytes (UTF-8 included) are kept as they are.
inline String FoldOleName(std::string_view name) {
    String key(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// The classic result codes that automation errors carry in EOleError::ErrorCode.
// Result codes are 32-bit values with the failure bit set, negative as signed numbers.
namespace OleErrorCode {
constexpr long Code(std::uint32_t bits) {
    return static_cast<std::int32_t>(bits);
}
inline constexpr long UnknownName = Code(0x80020006u);
inline constexpr long MemberNotFound = Code(0x80020003u);
inline constexpr long BadParameterCount = Code(0x8002000Eu);
inline constexpr long Exception = Code(0x80020009u);
inline constexpr long ClassString = Code(0x800401F3u);
} // namespace OleErrorCode

} // namespace platform
