// Ini files: sections of name=value lines, read and written in the system's ANSI code page.
//
// Semantics (those of the classic ini calls):
// - Sections and names compare ignoring letter case; a repeated section is merged into the first
//   and of a repeated name the first line counts.
// - Names and values are trimmed of blanks. A value wrapped in a matching pair of double or
//   single quotes is read without them ("  a " with quotes reads as two blanks, a, a blank);
//   other quotes stay. Writing quotes a value that would otherwise not read back the same
//   (leading or trailing blanks, or wrapped in a matching pair of quotes itself).
// - A present name with an empty value reads as "", not as the default.
// - ReadInteger reads decimal numbers with an optional sign and hexadecimal ones with "$" or
//   "0x"; anything else, or a number outside the 32-bit range, gives the default. ReadBool is
//   ReadInteger(default 1 or 0) != 0; WriteBool writes "1" or "0".
// - Lines starting with ";" are comments; comments, blank lines and unrecognised lines are kept
//   when the file is written again, and every line that was not changed keeps its exact bytes
//   (also bytes the code page cannot decode). A file that starts with the UTF-8 byte order mark
//   is read and written as UTF-8.
// - A missing file reads as an empty one and is created by the first write.
// - Names, sections and values that cannot be written as one line of the format (line breaks,
//   "=" or a leading "[" or ";" in a name, "]" in a section) raise EIniFileError, as does a file
//   that cannot be read or written.
//
// TIniFile writes every change to the file at once, starting each from the file as it is then,
// so two objects on one file do not undo each other's changes; TMemIniFile keeps its changes in
// memory until UpdateFile. Reads answer from the content read when the object was created (or,
// for TIniFile, at its last change). Files are replaced atomically.
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"
#include "platform/sys/IniDocument.h"

#include <vector>

namespace platform {

KOVI_DECLARE_EXCEPTION(EIniFileError, EInOutError);

class TCustomIniFile {
public:
    explicit TCustomIniFile(String fileName);
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;
    virtual ~TCustomIniFile() = default;

    const String& FileName() const noexcept { return fileName_; }

    String ReadString(const String& section, const String& ident, const String& defaultValue) const;
    int ReadInteger(const String& section, const String& ident, int defaultValue) const;
    bool ReadBool(const String& section, const String& ident, bool defaultValue) const;
    void WriteString(const String& section, const String& ident, const String& value);
    void WriteInteger(const String& section, const String& ident, int value);
    void WriteBool(const String& section, const String& ident, bool value);

    // The names of the section's entries, each once, in file order.
    std::vector<String> ReadSection(const String& section) const;
    std::vector<String> ReadSections() const;
    // "name=value" for each entry of the section, the value as ReadString gives it.
    std::vector<String> ReadSectionValues(const String& section) const;
    // Whether the section appears in the file (also when it has no entries).
    bool SectionExists(const String& section) const;
    bool ValueExists(const String& section, const String& ident) const;

    void EraseSection(const String& section);
    void DeleteKey(const String& section, const String& ident);
    // Writes the content to the file now.
    virtual void UpdateFile();

protected:
    // Called before and after every change.
    virtual void BeforeChange() {}
    virtual void Changed() = 0;
    // Reads the file again; a missing file reads as empty.
    void Reload();

private:
    String fileName_;
    sys_detail::IniDocument document_;
    bool utf8WithBom_ = false;
};

// Changes go to the file at once.
class TIniFile final : public TCustomIniFile {
public:
    using TCustomIniFile::TCustomIniFile;

protected:
    void BeforeChange() override { Reload(); }
    void Changed() override { UpdateFile(); }
};

// Changes stay in memory until UpdateFile.
class TMemIniFile final : public TCustomIniFile {
public:
    using TCustomIniFile::TCustomIniFile;

protected:
    void Changed() override {}
};

// Reads a whole number as ReadInteger does: decimal with an optional sign, or hexadecimal with
// "$" or "0x"; nothing else is allowed around it. False when Text is no such number in range.
bool TryParseIniInteger(const String& text, int& value) noexcept;

} // namespace platform
