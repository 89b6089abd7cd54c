// Format texts from the host's messages and pictures from field definitions, with arguments
// of every kind. A bad directive or argument raises EConvertError; nothing else escapes.
#include "FuzzSupport.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

using namespace platform;

namespace {

// Draws a selector, then a value of that kind. Once the input runs out the provider returns the
// low end of a range, so later arguments become case 0 with the smallest int.
Variant Argument(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return Variant(input.ConsumeIntegral<int>());
    case 1:
        return Variant(input.ConsumeIntegral<Int64>());
    case 2:
        return Variant(input.ConsumeFloatingPoint<double>());
    case 3:
        // The raw scaled integer is drawn directly, so extreme amounts are reached without
        // rounding through a double.
        return Variant(Currency::FromScaled(input.ConsumeIntegral<Int64>()));
    case 4:
        return Variant::FromDateTime(input.ConsumeFloatingPoint<double>());
    case 5:
        return Variant(input.ConsumeBool());
    case 6:
        return Variant::Null();
    default:
        return Variant(input.ConsumeRandomLengthString(16));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int target = input.ConsumeIntegralInRange(0, 2);
    std::vector<Variant> args;
    // The count is drawn independently of the text, so directives can outnumber the arguments or
    // leave some unused.
    for (int count = input.ConsumeIntegralInRange(0, 6); count > 0; --count)
        args.push_back(Argument(input));
    // Drawn even for Format, which ignores it, so the choice of target does not shift the bytes
    // left for the text.
    const double number = input.ConsumeFloatingPoint<double>();
    // Must come last, as it takes all remaining bytes.
    const String text = input.ConsumeRemainingBytesAsString();
    try {
        switch (target) {
        case 0:
            Format(text, args);
            break;
        case 1:
            FormatFloat(text, number);
            break;
        default:
            FormatDateTime(text, number);
            break;
        }
    } catch (const EConvertError&) {
    }
    return 0;
}
