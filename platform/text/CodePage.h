// Code pages: the system ANSI code page setting and the two classic conversion calls between the
// bytes of a code page and UTF-16, with the hook point a module can take over.
//
// Supported code pages: 936 (simplified Chinese, GBK), 950 (traditional Chinese, BIG5), 437
// (English) and 0, which stands for the system ANSI code page.
#pragma once

#include "platform/core/Types.h"

#include <functional>

namespace platform {

using CodePage = unsigned;

// The system ANSI code page, whatever it is set to.
inline constexpr CodePage CP_ACP = 0;
inline constexpr CodePage CP_GBK = 936;
inline constexpr CodePage CP_BIG5 = 950;
inline constexpr CodePage CP_US = 437;

// True for 0, 936, 950 and 437.
bool IsSupportedCodePage(CodePage codePage) noexcept;

// The system ANSI code page: 936 unless the environment variable KOVI_ACP names 950 or 437 when
// it is first asked for (any other value is ignored), or SetSystemCodePage changed it.
CodePage SystemCodePage() noexcept;
// Sets the system ANSI code page to 936, 950 or 437; EConvertError for any other value.
void SetSystemCodePage(CodePage codePage);
// 0 becomes the system ANSI code page; any other value is returned as it is.
CodePage ResolveCodePage(CodePage codePage) noexcept;

// Sets the system ANSI code page for the lifetime of the object (tests, tools).
class ScopedSystemCodePage {
public:
    explicit ScopedSystemCodePage(CodePage codePage);
    ~ScopedSystemCodePage();
    ScopedSystemCodePage(const ScopedSystemCodePage&) = delete;
    ScopedSystemCodePage& operator=(const ScopedSystemCodePage&) = delete;

private:
    CodePage previous_;
};

// The two classic calls (no flags). Lengths are counts of bytes or UTF-16 units; an input length
// of -1 means "up to and including the terminating zero". An output length of 0 asks for the
// size the output needs. The result is the number of bytes or units written (or needed), and 0
// on failure: unsupported code page, bad arguments, empty input or a too small output buffer.
//
// Decoding replaces every byte sequence that does not map by one '?': an invalid or unassigned
// double-byte pair gives one '?', a lead byte followed by a byte that cannot trail it gives '?'
// and the following byte is read again on its own, a lone lead byte at the end gives '?'.
// Encoding writes DefaultChar (one or two bytes, zero-terminated; '?' when absent) for every
// character the code page has no exact mapping for, and sets *UsedDefaultChar when given.
//
// These go through the installed conversion hooks when there are any.
int MultiByteToWideChar(CodePage codePage, const char* bytes, int byteCount, char16_t* wide,
                        int wideCount);
int WideCharToMultiByte(CodePage codePage, const char16_t* wide, int wideCount, char* bytes,
                        int byteCount, const char* defaultChar = nullptr,
                        bool* usedDefaultChar = nullptr);

// The conversions themselves, never hooked: what a hook calls to get the system's behaviour.
int SystemMultiByteToWideChar(CodePage codePage, const char* bytes, int byteCount, char16_t* wide,
                              int wideCount);
int SystemWideCharToMultiByte(CodePage codePage, const char16_t* wide, int wideCount, char* bytes,
                              int byteCount, const char* defaultChar = nullptr,
                              bool* usedDefaultChar = nullptr);

// Replacements for the two classic calls, with their exact arguments. An empty member leaves that
// call to the system conversion. Every caller in the process goes through them while installed.
struct ConversionHooks {
    std::function<int(CodePage, const char*, int, char16_t*, int)> MultiByteToWideChar;
    std::function<int(CodePage, const char16_t*, int, char*, int, const char*, bool*)>
        WideCharToMultiByte;
};

// Keeps a pair of hooks installed; destroying it (or Remove) uninstalls them. The most recently
// installed pair that is still registered is the one in effect.
class [[nodiscard]] ConversionHookRegistration {
public:
    ConversionHookRegistration() = default;
    ConversionHookRegistration(ConversionHookRegistration&& other) noexcept;
    ConversionHookRegistration& operator=(ConversionHookRegistration&& other) noexcept;
    ~ConversionHookRegistration();
    ConversionHookRegistration(const ConversionHookRegistration&) = delete;
    ConversionHookRegistration& operator=(const ConversionHookRegistration&) = delete;

    bool Installed() const noexcept { return id_ != 0; }
    void Remove() noexcept;

private:
    friend ConversionHookRegistration InstallConversionHooks(ConversionHooks hooks);
    explicit ConversionHookRegistration(unsigned long id) : id_(id) {}
    unsigned long id_ = 0;
};

// Installs a pair of hooks, typically when a module is loaded; the module keeps the registration
// and drops it when it is unloaded.
ConversionHookRegistration InstallConversionHooks(ConversionHooks hooks);

} // namespace platform
