// The regional settings the formatting routines read: one process-wide object with the
// defaults of this system. Tests change it through ScopedRegionalSettings, which restores the
// previous settings when it goes out of scope.
#pragma once

#include "platform/core/Types.h"

#include <array>

namespace platform {

struct TFormatSettings {
    char DateSeparator = '/';
    char TimeSeparator = ':';
    String ShortDateFormat = "yyyy/mm/dd";
    String LongDateFormat = "yyyy/mm/dd";
    String ShortTimeFormat = "hh:nn";
    String LongTimeFormat = "hh:nn:ss";
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    String TimeAMString = "AM";
    String TimePMString = "PM";
    std::array<String, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<String, 12> LongMonthNames{"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    // Sunday first.
    std::array<String, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<String, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
    // Money (Format's %m): the symbol, its place for positive amounts (0 "$1", 1 "1$",
    // 2 "$ 1", 3 "1 $") and for negative ones (the classic numbering 0..15, 1 is "-$1").
    String CurrencyString = "$";
    int CurrencyFormat = 0;
    int NegCurrFormat = 1;
    int CurrencyDecimals = 2;
    // Two-digit years read by StrToDate fall within this many years before the current one
    // and the rest of the century after it.
    int TwoDigitYearCenturyWindow = 50;
};

// The settings in force. Not synchronised: they are set up at start and by tests, and read
// afterwards.
TFormatSettings& RegionalSettings();

class ScopedRegionalSettings {
public:
    ScopedRegionalSettings() : saved_(RegionalSettings()) {}
    explicit ScopedRegionalSettings(const TFormatSettings& settings) : saved_(RegionalSettings()) {
        RegionalSettings() = settings;
    }
    ~ScopedRegionalSettings() { RegionalSettings() = saved_; }
    ScopedRegionalSettings(const ScopedRegionalSettings&) = delete;
    ScopedRegionalSettings& operator=(const ScopedRegionalSettings&) = delete;

private:
    TFormatSettings saved_;
};

} // namespace platform
