/*
 * Appends values to a growing buffer, and reads them back in the same order from a span it does
 * not own. Texts and byte blocks carry a 4-byte count in front. Each read goes through Take, the
 * one place where the position moves.
 */
#include "platform/remote/WireBuffer.h"

namespace platform {

void WireWriter::PutCount(std::size_t count) {
    if (count > 0xffffffffu)
        throw EFrameError("Cannot encode a count of " + std::to_string(count));
    Put(static_cast<std::uint32_t>(count));
}

void WireWriter::PutRaw(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const Byte*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + size);
}

void WireWriter::PutBytes(std::span<const Byte> bytes) {
    PutCount(bytes.size());
    PutRaw(bytes.data(), bytes.size());
}

void WireWriter::PutString(const String& text) {
    PutCount(text.size());
    PutRaw(text.data(), text.size());
}

std::span<const Byte> WireReader::Take(std::size_t size) {
    // Compared with what is left, since adding a huge size to position_ could wrap around. On
    // failure nothing is consumed.
    if (size > Remaining())
        throw EFrameError("Malformed frame: " + std::to_string(size) +
                          " bytes expected at offset " + std::to_string(position_) + ", " +
                          std::to_string(Remaining()) + " left");
    const auto taken = data_.subspan(position_, size);
    position_ += size;
    return taken;
}

std::size_t WireReader::GetCount(std::size_t minimumItemSize) {
    const std::size_t count = Get<std::uint32_t>();
    // Dividing avoids a product that could overflow. With 10 bytes left after the count and items
    // of 4 bytes, 2 passes and 3 raises.
    if (minimumItemSize > 0 && count > Remaining() / minimumItemSize)
        throw EFrameError("Malformed frame: a count of " + std::to_string(count) +
                          " exceeds the data left");
    return count;
}

std::span<const Byte> WireReader::GetBytes() {
    return Take(GetCount(1));
}

String WireReader::GetString() {
    // A view into the frame's data; the String built from it is a copy and may outlive the frame.
    const auto bytes = GetBytes();
    return String(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WireReader::ExpectEnd() const {
    if (!AtEnd())
        throw EFrameError("Malformed frame: " + std::to_string(Remaining()) +
                          " unexpected bytes at the end");
}

} // namespace platform
