// Little-endian encoding of the values inside a frame. The reader checks every length against
// what is left, so a truncated or forged payload raises EFrameError instead of reading past it.
#pragma once

#include "platform/remote/FrameChannel.h"

#include <bit>
#include <cstring>
#include <span>
#include <type_traits>

namespace platform {

class WireWriter {
public:
    template <typename T>
    requires std::is_arithmetic_v<T>
    void Put(T value) {
        // The build targets little-endian machines only, so the bytes go out as they are.
        static_assert(std::endian::native == std::endian::little);
        const auto* bytes = reinterpret_cast<const Byte*>(&value);
        buffer_.insert(buffer_.end(), bytes, bytes + sizeof value);
    }
    void PutCount(std::size_t count);
    void PutBytes(std::span<const Byte> bytes);
    void PutString(const String& text);
    void PutRaw(const void* data, std::size_t size);

    std::size_t Size() const noexcept { return buffer_.size(); }
    const Bytes& Buffer() const noexcept { return buffer_; }
    Bytes Take() noexcept { return std::move(buffer_); }

private:
    Bytes buffer_;
};

class WireReader {
public:
    explicit WireReader(std::span<const Byte> data) : data_(data) {}

    template <typename T>
    requires std::is_arithmetic_v<T> T Get() {
        T value;
        std::memcpy(&value, Take(sizeof value).data(), sizeof value);
        return value;
    }
    // A count of items each at least `minimumItemSize` bytes long, checked against what is left
    // so that a forged count cannot make the caller allocate without bound.
    std::size_t GetCount(std::size_t minimumItemSize = 1);
    std::span<const Byte> GetBytes();
    String GetString();
    std::span<const Byte> Take(std::size_t size);

    std::span<const Byte> Data() const noexcept { return data_; }
    std::size_t Position() const noexcept { return position_; }
    std::size_t Remaining() const noexcept { return data_.size() - position_; }
    bool AtEnd() const noexcept { return Remaining() == 0; }
    // Raises unless every byte was read: trailing bytes mean the peer speaks another layout.
    void ExpectEnd() const;

private:
    std::span<const Byte> data_;
    std::size_t position_ = 0;
};

} // namespace platform
