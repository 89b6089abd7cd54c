/*
 * Keeps a tree of keys and typed values in one ini file: each key is a section named by its root
 * and backslash-separated path, each value a line of that section. OpenKey loads the file and
 * keeps the document, from which the value reads answer until the next write or opening. A write
 * loads the file afresh, sets one value, saves, and only then replaces the kept document. Texts
 * and integers share the ini format, so EncodeString and the integer prefix mark the type on
 * writing and Decode recovers it on reading. File errors raised as EInOutError leave here as
 * ERegistryException.
 */
#include "platform/sys/Registry.h"

#include "platform/core/StringUtils.h"
#include "platform/sys/Files.h"
#include "platform/sys/IniFiles.h"
#include "platform/sys/Paths.h"
#include "platform/sys/SystemInfo.h"
#include "platform/sys/SystemText.h"

#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

namespace {

using sys_detail::IniDocument;

// Guards locationOverride, which the override objects swap and RegistryFileName copies.
std::mutex locationMutex;
std::optional<String> locationOverride;

// The number 5 is stored as int:5; a text that begins with these characters is quoted, so it still
// reads back as a text.
constexpr std::string_view IntegerPrefix = "int:";

const char* RootName(TRootKey root) {
    return root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

String SectionName(TRootKey root, const String& path) {
    return path.empty() ? String(RootName(root)) : String(RootName(root)) + "\\" + path;
}

// A missing file gives an empty document, so the first write can create it, but a folder in its
// place raises an error instead of passing for an empty registry. The byte order mark is removed
// before parsing, as it would otherwise become part of the first line.
IniDocument LoadDocument(const String& fileName) {
    if (!FileExists(fileName)) {
        if (DirectoryExists(fileName))
            throw ERegistryException("The registry file " + fileName + " is a folder");
        return {};
    }
    try {
        const String bytes = ReadFileBytes(fileName);
        std::string_view text = bytes;
        sys_detail::StripUtf8Bom(text);
        return IniDocument::Parse(text);
    } catch (const EInOutError& e) {
        throw ERegistryException(e.Message);
    }
}

void SaveDocument(const String& fileName, const IniDocument& document) {
    try {
        const String folder = ExtractFileDir(fileName);
        // A bare file name has an empty folder part, and there is nothing to create. The error
        // thrown here is caught below, so it gets the same prefix as a failed write.
        if (!folder.empty() && !DirectoryExists(folder) && !ForceDirectories(folder))
            throw EInOutError("Cannot create the folder " + folder);
        WriteFileAtomically(fileName, document.Bytes());
    } catch (const EInOutError& e) {
        throw ERegistryException("Cannot write the registry file: " + e.Message);
    }
}

// A key also exists when only a deeper one has a section: HKEY_CURRENT_USER\A\B alone makes A
// exist. The backslash appended to the prefix keeps a section for AB from counting as a child of
// A. The root itself is present even in an empty document.
bool KeyInDocument(const IniDocument& document, TRootKey root, const String& path) {
    if (path.empty())
        return true;
    const String section = SectionName(root, path);
    if (document.HasSection(section))
        return true;
    const String below = section + "\\";
    for (const auto& name : document.SectionNames())
        if (name.size() > below.size() &&
            SameText(std::string_view(name).substr(0, below.size()), below))
            return true;
    return false;
}

// True for texts that Decode would not return unchanged if stored bare: outer blanks, a leading
// quote, the integer prefix, or control characters, which could break the line. Backslashes alone
// need no quotes, since escapes are read only inside them, so C:\Data is stored as it stands.
bool NeedsQuotes(const String& value) {
    if (value.empty())
        return false;
    if (TrimBlanksAndControls(value).size() != value.size() || value.front() == '"')
        return true;
    if (value.size() >= IntegerPrefix.size() &&
        SameText(std::string_view(value).substr(0, IntegerPrefix.size()), IntegerPrefix))
        return true;
    for (const unsigned char c : value)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

String EncodeString(const String& value) {
    if (!NeedsQuotes(value))
        return value;
    static constexpr char hex[] = "0123456789ABCDEF";
    String raw = "\"";
    for (const char c : value) {
        switch (c) {
        case '\\':
            raw += "\\\\";
            break;
        case '"':
            raw += "\\\"";
            break;
        case '\n':
            raw += "\\n";
            break;
        case '\r':
            raw += "\\r";
            break;
        case '\t':
            raw += "\\t";
            break;
        default:
            // Without the cast, bytes from 0x80 up could be negative where char is signed and
            // would be escaped as control characters; they are meant to pass unchanged.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                raw += "\\x";
                raw += hex[(c >> 4) & 0xF];
                raw += hex[c & 0xF];
            } else {
                raw += c;
            }
        }
    }
    return raw + "\"";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = AsciiLower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Expects the opening quote at index 0, which Decode has checked. The first unescaped quote must
// be the last character; text after it, a missing closing quote or an unknown escape gives
// nullopt.
std::optional<String> DecodeQuoted(std::string_view raw) {
    String text;
    for (std::size_t i = 1; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"')
            return i + 1 == raw.size() ? std::optional<String>(text) : std::nullopt;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++i == raw.size())
            return std::nullopt;
        switch (raw[i]) {
        case '\\':
            text += '\\';
            break;
        case '"':
            text += '"';
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        case 'x': {
            // The bounds check covers both digits, and a bad first digit skips the second. For
            // \x1F the digits 1 and 15 give 1 * 16 + 15 = 31.
            const int high = i + 2 < raw.size() ? HexDigit(raw[i + 1]) : -1;
            const int low = high >= 0 ? HexDigit(raw[i + 2]) : -1;
            if (low < 0)
                return std::nullopt;
            text += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

struct DecodedValue {
    bool IsInteger = false;
    String Text;
    int Integer = 0;
};

// The quote is tested before the prefix, so a quoted "int:5" is a text while a bare int:5 is the
// integer 5. Blanks after the prefix are tolerated, but a prefix without a valid 32-bit number
// raises an error rather than being taken as a text.
DecodedValue Decode(const String& raw, const String& name, const String& key) {
    const auto malformed = [&] {
        return ERegistryException("The registry value " + name + " of key " + key +
                                  " is malformed: " + raw);
    };
    if (!raw.empty() && raw.front() == '"') {
        auto text = DecodeQuoted(raw);
        if (!text)
            throw malformed();
        return {false, std::move(*text), 0};
    }
    if (raw.size() >= IntegerPrefix.size() &&
        SameText(std::string_view(raw).substr(0, IntegerPrefix.size()), IntegerPrefix)) {
        int value = 0;
        if (!TryParseIniInteger(
                String(TrimBlanksAndControls(std::string_view(raw).substr(IntegerPrefix.size()))),
                value))
            throw malformed();
        return {true, {}, value};
    }
    return {false, raw, 0};
}

} // namespace

// The override wins over the environment variable, and that over the default in the user's
// configuration folder. An empty variable counts as unset, while an override counts even when its
// text is empty.
String RegistryFileName() {
    {
        const std::lock_guard lock(locationMutex);
        if (locationOverride)
            return *locationOverride;
    }
    const char* fromEnvironment = std::getenv("KOVI_REGISTRY");
    if (fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return UserConfigFolder() + SuiteFolderName + "/registry.ini";
}

// Saves the override in force so that the destructor can put it back; nested objects must
// therefore be destroyed in reverse order of creation.
TRegistryLocationOverride::TRegistryLocationOverride(String fileName) {
    const std::lock_guard lock(locationMutex);
    previous_ = std::exchange(locationOverride, std::move(fileName));
}

TRegistryLocationOverride::~TRegistryLocationOverride() {
    const std::lock_guard lock(locationMutex);
    locationOverride = std::move(previous_);
}

void TRegistry::SetRootKey(TRootKey rootKey) {
    // The open path belongs to the old root, so it cannot stay open under the new one.
    CloseKey();
    rootKey_ = rootKey;
}

// With A\B open, C resolves to A\B\C, \C to C, and an empty key to A\B; with no key open,
// everything starts at the root. Outer backslashes are dropped, while doubled ones inside or a
// name unfit for a section give nullopt.
std::optional<String> TRegistry::ResolveKey(const String& key) const {
    const bool absolute = !open_ || (!key.empty() && key.front() == '\\');
    std::string_view rest = key;
    while (!rest.empty() && rest.front() == '\\')
        rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == '\\')
        rest.remove_suffix(1);
    if (rest.find("\\\\") != std::string_view::npos || !IniDocument::IsValidSectionName(rest))
        return std::nullopt;
    if (absolute || currentPath_.empty())
        return String(rest);
    return rest.empty() ? currentPath_ : currentPath_ + "\\" + String(rest);
}

// A created key is saved at once, as an empty section. The members change only after loading and
// saving have succeeded, so a failed call leaves the previously open key as it was.
bool TRegistry::OpenKey(const String& key, bool canCreate) {
    const auto path = ResolveKey(key);
    if (!path)
        return false;
    const String fileName = RegistryFileName();
    IniDocument document = LoadDocument(fileName);
    if (!KeyInDocument(document, rootKey_, *path)) {
        if (!canCreate)
            return false;
        document.AddSection(SectionName(rootKey_, *path));
        SaveDocument(fileName, document);
    }
    open_ = true;
    readOnly_ = false;
    currentPath_ = *path;
    // Later writes go to this file even if the override or the environment changes while the key
    // is open.
    fileName_ = fileName;
    document_ = std::move(document);
    return true;
}

bool TRegistry::OpenKeyReadOnly(const String& key) {
    if (!OpenKey(key, false))
        return false;
    readOnly_ = true;
    return true;
}

void TRegistry::CloseKey() noexcept {
    open_ = false;
    readOnly_ = false;
    currentPath_.clear();
    document_ = {};
}

// Looks in the file as it is now, not in the kept document, so it also sees keys added since the
// key was opened. A relative name still starts from the open key.
bool TRegistry::KeyExists(const String& key) const {
    const auto path = ResolveKey(key);
    return path && KeyInDocument(LoadDocument(RegistryFileName()), rootKey_, *path);
}

void TRegistry::CheckOpen() const {
    if (!open_)
        throw ERegistryException("No registry key is open");
}

// The result points into the kept document, so it must not be used after a write, CloseKey or
// another OpenKey.
const String* TRegistry::FindRaw(const String& name) const {
    CheckOpen();
    return document_.Find(SectionName(rootKey_, currentPath_), name);
}

bool TRegistry::ValueExists(const String& name) const {
    return open_ && FindRaw(name) != nullptr;
}

// A missing value reads as an empty text, whereas ReadInteger raises an error for it; both refuse
// a value of the other type.
String TRegistry::ReadString(const String& name) const {
    const String* raw = FindRaw(name);
    if (!raw)
        return {};
    auto value = Decode(*raw, name, currentPath_);
    if (value.IsInteger)
        throw ERegistryException("Invalid data type for '" + name + "': it holds an integer");
    return std::move(value.Text);
}

int TRegistry::ReadInteger(const String& name) const {
    const String* raw = FindRaw(name);
    if (!raw)
        throw ERegistryException("The registry value '" + name + "' does not exist in key " +
                                 currentPath_);
    const auto value = Decode(*raw, name, currentPath_);
    if (!value.IsInteger)
        throw ERegistryException("Invalid data type for '" + name + "': it holds a text");
    return value.Integer;
}

// All checks come before the file is touched. If saving fails, the kept document still holds the
// old value.
void TRegistry::WriteRaw(const String& name, const String& raw) {
    CheckOpen();
    if (readOnly_)
        throw ERegistryException("Failed to set data for '" + name +
                                 "': the key is open read-only");
    if (!IniDocument::IsValidName(name))
        throw ERegistryException("Invalid registry value name '" + name + "'");
    // Start from the file as it is now, so that changes made since the key was opened survive.
    IniDocument document = LoadDocument(fileName_);
    document.Set(SectionName(rootKey_, currentPath_), name, raw);
    SaveDocument(fileName_, document);
    document_ = std::move(document);
}

void TRegistry::WriteString(const String& name, const String& value) {
    WriteRaw(name, EncodeString(value));
}

// Bypasses EncodeString, which would quote the prefix and turn the number into a text; -7 is
// stored as int:-7.
void TRegistry::WriteInteger(const String& name, int value) {
    WriteRaw(name, String(IntegerPrefix) + std::to_string(value));
}

} // namespace platform
