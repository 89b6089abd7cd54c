/*
 * Shortens a UTF-8 text until its encoding in a given code page fits a byte limit. The text is
 * walked one code point at a time: ASCII counts as one byte, and everything else is measured by an
 * ICU converter that is opened for the call and closed by its smart pointer. The cut falls before
 * the first character that would pass the limit.
 */
#include "platform/data/CodePageCut.h"

#include "platform/core/Exceptions.h"

#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <memory>

namespace platform::data_detail {

namespace {

const char* ConverterName(int codePage) {
    switch (codePage) {
    case 936:
        return "windows-936-2000";
    case 950:
        return "windows-950-2000";
    case 437:
        return "ibm-437";
    default:
        return nullptr;
    }
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

// Bytes one code point takes in the converter's code page.
int EncodedLength(UConverter* converter, UChar32 codePoint) {
    UChar units[2];
    int32_t length = 0;
    UBool error = false;
    U16_APPEND(units, length, 2, codePoint, error);
    if (error) {
        return 1;
    }
    char bytes[8];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter);
    const int32_t written = ucnv_fromUChars(converter, bytes, sizeof bytes, units, length, &status);
    // A failed or empty conversion counts as one byte, so the caller's total still grows.
    return U_SUCCESS(status) && written > 0 ? written : 1;
}

} // namespace

String CutToCodePageBytes(const String& text, int maxBytes, int codePage) {
    if (maxBytes <= 0) {
        return {};
    }
    if (static_cast<int>(text.size()) <= maxBytes) {
        // A code page of the system never takes more bytes than UTF-8 for a character.
        return text;
    }
    std::unique_ptr<UConverter, ConverterCloser> converter;
    if (const char* name = ConverterName(codePage)) {
        UErrorCode status = U_ZERO_ERROR;
        converter.reset(ucnv_open(name, &status));
        if (U_FAILURE(status)) {
            converter.reset();
        }
    }
    if (!converter) {
        throw EConvertError("Code page " + std::to_string(codePage) + " is not supported");
    }
    int used = 0;
    int32_t offset = 0;
    const auto length = static_cast<int32_t>(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    while (offset < length) {
        const int32_t start = offset;
        UChar32 codePoint = 0;
        U8_NEXT(bytes, offset, length, codePoint);
        // U8_NEXT gives a negative code point for malformed bytes; EncodedLength counts those as
        // one byte through its error branch.
        const int size = codePoint < 0x80 && codePoint >= 0 ? 1 : EncodedLength(converter.get(), codePoint);
        if (used + size > maxBytes) {
            // Cutting at start keeps characters whole: with a limit of 3 in code page 936, two
            // Chinese characters of 2 bytes each reach 4, so one is kept.
            return text.substr(0, static_cast<size_t>(start));
        }
        used += size;
    }
    return text;
}

} // namespace platform::data_detail
