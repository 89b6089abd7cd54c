// The ICU converters behind the code pages (internal to the text area).
#pragma once

#include "platform/text/CodePage.h"

#include <unicode/ucnv.h>

namespace platform {

// One ICU converter for one code page, with the classic handling of what does not map. ICU
// converters are not thread-safe, so each thread keeps its own set: ForThread hands out the
// calling thread's converter, created on first use and closed when the thread ends.
class IcuConverter {
public:
    // The ICU name of a resolved code page (936, 950, 437), or nullptr when there is none.
    static const char* IcuName(CodePage codePage) noexcept;
    // The calling thread's converter for a resolved code page; nullptr when unsupported or when
    // ICU cannot open it.
    static IcuConverter* ForThread(CodePage codePage);

    explicit IcuConverter(CodePage codePage);
    ~IcuConverter();
    IcuConverter(const IcuConverter&) = delete;
    IcuConverter& operator=(const IcuConverter&) = delete;

    bool IsOpen() const noexcept { return handle_ != nullptr; }
    // Resets the decoding state; undecodable bytes become '?'.
    UConverter* PrepareDecoding() noexcept;
    // Resets the encoding state; unmappable characters become DefaultChar (one or two bytes,
    // zero-terminated; '?' when absent or empty).
    UConverter* PrepareEncoding(const char* defaultChar) noexcept;
    // Whether the last encoding wrote the default character.
    bool UsedDefaultChar() const noexcept { return encodeState_.used; }

    struct EncodeState {
        char defaultChar[2] = {'?', 0};
        int defaultLength = 1;
        bool used = false;
    };

private:
    UConverter* handle_ = nullptr;
    EncodeState encodeState_;
};

} // namespace platform
