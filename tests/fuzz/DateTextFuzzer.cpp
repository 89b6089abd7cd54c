// Date texts typed by users and read from files, in the company's layouts. The routines raise
// nothing; a date a writer makes reads back as the same date.
#include "FuzzSupport.h"
#include "foundation/LibStrs.h"

#include <cmath>
#include <fuzzer/FuzzedDataProvider.h>

using namespace platform;
using kovi::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int kind = input.ConsumeIntegralInRange(-1, 6);
    const String sep = input.ConsumeRandomLengthString(3);
    const double when = input.ConsumeFloatingPoint<double>();
    const String text = input.ConsumeRemainingBytesAsString();

    (void)kovi::StrToDateByKind(text, kind, sep);
    (void)kovi::ReformatDateStr(text, kind, sep);
    (void)kovi::YMDToDate(text);
    (void)kovi::IsValidYMD(text);
    (void)kovi::YMDHMSToDateTime(text);
    (void)kovi::DateTimeToStrByKind(kind, sep, when);

    const String written = kovi::DateToStrByKind(kind, sep, when);
    if (!written.empty() && kind >= 1 && kind <= 5 && std::isfinite(when)) {
        // A separator made of digits cannot be told from the date's own.
        bool digitSeparator = !sep.empty() && sep[0] >= '0' && sep[0] <= '9';
        const double date = std::floor(when);
        const TDateTime read =
            kovi::StrToDateByKind(written, kind, sep.substr(0, sep.empty() ? 0 : 1));
        Check(digitSeparator || date < 1 || read == date,
              "the date text \"" + written + "\" does not read back");
    }
    return 0;
}
