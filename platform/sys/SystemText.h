// Text of files kept in the system's ANSI code page (ini files): decoded to UTF-8 when read and
// encoded back when written. Internal to platform/sys: the one place that knows the conversion.
// A file that starts with the UTF-8 byte order mark is taken as UTF-8 and written back so.
#pragma once

#include "platform/core/Types.h"

#include <string_view>

namespace platform::sys_detail {

// Removes a leading UTF-8 byte order mark; true when there was one (the file is then UTF-8).
bool StripUtf8Bom(std::string_view& bytes) noexcept;
inline constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// One line in the system code page to UTF-8 and back; NULs are kept.
String DecodeSystemLine(std::string_view bytes);
AnsiBytes EncodeSystemLine(std::string_view text);

} // namespace platform::sys_detail
