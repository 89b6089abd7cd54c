// UTF-8 text to and from the bytes of a code page, byte lengths, and cuts that never split a
// double-byte character.
//
// Every conversion goes through the classic calls of CodePage.h (and so through installed
// hooks), stops at the first NUL of its input, and maps what does not convert to '?'.
// Code page 0 is the system ANSI code page. An unsupported code page raises EConvertError.
#pragma once

#include "platform/core/Types.h"
#include "platform/core/UnicodeText.h"
#include "platform/text/CodePage.h"

#include <cstddef>
#include <string_view>

namespace platform {

// UTF-8 text as the bytes of a code page.
AnsiBytes EncodeAnsi(std::string_view text, CodePage codePage = CP_ACP);
// The bytes of a code page as UTF-8 text.
String DecodeAnsi(std::string_view bytes, CodePage codePage = CP_ACP);

// The same between UTF-16 and a code page.
AnsiBytes WideToAnsi(std::u16string_view text, CodePage codePage = CP_ACP);
WideString AnsiToWide(std::string_view bytes, CodePage codePage = CP_ACP);

// UTF-8 and UTF-16; invalid UTF-8 sequences become U+FFFD.
inline WideString Utf8ToWide(std::string_view text) {
    return Utf8ToUtf16(text);
}
inline String WideToUtf8(std::u16string_view text) {
    return Utf16ToUtf8(text);
}
// Appends one code point as UTF-8 (a surrogate or a value beyond U+10FFFF as U+FFFD).
void AppendUtf8(String& text, char32_t character);

// The number of bytes of the text in the code page.
std::size_t AnsiLength(std::string_view text, CodePage codePage = CP_ACP);

// The longest beginning of the text whose bytes in the code page are at most MaxBytes; it ends on
// a whole character.
String AnsiCut(std::string_view text, std::size_t maxBytes, CodePage codePage = CP_ACP);

// Lead-byte tests on the bytes of a code page (437 has none).
bool IsLeadByte(Byte byte, CodePage codePage = CP_ACP);

enum class AnsiByteType { Single, Lead, Trail };

// What the byte at Index is, reading the bytes from the start: a lead byte followed by another
// byte forms a pair, a lead byte at the very end counts as a single byte.
AnsiByteType ByteTypeAt(std::string_view bytes, std::size_t index, CodePage codePage = CP_ACP);

// The longest beginning of the bytes that is at most MaxBytes long and does not end inside a
// double-byte character.
AnsiBytes AnsiCutBytes(std::string_view bytes, std::size_t maxBytes, CodePage codePage = CP_ACP);

} // namespace platform
