/*
 * Opens ICU converters and makes them substitute a character for input that does not map. A Lease
 * locks the slot of its code page and creates the converter on first use; the caller then takes
 * the ICU handle from one of the Prepare methods, which clear what the previous conversion left
 * behind. While encoding, the callback records substitutions in the converter's own EncodeState.
 */
#include "platform/text/IcuConverter.h"

#include <array>
#include <memory>
#include <unicode/ucnv_cb.h>

namespace platform {

namespace {

// ICU also calls the callbacks when a converter is reset or closed; those calls must write
// nothing.
bool IsConversionFailure(UConverterCallbackReason reason) noexcept {
    return reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR;
}

void WriteQuestionMark(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                       UConverterCallbackReason reason, UErrorCode* error) {
    if (!IsConversionFailure(reason))
        return;
    static constexpr UChar questionMark = u'?';
    *error = U_ZERO_ERROR;
    // The error has to be cleared first, because ICU functions do nothing when entered with a
    // failure code.
    ucnv_cbToUWriteUChars(args, &questionMark, 1, 0, error);
}

void WriteDefaultChar(const void* context, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                      UChar32, UConverterCallbackReason reason, UErrorCode* error) {
    if (!IsConversionFailure(reason))
        return;
    // The context is the encodeState_ registered by the constructor, so its address must stay the
    // same while the converter is open.
    auto* state = static_cast<IcuConverter::EncodeState*>(const_cast<void*>(context));
    state->used = true;
    *error = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, state->defaultChar, state->defaultLength, 0, error);
}

// The index here is also the index of the slot in Lease.
constexpr std::array<CodePage, 3> kCodePages = {CP_GBK, CP_BIG5, CP_US};

} // namespace

const char* IcuConverter::IcuName(CodePage codePage) noexcept {
    switch (codePage) {
    case CP_GBK:
        return "windows-936-2000";
    case CP_BIG5:
        return "windows-950-2000";
    case CP_US:
        return "ibm-437";
    default:
        return nullptr;
    }
}

IcuConverter::Lease::Lease(CodePage codePage) {
    struct Slot {
        std::mutex mutex;
        std::unique_ptr<IcuConverter> converter;
    };
    // Never destroyed: see the class comment.
    static Slot* const slots = new Slot[kCodePages.size()];
    for (std::size_t i = 0; i < kCodePages.size(); ++i) {
        if (kCodePages[i] != codePage)
            continue;
        Slot& slot = slots[i];
        // Locking before the check lets only one thread create the converter. The mutex is not
        // recursive, so a thread must not lease a code page it already holds.
        lock_ = std::unique_lock(slot.mutex);
        if (!slot.converter)
            slot.converter = std::make_unique<IcuConverter>(codePage);
        // A converter that failed to open stays in its slot, so opening is not tried again.
        if (slot.converter->IsOpen())
            converter_ = slot.converter.get();
        return;
    }
}

IcuConverter::IcuConverter(CodePage codePage) {
    const char* name = IcuName(codePage);
    if (name == nullptr)
        return;
    UErrorCode error = U_ZERO_ERROR;
    handle_ = ucnv_open(name, &error);
    if (U_FAILURE(error)) {
        ucnv_close(handle_);
        handle_ = nullptr;
        return;
    }
    ucnv_setToUCallBack(handle_, WriteQuestionMark, nullptr, nullptr, nullptr, &error);
    ucnv_setFromUCallBack(handle_, WriteDefaultChar, &encodeState_, nullptr, nullptr, &error);
    // One check covers both calls, since the second does nothing after a failure in the first.
    if (U_FAILURE(error)) {
        ucnv_close(handle_);
        handle_ = nullptr;
    }
}

IcuConverter::~IcuConverter() {
    if (handle_ != nullptr)
        ucnv_close(handle_);
}

UConverter* IcuConverter::PrepareDecoding() noexcept {
    ucnv_resetToUnicode(handle_);
    return handle_;
}

UConverter* IcuConverter::PrepareEncoding(const char* defaultChar) noexcept {
    ucnv_resetFromUnicode(handle_);
    encodeState_ = EncodeState{};
    if (defaultChar != nullptr && defaultChar[0] != 0) {
        encodeState_.defaultChar[0] = defaultChar[0];
        // The second byte is read only after a nonzero first; it may be the terminator, which
        // gives length 1.
        encodeState_.defaultChar[1] = defaultChar[1];
        encodeState_.defaultLength = defaultChar[1] != 0 ? 2 : 1;
    }
    return handle_;
}

} // namespace platform
