// Streams of bytes: in memory, in a text, in a file; and a reader of text lines over any of them.
#pragma once

#include "platform/core/ClassBuilder.h"

#include <span>
#include <vector>

namespace platform {

KOVI_DECLARE_EXCEPTION(EReadError, EStreamError);
KOVI_DECLARE_EXCEPTION(EWriteError, EStreamError);
KOVI_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
KOVI_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
KOVI_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
    KOVI_CLASS(TStream, TObject)

public:
    // Up to Count bytes; how many were read (0 at the end).
    virtual Int64 Read(void* buffer, Int64 count) = 0;
    // How many were written.
    virtual Int64 Write(const void* buffer, Int64 count) = 0;
    // The new position. A position before the start raises EStreamError; one past the end is
    // allowed (writing there fills the gap with zeros).
    virtual Int64 Seek(Int64 offset, TSeekOrigin origin) = 0;
    virtual Int64 Size() const = 0;
    virtual void SetSize(Int64 size) = 0;
    virtual Int64 Position() const = 0;
    void SetPosition(Int64 position) { Seek(position, soBeginning); }

    // Exactly Count bytes, or EReadError "Stream read error" / EWriteError "Stream write error".
    void ReadBuffer(void* buffer, Int64 count);
    void WriteBuffer(const void* buffer, Int64 count);
    void WriteBuffer(std::string_view bytes) {
        WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    }
    // Count bytes from Source's position; Count 0 copies all of Source from its start. The
    // number of bytes copied.
    Int64 CopyFrom(TStream& source, Int64 count);
    // The bytes from the position to the end.
    String ReadRest();
};

// Bytes in memory.
class TMemoryStream : public TStream {
    KOVI_CLASS(TMemoryStream, TStream)

public:
    TMemoryStream() = default;

    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 Size() const override { return static_cast<Int64>(data_.size()); }
    void SetSize(Int64 size) override;
    Int64 Position() const override { return position_; }

    std::span<const Byte> Memory() const { return data_; }
    std::span<Byte> Memory() { return data_; }
    void Clear();
    // Replaces the contents with all of Stream, or with a file's (EFOpenError when it cannot
    // be read); the position is 0 afterwards.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const String& fileName);
    void SaveToStream(TStream& stream) const;
    void SaveToFile(const String& fileName) const;

private:
    std::vector<Byte> data_;
    Int64 position_ = 0;
};

// A stream over a text: what is written goes into DataString.
class TStringStream : public TMemoryStream {
    KOVI_CLASS(TStringStream, TMemoryStream)

public:
    TStringStream() = default;
    explicit TStringStream(std::string_view text);

    String DataString() const;
    // Up to Count bytes from the position.
    String ReadString(Int64 count);
    void WriteString(std::string_view text) { WriteBuffer(text); }
};

// File modes: one of the open modes (or fmCreate), optionally or-ed with a share mode, which
// this platform accepts and ignores.
inline constexpr Word fmOpenRead = 0x0000;
inline constexpr Word fmOpenWrite = 0x0001;
inline constexpr Word fmOpenReadWrite = 0x0002;
inline constexpr Word fmShareCompat = 0x0000;
inline constexpr Word fmShareExclusive = 0x0010;
inline constexpr Word fmShareDenyWrite = 0x0020;
inline constexpr Word fmShareDenyRead = 0x0030;
inline constexpr Word fmShareDenyNone = 0x0040;
// Creates the file, or empties it when it exists; open for reading and writing.
inline constexpr Word fmCreate = 0xFF00;

// A file. Failing to open raises EFOpenError (EFCreateError for fmCreate) with the path and the
// system's reason; a failing read, write or seek raises EInOutError, also with both.
class TFileStream : public TStream {
    KOVI_CLASS(TFileStream, TStream)

public:
    TFileStream(const String& fileName, Word mode);
    ~TFileStream() override;

    const String& FileName() const { return fileName_; }

    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 Size() const override;
    void SetSize(Int64 size) override;
    Int64 Position() const override;

private:
    [[noreturn]] void RaiseIOError(const char* action, int error) const;
    template <class Transfer> Int64 Retry(const Transfer& transfer, const char* action) const;

    String fileName_;
    int handle_ = -1;
};

// Reads text lines from a stream, buffered: a line ends at CR LF, LF or CR, which are not part of
// the line. A UTF-8 byte order mark at the start is skipped. The stream is read ahead, so its
// position is past what was returned.
class TStreamReader {
public:
    explicit TStreamReader(TStream& stream, std::size_t bufferSize = 4096);

    // False at the end of the stream, when no more line is there.
    bool ReadLine(String& line);
    bool EndOfStream();
    // Everything from here to the end.
    String ReadToEnd();

private:
    bool Fill();

    TStream& stream_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool started_ = false;
};

} // namespace platform
