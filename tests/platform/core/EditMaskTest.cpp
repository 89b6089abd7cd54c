/*
 * Checks edit masks in their two roles, laying text out over a pattern and judging single
 * characters typed into it. A mask string holds the pattern, then optionally a flag for keeping
 * literals and the character shown for a blank, separated by semicolons. Positions are counted
 * from zero over the whole pattern, literals included, and the same numbering serves the input
 * rules, the literals and the completeness check. Date and time separators come from the global
 * regional settings.
 */
#include "platform/core/EditMask.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RegionalSettings.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct MaskCase {
    const char* mask;
    const char* text;
    const char* expected;
};

TEST(EditMask, FormatMaskTextPlacesTextAndLiterals) {
    // In "9:30" the typed colon closes the first run, so 9 lands in position 0 and position 1
    // stays blank. With "!" the same run is filled from its end, which gives " 9:30". Blanks
    // within the mask are kept in the expected text, also at its end.
    const MaskCase cases[] = {
        // The masks of the program's fields, empty and filled.
        {"99:99;1; ", "", "  :  "},
        {"99:99;1; ", "09:30", "09:30"},
        {"99:99;1; ", "0930", "09:30"}, // literals missing from the text are supplied
        {"99:99;1; ", "9:30", "9 :30"}, // each run fills its own input positions
        {"9999/99/99;1; ", "", "    /  /  "},
        {"9999/99/99;1; ", "2015/03/01", "2015/03/01"},
        {"9999/99/99;1; ", "2015/3/1", "2015/3 /1 "},
        {"999/99;1; ", "104/03", "104/03"},
        {"###.##%;1; ", "12.50%", "12 .50%"},
        {"9999:99:99;1; ", "0001:02:03", "0001:02:03"},
        {"#;1; ", "", " "},
        {"#;1; ", "5", "5"},
        {"99;1; ", "123", "12"}, // characters beyond the mask are dropped
        // Without saved literals the text is the typed characters alone.
        {"000-0000;0;_", "5551234", "555-1234"},
        {"000-0000;0;_", "55", "55 -    "},
        // "!" takes optional characters from the end.
        {"!999;0; ", "12", " 12"},
        {"!99:99;1; ", "9:30", " 9:30"},
        // Case, escapes, literal blanks, Unicode literals and no mask at all.
        {">LLL<ll", "abCDE", "ABCde"},
        {">L<>l", "ab", "Ab"},
        {"\\0\\9-00", "12", "09-12"},
        {"00_00;0", "1234", "12 34"},
        {"99年99月;1; ", "", "  年  月"},
        {"99年99月;1; ", "12年5月", "12年5 月"},
        {"", "as it is", "as it is"},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(FormatMaskText(c.mask, c.text), c.expected) << c.mask << " / " << c.text;
}

TEST(EditMask, FieldsAndTheEmptyEditText) {
    const TEditMask time("99:99;1; ");
    EXPECT_TRUE(time.SaveLiterals());
    EXPECT_EQ(time.Blank(), " ");
    EXPECT_EQ(time.Length(), 5);
    EXPECT_EQ(time.EmptyEditText(), "  :  ");

    // With no fields after the pattern, literals are kept and the blank is "_".
    const TEditMask underscores("00:00");
    EXPECT_TRUE(underscores.SaveLiterals());
    EXPECT_EQ(underscores.Blank(), "_");
    EXPECT_EQ(underscores.EmptyEditText(), "__:__");

    const TEditMask noSave("00:00;0;*");
    EXPECT_FALSE(noSave.SaveLiterals());
    EXPECT_EQ(noSave.EmptyEditText(), "**:**");
    // The second argument fills the positions the text does not reach: three digits leave the last
    // one as "*".
    EXPECT_EQ(noSave.FormatText("093", "*"), "09:3*");

    EXPECT_TRUE(TEditMask("!99;1; ").Reversed());
    EXPECT_TRUE(TEditMask().IsEmpty());
    // Only an unescaped ';' ends the pattern, so this mask has two positions, the literal ';' and
    // one digit, followed by the fields 1 and #.
    EXPECT_EQ(TEditMask("\\;0;1;#").Length(), 2); // an escaped ';' is a literal
    EXPECT_EQ(TEditMask("\\;0;1;#").EmptyEditText(), ";#");
}

TEST(EditMask, SeparatorsFollowTheRegionalSettings) {
    ScopedRegionalSettings restore;
    RegionalSettings().DateSeparator = '-';
    RegionalSettings().TimeSeparator = '.';
    EXPECT_EQ(FormatMaskText("9999/99/99;1; ", ""), "    -  -  ");
    EXPECT_EQ(FormatMaskText("9999/99/99;1; ", "2015-03-01"), "2015-03-01");
    EXPECT_EQ(FormatMaskText("99:99;1; ", "0930"), "09.30");
}

TEST(EditMask, TextFromTheEditText) {
    // Blank characters come back as spaces, and the literal stays because the middle field is 1.
    // With 0, as on the next line, the colon is dropped: "093 ".
    EXPECT_EQ(TEditMask("99:99;1;_").TextFromEditText("09:3_"), "09:3 ");
    EXPECT_EQ(TEditMask("99:99;0;_").TextFromEditText("09:3_"), "093 ");
    EXPECT_EQ(TEditMask("99:99;1; ").TextFromEditText("  :  "), "  :  ");
    // Without a mask there is no blank character to translate, so the underscore is kept.
    EXPECT_EQ(TEditMask("").TextFromEditText("x_"), "x_");
}

TEST(EditMask, InputRulesPerCharacter) {
    // One position for each kind of rule, so the numbers in the table below are indices into this
    // string, with the literal '-' at 9.
    const TEditMask mask("09#LlAaCc-");
    struct RuleCase {
        int position;
        const char* character;
        bool accepted;
    };
    // Input is judged as one whole character: "汉" counts as one although it takes several bytes,
    // while two digits, an empty string and a byte that is not valid UTF-8 are refused.
    const RuleCase cases[] = {
        {0, "5", true},   {0, "a", false}, {0, "+", false},    {1, "9", true},  {1, " ", false},
        {2, "+", true},   {2, "-", true},  {2, "7", true},     {2, "x", false}, {3, "a", true},
        {3, "汉", true},  {3, "5", false}, {4, "Z", true},     {5, "5", true},  {5, "é", true},
        {5, "-", false},  {6, "x", true},  {7, "-", true},     {7, "汉", true}, {8, " ", true},
        {9, "-", false}, // a literal takes no input
        {0, "55", false}, {0, "", false},  {7, "\xff", false},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(mask.Accepts(c.position, c.character), c.accepted)
            << c.position << " " << c.character;
    EXPECT_TRUE(mask.IsRequired(0));
    EXPECT_FALSE(mask.IsRequired(1));
    EXPECT_TRUE(mask.IsRequired(3));
    EXPECT_TRUE(mask.IsRequired(5));
    EXPECT_TRUE(mask.IsRequired(7));
    EXPECT_FALSE(mask.IsRequired(8));
    EXPECT_TRUE(mask.IsLiteral(9));
    EXPECT_EQ(mask.Literal(9), "-");
    // Position 10 is one past the last and raises instead of answering false.
    EXPECT_THROW(mask.IsLiteral(10), EInvalidOperation);

    const TEditMask cased(">L<L");
    EXPECT_EQ(cased.ConvertCase(0, "a"), "A");
    EXPECT_EQ(cased.ConvertCase(1, "B"), "b");
    // "É" stays as it is even under '<', so the lowering seen for "B" does not extend to it.
    EXPECT_EQ(cased.ConvertCase(1, "É"), "É");
}

TEST(EditMask, CompletenessChecksRequiredPositions) {
    // The result is the index of the first position that fails, or -1. For "09" it is 3, since
    // position 2 is a literal and needs no typing.
    const TEditMask time("00:00;1;_");
    EXPECT_EQ(time.FirstInvalidPosition("09:30"), -1);
    EXPECT_EQ(time.FirstInvalidPosition("09:3_"), 4);
    EXPECT_EQ(time.FirstInvalidPosition("0x:30"), 1);
    EXPECT_EQ(time.FirstInvalidPosition("09"), 3);
    EXPECT_EQ(TEditMask("99:99;1; ").FirstInvalidPosition("  :  "), -1); // all optional
    // An optional position may be blank but not wrong: the letter at 1 fails a digit position.
    EXPECT_EQ(TEditMask("99:99;1; ").FirstInvalidPosition(" a:  "), 1);
}

} // namespace
