// Text of files kept in the system's ANSI code page (ini files): decoded to UTF-8 when read and
// encoded back when written. Internal to platform/sys: the one place that knows the conversion.
#pragma once

#include "platform/core/Types.h"

namespace platform::sys_detail {

// A file that starts with the UTF-8 byte order mark is taken as UTF-8 and written back so.
struct DecodedText {
    String Text;
    bool Utf8WithBom = false;
};

DecodedText DecodeSystemText(const AnsiBytes& bytes);
AnsiBytes EncodeSystemText(const String& text, bool utf8WithBom);

} // namespace platform::sys_detail
