/*
 * Encodes a variant as a type tag followed by a payload whose layout the tag decides, and decodes
 * it with checks on what arrives. WriteVariant and WriteArray call each other for nested arrays,
 * as do ReadValue and ReadArray, which also count the depth. The two directions mirror each other
 * field by field, so a change to one switch or to the array layout needs the same change in the
 * other. Objects cross as handles obtained from the marshaller.
 */
#include "platform/remote/VariantWire.h"

#include "platform/core/Exceptions.h"

#include <limits>
#include <vector>

namespace platform {

namespace {

// Arrays nest; a forged payload must not recurse without bound.
constexpr int MaxNesting = 64;
constexpr int MaxDimensions = 64;
// The smallest encoded variant is its 2-byte tag, which bounds an array's element count by
// the bytes left.
constexpr std::size_t MinimumVariantSize = sizeof(TVarType);

// Sent as the byte after an array's tag, so these numbers are part of the wire layout and both
// sides must agree on them.
enum class ArrayForm : Byte { Bytes = 0, Elements = 1 };

// Steps through every index of an array, the last dimension fastest.
class IndexOdometer {
public:
    // A dimension without elements makes Done true from the start, so a loop body never sees an
    // index outside the bounds.
    explicit IndexOdometer(std::vector<VarArrayBound> bounds) : bounds_(std::move(bounds)) {
        indices_.reserve(bounds_.size());
        for (const VarArrayBound& bound : bounds_) {
            indices_.push_back(bound.LowBound);
            if (bound.ElementCount() <= 0)
                empty_ = true;
        }
    }
    bool Done() const { return empty_ || done_; }
    std::span<const int> Indices() const { return indices_; }
    // Works like a counter: raises the last dimension that has room and resets those behind it to
    // their low bounds. With bounds 0..1 and 5..6 the order is (0,5), (0,6), (1,5), (1,6); the
    // next step finds no room and ends the walk.
    void Next() {
        for (std::size_t dim = bounds_.size(); dim-- > 0;) {
            if (indices_[dim] < bounds_[dim].HighBound) {
                ++indices_[dim];
                return;
            }
            indices_[dim] = bounds_[dim].LowBound;
        }
        done_ = true;
    }

private:
    std::vector<VarArrayBound> bounds_;
    std::vector<int> indices_;
    bool empty_ = false;
    bool done_ = false;
};

std::vector<VarArrayBound> BoundsOf(const Variant& array) {
    std::vector<VarArrayBound> bounds;
    for (int dim = 1; dim <= array.DimCount(); ++dim)
        bounds.push_back(array.Bound(dim));
    return bounds;
}

void WriteArray(WireWriter& out, const Variant& array, IObjectMarshaller& objects) {
    if (array.IsByteArray()) {
        out.Put(static_cast<Byte>(ArrayForm::Bytes));
        // Only the low bound is sent. The reader derives the high one from the block's length: low
        // bound 1 with 3 bytes gives 1..3.
        out.Put(static_cast<std::int32_t>(array.Bound(1).LowBound));
        out.PutBytes(array.Bytes());
        return;
    }
    out.Put(static_cast<Byte>(ArrayForm::Elements));
    const std::vector<VarArrayBound> bounds = BoundsOf(array);
    out.Put(static_cast<Byte>(bounds.size()));
    for (const VarArrayBound& bound : bounds) {
        out.Put(static_cast<std::int32_t>(bound.LowBound));
        out.Put(static_cast<std::int32_t>(bound.HighBound));
    }
    // Each element carries its own tag, which lets the elements differ in type or be arrays
    // themselves.
    for (IndexOdometer index(bounds); !index.Done(); index.Next())
        WriteVariant(out, array.At(index.Indices()), objects);
}

// Narrows an integer that travelled as Int64 to the kind its tag names. For varByte 255 passes,
// while 256 raises instead of wrapping to 0.
template <typename T> Variant CheckedInteger(Int64 value) {
    if (value < std::numeric_limits<T>::min() ||
        value > static_cast<Int64>(std::numeric_limits<T>::max()))
        throw EFrameError("Malformed frame: integer " + std::to_string(value) +
                          " is out of range for its kind");
    return Variant(static_cast<T>(value));
}

Variant ReadValue(WireReader& in, IObjectMarshaller& objects, int depth);

Variant ReadArray(WireReader& in, TVarType elementType, IObjectMarshaller& objects, int depth) {
    const auto form = static_cast<ArrayForm>(in.Get<Byte>());
    if (form == ArrayForm::Bytes) {
        if (elementType != varByte)
            throw EFrameError("Malformed frame: a byte block for an array of another type");
        const int lowBound = in.Get<std::int32_t>();
        const auto bytes = in.GetBytes();
        // The high bound is one below the low bound for an empty block; both must be integers.
        const Int64 highBound = Int64{lowBound} + static_cast<Int64>(bytes.size()) - 1;
        // A low bound of 2147483647 with two bytes would end at 2147483648, which an int cannot
        // hold.
        if (highBound > std::numeric_limits<int>::max() ||
            highBound < std::numeric_limits<int>::min())
            throw EFrameError("Malformed frame: byte array bounds overflow");
        return Variant::FromBytes(bytes, lowBound);
    }
    if (form != ArrayForm::Elements)
        throw EFrameError("Malformed frame: unknown array form");
    const int dimCount = in.Get<Byte>();
    if (dimCount < 1 || dimCount > MaxDimensions)
        throw EFrameError("Malformed frame: an array of " + std::to_string(dimCount) +
                          " dimensions");
    std::vector<int> boundPairs;
    bool empty = false;
    for (int dim = 0; dim < dimCount; ++dim) {
        // Widened to Int64 so that low - 1 cannot overflow at the smallest int. A high bound one
        // below the low one marks an empty dimension: 0..-1 passes, 0..-2 raises.
        const Int64 low = in.Get<std::int32_t>();
        const Int64 high = in.Get<std::int32_t>();
        if (high < low - 1)
            throw EFrameError("Malformed frame: array bounds out of order");
        empty = empty || high < low;
        boundPairs.push_back(static_cast<int>(low));
        boundPairs.push_back(static_cast<int>(high));
    }
    // Every element takes at least a tag, so more elements than bytes left is a forgery;
    // checked per dimension so the product cannot overflow. An array with an empty dimension
    // has no elements whatever the other dimensions say.
    if (!empty) {
        // With 20 bytes left the limit is 10: bounds 0..3 and 0..2 give 4, then 12, and raise
        // before VarArrayCreate is asked for the memory.
        const auto limit = static_cast<Int64>(in.Remaining() / MinimumVariantSize);
        Int64 elementCount = 1;
        for (std::size_t i = 0; i < boundPairs.size(); i += 2) {
            elementCount *= Int64{boundPairs[i + 1]} - boundPairs[i] + 1;
            if (elementCount > limit)
                throw EFrameError("Malformed frame: array larger than its data");
        }
    }
    Variant array;
    // The bounds and the element type came from the peer, so a refusal here is reported as a
    // malformed frame, the error ReadVariant promises.
    try {
        array = VarArrayCreate(boundPairs, elementType);
    } catch (const EVariantError& error) {
        throw EFrameError(String("Malformed frame: ") + error.Message);
    }
    for (IndexOdometer index(BoundsOf(array)); !index.Done(); index.Next()) {
        // Read outside the try, so an error from the nested read or the marshaller passes on
        // unchanged; only a failure to store the element is translated.
        Variant element = ReadValue(in, objects, depth + 1);
        try {
            array.SetElement(index.Indices(), std::move(element));
        } catch (const EVariantError& error) {
            throw EFrameError(String("Malformed frame: ") + error.Message);
        }
    }
    return array;
}

Variant ReadValue(WireReader& in, IObjectMarshaller& objects, int depth) {
    // The outermost value has depth 0, so a value at depth 64 is still read and one at 65 raises
    // before its tag is taken.
    if (depth > MaxNesting)
        throw EFrameError("Malformed frame: arrays nested too deeply");
    const TVarType type = in.Get<TVarType>();
    // The array flag is a bit combined with the element type, so it is tested before the switch,
    // which compares whole tags.
    if (type & varArray)
        return ReadArray(in, static_cast<TVarType>(type & ~varArray), objects, depth);
    switch (type) {
    case varEmpty:
        return Variant();
    case varNull:
        return Variant::Null();
    case varShortInt:
        return CheckedInteger<std::int8_t>(in.Get<Int64>());
    case varByte:
        return CheckedInteger<std::uint8_t>(in.Get<Int64>());
    case varSmallint:
        return CheckedInteger<std::int16_t>(in.Get<Int64>());
    case varWord:
        return CheckedInteger<std::uint16_t>(in.Get<Int64>());
    case varInteger:
        return CheckedInteger<std::int32_t>(in.Get<Int64>());
    case varLongWord:
        return CheckedInteger<std::uint32_t>(in.Get<Int64>());
    case varInt64:
        return Variant(in.Get<Int64>());
    case varSingle:
        // Travels as a double, which holds each float value exactly, so narrowing gives back the
        // number that was sent.
        return Variant(static_cast<float>(in.Get<double>()));
    case varDouble:
        return Variant(in.Get<double>());
    case varDate:
        return Variant::FromDateTime(in.Get<double>());
    case varCurrency:
        return Variant(Currency::FromScaled(in.Get<Int64>()));
    case varBoolean:
        return Variant(in.Get<Byte>() != 0);
    case varString:
        return Variant(in.GetString());
    case varOleStr:
        return Variant::FromOleStr(in.GetString());
    case varError:
        return Variant::FromError(in.Get<Cardinal>());
    case varDispatch: {
        const std::uint32_t handle = in.Get<std::uint32_t>();
        // The nil handle is settled here, because ObjectFor only answers for handles that stand
        // for an object.
        if (handle == IObjectMarshaller::NilHandle)
            return Variant(std::shared_ptr<IDispatch>());
        return Variant(objects.ObjectFor(handle));
    }
    default:
        // The length of an unknown payload cannot be told, so there is no way to skip it and read
        // on.
        throw EFrameError("Malformed frame: unknown variant type " + std::to_string(type));
    }
}

} // namespace

void WriteVariant(WireWriter& out, const Variant& value, IObjectMarshaller& objects) {
    const TVarType type = value.Type();
    // Goes out before the switch decides whether the type can be sent, so after an exception `out`
    // holds a partial variant.
    out.Put(type);
    if (type & varArray) {
        WriteArray(out, value, objects);
        return;
    }
    switch (type) {
    case varEmpty:
    case varNull:
        return;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
        // Put writes as many bytes as its argument's type has, so the getter in each case must
        // return the type ReadValue asks for: 8 bytes here, even for a varByte.
        out.Put(value.AsInt64());
        return;
    case varSingle:
    case varDouble:
        out.Put(value.AsDouble());
        return;
    case varDate:
        out.Put(value.AsDateTime());
        return;
    case varCurrency:
        out.Put(value.AsCurrency().Scaled);
        return;
    case varBoolean:
        out.Put(static_cast<Byte>(value.AsBoolean() ? 1 : 0));
        return;
    case varString:
    case varOleStr:
        out.PutString(value.AsString());
        return;
    case varError:
        out.Put(value.AsError());
        return;
    case varDispatch: {
        const auto object = value.AsDispatch();
        out.Put(object ? objects.HandleFor(object) : IObjectMarshaller::NilHandle);
        return;
    }
    default:
        throw EVariantError("Cannot send a variant of type " + VarTypeAsText(type));
    }
}

Variant ReadVariant(WireReader& in, IObjectMarshaller& objects) {
    return ReadValue(in, objects, 0);
}

} // namespace platform
