// A small set of enumeration values, the shape the classic library gives its style and state sets.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace platform {

// Holds the set as one 64-bit mask in which value v owns bit v, so union, intersection and
// difference are single bit operations. Include and Exclude change the set in place and return it
// for chaining, while the operators leave their operands alone and build the result through
// FromBits.
template <typename E>
class TEnumSet {
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> values) {
        for (E v : values)
            bits_ |= Bit(v);
    }

    constexpr bool Contains(E v) const { return (bits_ & Bit(v)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr TEnumSet& Include(E v) { bits_ |= Bit(v); return *this; }
    constexpr TEnumSet& Exclude(E v) { bits_ &= ~Bit(v); return *this; }
    constexpr std::uint64_t Bits() const { return bits_; }
    static constexpr TEnumSet FromBits(std::uint64_t bits) { TEnumSet s; s.bits_ = bits; return s; }

    friend constexpr TEnumSet operator|(TEnumSet a, TEnumSet b) { return FromBits(a.bits_ | b.bits_); }
    friend constexpr TEnumSet operator&(TEnumSet a, TEnumSet b) { return FromBits(a.bits_ & b.bits_); }
    friend constexpr TEnumSet operator-(TEnumSet a, TEnumSet b) { return FromBits(a.bits_ & ~b.bits_); }
    friend constexpr bool operator==(TEnumSet, TEnumSet) = default;

private:
    // The value must lie in 0 to 63, since a shift outside the mask's width is undefined; value 3
    // gives 8.
    static constexpr std::uint64_t Bit(E v) { return std::uint64_t{1} << static_cast<int>(v); }
    std::uint64_t bits_ = 0;
};

} // namespace platform
