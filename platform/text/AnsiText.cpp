/*
 * Converts between UTF-8, UTF-16 and code page bytes, and measures and cuts text by its byte
 * length. UTF-8 always passes through UTF-16: EncodeAnsi and DecodeAnsi build on WideToAnsi and
 * AnsiToWide, which make the replaceable calls. AnsiLength and AnsiCut really encode the text to
 * count it, so they follow an installed hook. The functions that look at single bytes use
 * lead-byte tables instead, taken once from the ICU decoders and unaffected by hooks.
 */
#include "platform/text/AnsiText.h"

#include "platform/core/Exceptions.h"
#include "platform/text/IcuConverter.h"

#include <array>
#include <bitset>
#include <climits>
#include <cstring>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace platform {

namespace {

void RequireSupported(CodePage codePage) {
    if (!IsSupportedCodePage(codePage))
        throw EConvertError("Code page " + std::to_string(codePage) + " is not supported");
}

template <typename Char>
std::basic_string_view<Char> UpToNul(std::basic_string_view<Char> text) noexcept {
    const auto end = text.find(Char(0));
    return end == text.npos ? text : text.substr(0, end);
}

void RequireConvertible(std::size_t length) {
    // Output may take twice the input, and the classic calls count in int.
    if (length > std::size_t(INT_MAX / 2 - 1))
        throw EConvertError("Text too long to convert");
}

[[noreturn]] void ThrowConversionFailed(CodePage codePage) {
    throw EConvertError("Text cannot be converted with code page " +
                        std::to_string(ResolveCodePage(codePage)));
}

// The lead bytes of a resolved code page: the bytes after which its decoder waits for more.
std::bitset<256> ComputeLeadBytes(CodePage codePage) {
    std::bitset<256> leads;
    const IcuConverter::Lease converter(codePage);
    if (!converter)
        return leads;
    for (int value = 0; value < 256; ++value) {
        // Each byte needs a freshly prepared decoder; a lead byte still pending from the round
        // before would pair up with it.
        UConverter* handle = converter->PrepareDecoding();
        const char byte = static_cast<char>(value);
        const char* source = &byte;
        UChar output[4];
        UChar* target = output;
        UErrorCode error = U_ZERO_ERROR;
        // With flush false, the decoder keeps an incomplete character without an error. No output
        // and no error therefore mark a lead byte, while "A" yields a unit and leaves its bit
        // clear.
        ucnv_toUnicode(handle, &target, output + 4, &source, &byte + 1, nullptr, false, &error);
        leads[std::size_t(value)] = U_SUCCESS(error) && target == output;
    }
    return leads;
}

const std::bitset<256>& LeadBytes(CodePage resolved) {
    // Both tables are built on the first call, whichever page is asked for, and their order must
    // match the indexes below.
    static const std::array<std::bitset<256>, 2> tables = {ComputeLeadBytes(CP_GBK),
                                                           ComputeLeadBytes(CP_BIG5)};
    static const std::bitset<256> none;
    switch (resolved) {
    case CP_GBK:
        return tables[0];
    case CP_BIG5:
        return tables[1];
    default:
        return none;
    }
}

} // namespace

void AppendUtf8(String& text, char32_t character) {
    // The append macro checks nothing, so values without a valid UTF-8 form are replaced before it
    // runs.
    if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        character = 0xFFFD;
    char buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, character);
    text.append(buffer, std::size_t(length));
}

AnsiBytes WideToAnsi(std::u16string_view text, CodePage codePage) {
    RequireSupported(codePage);
    text = UpToNul(text);
    if (text.empty())
        return {};
    RequireConvertible(text.size());
    // The input goes with its terminating zero, and the result is kept up to the zero in the
    // output: a hook may write more bytes than it reports (see the replaceable calls).
    const WideString input(text);
    AnsiBytes output(2 * input.size() + 2, '\0');
    // Counting the terminator makes even the shortest valid result one byte long, so 0 can only
    // mean failure.
    const int written = WideCharToMultiByte(codePage, input.c_str(), int(input.size()) + 1,
                                            output.data(), int(output.size()));
    if (written <= 0)
        ThrowConversionFailed(codePage);
    output.resize(std::strlen(output.c_str()));
    return output;
}

WideString AnsiToWide(std::string_view bytes, CodePage codePage) {
    RequireSupported(codePage);
    bytes = UpToNul(bytes);
    if (bytes.empty())
        return {};
    RequireConvertible(bytes.size());
    // No code page here gives more UTF-16 units than bytes.
    WideString output(bytes.size(), u'\0');
    const int written = MultiByteToWideChar(codePage, bytes.data(), int(bytes.size()),
                                            output.data(), int(output.size()));
    if (written <= 0)
        ThrowConversionFailed(codePage);
    // No terminator was passed in, so the count is the text itself: one ASCII byte and one
    // double-byte character fill 2 of the 3 units reserved.
    output.resize(std::size_t(written));
    return output;
}

AnsiBytes EncodeAnsi(std::string_view text, CodePage codePage) {
    RequireSupported(codePage);
    return WideToAnsi(Utf8ToWide(UpToNul(text)), codePage);
}

String DecodeAnsi(std::string_view bytes, CodePage codePage) {
    return WideToUtf8(AnsiToWide(bytes, codePage));
}

std::size_t AnsiLength(std::string_view text, CodePage codePage) {
    return EncodeAnsi(text, codePage).size();
}

String AnsiCut(std::string_view text, std::size_t maxBytes, CodePage codePage) {
    text = UpToNul(text);
    if (AnsiLength(text, codePage) <= maxBytes)
        return String(text);
    std::size_t used = 0;
    int32_t offset = 0;
    const auto length = int32_t(text.size());
    while (offset < length) {
        const int32_t start = offset;
        UChar32 character = 0;
        // Moves offset past one whole character; an invalid sequence gives a negative value and is
        // measured by conversion like any non-ASCII piece.
        U8_NEXT(text.data(), offset, length, character);
        const std::string_view piece = text.substr(std::size_t(start), std::size_t(offset - start));
        const std::size_t bytes =
            character >= 0 && character < 0x80 ? 1 : AnsiLength(piece, codePage);
        // With a limit of 2, an ASCII letter followed by a two-byte character stops here at 1 + 2
        // and returns the letter alone.
        if (used + bytes > maxBytes)
            return String(text.substr(0, std::size_t(start)));
        used += bytes;
    }
    // Reached only when the pieces fit one by one although the whole text did not, as can happen
    // if a hook's output depends on context.
    return String(text);
}

bool IsLeadByte(Byte byte, CodePage codePage) {
    RequireSupported(codePage);
    return LeadBytes(ResolveCodePage(codePage))[byte];
}

AnsiByteType ByteTypeAt(std::string_view bytes, std::size_t index, CodePage codePage) {
    RequireSupported(codePage);
    if (index >= bytes.size())
        return AnsiByteType::Single;
    const std::bitset<256>& leads = LeadBytes(ResolveCodePage(codePage));
    std::size_t position = 0;
    // Lead and trail values overlap, so only a walk from the start can tell them apart. In GBK
    // bytes B0 A1 41, index 1 is jumped over and is a trail; the walk lands on index 2, a single.
    while (position < index) {
        const bool pair = leads[Byte(bytes[position])] && position + 1 < bytes.size();
        position += pair ? 2 : 1;
    }
    if (position > index)
        return AnsiByteType::Trail;
    if (index < bytes.size() && leads[Byte(bytes[index])] && index + 1 < bytes.size())
        return AnsiByteType::Lead;
    return AnsiByteType::Single;
}

AnsiBytes AnsiCutBytes(std::string_view bytes, std::size_t maxBytes, CodePage codePage) {
    if (bytes.size() <= maxBytes)
        return AnsiBytes(bytes);
    // Also keeps maxBytes - 1 below from wrapping around.
    if (maxBytes == 0)
        return {};
    // The cut falls inside a pair when the last byte kept is the pair's lead.
    const bool splitsPair = ByteTypeAt(bytes, maxBytes - 1, codePage) == AnsiByteType::Lead;
    return AnsiBytes(bytes.substr(0, splitsPair ? maxBytes - 1 : maxBytes));
}

} // namespace platform
