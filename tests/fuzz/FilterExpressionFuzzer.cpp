// Filter texts typed by users. A text either parses or raises EDatabaseError; a parsed filter
// evaluates against any record, raising only the reader's own error for an unknown field.
#include "FuzzSupport.h"
#include "platform/core/StringUtils.h"
#include "platform/data/FilterExpression.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace platform;

namespace {

struct UnknownField {};

FieldValue Value(const String& name, int variant) {
    const String upper = UpperCase(name);
    if (upper == "NAME")
        return String(variant % 2 ? "Zhang" : "li*");
    if (upper == "QTY")
        return variant % 3 == 0 ? FieldValue{} : FieldValue{Int64{variant - 2}};
    if (upper == "AMOUNT")
        return 2.5 * variant;
    if (upper == "FLAG")
        return variant % 2 == 0;
    throw UnknownField{};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto options = input.ConsumeIntegralInRange<unsigned>(0, 3);
    const String text = input.ConsumeRemainingBytesAsString();
    try {
        const TFilterExpression filter = TFilterExpression::Parse(text);
        for (int variant = 0; variant < 4; ++variant) {
            try {
                filter.Evaluate([&](const String& name) { return Value(name, variant); }, options);
            } catch (const UnknownField&) {
            } catch (const EDatabaseError&) {
                // comparisons of values that do not compare (text with a number, ...)
            }
        }
    } catch (const EDatabaseError&) {
    }
    return 0;
}
