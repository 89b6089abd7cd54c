/*
 * Checks the Variant value type from outside: which tag a value carries, how it converts, compares
 * and indexes, and what its copies share. Two tests walk tables of cases, where a new rule is one
 * more row; the others build a value step by step and check it after each change. VarType gives
 * the tag of a result, VarToStr or AsString its text, and a refused operation shows as
 * EVariantError. Conversions between dates and text read the global regional settings, so the one
 * test that changes them does it under a scope object.
 */
#include "platform/core/Variant.h"

#include "platform/core/DateTime.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Exceptions.h"
#include "platform/core/RegionalSettings.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace {

// A value and the tag its constructor must give it. The name only labels a failed expectation,
// since the loop goes on to the next case after a failure.
struct TagCase {
    const char* name;
    Variant value;
    TVarType type;
};

TEST(Variant, ConstructorsTakeTheClassicTags) {
    // The C++ type of the argument picks the tag, so the braces matter: a plain -3 is an int and
    // would give varInteger, while std::int8_t{-3} gives varShortInt. Arrays carry two parts in
    // one tag, varArray combined with the tag of their elements.
    const TagCase cases[] = {
        {"default", Variant(), varEmpty},
        {"null", Null(), varNull},
        {"bool", Variant(true), varBoolean},
        {"int8", Variant(std::int8_t{-3}), varShortInt},
        {"uint8", Variant(Byte{200}), varByte},
        {"int16", Variant(std::int16_t{-300}), varSmallint},
        {"uint16", Variant(Word{60000}), varWord},
        {"int", Variant(7), varInteger},
        {"uint32", Variant(Cardinal{4000000000u}), varLongWord},
        {"int64", Variant(Int64{1} << 40), varInt64},
        {"float", Variant(1.5f), varSingle},
        {"double", Variant(1.5), varDouble},
        {"currency", Variant(Currency::FromScaled(12345)), varCurrency},
        {"date", Variant::FromDateTime(45000.5), varDate},
        {"literal", Variant("abc"), varString},
        {"wide", Variant(WideString(u"abc")), varOleStr},
        {"ole", Variant::FromOleStr("abc"), varOleStr},
        {"error", Variant::FromError(0x80020004u), varError},
        {"array", VarArrayOf({1, "a"}), varArray | varVariant},
        {"bytes", Variant::FromBytes(std::vector<Byte>{1, 2}), varArray | varByte},
    };
    for (const TagCase& c : cases)
        EXPECT_EQ(VarType(c.value), c.type) << c.name;
    // All bits set is 18446744073709551615, above the largest Int64, 9223372036854775807. The
    // constructor has to raise here, because storing the bits as signed would silently turn the
    // value into -1.
    EXPECT_THROW(Variant(~std::uint64_t{0}), EVariantError);
}

// One conversion of one value: the expected text of the result, or a failure.
struct ConversionCase {
    Variant value;
    // The result must carry exactly this tag, so the right text under another tag still fails.
    TVarType target;
    const char* expected; // nullptr: raises EVariantError
};

TEST(Variant, ConversionsFollowTheClassicRules) {
    // Some numbers behind the rows: a leading $ marks hexadecimal, so "$FF" is 15 * 16 + 15 = 255.
    // 2.5 and 3.5 both lie halfway and go to the even neighbours 2 and 4. Currency counts
    // ten-thousandths, so -1234500 is -123.45 and 1.23456 is cut to four decimals as 1.2346. Dates
    // are day numbers, 42064 being 2015/03/01. The lowest Int64 is written as a subtraction
    // because its digits without the sign do not fit a signed literal.
    const ConversionCase cases[] = {
        // Empty reads as zero, "" and False.
        {Variant(), varInteger, "0"},
        {Variant(), varString, ""},
        {Variant(), varBoolean, "False"},
        // Null converts to nothing.
        {Null(), varString, nullptr},
        {Null(), varOleStr, nullptr},
        {Null(), varInteger, nullptr},
        {Null(), varDouble, nullptr},
        {Null(), varBoolean, nullptr},
        {Null(), varDate, nullptr},
        // Booleans as -1/0 and as text.
        {Variant(true), varInteger, "-1"},
        {Variant(false), varInteger, "0"},
        {Variant(true), varDouble, "-1"},
        {Variant(true), varString, "True"},
        {Variant(false), varOleStr, "False"},
        // Text to Boolean: the words in any case, or a number.
        {Variant("true"), varBoolean, "True"},
        {Variant(" FALSE "), varBoolean, "False"},
        {Variant("0"), varBoolean, "False"},
        {Variant("2.5"), varBoolean, "True"},
        {Variant("yes"), varBoolean, nullptr},
        // Text to numbers in the "C" format, regardless of the regional settings.
        {Variant(" 42 "), varInteger, "42"},
        {Variant("-17"), varSmallint, "-17"},
        {Variant("$FF"), varInteger, "255"},
        {Variant("2.5"), varInteger, "2"},
        {Variant("3.5"), varInteger, "4"},
        {Variant("1e3"), varDouble, "1000"},
        {Variant("1,5"), varDouble, nullptr},
        {Variant("12abc"), varInteger, nullptr},
        {Variant(""), varInteger, nullptr},
        {Variant("True"), varInteger, "-1"},
        // Floats to integers round half to even; out of range raises.
        {Variant(2.5), varInteger, "2"},
        {Variant(-2.5), varInteger, "-2"},
        {Variant(2.6), varByte, "3"},
        {Variant(300), varByte, nullptr},
        {Variant(-1), varWord, nullptr},
        {Variant(70000), varSmallint, nullptr},
        {Variant(1e300), varInt64, nullptr},
        {Variant(Int64{1} << 40), varInteger, nullptr},
        // Numbers to text: integers, 15 significant digits, currency up to four decimals.
        {Variant(Int64{-9223372036854775807LL - 1}), varString, "-9223372036854775808"},
        {Variant(0.1 + 0.2), varString, "0.3"},
        {Variant(1.0 / 3), varString, "0.333333333333333"},
        {Variant(1e20), varString, "1E20"},
        {Variant(1.5f), varString, "1.5"},
        {Variant(Currency::FromScaled(-1234500)), varString, "-123.45"},
        {Variant(1.23456), varCurrency, "1.2346"},
        {Variant("7.5"), varCurrency, "7.5"},
        // Dates through the regional settings, and as numbers.
        {Variant::FromDateTime(EncodeDate(2015, 3, 1)), varString, "2015/03/01"},
        {Variant::FromDateTime(EncodeDate(2015, 3, 1) + EncodeTime(13, 5, 9, 0)), varString,
         "2015/03/01 13:05:09"},
        {Variant("2015/03/01"), varDate, "2015/03/01"},
        {Variant("2015/03/01"), varDouble, nullptr},
        {Variant(42064), varDate, "2015/03/01"},
        {Variant("2015/02/30"), varDate, nullptr},
        {Variant::FromDateTime(1e7), varString, nullptr},
        // Errors, automation objects and arrays convert to nothing else.
        {Variant::FromError(5), varInteger, nullptr},
        {Variant::FromError(5), varString, nullptr},
        {VarArrayOf({1}), varString, nullptr},
        {VarArrayOf({1}), varInteger, nullptr},
        {Variant(std::shared_ptr<IDispatch>()), varString, nullptr},
    };
    for (const ConversionCase& c : cases) {
        // The label names only the two tags, so rows with the same pair share it, such as all
        // those from text to varInteger.
        const String label = VarTypeAsText(VarType(c.value)) + " to " + VarTypeAsText(c.target);
        // Failure rows leave the loop here, so the null pointer never reaches the text comparison
        // below.
        if (c.expected == nullptr) {
            EXPECT_THROW(VarAsType(c.value, c.target), EVariantError) << label;
            continue;
        }
        // An exception that escaped would end the test at the first bad row. Caught here, it
        // becomes one failure and the remaining rows still run.
        try {
            const Variant converted = VarAsType(c.value, c.target);
            EXPECT_EQ(VarType(converted), c.target) << label;
            // The text is taken from the converted value, not from the source: "2.5" to varInteger
            // is rounded first and then reads "2".
            EXPECT_EQ(VarToStr(converted), c.expected) << label;
        } catch (const Exception& e) {
            ADD_FAILURE() << label << " raised " << e.ClassName() << ": " << e.Message;
        }
    }
}

TEST(Variant, VarToStrMapsNullToEmptyTextButAsStringRaises) {
    EXPECT_EQ(VarToStr(Null()), "");
    EXPECT_EQ(VarToStr(Variant()), "");
    // This check is what notices a missing exception. The try block after it calls AsString again
    // only to read the message, and would pass quietly if nothing were thrown.
    EXPECT_THROW(Null().AsString(), EVariantError);
    try {
        (void)Null().AsString();
    } catch (const EVariantError& e) {
        EXPECT_EQ(e.Message, "Could not convert variant of type (Null) into type (String)");
    }
}

// The two text tags are kept apart by VarType and VarAsType, while equality looks through them at
// the text. The same characters must also survive the way between UTF-8 and UTF-16.
TEST(Variant, TextTagsStayApartOverTheSameText) {
    const Variant ansi("汉字");
    const Variant ole = Variant::FromOleStr("汉字");
    EXPECT_EQ(VarType(ansi), varString);
    EXPECT_EQ(VarType(ole), varOleStr);
    EXPECT_EQ(ansi, ole);
    EXPECT_EQ(ole.AsWideString(), u"汉字");
    EXPECT_EQ(VarType(VarAsType(ole, varString)), varString);
    // U+00E9 is a single UTF-16 unit but two bytes in UTF-8, C3 A9, so this fails if units are
    // merely narrowed to bytes.
    EXPECT_EQ(Variant(WideString(u"\u00e9")).AsString(), "\xc3\xa9");
}

TEST(Variant, DateTextFollowsTheRegionalSettings) {
    // Has to stand before the changes. The settings are global, and the conversion table above
    // expects dates with the year first and slashes, so changes that outlived this test could
    // break it.
    ScopedRegionalSettings restore;
    RegionalSettings().DateSeparator = '-';
    // The slashes in the format stand for the date separator, not for themselves: with '-' set,
    // the text comes out as 29-02-2024.
    RegionalSettings().ShortDateFormat = "dd/mm/yyyy";
    const Variant date = Variant::FromDateTime(EncodeDate(2024, 2, 29));
    EXPECT_EQ(date.AsString(), "29-02-2024");
    // Reading follows the same field order as writing, so 01-03 is the first of March and not the
    // third of January.
    EXPECT_EQ(Variant("01-03-2024").AsDateTime(), EncodeDate(2024, 3, 1));
}

TEST(Variant, OneDimensionalArraysHaveBoundsAndCheckedIndices) {
    // Bounds are given as low and high for each dimension, both inclusive, so {1, 3} makes three
    // elements. They start out Empty.
    Variant array = VarArrayCreate({1, 3}, varVariant);
    EXPECT_TRUE(VarIsArray(array));
    EXPECT_EQ(VarArrayDimCount(array), 1);
    EXPECT_EQ(VarArrayLowBound(array, 1), 1);
    EXPECT_EQ(VarArrayHighBound(array, 1), 3);
    EXPECT_TRUE(VarIsEmpty(array[2]));
    array[1] = "one";
    array[3] = 3;
    EXPECT_EQ(array[1].AsString(), "one");
    EXPECT_THROW(array[0], EVariantError);
    EXPECT_THROW(array[4], EVariantError);
    // Dimensions are counted from 1, whatever the bounds of the elements are. Asking for one the
    // array lacks raises, as does passing more indices than it has dimensions.
    EXPECT_THROW(VarArrayLowBound(array, 2), EVariantError);
    EXPECT_THROW(array.At({1, 1}), EVariantError);

    // An empty array has a high bound one below its low bound, so a loop from low to high runs
    // zero times without a special case.
    const Variant empty = VarArrayOf({});
    EXPECT_EQ(VarArrayLowBound(empty, 1), 0);
    EXPECT_EQ(VarArrayHighBound(empty, 1), -1);
    // A bound without its partner is refused, and so is a high bound of 1 under a low bound of 3.
    EXPECT_THROW(VarArrayCreate({0}, varVariant), EVariantError);
    EXPECT_THROW(VarArrayCreate({3, 1}, varVariant), EVariantError);
    // For a value that is no array the dimension count is 0 and not an error, so it can be asked
    // of any variant first.
    EXPECT_EQ(VarArrayDimCount(Variant(5)), 0);
}

TEST(Variant, NameValuePairsTravelAsTwoDimensionalArrays) {
    // Row 0 the names, row 1 the values: [0..1, 0..n-1].
    const std::vector<std::pair<String, Variant>> pairs = {
        {"MA001", "A01"}, {"MA002", 12}, {"MA003", Null()}};
    // Three pairs give the bounds {0, 1, 0, 2}, two rows of three columns. The size is cast before
    // 1 is taken off, since unsigned arithmetic would wrap around for an empty list.
    Variant array = VarArrayCreate({0, 1, 0, static_cast<int>(pairs.size()) - 1}, varVariant);
    for (int j = 0; j < static_cast<int>(pairs.size()); ++j) {
        array.At({0, j}) = pairs[static_cast<std::size_t>(j)].first;
        array.At({1, j}) = pairs[static_cast<std::size_t>(j)].second;
    }
    EXPECT_EQ(VarArrayDimCount(array), 2);
    EXPECT_EQ(VarArrayHighBound(array, 1), 1);
    EXPECT_EQ(VarArrayHighBound(array, 2), 2);
    EXPECT_EQ(array.At({0, 1}).AsString(), "MA002");
    EXPECT_EQ(array.At({1, 1}).AsInteger(), 12);
    // A Null stored as an element stays Null and does not turn into the Empty that new elements
    // hold.
    EXPECT_TRUE(VarIsNull(array.At({1, 2})));
    EXPECT_THROW(array.At({2, 0}), EVariantError);
    // One index is not enough for two dimensions; it raises and does not yield a whole row.
    EXPECT_THROW(array[0], EVariantError);
}

TEST(Variant, ArraysNestAndCopyDeeply) {
    Variant inner = VarArrayOf({"x", VarArrayOf({1, 2})});
    Variant outer = VarArrayOf({inner, "tail"});
    Variant copy = outer;
    // The path goes through both levels: element 0 is the inner array, its element 1 is {1, 2},
    // and element 0 of that is 1. Writing at this depth must leave the array it was copied from
    // alone.
    copy[0][1][0] = 99;
    EXPECT_EQ(outer[0][1][0].AsInteger(), 1);
    EXPECT_EQ(copy[0][1][0].AsInteger(), 99);
    EXPECT_FALSE(copy == outer);
    copy[0][1][0] = 1;
    // With the old number put back the two are equal again, so equality goes by content at every
    // level and not by identity.
    EXPECT_EQ(copy, outer);
    // Assigning an element's own content over the array keeps it valid.
    outer = outer[0];
    EXPECT_EQ(outer[0].AsString(), "x");
    Variant moved = std::move(outer);
    // A moved-from variant is Empty and may be used as such. The content, "x" and the nested pair,
    // is now in the other one, hence its high bound of 1.
    EXPECT_TRUE(VarIsEmpty(outer)); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(VarArrayHighBound(moved, 1), 1);
}

TEST(Variant, TypedArraysStartAtZeroAndKeepTheirType) {
    // With an element type given, even untouched elements carry that tag, where those of a
    // varVariant array are Empty.
    Variant texts = VarArrayCreate({0, 1}, varOleStr);
    EXPECT_EQ(VarType(texts), varArray | varOleStr);
    EXPECT_EQ(VarType(texts[0]), varOleStr);
    // SetElement converts to the element type before storing, so the integer 5 becomes the text
    // "5". A value that cannot be converted, such as "x" for an integer array, raises.
    texts.SetElement({1}, 5);
    EXPECT_EQ(VarType(texts[1]), varOleStr);
    EXPECT_EQ(texts[1].AsString(), "5");
    Variant numbers = VarArrayCreate({0, 0}, varInteger);
    EXPECT_THROW(numbers.SetElement({0}, "x"), EVariantError);
}

TEST(Variant, RedimKeepsTheElementsThatRemain) {
    Variant grid = VarArrayCreate({0, 1, 0, 1}, varVariant);
    grid.At({0, 0}) = "a";
    grid.At({1, 1}) = "d";
    // Moves only the high bound of the last dimension, here from 1 to 2. Elements must keep their
    // index pairs, not their places in a flat list: {1, 1} is fourth of four row by row, and that
    // fourth place would become {1, 0} with three columns.
    VarArrayRedim(grid, 2);
    EXPECT_EQ(VarArrayHighBound(grid, 2), 2);
    EXPECT_EQ(grid.At({0, 0}).AsString(), "a");
    EXPECT_EQ(grid.At({1, 1}).AsString(), "d");
    EXPECT_TRUE(VarIsEmpty(grid.At({1, 2})));
    // A high bound of 0 leaves one column, so {1, 1} no longer exists.
    VarArrayRedim(grid, 0);
    EXPECT_THROW(grid.At({1, 1}), EVariantError);
}

TEST(Variant, ByteArraysAreCompactAndSharedUntilWritten) {
    std::vector<Byte> packet(1 << 20, 7);
    // Taken before the move. Moving a vector hands over its buffer, so comparing against this
    // address later tells a shared buffer from a copied one.
    const Byte* storage = packet.data();
    Variant data = Variant::FromBytes(std::move(packet));
    EXPECT_EQ(data.Bytes().data(), storage); // moved in, not copied
    EXPECT_TRUE(data.IsByteArray());
    EXPECT_EQ(VarArrayHighBound(data, 1), (1 << 20) - 1);

    Variant copy = data;
    EXPECT_EQ(copy.Bytes().data(), storage);
    // Asking for writable bytes is the moment at which the copy gets a buffer of its own. Up to
    // here both variants read the same megabyte, and afterwards the first one still holds the 7 it
    // had.
    copy.MutableBytes()[0] = 1;
    EXPECT_NE(copy.Bytes().data(), storage);
    EXPECT_EQ(data.Bytes()[0], 7);
    EXPECT_EQ(copy.Element({0}).AsInteger(), 1);
    EXPECT_EQ(VarType(copy.Element({0})), varByte);

    // The first variant kept the original buffer through the write above, and moving it passes on
    // that same buffer.
    Variant moved = std::move(data);
    EXPECT_EQ(moved.Bytes().data(), storage);

    Variant created = VarArrayCreate({0, 2}, varByte);
    EXPECT_TRUE(created.IsByteArray());
    created.SetElement({2}, 255);
    EXPECT_EQ(created.Bytes()[2], 255);
    // A byte ends at 255, so 256 raises instead of wrapping to 0.
    EXPECT_THROW(created.SetElement({2}, 256), EVariantError);
    EXPECT_THROW(created.SetElement({3}, 1), EVariantError);
    // Index 0 is within the bounds, yet brackets raise on a byte array. Single bytes are read with
    // Element and written with SetElement or MutableBytes.
    EXPECT_THROW(created[0], EVariantError);
    EXPECT_THROW(Variant(5).Bytes(), EVariantError);
    EXPECT_THROW(VarArrayOf({1}).MutableBytes(), EVariantError);
    // New byte arrays are filled with zeros, and the refused writes above have changed nothing.
    EXPECT_EQ(created, Variant::FromBytes(std::vector<Byte>{0, 0, 255}));
    // The bounds of a byte array are integers, the high bound of an empty one too.
    EXPECT_THROW(Variant::FromBytes(std::vector<Byte>{}, std::numeric_limits<int>::min()),
                 EVariantError);
    // The second argument is the low bound, and the high bound is low + size - 1. One byte at the
    // lowest int fits, with both bounds equal, while an empty array there would need a high bound
    // one below the int range.
    EXPECT_EQ(Variant::FromBytes(std::vector<Byte>{1}, std::numeric_limits<int>::min()).Bound(1),
              (VarArrayBound{std::numeric_limits<int>::min(), std::numeric_limits<int>::min()}));
    EXPECT_EQ(Variant::FromBytes(std::vector<Byte>{1}, std::numeric_limits<int>::max()).Bound(1),
              (VarArrayBound{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}));
    // Two bytes from the highest int would end one past it, so the sum has to be checked before it
    // overflows.
    EXPECT_THROW(Variant::FromBytes(std::vector<Byte>{1, 2}, std::numeric_limits<int>::max()),
                 EVariantError);
}

// Returns the name it was called by and overwrites the first argument, so a caller can see that
// both the name and the argument list got through.
class EchoObject : public IDispatch {
public:
    Variant Invoke(const String& name, InvokeKind, std::vector<Variant>& args) override {
        // A call without arguments is valid, and there is no first element to write to then.
        if (!args.empty())
            args[0] = "written back";
        return name;
    }
};

TEST(Variant, HoldsAutomationObjectsByReference) {
    const auto object = std::make_shared<EchoObject>();
    const Variant held(object);
    EXPECT_EQ(VarType(held), varDispatch);
    EXPECT_EQ(held.AsDispatch(), object);
    EXPECT_EQ(held, Variant(object));
    // Objects compare by identity: a second one of the same class is not equal.
    EXPECT_FALSE(held == Variant(std::make_shared<EchoObject>()));
    std::vector<Variant> args{1};
    EXPECT_EQ(held.AsDispatch()->Invoke("Ping", InvokeKind::Method, args).AsString(), "Ping");
    // The argument list goes in by reference, which is how an automation call hands back values
    // besides its result.
    EXPECT_EQ(args[0].AsString(), "written back");
    // Empty reads as a null object pointer instead of raising, so callers have to check before
    // they invoke.
    EXPECT_EQ(Variant().AsDispatch(), nullptr);
}

TEST(Variant, ComparisonRules) {
    // Numbers of any kind by value.
    EXPECT_EQ(Variant(2), Variant(2.0));
    // True counts as -1, not 1, the same number its conversion to an integer gives.
    EXPECT_EQ(Variant(true), Variant(-1));
    EXPECT_EQ(Variant(Currency::FromScaled(15000)), Variant(1.5));
    EXPECT_LT(Variant(Int64{9007199254740993LL}), Variant(Int64{9007199254740994LL}));
    // Texts byte by byte, with case.
    EXPECT_EQ(Variant("abc"), Variant::FromOleStr("abc"));
    // 'A' is 65 and 'a' is 97, so capitals sort first.
    EXPECT_LT(Variant("ABC"), Variant("abc"));
    // Text against number by the number.
    EXPECT_EQ(Variant("10"), Variant(10));
    // As texts "10" would come before "9", because '1' is less than '9'. Greater is right only if
    // the text is read as a number.
    EXPECT_GT(Variant("10"), Variant(9));
    // A text that is no number makes the comparison raise; it does not count as unequal.
    EXPECT_THROW((void)(Variant("ten") == Variant(10)), EVariantError);
    // Empty is 0 or "".
    EXPECT_EQ(Variant(), Variant(0));
    EXPECT_EQ(Variant(), Variant(""));
    EXPECT_EQ(Variant(), Variant());
    // Null equals only null and is unordered.
    EXPECT_EQ(Null(), Null());
    EXPECT_FALSE(Null() == Variant());
    EXPECT_FALSE(Null() == Variant(0));
    EXPECT_FALSE(Null() < Variant(1));
    // Both < and >= are false against Null, so neither may be written as the negation of the
    // other.
    EXPECT_FALSE(Null() >= Variant(1));
    // Arrays by element and bounds.
    EXPECT_EQ(VarArrayOf({1, "a"}), VarArrayOf({1.0, "a"}));
    // Both arrays have one element, but the bounds are 0..0 and 1..1.
    EXPECT_FALSE(VarArrayOf({1}) == VarArrayCreate({1, 1}, varVariant));
    EXPECT_EQ(Variant::FromError(3), Variant::FromError(3));
    EXPECT_THROW(Variant::FromError(3).AsInt64(), EVariantError);
    // A text against a date by the date it reads as.
    EXPECT_EQ(Variant::FromDateTime(EncodeDate(2015, 3, 1)), Variant("2015/03/01"));
    EXPECT_LT(Variant::FromDateTime(EncodeDate(2015, 3, 1)), Variant("2015/03/02"));
    // An error code and a number with the same digits are unequal. The comparison answers without
    // raising, although reading the error as a number does raise.
    EXPECT_FALSE(Variant::FromError(3) == Variant(3));
}

} // namespace
