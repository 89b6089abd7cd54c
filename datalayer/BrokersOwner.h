// What the brokers ask of the form that owns them: its window, caption, code pages, display
// conversion, rights, host product code, lookup capture and the hook after a message box.
//
// The document form implements this interface; the brokers find it on their owner. Every
// operation has a default that stands for a form without these settings (no window, code page
// "936", no conversion, no rights, host product code 3), so the brokers also work under an
// owner that is not a form, as in tools and tests.
#pragma once

#include "platform/core/Types.h"
#include "platform/core/Variant.h"
#include "platform/ui/Messages.h"

namespace kovi {

// A lookup the brokers were asked for, handed as a whole to the form while it captures lookups.
struct TLookupCall {
    platform::String Table;
    platform::String QueryCode;
    platform::Variant Params;
    platform::String CurrentText;
    platform::HWND Handle = 0;
    bool ByCodeEntry = false;
    platform::String RefFieldID;
    platform::String F2FieldID;
    platform::String F2Field;
};

// Conversion modes of texts: 0 none, 1 BIG5 to GB, 2 GB to BIG5; 4 GB texts shown on a BIG5
// system, which converts nothing but selects the GB font.
using TConvertMode = platform::Byte;
inline constexpr TConvertMode cmNone = 0, cmBig5ToGb = 1, cmGbToBig5 = 2, cmGbOnBig5 = 4;

class IBrokersOwner {
public:
    virtual ~IBrokersOwner() = default;

    virtual platform::HWND OwnerWindowHandle() { return 0; }
    virtual platform::String OwnerCaption() const { return {}; }

    // Code pages as texts: "936", "950" or "437".
    virtual platform::String GetUICodePage() const { return "936"; }
    virtual platform::String GetSystemCodePage() const { return "936"; }
    // The conversion mode of displayed texts (0, 2 or 4).
    virtual TConvertMode GetUIConvertMode() const { return cmNone; }
    // The value with its texts converted by Mode; without a converter texts stay as they are.
    virtual platform::Variant ConvertVariant(TConvertMode /*mode*/,
                                             const platform::Variant& value) const {
        return value;
    }

    // Whether the user's rights set holds the element.
    virtual bool HoldsRight(int /*element*/) const { return false; }
    // The manager object's product code as the form read it at start-up.
    virtual int GetHostProductCode() const { return 3; }

    // While the form captures or replays a lookup it answers the call itself: it returns true
    // and the brokers open no window. Result is what the lookup gives back.
    virtual bool CaptureLookup(const TLookupCall& /*call*/, platform::Variant& /*result*/) {
        return false;
    }

    // Called after every message box that did not end the operation.
    virtual void AfterMessage() {}
};

} // namespace kovi
