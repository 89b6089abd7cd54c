/*
 * Holds an ini file as an IniDocument in memory and converts values between their stored text and
 * strings, integers and Booleans. The integer and Boolean readers go through ReadString and the
 * writers through WriteString, so quoting and checking happen in one place. Changes to the
 * document are made between BeforeChange and Changed, and UpdateFile writes the whole document
 * back. Reload notes whether the file began with a UTF-8 mark, and UpdateFile uses this to choose
 * the encoding.
 */
#include "platform/sys/IniFiles.h"

#include "platform/core/StringUtils.h"
#include "platform/sys/Files.h"
#include "platform/sys/SystemText.h"

#include <cerrno>
#include <charconv>
#include <limits>
#include <sys/stat.h>

namespace platform {

namespace {

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// The size test keeps a single quote character from pairing with itself. Both ends must be the
// same kind of quote.
bool IsQuotedPair(const String& value) {
    return value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
}

String Unquote(const String& raw) {
    return IsQuotedPair(raw) ? raw.substr(1, raw.size() - 2) : raw;
}

// The stored form of a value: quoted when trimming or unquoting would change it on reading.
String Quote(const String& value) {
    if (value.empty())
        return value;
    const bool trimmed = TrimBlanksAndControls(value).size() == value.size();
    // A value with outer blanks gets quotes to protect them. A value that is itself "a" with its
    // quotes is stored as ""a"", and reading takes off only the outer pair.
    return trimmed && !IsQuotedPair(value) ? value : '"' + value + '"';
}

// Refuses what would not read back as the same entry; a line break in a value, for instance, would
// turn its rest into a line of its own.
void CheckWritable(const String& section, const String& ident, const String& value,
                   const String& fileName) {
    using sys_detail::IniDocument;
    if (!IniDocument::IsValidSectionName(section))
        throw EIniFileError("Invalid section name \"" + section + "\" for " + fileName);
    if (!IniDocument::IsValidName(ident))
        throw EIniFileError("Invalid key name \"" + ident + "\" in [" + section + "] of " +
                            fileName);
    if (!IniDocument::IsSingleLine(value))
        throw EIniFileError("The value of " + ident + " in [" + section + "] of " + fileName +
                            " holds a line break");
}

bool FileIsMissing(const String& fileName) {
    struct stat info {};
    // Other failures, such as denied access, do not count as missing. Reload then goes on to read
    // the file and raises, instead of presenting it as empty.
    return ::stat(fileName.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

} // namespace

// Accepts an optional sign followed by decimal digits, or by hexadecimal ones after "$" or "0x":
// "-$1F" gives -31. The value is assigned only on success, so a failed call leaves the caller's
// variable alone.
bool TryParseIniInteger(const String& text, int& value) noexcept {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    if (digits.starts_with('$')) {
        base = 16;
        digits.remove_prefix(1);
    } else if (digits.starts_with("0x") || digits.starts_with("0X")) {
        base = 16;
        digits.remove_prefix(2);
    }
    // from_chars takes a minus sign itself, so "--5" or "$-5" would pass without this test. It
    // also keeps magnitude from being negative.
    if (digits.empty() || digits.front() == '-' || digits.front() == '+')
        return false;
    // The wider type holds 2147483648, which is valid after a minus sign and refused without one.
    // "$FFFFFFFF" is 4294967295 here and is refused too, not read as -1.
    long long magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // The second test refuses text after the number, as in "12px".
    if (error != std::errc() || end != digits.data() + digits.size())
        return false;
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue < std::numeric_limits<int>::min() ||
        signedValue > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

TCustomIniFile::TCustomIniFile(String fileName) : fileName_(std::move(fileName)) {
    Reload();
}

void TCustomIniFile::Reload() {
    if (FileIsMissing(fileName_)) {
        // A missing file is an empty document, not an error, so new settings can be written to a
        // file that does not exist yet.
        document_ = {};
        utf8WithBom_ = false;
        return;
    }
    try {
        const AnsiBytes bytes = ReadFileBytes(fileName_);
        // content is only a view, so bytes has to live until Parse has copied the lines out of it.
        std::string_view content = bytes;
        utf8WithBom_ = sys_detail::StripUtf8Bom(content);
        document_ = utf8WithBom_
                        ? sys_detail::IniDocument::Parse(content)
                        : sys_detail::IniDocument::Parse(content, &sys_detail::DecodeSystemLine);
    } catch (const EInOutError& e) {
        throw EIniFileError(e.Message);
    }
}

String TCustomIniFile::ReadString(const String& section, const String& ident,
                                  const String& defaultValue) const {
    const String* raw = document_.Find(section, ident);
    return raw ? Unquote(*raw) : defaultValue;
}

int TCustomIniFile::ReadInteger(const String& section, const String& ident,
                                int defaultValue) const {
    int value = 0;
    // A missing entry gives empty text, which the parser refuses, so it ends in the default just
    // as a value like "abc" does.
    return TryParseIniInteger(ReadString(section, ident, {}), value) ? value : defaultValue;
}

bool TCustomIniFile::ReadBool(const String& section, const String& ident, bool defaultValue) const {
    // Any number other than 0 is True. Words such as "true" are not numbers and give the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteString(const String& section, const String& ident, const String& value) {
    // Checked before BeforeChange, so a refused write leaves the document as it was.
    CheckWritable(section, ident, value, fileName_);
    BeforeChange();
    document_.Set(section, ident, Quote(value));
    Changed();
}

void TCustomIniFile::WriteInteger(const String& section, const String& ident, int value) {
    WriteString(section, ident, std::to_string(value));
}

void TCustomIniFile::WriteBool(const String& section, const String& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

std::vector<String> TCustomIniFile::ReadSection(const String& section) const {
    return document_.EntryNames(section);
}

std::vector<String> TCustomIniFile::ReadSections() const {
    return document_.SectionNames();
}

std::vector<String> TCustomIniFile::ReadSectionValues(const String& section) const {
    std::vector<String> lines;
    // EntryNames gives a repeated name once, and ReadString adds the value of its first entry
    // without the stored quotes.
    for (const auto& name : document_.EntryNames(section))
        lines.push_back(name + "=" + ReadString(section, name, {}));
    return lines;
}

bool TCustomIniFile::SectionExists(const String& section) const {
    return document_.HasSection(section);
}

bool TCustomIniFile::ValueExists(const String& section, const String& ident) const {
    return document_.Find(section, ident) != nullptr;
}

void TCustomIniFile::EraseSection(const String& section) {
    BeforeChange();
    // Changed is called only when something was removed, so erasing an unknown section does not
    // count as a change.
    if (document_.EraseSection(section))
        Changed();
}

void TCustomIniFile::DeleteKey(const String& section, const String& ident) {
    BeforeChange();
    if (document_.DeleteEntry(section, ident))
        Changed();
}

void TCustomIniFile::UpdateFile() {
    try {
        // The mark was taken off before parsing and has to be put back in front; without it the
        // next Reload would decode the UTF-8 lines as system text.
        WriteFileAtomically(fileName_, utf8WithBom_
                                           ? String(sys_detail::Utf8Bom) + document_.Bytes()
                                           : document_.Bytes(&sys_detail::EncodeSystemLine));
    } catch (const EInOutError& e) {
        throw EIniFileError(e.Message);
    }
}

} // namespace platform
