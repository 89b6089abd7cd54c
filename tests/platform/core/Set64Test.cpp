/*
 * Checks a set of the integers 0 to 63 through its text form, its operators and a wrapper typed by
 * an enum. Text is parsed into a set, compared with an expected one and written back, so reading
 * and writing are checked against each other as well as against fixed strings.
 */
#include "platform/core/Set64.h"

#include <gtest/gtest.h>
#include <optional>

using namespace platform;

namespace {

// The comparison is exact, so "mon" gets nullopt, which FromString turns into an EConvertError.
std::optional<int> Weekday(std::string_view name) {
    static const char* names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (int i = 0; i < 7; ++i)
        if (name == names[i])
            return i;
    return std::nullopt;
}

TEST(Set64, TextFormRoundTripsAndRejectsStrangers) {
    struct Case {
        const char* text;
        TSet64 set;
        const char* written;
    };
    const Case cases[] = {
        {"[]", {}, "[]"},
        {"", {}, "[]"},
        {"[Mon,Wed]", {1, 3}, "[Mon,Wed]"},
        {" [ Wed , Mon ] ", {1, 3}, "[Mon,Wed]"},
        {"Sat,Sun", {0, 6}, "[Sun,Sat]"},
        {"[Mon,,Mon]", {1}, "[Mon]"},
    };
    static const char* names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TSet64 set = TSet64::FromString(c.text, Weekday);
        EXPECT_EQ(set, c.set);
        // Members are written in ascending order without repeats, so " [ Wed , Mon ] " comes back
        // as "[Mon,Wed]".
        EXPECT_EQ(set.ToString([](int m) { return String(names[m]); }), c.written);
    }
    for (const char* bad : {"[Mon,Funday]", "[Mon", "[mon]"})
        EXPECT_THROW(TSet64::FromString(bad, Weekday), EConvertError) << bad;
    EXPECT_EQ(TSet64::FromString("[0, 63]"), (TSet64{0, 63}));
    EXPECT_THROW(TSet64::FromString("[64]"), EConvertError);
    EXPECT_EQ((TSet64{0, 63}).ToString(), "[0,63]");
}

TEST(Set64, SetAlgebraOverAllSixtyFourMembers) {
    TSet64 a{0, 1, 63};
    const TSet64 b{1, 2};
    EXPECT_EQ(a + b, (TSet64{0, 1, 2, 63}));
    EXPECT_EQ(a - b, (TSet64{0, 63}));
    EXPECT_EQ(a * b, (TSet64{1}));
    EXPECT_TRUE(a.Contains(63));
    // Asking about a number outside 0 to 63 answers false, while Include and Exclude throw for
    // one.
    EXPECT_FALSE(a.Contains(64));
    EXPECT_FALSE(a.Contains(-1));
    EXPECT_EQ(a.Count(), 3);
    EXPECT_THROW(a.Include(64), EListError);
    EXPECT_THROW(a.Exclude(-1), EListError);
    a.Exclude(0).Exclude(1).Exclude(63);
    EXPECT_TRUE(a.Empty());

    enum Color { Red, Green, Blue };
    TSetOf<Color> colors{Red, Blue};
    EXPECT_TRUE(colors.Contains(Blue));
    EXPECT_FALSE(colors.Contains(Green));
    colors += TSetOf<Color>{Green};
    // The enum values 0, 1 and 2 are bit positions.
    EXPECT_EQ(colors.Raw().Bits(), 0b111U);
}

} // namespace
