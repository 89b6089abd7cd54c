// Basic types of the platform layer.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Every text in memory is UTF-8. Bytes in a code page exist only at the edges (files, documented
// byte lengths), and they travel as AnsiBytes so the two are never confused.
using String = std::string;
using AnsiBytes = std::string;
// The host interface carries wide strings as UTF-16.
using WideString = std::u16string;

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

using Byte = std::uint8_t;
using Word = std::uint16_t;
using Cardinal = std::uint32_t;
using Int64 = std::int64_t;

} // namespace platform
