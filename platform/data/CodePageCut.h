// Byte lengths of texts in a code page, for field sizes counted in the database's code page.
#pragma once

#include "platform/core/Types.h"

namespace platform::data_detail {

// The longest head of a UTF-8 text whose encoding in the code page takes at most maxBytes bytes;
// never ends inside a character. Characters the code page lacks count as one byte ('?').
String CutToCodePageBytes(const String& text, int maxBytes, int codePage);

} // namespace platform::data_detail
