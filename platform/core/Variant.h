// Variant: the self-describing value that crosses every late-bound boundary (automation calls,
// data packets, property access by name).
//
// Kinds and tags follow the classic numbering (VarType). Texts are UTF-8; "OLE text"
// (varOleStr) and "ANSI text" (varString) are two tags over the same storage so that code
// which treats them differently still can.
//
// Value semantics: copying a Variant copies an array of Variants deeply. A byte array (the form
// data packets travel in) is shared between copies until one of them is written
// (copy-on-write); a span from MutableBytes() stays valid until that variant is next copied,
// assigned or changed. Moving is always cheap and leaves the source empty.
//
// Conversions (As..., VarAsType) follow the classic rules:
//  - empty reads as 0, "", False and date 0; null raises EVariantError on any conversion to a
//    number, text, Boolean or date (VarToStr alone maps null to "");
//  - Boolean reads as -1/0 as a number and as "True"/"False" as text; text reads as a Boolean
//    when it is "True"/"False" (any case) or a number (non-zero is true);
//  - text reads as a number in the fixed "C" format (sign, digits, '.', exponent, surrounding
//    blanks; integers also as $hex or 0xhex); numbers are written with IntToStr/FloatToStr;
//  - a fraction converted to an integer kind rounds half to even (the automation rule), and a
//    value out of the target's range raises;
//  - dates convert to and from text through the regional settings (DateTimeToStr,
//    StrToDateTime), and to and from numbers as days since 1899-12-30;
//  - errors, automation objects and arrays convert to nothing else and raise.
#pragma once

#include "platform/core/Types.h"

#include <compare>
#include <concepts>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class IDispatch;

using TVarType = Word;

inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varDispatch = 0x0009;
inline constexpr TVarType varError = 0x000A;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;

// A fixed-point amount with four decimals, held as the value times 10 000.
struct Currency {
    static constexpr Int64 Scale = 10000;

    Int64 Scaled = 0;

    static constexpr Currency FromScaled(Int64 scaled) { return Currency{scaled}; }
    // Rounds to four decimals, half away from zero; raises EVariantError out of range.
    static Currency FromDouble(double value);
    double ToDouble() const { return static_cast<double>(Scaled) / Scale; }

    friend auto operator<=>(const Currency&, const Currency&) = default;
};

// One dimension of an array: its index runs from LowBound to HighBound, both inclusive
// (HighBound = LowBound - 1 for an empty dimension).
struct VarArrayBound {
    int LowBound = 0;
    int HighBound = -1;
    // 64 bits: an empty array may still span the whole int range in another dimension.
    Int64 ElementCount() const { return Int64{HighBound} - LowBound + 1; }
    friend bool operator==(const VarArrayBound&, const VarArrayBound&) = default;
};

namespace detail {
// The integer types a Variant takes as numbers; characters and bool are no numbers.
template <typename T>
concept VariantInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                         !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
                         !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>;
} // namespace detail

class Variant {
public:
    Variant() noexcept = default;
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    Variant(bool value) : type_(varBoolean), value_(Int64{value ? 1 : 0}) {}
    // Integers take the kind of their C++ type: int8 varShortInt, uint8 varByte, int16
    // varSmallint, uint16 varWord, int32 varInteger, uint32 varLongWord, 64 bits varInt64.
    template <detail::VariantInteger T>
    Variant(T value) : type_(IntegerKindOf<T>()), value_(CheckedInt64(value)) {}
    Variant(float value) : type_(varSingle), value_(double{value}) {}
    Variant(double value) : type_(varDouble), value_(value) {}
    Variant(Currency value) : type_(varCurrency), value_(value.Scaled) {}
    // Texts of the program are ANSI texts (varString); UTF-16 texts are OLE texts.
    Variant(const char* text) : Variant(String(text != nullptr ? text : "")) {}
    Variant(char* text) : Variant(static_cast<const char*>(text)) {}
    Variant(std::string_view text) : Variant(String(text)) {}
    Variant(String text) : type_(varString), value_(std::move(text)) {}
    Variant(const WideString& text);
    Variant(std::shared_ptr<IDispatch> object);
    // A pointer would otherwise become a Boolean.
    Variant(std::nullptr_t) = delete;
    template <typename T> Variant(T*) = delete;

    static Variant Null();
    static Variant FromOleStr(String utf8Text);
    static Variant FromDateTime(TDateTime value);
    static Variant FromError(Cardinal code);
    // A one-dimensional array of varByte [lowBound .. lowBound + size - 1], held compactly.
    static Variant FromBytes(std::vector<Byte> bytes, int lowBound = 0);
    static Variant FromBytes(std::span<const Byte> bytes, int lowBound = 0);

    // The tag, with varArray set for arrays (varArray | element type).
    TVarType Type() const;
    bool IsEmpty() const { return type_ == varEmpty; }
    bool IsNull() const { return type_ == varNull; }
    bool IsArray() const { return type_ == varArray; }
    bool IsByteArray() const;
    bool IsText() const { return type_ == varString || type_ == varOleStr; }
    // One of the integer kinds (not Boolean).
    bool IsInteger() const;
    // A number of any kind: integers, Boolean, floats, currency and dates.
    bool IsNumeric() const;
    void Clear() noexcept;

    // Conversions by the rules above; failures raise EVariantError.
    bool AsBoolean() const;
    int AsInteger() const;
    Int64 AsInt64() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    String AsString() const;
    WideString AsWideString() const;
    std::shared_ptr<IDispatch> AsDispatch() const;
    Cardinal AsError() const;

    // Arrays. Dimensions are numbered from 1, as VarArrayLowBound has them. Indices are
    // checked against the bounds; a wrong index count or an index out of bounds raises.
    int DimCount() const;
    VarArrayBound Bound(int dim) const;
    TVarType ElementType() const;
    // Elements of arrays of Variants (not byte arrays) by reference. The element type of a
    // typed array is kept by SetElement; writes through a reference store what is written.
    Variant& operator[](int index);
    const Variant& operator[](int index) const;
    Variant& At(std::initializer_list<int> indices) { return At(std::span(indices)); }
    const Variant& At(std::initializer_list<int> indices) const { return At(std::span(indices)); }
    Variant& At(std::span<const int> indices);
    const Variant& At(std::span<const int> indices) const;
    // Any array, byte arrays included, by value.
    Variant Element(std::span<const int> indices) const;
    Variant Element(std::initializer_list<int> indices) const {
        return Element(std::span(indices));
    }
    void SetElement(std::span<const int> indices, Variant value);
    void SetElement(std::initializer_list<int> indices, Variant value) {
        SetElement(std::span(indices), std::move(value));
    }
    // Changes the high bound of the last dimension, keeping the elements that remain.
    void Redim(int highBound);

    // The raw bytes of a byte array.
    std::span<const Byte> Bytes() const;
    std::span<Byte> MutableBytes();

    // Equality: empty = empty, null = null, numbers (integers, Booleans as -1/0, floats,
    // currency and dates) by value, texts byte by byte (OLE and ANSI alike), a text and a
    // number by the number the text reads as (raises when it is none), a text and a date by
    // the date the text reads as, errors by code,
    // automation objects by identity, arrays element by element with equal bounds. Empty
    // compares as 0 with a number and as "" with a text. Null equals only null.
    friend bool operator==(const Variant& a, const Variant& b);
    // Order by the same rules; null, errors, automation objects and arrays are unordered
    // (all of <, <=, >, >= are false), and a text that reads as no number against a number
    // raises.
    friend std::partial_ordering operator<=>(const Variant& a, const Variant& b);

private:
    struct ArrayData;
    struct ByteArrayData;
    // An array of Variants is owned by one Variant alone (copies copy it); a byte array is
    // shared until written.
    using Storage = std::variant<std::monostate, Int64, double, String, std::shared_ptr<IDispatch>,
                                 std::shared_ptr<ArrayData>, std::shared_ptr<ByteArrayData>>;

    Variant(TVarType type, Storage value) noexcept;

    template <std::integral T> static constexpr TVarType IntegerKindOf() {
        constexpr bool isSigned = std::is_signed_v<T>;
        if constexpr (sizeof(T) == 1)
            return isSigned ? varShortInt : varByte;
        else if constexpr (sizeof(T) == 2)
            return isSigned ? varSmallint : varWord;
        else if constexpr (sizeof(T) == 4)
            return isSigned ? varInteger : varLongWord;
        else
            return varInt64;
    }
    template <std::integral T> static Int64 CheckedInt64(T value) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(Int64)) {
            if (value > static_cast<T>(std::numeric_limits<Int64>::max()))
                RaiseOverflow();
        }
        return static_cast<Int64>(value);
    }
    [[noreturn]] static void RaiseOverflow();
    [[noreturn]] void RaiseCast(TVarType target) const;

    const ArrayData& Array() const;
    ArrayData& Array();
    std::size_t Offset(const ArrayData& array, std::span<const int> indices) const;
    const ByteArrayData& ByteArray() const;
    int ByteIndex(std::span<const int> indices) const;

    friend Variant VarAsType(const Variant& value, TVarType type);
    friend Variant VarArrayCreate(const std::vector<int>& bounds, TVarType elementType);

    TVarType type_ = varEmpty;
    Storage value_;
};

inline Variant Null() {
    return Variant::Null();
}
inline Variant Unassigned() {
    return Variant();
}

TVarType VarType(const Variant& value);
inline bool VarIsNull(const Variant& value) {
    return value.IsNull();
}
inline bool VarIsEmpty(const Variant& value) {
    return value.IsEmpty();
}
inline bool VarIsArray(const Variant& value) {
    return value.IsArray();
}
int VarArrayDimCount(const Variant& value);
int VarArrayLowBound(const Variant& value, int dim);
int VarArrayHighBound(const Variant& value, int dim);
// Bounds as pairs: {low1, high1, low2, high2, ...}. varByte with one dimension gives a byte
// array; varVariant elements start empty, typed elements start as that type's zero.
Variant VarArrayCreate(const std::vector<int>& bounds, TVarType elementType);
// A one-dimensional array [0 .. n-1] of Variants.
Variant VarArrayOf(std::vector<Variant> values);
// Name and value pairs as they travel: the two-dimensional array [0..1, 0..n-1] with the names
// in row 0 and the values in row 1; empty without pairs.
Variant VarNameValueArray(const std::vector<std::pair<String, Variant>>& pairs);
void VarArrayRedim(Variant& value, int highBound);
// The text of a value; null gives "".
String VarToStr(const Variant& value);
inline Variant VarFromDateTime(TDateTime value) {
    return Variant::FromDateTime(value);
}
inline TDateTime VarToDateTime(const Variant& value) {
    return value.AsDateTime();
}
// The value converted to another kind (varString, varOleStr, varInteger, ...). Arrays keep
// their type only.
Variant VarAsType(const Variant& value, TVarType type);
// The classic name of a kind ("Integer", "String", "Array Variant", ...), as error messages
// show it.
String VarTypeAsText(TVarType type);

} // namespace platform
