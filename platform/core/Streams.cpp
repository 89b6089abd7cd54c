/*
 * Moves bytes between callers and a memory block, a text or a POSIX file descriptor, and cuts
 * buffered input into lines. The looping helpers of TStream are built on the virtual Read, Write,
 * Seek and Size, so they serve memory and file streams alike. Read and Write may transfer less
 * than asked and advance the position; ReadBuffer and WriteBuffer repeat them until the count is
 * met, or throw. TStreamReader keeps its unread bytes between begin_ and end_ and refills that
 * window through Fill.
 */
#include "platform/core/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

[[noreturn]] void RaiseBadPosition(Int64 position) {
    throw EStreamError("Invalid stream position " + std::to_string(position));
}

// Turns an offset and an origin into an absolute position without checking it, so the caller has
// to reject negatives. With position 10 and size 100, an offset of -4 gives 6 from soCurrent and
// 96 from soEnd.
Int64 Target(Int64 offset, TSeekOrigin origin, Int64 position, Int64 size) {
    switch (origin) {
    case soBeginning:
        return offset;
    case soCurrent:
        return position + offset;
    case soEnd:
        return size + offset;
    }
    return offset;
}

String SystemReason(int error) {
    return std::strerror(error);
}

} // namespace

// ---- TStream ---------------------------------------------------------------------------------

void TStream::ReadBuffer(void* buffer, Int64 count) {
    // Read may deliver less than asked, so it is called until count reaches zero. A count of zero
    // or less does nothing. When EReadError is thrown, the bytes already taken stay consumed; the
    // position is not restored.
    auto* bytes = static_cast<char*>(buffer);
    while (count > 0) {
        const Int64 read = Read(bytes, count);
        if (read <= 0)
            throw EReadError("Stream read error");
        bytes += read;
        count -= read;
    }
}

void TStream::WriteBuffer(const void* buffer, Int64 count) {
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        const Int64 written = Write(bytes, count);
        // A write that makes no progress has to end the loop, or it would repeat forever.
        if (written <= 0)
            throw EWriteError("Stream write error");
        bytes += written;
        count -= written;
    }
}

Int64 TStream::CopyFrom(TStream& source, Int64 count) {
    // Zero means the whole source: it is rewound first, then its size becomes the count. The
    // destination keeps its own position.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    constexpr Int64 chunk = 64 * 1024;
    // The buffer is no larger than the copy needs. For 100000 bytes it holds 65536, and the loop
    // moves 65536 and then 34464.
    std::vector<char> buffer(static_cast<std::size_t>(std::min(count, chunk)));
    Int64 copied = 0;
    while (copied < count) {
        const Int64 n = std::min(chunk, count - copied);
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        copied += n;
    }
    return copied;
}

String TStream::ReadRest() {
    String bytes;
    char buffer[64 * 1024];
    for (;;) {
        const Int64 read = Read(buffer, sizeof buffer);
        // The end of the stream is the normal way out here, unlike in ReadBuffer, where it is an
        // error.
        if (read <= 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(read));
    }
}

// ---- TMemoryStream ---------------------------------------------------------------------------

Int64 TMemoryStream::Read(void* buffer, Int64 count) {
    // Seek may have left the position past the end, which would make this difference negative; it
    // then counts as nothing available.
    const Int64 available = std::max<Int64>(0, Size() - position_);
    const Int64 n = std::clamp<Int64>(count, 0, available);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n > 0)
        std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

Int64 TMemoryStream::Write(const void* buffer, Int64 count) {
    if (count <= 0)
        return 0;
    const Int64 end = position_ + count;
    // Growing the vector zero-fills it, which also fills a gap left by seeking past the end. With
    // size 3 and position 5, writing 2 bytes resizes to 7 and leaves bytes 3 and 4 zero.
    if (end > Size())
        data_.resize(static_cast<std::size_t>(end));
    std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    return count;
}

Int64 TMemoryStream::Seek(Int64 offset, TSeekOrigin origin) {
    const Int64 target = Target(offset, origin, position_, Size());
    if (target < 0)
        RaiseBadPosition(target);
    // Nothing is allocated for a position past the end; the size changes only when something is
    // written there.
    position_ = target;
    return position_;
}

void TMemoryStream::SetSize(Int64 size) {
    if (size < 0)
        RaiseBadPosition(size);
    data_.resize(static_cast<std::size_t>(size));
    // Shrinking pulls the position back to the new end; growing leaves it where it was.
    position_ = std::min(position_, size);
}

void TMemoryStream::Clear() {
    data_.clear();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
    stream.SetPosition(0);
    const Int64 size = stream.Size();
    // Reads into a separate vector first, so a read that throws leaves the old contents and
    // position as they were.
    std::vector<Byte> data(static_cast<std::size_t>(size));
    stream.ReadBuffer(data.data(), size);
    data_ = std::move(data);
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const String& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& stream) const {
    // Writes the full contents whatever the current position is, and does not move that position.
    stream.WriteBuffer(data_.data(), Size());
}

void TMemoryStream::SaveToFile(const String& fileName) const {
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

// ---- TStringStream ---------------------------------------------------------------------------

TStringStream::TStringStream(std::string_view text) {
    WriteString(text);
    // Writing the text left the position at its end; rewinding lets the first read start at the
    // text's beginning.
    SetPosition(0);
}

String TStringStream::DataString() const {
    const auto bytes = Memory();
    return String(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

String TStringStream::ReadString(Int64 count) {
    // The count is cut to what is left before the string is allocated, so a very large count costs
    // no memory.
    const Int64 n = std::clamp<Int64>(count, 0, std::max<Int64>(0, Size() - Position()));
    String text(static_cast<std::size_t>(n), '\0');
    Read(text.data(), n);
    return text;
}

// ---- TFileStream -----------------------------------------------------------------------------

TFileStream::TFileStream(const String& fileName, Word mode) : fileName_(fileName) {
    int flags = O_CLOEXEC;
    // fmCreate spans several bits, so all of them must be set; testing for a nonzero result would
    // accept a mode with just some of them.
    const bool create = (mode & fmCreate) == fmCreate;
    if (create) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        // The low two bits hold the access mode; the mask drops the share bits. fmOpenReadWrite |
        // fmShareDenyWrite is 0x0022 and leaves 0x0002.
        switch (mode & 0x0003) {
        case fmOpenWrite:
            flags |= O_WRONLY;
            break;
        case fmOpenReadWrite:
            flags |= O_RDWR;
            break;
        default:
            flags |= O_RDONLY;
            break;
        }
    }
    handle_ = ::open(fileName.c_str(), flags, 0666);
    if (handle_ < 0) {
        // Saved at once, because building the message may call functions that change errno.
        const int error = errno;
        if (create)
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + SystemReason(error));
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + SystemReason(error));
    }
    struct stat status {};
    // The system lets a directory be opened for reading, so it is refused here. The destructor
    // does not run when a constructor throws, which is why the descriptor is closed before
    // throwing.
    if (::fstat(handle_, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(handle_);
        handle_ = -1;
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + SystemReason(EISDIR));
    }
}

TFileStream::~TFileStream() {
    if (handle_ >= 0)
        ::close(handle_);
}

void TFileStream::RaiseIOError(const char* action, int error) const {
    throw EInOutError(String("Cannot ") + action + " file \"" + fileName_ + "\". " +
                      SystemReason(error));
}

// One read or write call, repeated when a signal interrupts it.
template <class Transfer>
Int64 TFileStream::Retry(const Transfer& transfer, const char* action) const {
    for (;;) {
        const ssize_t n = transfer();
        if (n >= 0)
            return n;
        // EINTR means a signal arrived before anything was transferred, so the call is repeated;
        // other errors leave through RaiseIOError, which does not return.
        if (errno != EINTR)
            RaiseIOError(action, errno);
    }
}

Int64 TFileStream::Read(void* buffer, Int64 count) {
    // A negative count would turn into a huge unsigned size in the system call.
    if (count <= 0)
        return 0;
    return Retry([&] { return ::read(handle_, buffer, static_cast<std::size_t>(count)); }, "read");
}

Int64 TFileStream::Write(const void* buffer, Int64 count) {
    if (count <= 0)
        return 0;
    return Retry([&] { return ::write(handle_, buffer, static_cast<std::size_t>(count)); },
                 "write");
}

Int64 TFileStream::Seek(Int64 offset, TSeekOrigin origin) {
    const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(handle_, static_cast<off_t>(offset), whence);
    if (position < 0) {
        // EINVAL is what lseek reports for a resulting position before the start; it is raised as
        // EStreamError, like in the memory stream, and the message shows the offset as passed.
        if (errno == EINVAL)
            RaiseBadPosition(offset);
        RaiseIOError("seek in", errno);
    }
    return position;
}

Int64 TFileStream::Size() const {
    struct stat status {};
    if (::fstat(handle_, &status) != 0)
        RaiseIOError("read the size of", errno);
    return status.st_size;
}

void TFileStream::SetSize(Int64 size) {
    if (size < 0)
        RaiseBadPosition(size);
    if (::ftruncate(handle_, static_cast<off_t>(size)) != 0)
        RaiseIOError("resize", errno);
    // ftruncate does not move the file offset, so after shrinking it is brought back to the new
    // end, as in TMemoryStream.
    if (Position() > size)
        Seek(size, soBeginning);
}

Int64 TFileStream::Position() const {
    const off_t position = ::lseek(handle_, 0, SEEK_CUR);
    if (position < 0)
        RaiseIOError("seek in", errno);
    return position;
}

// ---- TStreamReader ---------------------------------------------------------------------------

TStreamReader::TStreamReader(TStream& stream, std::size_t bufferSize)
    : stream_(stream), buffer_(std::max<std::size_t>(bufferSize, 16)) {
}

bool TStreamReader::Fill() {
    // Unread bytes must be used up before the buffer is overwritten, so callers may call this
    // freely to ask whether more is there.
    if (begin_ < end_)
        return true;
    const Int64 read = stream_.Read(buffer_.data(), static_cast<Int64>(buffer_.size()));
    begin_ = 0;
    end_ = static_cast<std::size_t>(std::max<Int64>(read, 0));
    if (!started_) {
        started_ = true;
        // A byte order mark comes in the first read, which is at least 16 bytes long.
        if (end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0)
            begin_ = 3;
    }
    return begin_ < end_;
}

bool TStreamReader::EndOfStream() {
    return !Fill();
}

bool TStreamReader::ReadLine(String& line) {
    // The line is cleared even when false is returned.
    line.clear();
    if (!Fill())
        return false;
    for (;;) {
        const char* first = buffer_.data() + begin_;
        const char* last = buffer_.data() + end_;
        const char* brk = std::find_if(first, last, [](char c) { return c == '\n' || c == '\r'; });
        // A line longer than the buffer is collected in pieces, one for each pass of the loop.
        line.append(first, brk);
        begin_ = static_cast<std::size_t>(brk - buffer_.data());
        if (brk != last) {
            // Copied out because the Fill below may overwrite the buffer that brk points into.
            const char breakChar = *brk;
            ++begin_;
            // CR LF may be split between two buffer loads, so Fill fetches the next load before LF
            // is looked for. Otherwise that LF would show up as an extra empty line.
            if (breakChar == '\r' && Fill() && buffer_[begin_] == '\n')
                ++begin_;
            return true;
        }
        if (!Fill())
            return true; // the last line, without a line break
    }
}

String TStreamReader::ReadToEnd() {
    String rest;
    while (Fill()) {
        rest.append(buffer_.data() + begin_, buffer_.data() + end_);
        // Marks the window as consumed, without which Fill would keep returning the same bytes.
        begin_ = end_;
    }
    return rest;
}

} // namespace platform
