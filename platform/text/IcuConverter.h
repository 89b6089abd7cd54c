// The ICU converters behind the code pages (internal to the text area).
#pragma once

#include "platform/text/CodePage.h"

#include <mutex>
#include <unicode/ucnv.h>

namespace platform {

// One ICU converter for one code page, with the classic handling of what does not map.
//
// The process keeps one converter per code page, opened on first use and never closed, so that
// conversions still work while the process shuts down (static destructors that write a log or an
// ini file). ICU converters are not thread-safe: each is guarded by its own mutex, held by a Lease
// for the length of one conversion. Conversions run on the UI thread, so the lock is uncontended.
class IcuConverter {
public:
    // The ICU name of a resolved code page (936, 950, 437), or nullptr when there is none.
    static const char* IcuName(CodePage codePage) noexcept;

    // Exclusive use of the converter of a resolved code page while it lives; empty when the code
    // page is unsupported or ICU cannot open its converter.
    class Lease {
    public:
        explicit Lease(CodePage codePage);
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        explicit operator bool() const noexcept { return converter_ != nullptr; }
        IcuConverter* operator->() const noexcept { return converter_; }

    private:
        std::unique_lock<std::mutex> lock_;
        IcuConverter* converter_ = nullptr;
    };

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
