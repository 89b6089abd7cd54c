/*
 * Carries out the classic conversion calls on ICU and lets hooks take them over. The public calls
 * ask the newest hook set first and otherwise go to the System versions, which check the
 * arguments, lease a converter and drive it through RunConversion. A hook that wants the normal
 * result must call the System version, since the public one would enter the hook again. Two
 * process-wide states are shared by all threads: the atomic system code page and the mutex-guarded
 * hook list.
 */
#include "platform/text/CodePage.h"

#include "platform/core/Exceptions.h"
#include "platform/text/IcuConverter.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unicode/ucnv.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

CodePage CodePageFromEnvironment() noexcept {
    if (const char* value = std::getenv("KOVI_ACP")) {
        const std::string text(value);
        if (text == "950")
            return CP_BIG5;
        if (text == "437")
            return CP_US;
    }
    // An unset or unknown value ends here without an error.
    return CP_GBK;
}

std::atomic<CodePage>& SystemCodePageSetting() noexcept {
    // The environment is read once, on first use; later changes to the variable have no effect.
    static std::atomic<CodePage> setting{CodePageFromEnvironment()};
    return setting;
}

// Scratch space for size queries: the output is produced and counted, then dropped.
constexpr int kScratchLength = 1024;

bool ValidArguments(const void* input, int inputCount, const void* output,
                    int outputCount) noexcept {
    // An input count of -1 means zero-terminated text, and an output count of 0 asks for the size
    // only, so just then may output be null.
    return input != nullptr && inputCount != 0 && inputCount >= -1 && outputCount >= 0 &&
           (outputCount == 0 || output != nullptr);
}

// Runs one ICU conversion step function over the whole input, either into the caller's buffer
// or, for a size query, into scratch space. Returns the output length, or 0 on failure.
template <typename In, typename Out, typename Step>
int RunConversion(const In* input, std::size_t inputLength, Out* output, int outputCount,
                  Step step) {
    const In* source = input;
    const In* const sourceEnd = input + inputLength;
    if (outputCount > 0) {
        Out* target = output;
        UErrorCode error = U_ZERO_ERROR;
        step(&target, output + outputCount, &source, sourceEnd, &error);
        // A buffer that is too small counts as failure: the result is 0 although part of the
        // output may already be written.
        return U_SUCCESS(error) ? static_cast<int>(target - output) : 0;
    }
    long long total = 0;
    Out scratch[kScratchLength];
    for (;;) {
        Out* target = scratch;
        // ICU functions return at once when entered with a failure code, so the overflow of the
        // last round must be cleared.
        UErrorCode error = U_ZERO_ERROR;
        step(&target, scratch + kScratchLength, &source, sourceEnd, &error);
        total += target - scratch;
        // The scratch space is full but source has moved on, so the next round continues from
        // there. An output of 2500 units is counted as 1024 + 1024 + 452.
        if (error == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_FAILURE(error) || total > INT_MAX)
            return 0;
        return static_cast<int>(total);
    }
}

// The id links an entry to its registration object. Shared ownership keeps the hook set alive for
// a call that is under way when the entry is removed.
struct HookEntry {
    unsigned long id;
    std::shared_ptr<const ConversionHooks> hooks;
};

// Process-wide and never destroyed, so that a module unloaded late in the exit sequence can
// still drop its registration.
struct HookRegistry {
    std::mutex mutex;
    std::vector<HookEntry> entries;
    // Ids start at 1 because a registration holding 0 owns nothing.
    unsigned long nextId = 1;
    // Mirrors whether entries is non-empty, so that calls without hooks need not take the mutex;
    // it is changed only under that mutex.
    std::atomic<bool> anyInstalled{false};
};

HookRegistry& Hooks() {
    static HookRegistry* registry = new HookRegistry;
    return *registry;
}

std::shared_ptr<const ConversionHooks> ActiveHooks() {
    HookRegistry& registry = Hooks();
    if (!registry.anyInstalled.load(std::memory_order_acquire))
        return nullptr;
    const std::lock_guard lock(registry.mutex);
    // The list is tested again because the last entry may have gone between the flag check and the
    // lock.
    return registry.entries.empty() ? nullptr : registry.entries.back().hooks;
}

void RemoveHooks(unsigned long id) noexcept {
    HookRegistry& registry = Hooks();
    const std::lock_guard lock(registry.mutex);
    // Removal goes by id, not position, so registrations may end in any order.
    std::erase_if(registry.entries, [id](const HookEntry& entry) { return entry.id == id; });
    registry.anyInstalled.store(!registry.entries.empty(), std::memory_order_release);
}

} // namespace

bool IsSupportedCodePage(CodePage codePage) noexcept {
    return codePage == CP_ACP || codePage == CP_GBK || codePage == CP_BIG5 || codePage == CP_US;
}

CodePage SystemCodePage() noexcept {
    return SystemCodePageSetting().load(std::memory_order_relaxed);
}

void SetSystemCodePage(CodePage codePage) {
    // CP_ACP is refused as well: it stands for this very setting and would resolve to itself.
    if (codePage != CP_GBK && codePage != CP_BIG5 && codePage != CP_US)
        throw EConvertError("Code page " + std::to_string(codePage) +
                            " cannot be the system code page");
    SystemCodePageSetting().store(codePage, std::memory_order_relaxed);
}

CodePage ResolveCodePage(CodePage codePage) noexcept {
    return codePage == CP_ACP ? SystemCodePage() : codePage;
}

// The old page is saved before the change. If the new one is refused, the exception leaves the
// setting as it was and no destructor runs.
ScopedSystemCodePage::ScopedSystemCodePage(CodePage codePage) : previous_(SystemCodePage()) {
    SetSystemCodePage(codePage);
}

ScopedSystemCodePage::~ScopedSystemCodePage() {
    // Stored directly, as the saved value was already in use and a destructor must not throw.
    SystemCodePageSetting().store(previous_, std::memory_order_relaxed);
}

int SystemMultiByteToWideChar(CodePage codePage, const char* bytes, int byteCount, char16_t* wide,
                              int wideCount) {
    if (!ValidArguments(bytes, byteCount, wide, wideCount))
        return 0;
    const IcuConverter::Lease converter(ResolveCodePage(codePage));
    if (!converter)
        return 0;
    // With -1 the terminator is converted and counted too, so "ab" gives a result of 3.
    const std::size_t length = byteCount == -1 ? std::strlen(bytes) + 1 : std::size_t(byteCount);
    UConverter* handle = converter->PrepareDecoding();
    return RunConversion(bytes, length, wide, wideCount,
                         [handle](char16_t** target, const char16_t* targetEnd, const char** source,
                                  const char* sourceEnd, UErrorCode* error) {
                             // The flush argument is true because the input is complete: a lead
                             // byte at its end is dealt with now instead of being held back.
                             ucnv_toUnicode(handle, target, targetEnd, source, sourceEnd, nullptr,
                                            true, error);
                         });
}

int SystemWideCharToMultiByte(CodePage codePage, const char16_t* wide, int wideCount, char* bytes,
                              int byteCount, const char* defaultChar, bool* usedDefaultChar) {
    if (!ValidArguments(wide, wideCount, bytes, byteCount))
        return 0;
    const IcuConverter::Lease converter(ResolveCodePage(codePage));
    if (!converter)
        return 0;
    std::size_t length = 0;
    if (wideCount == -1) {
        while (wide[length] != 0)
            ++length;
        ++length;
    } else {
        length = std::size_t(wideCount);
    }
    UConverter* handle = converter->PrepareEncoding(defaultChar);
    const int result = RunConversion(
        wide, length, bytes, byteCount,
        [handle](char** target, const char* targetEnd, const char16_t** source,
                 const char16_t* sourceEnd, UErrorCode* error) {
            ucnv_fromUnicode(handle, target, targetEnd, source, sourceEnd, nullptr, true, error);
        });
    // Read while the converter is still leased, after size queries and failed conversions too. The
    // early returns above leave the caller's flag untouched.
    if (usedDefaultChar != nullptr)
        *usedDefaultChar = converter->UsedDefaultChar();
    return result;
}

int MultiByteToWideChar(CodePage codePage, const char* bytes, int byteCount, char16_t* wide,
                        int wideCount) {
    // The hooks run without the registry lock, so they may convert or register themselves. Only
    // the newest set is asked: if it lacks this function, the system version runs, not an older
    // set.
    if (const auto hooks = ActiveHooks(); hooks && hooks->MultiByteToWideChar)
        return hooks->MultiByteToWideChar(codePage, bytes, byteCount, wide, wideCount);
    return SystemMultiByteToWideChar(codePage, bytes, byteCount, wide, wideCount);
}

int WideCharToMultiByte(CodePage codePage, const char16_t* wide, int wideCount, char* bytes,
                        int byteCount, const char* defaultChar, bool* usedDefaultChar) {
    if (const auto hooks = ActiveHooks(); hooks && hooks->WideCharToMultiByte)
        return hooks->WideCharToMultiByte(codePage, wide, wideCount, bytes, byteCount, defaultChar,
                                          usedDefaultChar);
    return SystemWideCharToMultiByte(codePage, wide, wideCount, bytes, byteCount, defaultChar,
                                     usedDefaultChar);
}

ConversionHookRegistration InstallConversionHooks(ConversionHooks hooks) {
    HookRegistry& registry = Hooks();
    const std::lock_guard lock(registry.mutex);
    const unsigned long id = registry.nextId++;
    registry.entries.push_back({id, std::make_shared<const ConversionHooks>(std::move(hooks))});
    registry.anyInstalled.store(true, std::memory_order_release);
    // The caller must keep this object, since its destruction removes the hooks again.
    return ConversionHookRegistration(id);
}

ConversionHookRegistration::ConversionHookRegistration(ConversionHookRegistration&& other) noexcept
    : id_(std::exchange(other.id_, 0)) {
}

ConversionHookRegistration&
ConversionHookRegistration::operator=(ConversionHookRegistration&& other) noexcept {
    // Without this test, assigning an object to itself would remove its own hooks.
    if (this != &other) {
        Remove();
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

ConversionHookRegistration::~ConversionHookRegistration() {
    Remove();
}

void ConversionHookRegistration::Remove() noexcept {
    // The id is zeroed as it is used, so a later Remove or the destructor does nothing more.
    if (id_ != 0)
        RemoveHooks(std::exchange(id_, 0));
}

} // namespace platform
