/*
 * Implements a value that carries its type at run time, with its conversions, arrays and
 * comparison. A type tag says how to read the storage: integers, booleans, scaled currency and
 * error codes share an Int64, floating-point numbers and dates a double, both string types UTF-8
 * text. VarAsType converts by calling the As functions and tagging the result, and typed array
 * elements pass through it too. One-dimensional byte arrays have a compact form of their own,
 * which copies share until one is written; other arrays are copied in full. Comparison first sorts
 * both values into classes, then picks a common form to compare in.
 */
#include "platform/core/Variant.h"

#include "platform/core/DateTime.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/StringUtils.h"
#include "platform/core/UnicodeText.h"

#include <cmath>
#include <optional>
#include <utility>

namespace platform {

// Elements holds the product of all dimension sizes, stored with the last index running fastest.
// Offset and Redim both rely on this layout.
struct Variant::ArrayData {
    TVarType ElementType = varVariant;
    std::vector<VarArrayBound> Bounds;
    std::vector<Variant> Elements;
};

// The high bound is not stored but follows from LowBound and the number of bytes. Copies of a
// Variant share one instance, so writing goes through MutableBytes.
struct Variant::ByteArrayData {
    int LowBound = 0;
    std::vector<Byte> Bytes;
};

namespace {

// Booleans, currency and error codes are also stored as Int64 but are left out here, because their
// stored number is not their plain integer value.
bool IsIntegerKind(TVarType type) {
    switch (type) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

// These are the types stored as a double. A Single is widened for storage and keeps its own tag.
bool IsFloatKind(TVarType type) {
    return type == varSingle || type == varDouble || type == varDate;
}

struct IntegerRange {
    Int64 Min;
    Int64 Max;
};

// The default covers varInt64, whose range is that of the storage itself. Callers check
// IsIntegerKind first.
IntegerRange RangeOf(TVarType type) {
    switch (type) {
    case varShortInt:
        return {-128, 127};
    case varByte:
        return {0, 255};
    case varSmallint:
        return {-32768, 32767};
    case varWord:
        return {0, 65535};
    case varInteger:
        return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    case varLongWord:
        return {0, std::numeric_limits<std::uint32_t>::max()};
    default:
        return {std::numeric_limits<Int64>::min(), std::numeric_limits<Int64>::max()};
    }
}

// The value new elements of a typed array start with.
Variant BlankElement(TVarType elementType) {
    // Converting an Empty value yields the natural blank: 0, False, an empty text or a null
    // object. Error needs its own case above that call, because AsError accepts nothing but an
    // error value.
    if (elementType == varVariant)
        return Variant();
    if (elementType == varError)
        return Variant::FromError(0);
    return VarAsType(Variant(), elementType);
}

[[noreturn]] void RaiseInvalidArray(const char* what) {
    throw EVariantError(String("Invalid variant array operation: ") + what);
}

// Rounds half to even, as the automation conversions do; raises when the result is no Int64.
Int64 RoundToInt64(double value) {
    // With the default rounding mode 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2. The range test
    // below is written as a negation so that NaN, which fails both comparisons, raises as well.
    const double rounded = std::nearbyint(value);
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        throw EVariantError("Variant overflow");
    return static_cast<Int64>(rounded);
}

// A text read as a number: an integer, "True"/"False" as -1/0, or a floating-point number.
struct TextNumber {
    bool IsInteger = false;
    Int64 Integer = 0;
    double Real = 0;
};

// Tries the integer form first, so that a large whole number keeps all its digits instead of
// passing through a double. The result is nullopt when no form fits, and the caller then raises
// the cast error for its own target type.
std::optional<TextNumber> ReadTextNumber(const String& text) {
    const String trimmed = Trim(text);
    TextNumber number;
    number.IsInteger = true;
    if (TryStrToInt64(trimmed, number.Integer))
        return number;
    if (SameText(trimmed, "True") || SameText(trimmed, "False")) {
        number.Integer = SameText(trimmed, "True") ? -1 : 0;
        return number;
    }
    number.IsInteger = false;
    if (TryStrToFloat(trimmed, number.Real))
        return number;
    return std::nullopt;
}

} // namespace

// --- Construction and lifetime -----------------------------------------------------------

Variant::Variant(TVarType type, Storage value) noexcept : type_(type), value_(std::move(value)) {
}

// An array of variants is copied element by element, nested arrays included, so changing the copy
// leaves the source alone. For the other kinds the held value is copied, which for byte arrays and
// objects means sharing the pointer.
Variant::Variant(const Variant& other) : type_(other.type_) {
    if (const auto* array = std::get_if<std::shared_ptr<ArrayData>>(&other.value_))
        value_ = std::make_shared<ArrayData>(**array);
    else
        std::visit(
            [this](const auto& held) {
                using T = std::decay_t<decltype(held)>;
                if constexpr (!std::is_same_v<T, std::shared_ptr<ArrayData>>)
                    value_ = held;
            },
            other.value_);
}

// The source becomes a proper Empty value. Moving the storage alone would leave its old
// alternative in place, for instance a null array pointer that later calls would dereference.
Variant::Variant(Variant&& other) noexcept
    : type_(std::exchange(other.type_, varEmpty)), value_(std::move(other.value_)) {
    other.value_ = std::monostate{};
}

// Builds the full copy before touching this value, so a failed allocation leaves it unchanged, and
// the source may be an element of this very array.
Variant& Variant::operator=(const Variant& other) {
    if (this != &other)
        *this = Variant(other);
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        // The source may live inside this value (an element of this array): take it first.
        Storage taken = std::move(other.value_);
        const TVarType takenType = std::exchange(other.type_, varEmpty);
        // The source must be emptied before value_ is replaced, since that replacement may destroy
        // the array the source lives in.
        other.value_ = std::monostate{};
        value_ = std::move(taken);
        type_ = takenType;
    }
    return *this;
}

Variant::~Variant() = default;

// Wide text is kept as UTF-8 like any other text; the varOleStr tag alone records that it came in
// wide.
Variant::Variant(const WideString& text) : type_(varOleStr), value_(Utf16ToUtf8(text)) {
}

Variant::Variant(std::shared_ptr<IDispatch> object)
    : type_(varDispatch), value_(std::move(object)) {
}

Variant Variant::Null() {
    return Variant(varNull, std::monostate{});
}

Variant Variant::FromOleStr(String utf8Text) {
    return Variant(varOleStr, std::move(utf8Text));
}

Variant Variant::FromDateTime(TDateTime value) {
    return Variant(varDate, value);
}

// The code is widened without sign, so AsError gets the same 32 bits back.
Variant Variant::FromError(Cardinal code) {
    return Variant(varError, Int64{code});
}

// Takes over the bytes as an array starting at lowBound: five bytes from 0 have bounds 0 to 4, and
// no bytes from 0 have bounds 0 to -1.
Variant Variant::FromBytes(std::vector<Byte> bytes, int lowBound) {
    // Both bounds must be integers, the high one too when it is one below the low one.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        static_cast<Int64>(lowBound) + static_cast<Int64>(bytes.size()) - 1 >
            std::numeric_limits<int>::max() ||
        (bytes.empty() && lowBound == std::numeric_limits<int>::min()))
        RaiseInvalidArray("bounds out of range");
    auto data = std::make_shared<ByteArrayData>();
    data->LowBound = lowBound;
    data->Bytes = std::move(bytes);
    return Variant(varArray, std::move(data));
}

Variant Variant::FromBytes(std::span<const Byte> bytes, int lowBound) {
    return FromBytes(std::vector<Byte>(bytes.begin(), bytes.end()), lowBound);
}

void Variant::Clear() noexcept {
    type_ = varEmpty;
    value_ = std::monostate{};
}

// --- Kinds ----------------------------------------------------------------------------------

TVarType Variant::Type() const {
    // The tag of an array is plain varArray; the element type is added from the data. A byte array
    // therefore reports varArray | varByte.
    if (type_ != varArray)
        return type_;
    return varArray | ElementType();
}

bool Variant::IsByteArray() const {
    return std::holds_alternative<std::shared_ptr<ByteArrayData>>(value_);
}

bool Variant::IsInteger() const {
    return IsIntegerKind(type_);
}

// Booleans and dates count as numbers here, which puts them in the numeric class when values are
// compared. Text does not count, even if it reads as a number.
bool Variant::IsNumeric() const {
    return IsIntegerKind(type_) || IsFloatKind(type_) || type_ == varCurrency ||
           type_ == varBoolean;
}

void Variant::RaiseOverflow() {
    throw EVariantError("Variant overflow");
}

// Reports the full type, so an array is named with its element type.
void Variant::RaiseCast(TVarType target) const {
    throw EVariantError("Could not convert variant of type (" + VarTypeAsText(Type()) +
                        ") into type (" + VarTypeAsText(target) + ")");
}

// --- Conversions ------------------------------------------------------------------------

Int64 Variant::AsInt64() const {
    // Empty reads as 0 and True as -1. Null, errors, objects and arrays reach the default case and
    // raise.
    switch (type_) {
    case varEmpty:
        return 0;
    case varBoolean:
        return std::get<Int64>(value_) != 0 ? -1 : 0;
    case varCurrency: {
        // Round half to even on the scaled value, exactly.
        const Int64 scaled = std::get<Int64>(value_);
        // Division truncates toward zero and the remainder takes the sign of the value, so each
        // sign needs its own test. 2.5 stays at 2 because 2 is even, 3.5 goes to 4, and -3.5 goes
        // from -3 to -4.
        Int64 whole = scaled / Currency::Scale;
        const Int64 rest = scaled % Currency::Scale;
        const Int64 half = Currency::Scale / 2;
        if (rest > half || (rest == half && (whole % 2 != 0)))
            ++whole;
        else if (rest < -half || (rest == -half && (whole % 2 != 0)))
            --whole;
        return whole;
    }
    case varString:
    case varOleStr:
        // The text "2.5" takes the rounding path and gives 2, while "True" gives -1.
        if (const auto number = ReadTextNumber(std::get<String>(value_)))
            return number->IsInteger ? number->Integer : RoundToInt64(number->Real);
        RaiseCast(varInt64);
    default:
        if (IsIntegerKind(type_))
            return std::get<Int64>(value_);
        if (IsFloatKind(type_))
            return RoundToInt64(std::get<double>(value_));
        RaiseCast(varInt64);
    }
}

int Variant::AsInteger() const {
    // Rounding happens before the range check: 2147483647.4 still fits, but 2147483647.5 rounds up
    // to 2147483648 and raises.
    const Int64 value = AsInt64();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        RaiseOverflow();
    return static_cast<int>(value);
}

double Variant::AsDouble() const {
    switch (type_) {
    case varEmpty:
        return 0;
    case varBoolean:
        return std::get<Int64>(value_) != 0 ? -1.0 : 0.0;
    case varCurrency:
        return Currency::FromScaled(std::get<Int64>(value_)).ToDouble();
    case varString:
    case varOleStr:
        if (const auto number = ReadTextNumber(std::get<String>(value_)))
            return number->IsInteger ? static_cast<double>(number->Integer) : number->Real;
        RaiseCast(varDouble);
    default:
        // An integer beyond 2^53 may lose its low digits here, which is why comparing two integers
        // does not go through this function.
        if (IsIntegerKind(type_))
            return static_cast<double>(std::get<Int64>(value_));
        if (IsFloatKind(type_))
            return std::get<double>(value_);
        RaiseCast(varDouble);
    }
}

Currency Variant::AsCurrency() const {
    if (type_ == varCurrency)
        return Currency::FromScaled(std::get<Int64>(value_));
    if (IsIntegerKind(type_) || type_ == varBoolean || type_ == varEmpty) {
        const Int64 value = AsInt64();
        // Checking against this limit before multiplying keeps the scaled product inside Int64.
        constexpr Int64 limit = std::numeric_limits<Int64>::max() / Currency::Scale;
        if (value > limit || value < -limit)
            RaiseOverflow();
        return Currency::FromScaled(value * Currency::Scale);
    }
    // Floating-point numbers and text go through a double and are rounded by Currency::FromDouble.
    // Null and the other kinds without a numeric value raise inside AsDouble.
    return Currency::FromDouble(AsDouble());
}

TDateTime Variant::AsDateTime() const {
    // Text is tried as a date first and then as a plain number of days. Other kinds are taken as a
    // number of days directly, so 1.5 is noon on 1899-12-31 and Empty is 1899-12-30.
    if (IsText()) {
        const String& text = std::get<String>(value_);
        TDateTime result = 0;
        if (TryStrToDateTime(text, result))
            return result;
        double real = 0;
        if (TryStrToFloat(text, real))
            return real;
        RaiseCast(varDate);
    }
    return AsDouble();
}

bool Variant::AsBoolean() const {
    switch (type_) {
    case varEmpty:
        return false;
    case varBoolean:
        return std::get<Int64>(value_) != 0;
    case varCurrency:
        // Tests the scaled amount, so 0.4 is True here although AsInt64 would round it to 0.
        return std::get<Int64>(value_) != 0;
    case varString:
    case varOleStr:
        if (const auto number = ReadTextNumber(std::get<String>(value_)))
            return number->IsInteger ? number->Integer != 0 : number->Real != 0;
        RaiseCast(varBoolean);
    default:
        if (IsIntegerKind(type_))
            return std::get<Int64>(value_) != 0;
        if (IsFloatKind(type_))
            return std::get<double>(value_) != 0;
        RaiseCast(varBoolean);
    }
}

String Variant::AsString() const {
    // Null has no text and raises through the default case; VarToStr is the variant of this call
    // that gives an empty text for it.
    switch (type_) {
    case varEmpty:
        return String();
    case varString:
    case varOleStr:
        return std::get<String>(value_);
    case varBoolean:
        return std::get<Int64>(value_) != 0 ? "True" : "False";
    case varCurrency:
        return CurrToStr(Currency::FromScaled(std::get<Int64>(value_)));
    case varDate:
        try {
            return DateTimeToStr(std::get<double>(value_));
        } catch (const EConvertError&) {
            RaiseCast(varString); // a day outside the calendar
        }
    case varSingle:
        // A float carries about seven significant digits. 0.1 held as a Single is really
        // 0.10000000149..., and more digits would show that tail.
        return FloatToStr(std::get<double>(value_), 7);
    case varDouble:
        return FloatToStr(std::get<double>(value_));
    default:
        if (IsIntegerKind(type_))
            return IntToStr(std::get<Int64>(value_));
        RaiseCast(varString);
    }
}

WideString Variant::AsWideString() const {
    return Utf8ToUtf16(AsString());
}

// The caller receives shared ownership of the object. Empty gives a null pointer, while Null and
// all other kinds raise.
std::shared_ptr<IDispatch> Variant::AsDispatch() const {
    if (type_ == varDispatch)
        return std::get<std::shared_ptr<IDispatch>>(value_);
    if (type_ == varEmpty)
        return nullptr;
    RaiseCast(varDispatch);
}

Cardinal Variant::AsError() const {
    if (type_ != varError)
        RaiseCast(varError);
    return static_cast<Cardinal>(std::get<Int64>(value_));
}

Currency Currency::FromDouble(double value) {
    const double scaled = value * static_cast<double>(Scale);
    // Halves go away from zero here, unlike the half-to-even rounding in the other direction. The
    // negated range test also catches NaN.
    const double rounded = std::round(scaled);
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        throw EVariantError("Variant overflow");
    return FromScaled(static_cast<Int64>(rounded));
}

Variant VarAsType(const Variant& value, TVarType type) {
    // This test has to come before the array check below: an array may be asked for as its own
    // type, but is not converted to another one.
    if (type == varVariant || value.Type() == type)
        return value;
    if ((type & varArray) != 0 || value.IsArray())
        value.RaiseCast(type);
    switch (type) {
    case varEmpty:
        return Variant();
    case varNull:
        return Variant::Null();
    case varBoolean:
        return Variant(value.AsBoolean());
    case varSingle: {
        const double real = value.AsDouble();
        // Infinity and NaN pass through, since a float can hold them; a finite number too large
        // for a float raises instead of turning into infinity.
        if (std::isfinite(real) && std::fabs(real) > std::numeric_limits<float>::max())
            Variant::RaiseOverflow();
        return Variant(static_cast<float>(real));
    }
    case varDouble:
        return Variant(value.AsDouble());
    case varCurrency:
        return Variant(value.AsCurrency());
    case varDate:
        return Variant::FromDateTime(value.AsDateTime());
    case varString:
        return Variant(value.AsString());
    case varOleStr:
        return Variant::FromOleStr(value.AsString());
    case varDispatch:
        return Variant(value.AsDispatch());
    case varError:
        return Variant::FromError(value.AsError());
    default:
        if (IsIntegerKind(type)) {
            // The value is rounded first and then checked against the target: 255.4 becomes the
            // byte 255, while 300 raises. The tag is set to the exact type asked for.
            const Int64 integer = value.AsInt64();
            const IntegerRange range = RangeOf(type);
            if (integer < range.Min || integer > range.Max)
                Variant::RaiseOverflow();
            return Variant(type, integer);
        }
        throw EVariantError("Invalid variant type " + IntToStr(type));
    }
}

String VarToStr(const Variant& value) {
    return value.IsNull() ? String() : value.AsString();
}

TVarType VarType(const Variant& value) {
    return value.Type();
}

String VarTypeAsText(TVarType type) {
    String base;
    // The mask strips the array flag so that the element type can be named; the flag comes back as
    // a prefix, as in "Array Byte".
    switch (type & varTypeMask) {
    case varEmpty:
        base = "Empty";
        break;
    case varNull:
        base = "Null";
        break;
    case varSmallint:
        base = "Smallint";
        break;
    case varInteger:
        base = "Integer";
        break;
    case varSingle:
        base = "Single";
        break;
    case varDouble:
        base = "Double";
        break;
    case varCurrency:
        base = "Currency";
        break;
    case varDate:
        base = "Date";
        break;
    case varOleStr:
        base = "OleStr";
        break;
    case varDispatch:
        base = "Dispatch";
        break;
    case varError:
        base = "Error";
        break;
    case varBoolean:
        base = "Boolean";
        break;
    case varVariant:
        base = "Variant";
        break;
    case varShortInt:
        base = "ShortInt";
        break;
    case varByte:
        base = "Byte";
        break;
    case varWord:
        base = "Word";
        break;
    case varLongWord:
        base = "LongWord";
        break;
    case varInt64:
        base = "Int64";
        break;
    case varString:
        base = "String";
        break;
    default:
        base = "Unknown";
        break;
    }
    return (type & varArray) != 0 ? "Array " + base : base;
}

// --- Arrays -----------------------------------------------------------------------------

const Variant::ArrayData& Variant::Array() const {
    // Byte arrays raise here too, because their elements are raw bytes rather than variants.
    // Callers that accept both forms test IsByteArray first.
    const auto* array = std::get_if<std::shared_ptr<ArrayData>>(&value_);
    if (array == nullptr)
        RaiseInvalidArray("not an array of variants");
    return **array;
}

Variant::ArrayData& Variant::Array() {
    return const_cast<ArrayData&>(std::as_const(*this).Array());
}

const Variant::ByteArrayData& Variant::ByteArray() const {
    const auto* bytes = std::get_if<std::shared_ptr<ByteArrayData>>(&value_);
    if (bytes == nullptr)
        RaiseInvalidArray("not a byte array");
    return **bytes;
}

// A value that is no array has zero dimensions, so Bound raises for it whatever dimension is asked
// for.
int Variant::DimCount() const {
    if (type_ != varArray)
        return 0;
    return IsByteArray() ? 1 : static_cast<int>(Array().Bounds.size());
}

// Dimensions are numbered from 1, while the stored bounds are indexed from 0.
VarArrayBound Variant::Bound(int dim) const {
    if (dim < 1 || dim > DimCount())
        throw EVariantError("Variant array bounds error");
    if (IsByteArray()) {
        const ByteArrayData& bytes = ByteArray();
        // The high bound fits an int (FromBytes checks it); the sum on the way may not.
        return {bytes.LowBound, static_cast<int>(Int64{bytes.LowBound} +
                                                 static_cast<Int64>(bytes.Bytes.size()) - 1)};
    }
    return Array().Bounds[static_cast<std::size_t>(dim - 1)];
}

TVarType Variant::ElementType() const {
    if (type_ != varArray)
        RaiseInvalidArray("not an array");
    return IsByteArray() ? varByte : Array().ElementType;
}

std::size_t Variant::Offset(const ArrayData& array, std::span<const int> indices) const {
    if (indices.size() != array.Bounds.size())
        RaiseInvalidArray("wrong number of indices");
    // Each step multiplies by the size of the next dimension and adds the index within it. With
    // bounds 0..1 and 0..2, the indices 1 and 2 give 0 * 2 + 1 = 1, then 1 * 3 + 2 = 5, the last
    // of six elements.
    std::size_t offset = 0;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const VarArrayBound& bound = array.Bounds[i];
        if (indices[i] < bound.LowBound || indices[i] > bound.HighBound)
            throw EVariantError("Variant array index out of bounds");
        offset = offset * static_cast<std::size_t>(bound.ElementCount()) +
                 static_cast<std::size_t>(indices[i] - bound.LowBound);
    }
    return offset;
}

int Variant::ByteIndex(std::span<const int> indices) const {
    const ByteArrayData& bytes = ByteArray();
    if (indices.size() != 1)
        RaiseInvalidArray("wrong number of indices");
    // Turns the index into a zero-based position: with a low bound of 1, index 3 is position 2.
    // The subtraction is done in 64 bits because a very negative low bound would overflow an int.
    const Int64 index = Int64{indices[0]} - bytes.LowBound;
    if (index < 0 || index >= static_cast<Int64>(bytes.Bytes.size()))
        throw EVariantError("Variant array index out of bounds");
    return static_cast<int>(index);
}

// The reference points into the array's storage, so it is lost when the array is resized or
// replaced. A value assigned through it is not converted to the element type; SetElement does
// that.
Variant& Variant::At(std::span<const int> indices) {
    ArrayData& array = Array();
    return array.Elements[Offset(array, indices)];
}

const Variant& Variant::At(std::span<const int> indices) const {
    const ArrayData& array = Array();
    return array.Elements[Offset(array, indices)];
}

Variant& Variant::operator[](int index) {
    return At({index});
}

const Variant& Variant::operator[](int index) const {
    return At({index});
}

// Works for both array forms and returns a copy; a byte is wrapped in a Variant on the way.
Variant Variant::Element(std::span<const int> indices) const {
    if (IsByteArray())
        return Variant(ByteArray().Bytes[static_cast<std::size_t>(ByteIndex(indices))]);
    return At(indices);
}

void Variant::SetElement(std::span<const int> indices, Variant value) {
    if (IsByteArray()) {
        // The index check and the conversion come before MutableBytes, so a bad index or a value
        // outside 0..255 raises without copying shared bytes or changing any.
        const int index = ByteIndex(indices);
        const Byte byte = static_cast<Byte>(VarAsType(value, varByte).AsInt64());
        MutableBytes()[static_cast<std::size_t>(index)] = byte;
        return;
    }
    ArrayData& array = Array();
    Variant& element = array.Elements[Offset(array, indices)];
    // An array of variants keeps the value with its own type; in a typed array a value that cannot
    // be converted raises and the old element stays.
    element =
        array.ElementType == varVariant ? std::move(value) : VarAsType(value, array.ElementType);
}

// Changes the high bound of the last dimension and keeps the elements that still fit. A bound one
// below the low bound empties the array.
void Variant::Redim(int highBound) {
    if (type_ != varArray)
        RaiseInvalidArray("not an array");
    if (IsByteArray()) {
        const int low = ByteArray().LowBound;
        if (Int64{highBound} < Int64{low} - 1)
            RaiseInvalidArray("bounds out of range");
        // Works on a copy, so other variants sharing the old bytes keep them at their old length.
        // Added bytes are zero.
        std::vector<Byte> bytes(Bytes().begin(), Bytes().end());
        bytes.resize(static_cast<std::size_t>(Int64{highBound} - low + 1));
        *this = FromBytes(std::move(bytes), low);
        return;
    }
    ArrayData& array = Array();
    VarArrayBound& last = array.Bounds.back();
    if (Int64{highBound} < Int64{last.LowBound} - 1)
        RaiseInvalidArray("bounds out of range");
    // Elements are stored with the last index running fastest: copy row by row.
    const auto oldCount = static_cast<std::size_t>(last.ElementCount());
    const auto newCount = static_cast<std::size_t>(Int64{highBound} - last.LowBound + 1);
    const std::size_t rows = oldCount == 0 ? 0 : array.Elements.size() / oldCount;
    // Counted from the other bounds, because an array whose last dimension was empty has no
    // elements to count rows by, yet may need rows now.
    std::size_t totalRows = 1;
    for (std::size_t i = 0; i + 1 < array.Bounds.size(); ++i)
        totalRows *= static_cast<std::size_t>(array.Bounds[i].ElementCount());
    std::vector<Variant> elements(totalRows * newCount, BlankElement(array.ElementType));
    // Going from three columns to two, the element in row 1, column 1 moves from position 1 * 3 +
    // 1 = 4 to 1 * 2 + 1 = 3. Places without an old element keep the blank value.
    for (std::size_t row = 0; row < rows; ++row)
        for (std::size_t column = 0; column < std::min(oldCount, newCount); ++column)
            elements[row * newCount + column] = std::move(array.Elements[row * oldCount + column]);
    array.Elements = std::move(elements);
    last.HighBound = highBound;
}

// The view borrows the array's memory and must not outlive the variants that hold it.
std::span<const Byte> Variant::Bytes() const {
    return ByteArray().Bytes;
}

std::span<Byte> Variant::MutableBytes() {
    (void)ByteArray(); // raises unless this is a byte array
    auto& shared = std::get<std::shared_ptr<ByteArrayData>>(value_);
    // Other variants may hold the same bytes, so this one gets its own copy before the caller
    // writes. Copying the variant afterwards shares the bytes again, so take a new span after a
    // copy.
    if (shared.use_count() > 1)
        shared = std::make_shared<ByteArrayData>(*shared);
    return shared->Bytes;
}

// Bounds are given as low and high in turn: 0, 1, 0, 2 makes two rows of three, six elements in
// all.
Variant VarArrayCreate(const std::vector<int>& bounds, TVarType elementType) {
    if (bounds.empty() || bounds.size() % 2 != 0)
        RaiseInvalidArray("bounds must come in pairs");
    // Rejects a type carrying flags such as varArray, and Empty and Null, which are no element
    // types.
    if ((elementType & ~varTypeMask) != 0 || elementType == varEmpty || elementType == varNull)
        throw EVariantError("Invalid variant type for an array element");
    std::vector<VarArrayBound> dims;
    Int64 total = 1;
    for (std::size_t i = 0; i < bounds.size(); i += 2) {
        const VarArrayBound bound{bounds[i], bounds[i + 1]};
        if (Int64{bound.HighBound} < Int64{bound.LowBound} - 1)
            RaiseInvalidArray("bounds out of range");
        // Checking after each dimension keeps the product in range: a total below 2^31 times a
        // size of at most 2^32 still fits Int64.
        total *= Int64{bound.HighBound} - bound.LowBound + 1;
        if (total > std::numeric_limits<int>::max())
            RaiseInvalidArray("array too large");
        dims.push_back(bound);
    }
    // One dimension of bytes takes the compact form, which starts zeroed. Byte arrays with more
    // dimensions hold one Variant per element.
    if (elementType == varByte && dims.size() == 1)
        return Variant::FromBytes(std::vector<Byte>(static_cast<std::size_t>(total)),
                                  dims[0].LowBound);
    auto array = std::make_shared<Variant::ArrayData>();
    array->ElementType = elementType;
    array->Bounds = std::move(dims);
    array->Elements.assign(static_cast<std::size_t>(total), BlankElement(elementType));
    return Variant(varArray, std::move(array));
}

// An empty list gives an array with bounds 0 to -1 rather than an Empty value.
Variant VarArrayOf(std::vector<Variant> values) {
    Variant array = VarArrayCreate({0, static_cast<int>(values.size()) - 1}, varVariant);
    for (std::size_t i = 0; i < values.size(); ++i)
        array[static_cast<int>(i)] = std::move(values[i]);
    return array;
}

Variant VarNameValueArray(const std::vector<std::pair<String, Variant>>& pairs) {
    if (pairs.empty())
        return Variant();
    // The first index picks name (0) or value (1), the second the pair. The pairs a=1 and b=2 are
    // thus stored in the order a, b, 1, 2.
    Variant array = VarArrayCreate({0, 1, 0, static_cast<int>(pairs.size()) - 1}, varVariant);
    for (std::size_t j = 0; j < pairs.size(); ++j) {
        array.SetElement({0, static_cast<int>(j)}, Variant(pairs[j].first));
        array.SetElement({1, static_cast<int>(j)}, pairs[j].second);
    }
    return array;
}

void VarArrayRedim(Variant& value, int highBound) {
    value.Redim(highBound);
}

int VarArrayDimCount(const Variant& value) {
    return value.DimCount();
}

int VarArrayLowBound(const Variant& value, int dim) {
    return value.Bound(dim).LowBound;
}

int VarArrayHighBound(const Variant& value, int dim) {
    return value.Bound(dim).HighBound;
}

// --- Comparison -------------------------------------------------------------------------

namespace {

enum class CompareClass { Empty, Null, Number, Text, Error, Dispatch, Array };

// Whatever is left after the other tests is an error code or an object, so only the type has to
// tell these two apart.
CompareClass ClassOf(const Variant& value) {
    if (value.IsEmpty())
        return CompareClass::Empty;
    if (value.IsNull())
        return CompareClass::Null;
    if (value.IsNumeric())
        return CompareClass::Number;
    if (value.IsText())
        return CompareClass::Text;
    if (value.IsArray())
        return CompareClass::Array;
    return VarType(value) == varError ? CompareClass::Error : CompareClass::Dispatch;
}

bool HoldsExactInteger(const Variant& value) {
    const TVarType type = VarType(value);
    return IsIntegerKind(type) || type == varBoolean;
}

// At least one side is a number when this is called; the other may be a number, a text or Empty. A
// text that cannot be read as the needed form raises instead of comparing as different.
std::partial_ordering CompareNumbers(const Variant& a, const Variant& b) {
    // A text against a date reads as a date.
    if ((VarType(a) == varDate && b.IsText()) || (a.IsText() && VarType(b) == varDate))
        return a.AsDateTime() <=> b.AsDateTime();
    // Compared as doubles, 2^53 and 2^53 + 1 would come out equal; as Int64 they differ. Two
    // currency amounts are kept exact in the same way.
    if (HoldsExactInteger(a) && HoldsExactInteger(b))
        return a.AsInt64() <=> b.AsInt64();
    if (VarType(a) == varCurrency && VarType(b) == varCurrency)
        return a.AsCurrency() <=> b.AsCurrency();
    return a.AsDouble() <=> b.AsDouble();
}

bool ArraysEqual(const Variant& a, const Variant& b) {
    const int dims = a.DimCount();
    if (dims != b.DimCount())
        return false;
    // Two byte arrays are compared directly. A byte array and a general array of one dimension
    // take the element walk below, so the storage form and element type do not decide equality.
    if (a.IsByteArray() && b.IsByteArray()) {
        return a.Bound(1) == b.Bound(1) && std::ranges::equal(a.Bytes(), b.Bytes());
    }
    std::vector<int> index(static_cast<std::size_t>(dims));
    for (int d = 1; d <= dims; ++d) {
        if (a.Bound(d) != b.Bound(d))
            return false;
        // An empty dimension leaves no elements at all, and the walk below must not start, since
        // its first index would already be out of bounds.
        if (a.Bound(d).ElementCount() == 0)
            return true;
        index[static_cast<std::size_t>(d - 1)] = a.Bound(d).LowBound;
    }
    // Walk every index combination, the last dimension fastest.
    for (;;) {
        if (!(a.Element(index) == b.Element(index)))
            return false;
        // Counts up like an odometer: with two dimensions of 0..1 the order is 0,0 then 0,1 then
        // 1,0 then 1,1. A dimension at its end returns to its low bound and carries to the one
        // before; when the carry passes the first dimension, all combinations have been compared.
        int d = dims;
        while (d >= 1) {
            int& i = index[static_cast<std::size_t>(d - 1)];
            if (i < a.Bound(d).HighBound) {
                ++i;
                break;
            }
            i = a.Bound(d).LowBound;
            --d;
        }
        if (d == 0)
            return true;
    }
}

} // namespace

// Null, errors, objects and arrays have no order, so <, >, <= and >= are all false for them. Code
// that sorts variants has to deal with these kinds itself.
std::partial_ordering operator<=>(const Variant& a, const Variant& b) {
    const CompareClass ca = ClassOf(a);
    const CompareClass cb = ClassOf(b);
    if (ca == CompareClass::Null || cb == CompareClass::Null || ca == CompareClass::Error ||
        cb == CompareClass::Error || ca == CompareClass::Dispatch || cb == CompareClass::Dispatch ||
        ca == CompareClass::Array || cb == CompareClass::Array)
        return std::partial_ordering::unordered;
    if (ca == CompareClass::Empty && cb == CompareClass::Empty)
        return std::partial_ordering::equivalent;
    // Empty counts as an empty text beside a text and as 0 beside a number. Texts are compared
    // byte by byte, so case matters.
    if ((ca == CompareClass::Text || ca == CompareClass::Empty) &&
        (cb == CompareClass::Text || cb == CompareClass::Empty))
        return a.AsString().compare(b.AsString()) <=> 0;
    return CompareNumbers(a, b);
}

// The kinds without an order are settled first, because <=> would call them unordered and thus
// unequal even to themselves. Null equals Null, and objects are equal when they are the same
// instance. The remaining kinds follow <=>, including its error when a text that is no number
// meets a number.
bool operator==(const Variant& a, const Variant& b) {
    const CompareClass ca = ClassOf(a);
    const CompareClass cb = ClassOf(b);
    if (ca == CompareClass::Null || cb == CompareClass::Null)
        return ca == cb;
    if (ca == CompareClass::Error || cb == CompareClass::Error)
        return ca == cb && a.AsError() == b.AsError();
    if (ca == CompareClass::Dispatch || cb == CompareClass::Dispatch)
        return ca == cb && a.AsDispatch() == b.AsDispatch();
    if (ca == CompareClass::Array || cb == CompareClass::Array)
        return ca == cb && ArraysEqual(a, b);
    return (a <=> b) == std::partial_ordering::equivalent;
}

} // namespace platform
