/*
 * Turns Variants into bytes and back in memory, with no socket involved, and compares the two
 * ends. Encode and Decode wrap WriteVariant and ReadVariant, and ExpectSame walks the results
 * recursively. Objects cross as numbers handed out by a HandleTable, so one table has to serve
 * both directions of a round trip. The malformed cases skip Encode and give handmade bytes to
 * Decode, which must answer with an EFrameError.
 */
#include "platform/remote/VariantWire.h"

#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace {

// Objects travel as the handles of a small table of the test's own.
class HandleTable : public IObjectMarshaller {
public:
    // The handle is the table's size after the insertion, so the first object gets 1 and 0 never
    // stands for an object. An object passed twice gets two handles, and both lead back to it.
    std::uint32_t HandleFor(const std::shared_ptr<IDispatch>& object) override {
        objects.push_back(object);
        return static_cast<std::uint32_t>(objects.size());
    }
    std::shared_ptr<IDispatch> ObjectFor(std::uint32_t handle) override {
        // Zero is refused first, since handle - 1 would otherwise wrap round to a huge index.
        if (handle == 0 || handle > objects.size())
            throw EOleError("unknown handle");
        return objects[handle - 1];
    }
    std::vector<std::shared_ptr<IDispatch>> objects;
};

// Its behaviour does not matter; the tests only need an object whose identity can be compared.
class Dummy : public IDispatch {
public:
    Variant Invoke(const String&, InvokeKind, std::vector<Variant>&) override { return {}; }
};

Bytes Encode(const Variant& value, IObjectMarshaller& objects) {
    WireWriter out;
    WriteVariant(out, value, objects);
    return out.Take();
}

Variant Decode(const Bytes& bytes, IObjectMarshaller& objects) {
    WireReader in(bytes);
    Variant value = ReadVariant(in, objects);
    // ReadVariant stops after one value and does not look further, so it is this call that turns
    // leftover bytes into an error.
    in.ExpectEnd();
    return value;
}

// Same kind, same bounds and the same value, all the way down.
void ExpectSame(const Variant& expected, const Variant& actual, const String& where) {
    // The ASSERT checks return from this function at once, which keeps the later branches from
    // treating one kind of value as another.
    ASSERT_EQ(VarType(expected), VarType(actual)) << where;
    if (expected.IsArray()) {
        ASSERT_EQ(expected.DimCount(), actual.DimCount()) << where;
        ASSERT_EQ(expected.IsByteArray(), actual.IsByteArray()) << where;
        std::vector<int> indices;
        // Dimensions count from 1 while the indices vector counts from 0. Each index starts at its
        // dimension's low bound, which need not be 0.
        for (int dim = 1; dim <= expected.DimCount(); ++dim) {
            ASSERT_EQ(expected.Bound(dim), actual.Bound(dim)) << where;
            indices.push_back(expected.Bound(dim).LowBound);
        }
        if (expected.IsByteArray()) {
            // Byte arrays are compared whole, so the partial walk below does not apply to them.
            EXPECT_TRUE(std::ranges::equal(expected.Bytes(), actual.Bytes())) << where;
            return;
        }
        // Walk the first dimension and the first index of the others: enough to see layout.
        for (int i = expected.Bound(1).LowBound; i <= expected.Bound(1).HighBound; ++i) {
            // Only the first index moves. For Matrix() this compares (1, -1) with its counterpart
            // and then (2, -1), the values "a" and "d". For an empty first dimension the high
            // bound is below the low one and the loop does not run.
            indices[0] = i;
            ExpectSame(expected.Element(indices), actual.Element(indices),
                       where + "[" + std::to_string(i) + "]");
        }
        return;
    }
    if (VarType(expected) == varDispatch) {
        // This compares pointers: the very same object must come back, not an equal one.
        EXPECT_EQ(expected.AsDispatch(), actual.AsDispatch()) << where;
        return;
    }
    if (!expected.IsNull()) {
        EXPECT_TRUE(expected == actual)
            << where << ": " << VarToStr(expected) << " vs " << VarToStr(actual);
    }
}

Variant Matrix() {
    // The bounds come in pairs, rows 1 to 2 and columns -1 to 1. The letters a to f are filled in
    // row by row, so (1, 1) is "c" and (2, -1) is "d", and swapped dimensions would show.
    Variant matrix = VarArrayCreate({1, 2, -1, 1}, varVariant);
    int n = 0;
    for (int row = 1; row <= 2; ++row)
        for (int col = -1; col <= 1; ++col)
            matrix.SetElement({row, col}, Variant(String(1, static_cast<char>('a' + n++))));
    return matrix;
}

} // namespace

TEST(VariantWire, EveryKindSurvivesTheRoundTrip) {
    HandleTable objects;
    const auto object = std::shared_ptr<IDispatch>(std::make_shared<Dummy>());
    // Only the middle of the three elements is set, so the untouched ones have to survive as well.
    Variant typed = VarArrayCreate({0, 2}, varInteger);
    typed.SetElement({1}, Variant(-5));
    Variant nested = VarArrayOf({Variant("outer"), VarArrayOf({Variant(1), Variant::Null()}),
                                 Variant::FromBytes(Bytes{9, 8, 7})});
    // Several numbers are chosen beyond the range of a narrower or signed type: 200 exceeds 127,
    // 60000 exceeds 32767 and 4,000,000,000 exceeds the largest 32-bit signed integer. A lost sign
    // or width would change them.
    const struct {
        const char* name;
        Variant value;
    } cases[] = {
        {"empty", Variant()},
        {"null", Variant::Null()},
        {"shortint", Variant(std::int8_t{-8})},
        {"byte", Variant(std::uint8_t{200})},
        {"smallint", Variant(std::int16_t{-300})},
        {"word", Variant(std::uint16_t{60000})},
        {"integer", Variant(-2'000'000'000)},
        {"longword", Variant(std::uint32_t{4'000'000'000u})},
        {"int64", Variant(std::numeric_limits<Int64>::min())},
        {"single", Variant(1.5f)},
        {"double", Variant(-0.1)},
        {"currency", Variant(Currency::FromScaled(-123456789))},
        {"date", Variant::FromDateTime(45000.75)},
        {"true", Variant(true)},
        {"false", Variant(false)},
        {"ansi text", Variant(String("报表格式 'x'"))},
        {"ole text", Variant::FromOleStr("宽字符")},
        {"empty text", Variant(String())},
        {"error", Variant::FromError(0x80020004u)},
        {"object", Variant(object)},
        {"nil object", Variant(std::shared_ptr<IDispatch>())},
        {"array of six wide strings",
         VarArrayOf({Variant::FromOleStr("27C"), Variant("u"), Variant("c"), Variant("d"),
                     Variant("True"), Variant("False")})},
        {"empty array", VarArrayOf({})},
        {"typed array", typed},
        {"two dimensions with bounds", Matrix()},
        {"nested arrays", nested},
        {"byte array", Variant::FromBytes(Bytes{0, 1, 255}, 5)},
        {"empty byte array", Variant::FromBytes(Bytes{})},
    };
    for (const auto& c : cases)
        ExpectSame(c.value, Decode(Encode(c.value, objects), objects), c.name);
}

TEST(VariantWire, AnEmptyArrayTravelsWhateverItsOtherDimensionsSpan) {
    HandleTable objects;
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    // The first case has sizes 2, 9 and 0, so it holds no elements although two dimensions are not
    // empty. In the second, the last dimension alone spans 2^32 indices, a count that fits in no
    // 32-bit integer, yet the array is still empty and its bounds must come back unchanged.
    const std::vector<int> cases[] = {
        {0, 1, 0, 8, 1, 0},       // the empty dimension after wide ones
        {0, -1, lowest, highest}, // a dimension over the whole int range
    };
    for (const std::vector<int>& bounds : cases) {
        const Variant empty = VarArrayCreate(bounds, varVariant);
        const Variant back = Decode(Encode(empty, objects), objects);
        ASSERT_EQ(back.DimCount(), empty.DimCount());
        for (int dim = 1; dim <= empty.DimCount(); ++dim)
            EXPECT_EQ(back.Bound(dim), empty.Bound(dim)) << "dimension " << dim;
    }
}

TEST(VariantWire, ALargeByteArrayTravelsAsOneBlock) {
    HandleTable objects;
    Bytes packet(1 << 20);
    // The pattern repeats every 251 bytes, which does not divide a power of two, so a block copied
    // to the wrong place would not match by chance.
    for (std::size_t i = 0; i < packet.size(); ++i)
        packet[i] = static_cast<Byte>(i % 251);
    const Bytes encoded = Encode(Variant::FromBytes(packet), objects);
    // The 32 bytes leave room for the type, bounds and length. Writing a type with each element
    // would go far past that.
    EXPECT_LT(encoded.size(), packet.size() + 32);
    EXPECT_TRUE(std::ranges::equal(Decode(encoded, objects).Bytes(), packet));
}

TEST(VariantWire, MalformedPayloadsRaiseFrameErrors) {
    HandleTable objects;
    // Puts the two-byte type in front, low byte first, so that each case spells out only what
    // follows it.
    auto tagged = [](TVarType type, std::initializer_list<Byte> rest) {
        Bytes bytes{static_cast<Byte>(type), static_cast<Byte>(type >> 8)};
        bytes.insert(bytes.end(), rest);
        return bytes;
    };
    Bytes deep;
    for (int i = 0; i < 100; ++i) { // nested one-element arrays of variants
        // Each level takes 12 bytes and announces one element, at bounds 0 to 0, which is the
        // level after it. A short frame of 1200 bytes thus asks for 100 nested reads.
        const Bytes level = tagged(varArray | varVariant, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0});
        deep.insert(deep.end(), level.begin(), level.end());
    }
    // The numbers sit just past a limit or far beyond the data. The out-of-range byte is 256, one
    // above 255; the long text claims 2,147,483,647 bytes and has one; the huge array has bounds 0
    // to 2,147,483,647. A byte block gives its low bound and then its length, so the last case,
    // starting at 2,147,483,647 with 2 bytes, would end one past the largest integer.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"unknown kind", tagged(0x0055, {})},
        {"truncated integer", tagged(varInteger, {1, 2, 3})},
        {"integer out of range", tagged(varByte, {0, 1, 0, 0, 0, 0, 0, 0})},
        {"text longer than the frame", tagged(varString, {0xff, 0xff, 0xff, 0x7f, 'a'})},
        {"billions of elements",
         tagged(varArray | varVariant, {1, 1, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f})},
        {"bounds out of order", tagged(varArray | varVariant, {1, 1, 5, 0, 0, 0, 1, 0, 0, 0})},
        {"no dimensions", tagged(varArray | varVariant, {1, 0})},
        {"byte block of integers", tagged(varArray | varInteger, {0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"nested too deeply", deep},
        // An empty byte block whose low bound is the smallest integer: its high bound, one
        // below, exists in no integer.
        {"empty byte block below the integers",
         tagged(varArray | varByte, {0, 0, 0, 0, 0x80, 0, 0, 0, 0})},
        {"byte block past the integers",
         tagged(varArray | varByte, {0, 0xff, 0xff, 0xff, 0x7f, 2, 0, 0, 0, 1, 2})},
    };
    // The exception type matters as much as the refusal: an allocation failure or an EOleError
    // would fail the case too.
    for (const auto& c : cases)
        EXPECT_THROW(Decode(c.bytes, objects), EFrameError) << c.name;
    // A well-formed value followed by stray bytes is refused by the message reader.
    Bytes trailing = Encode(Variant(1), objects);
    // One zero byte is enough: the integer is read in full, and then the check for the end in
    // Decode throws.
    trailing.push_back(0);
    EXPECT_THROW(Decode(trailing, objects), EFrameError);
}
