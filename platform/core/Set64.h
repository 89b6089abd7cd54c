// Sets of small integers (0..63), the storage of every set-typed value of the platform: component
// states, font styles, anchors and the set properties that are written "[a,b]" as text.
#pragma once

#include "platform/core/Exceptions.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace platform {

class TSet64 {
public:
    static constexpr int Capacity = 64;

    constexpr TSet64() = default;
    constexpr TSet64(std::initializer_list<int> members) {
        for (const int member : members)
            Include(member);
    }
    static constexpr TSet64 FromBits(std::uint64_t bits) {
        TSet64 set;
        set.bits_ = bits;
        return set;
    }

    constexpr std::uint64_t Bits() const { return bits_; }
    constexpr bool Contains(int member) const {
        return member >= 0 && member < Capacity && (bits_ >> member) & 1U;
    }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr int Count() const { return std::popcount(bits_); }

    // A member outside 0..63 is a programming error or bad input: it raises EListError.
    constexpr TSet64& Include(int member) {
        bits_ |= Bit(member);
        return *this;
    }
    constexpr TSet64& Exclude(int member) {
        bits_ &= ~Bit(member);
        return *this;
    }

    constexpr TSet64& operator+=(TSet64 other) {
        bits_ |= other.bits_;
        return *this;
    }
    constexpr TSet64& operator-=(TSet64 other) {
        bits_ &= ~other.bits_;
        return *this;
    }
    constexpr TSet64& operator*=(TSet64 other) {
        bits_ &= other.bits_;
        return *this;
    }
    friend constexpr TSet64 operator+(TSet64 a, TSet64 b) { return a += b; }
    friend constexpr TSet64 operator-(TSet64 a, TSet64 b) { return a -= b; }
    friend constexpr TSet64 operator*(TSet64 a, TSet64 b) { return a *= b; }
    friend constexpr bool operator==(TSet64, TSet64) = default;

    // "[a,b]" with the members in ascending order; NameOf gives a member's name (its number when
    // absent).
    using NameOf = std::function<String(int member)>;
    using ValueOf = std::function<std::optional<int>(std::string_view name)>;
    String ToString(const NameOf& nameOf = {}, bool brackets = true) const;
    // Reads "[a, b]" or "a,b"; blanks around names and empty entries are skipped. A name that
    // ValueOf does not know raises EConvertError (numbers are accepted when ValueOf is empty).
    static TSet64 FromString(std::string_view text, const ValueOf& valueOf = {});

private:
    static constexpr std::uint64_t Bit(int member) {
        if (member < 0 || member >= Capacity)
            throw EListError("Set member " + std::to_string(member) + " is out of range");
        return std::uint64_t{1} << member;
    }

    std::uint64_t bits_ = 0;
};

// A set over an enumeration whose members are 0..63: TSetOf<TFontStyle>.
template <class E> class TSetOf {
public:
    using Element = E;

    constexpr TSetOf() = default;
    constexpr TSetOf(std::initializer_list<E> members) {
        for (const E member : members)
            set_.Include(static_cast<int>(member));
    }
    constexpr explicit TSetOf(TSet64 set) : set_(set) {}

    constexpr TSet64 Raw() const { return set_; }
    constexpr bool Contains(E member) const { return set_.Contains(static_cast<int>(member)); }
    constexpr bool Empty() const { return set_.Empty(); }
    constexpr int Count() const { return set_.Count(); }
    constexpr TSetOf& Include(E member) {
        set_.Include(static_cast<int>(member));
        return *this;
    }
    constexpr TSetOf& Exclude(E member) {
        set_.Exclude(static_cast<int>(member));
        return *this;
    }

    constexpr TSetOf& operator+=(TSetOf other) {
        set_ += other.set_;
        return *this;
    }
    constexpr TSetOf& operator-=(TSetOf other) {
        set_ -= other.set_;
        return *this;
    }
    constexpr TSetOf& operator*=(TSetOf other) {
        set_ *= other.set_;
        return *this;
    }
    friend constexpr TSetOf operator+(TSetOf a, TSetOf b) { return a += b; }
    friend constexpr TSetOf operator-(TSetOf a, TSetOf b) { return a -= b; }
    friend constexpr TSetOf operator*(TSetOf a, TSetOf b) { return a *= b; }
    friend constexpr bool operator==(TSetOf, TSetOf) = default;

private:
    TSet64 set_;
};

} // namespace platform
