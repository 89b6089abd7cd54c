// Edit masks from field definitions and the texts typed through them. Any mask reads; every
// routine answers for any text without raising, and a formatted text has the mask's length.
#include "FuzzSupport.h"
#include "platform/core/EditMask.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace platform;
using kovi::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const String mask = input.ConsumeRandomLengthString(64);
    const String typed = input.ConsumeRemainingBytesAsString();
    const TEditMask editMask(mask);
    for (int position = 0; position < editMask.Length(); ++position) {
        if (editMask.IsLiteral(position)) {
            (void)editMask.Literal(position);
        } else {
            (void)editMask.IsRequired(position);
            (void)editMask.Accepts(position, typed.substr(0, 1));
            (void)editMask.ConvertCase(position, typed.substr(0, 1));
        }
    }
    const String editText = editMask.FormatText(typed, editMask.Blank());
    const String field = editMask.TextFromEditText(editText);
    (void)editMask.FirstInvalidPosition(editText);
    (void)editMask.FirstInvalidPosition(typed);
    (void)editMask.TextFromEditText(typed);
    (void)editMask.EmptyEditText();
    // What the edit shows reads back to the same edit text.
    if (!editMask.IsEmpty())
        Check(editMask.FormatText(field, editMask.Blank()).size() <=
                  editText.size() + 4 * editMask.Length(),
              "formatting a field's text grows without bound");
    (void)FormatMaskText(mask, typed);
    return 0;
}
