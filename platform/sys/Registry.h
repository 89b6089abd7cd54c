// The registry: keys and values of the configuration kept in a small text file of our own.
//
// Location: the file named by the process-wide override (TRegistryLocationOverride, for tests),
// else by the environment variable KOVI_REGISTRY, else UserConfigFolder() + "kovi/registry.ini".
//
// Format (UTF-8, "\n" or "\r\n" line endings, an optional byte order mark):
//
//     ; comments start with a semicolon
//     [HKEY_LOCAL_MACHINE\Software\QMC\Tarvix]
//     ClientPath=/opt/kovi/client/
//     ProfileType=0
//     Greeting="  text with blanks, \"quotes\" and a line break\n"
//     Count=int:42
//
// - A section names a key by its root (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER) and its path with
//   "\" between the parts. Keys, paths and value names compare ignoring letter case. A key exists
//   when its section or the section of a key below it is in the file.
// - A string value is the rest of the line, trimmed; or, when it starts with a double quote,
//   the text up to the closing quote with the escapes \\ \" \n \r \t and \xHH. An integer value is
//   "int:" followed by a 32-bit number written as ini files write them (decimal, or hexadecimal
//   after "$" or "0x").
// - Writes rewrite the file atomically (temporary file, then rename), keeping comments and the
//   other lines, and quoting a string only when it would not read back the same unquoted.
//
// As with the classic class: ReadString of a missing value gives ""; ReadInteger of a missing
// value, a value of the other type, a malformed value and any write to a key opened read-only
// raise ERegistryException. OpenKey and OpenKeyReadOnly answer False when the key cannot be
// opened, so "key missing" and "value missing" stay apart. A file that cannot be read raises.
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"
#include "platform/sys/IniDocument.h"

#include <optional>

namespace platform {

KOVI_DECLARE_EXCEPTION(ERegistryException, Exception);

enum class TRootKey { CurrentUser, LocalMachine };
inline constexpr TRootKey HKEY_CURRENT_USER = TRootKey::CurrentUser;
inline constexpr TRootKey HKEY_LOCAL_MACHINE = TRootKey::LocalMachine;

// The file the registry is read from and written to now.
String RegistryFileName();

// Points the registry at another file for as long as it lives (tests and tools); overrides nest.
class TRegistryLocationOverride {
public:
    explicit TRegistryLocationOverride(String fileName);
    TRegistryLocationOverride(const TRegistryLocationOverride&) = delete;
    TRegistryLocationOverride& operator=(const TRegistryLocationOverride&) = delete;
    ~TRegistryLocationOverride();

private:
    std::optional<String> previous_;
};

class TRegistry {
public:
    TRegistry() = default;
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;
    ~TRegistry() = default;

    TRootKey RootKey() const noexcept { return rootKey_; }
    // Changing the root closes the open key.
    void SetRootKey(TRootKey rootKey);
    // The path of the open key below the root ("Software\QMC\Tarvix"); empty when none is open.
    const String& CurrentPath() const noexcept { return currentPath_; }

    // Opens Key: from the root when it starts with "\" or no key is open, else below the open
    // key. With canCreate a missing key is created (and written to the file).
    bool OpenKey(const String& key, bool canCreate);
    bool OpenKeyReadOnly(const String& key);
    void CloseKey() noexcept;
    bool KeyExists(const String& key) const;

    bool ValueExists(const String& name) const;
    String ReadString(const String& name) const;
    int ReadInteger(const String& name) const;
    void WriteString(const String& name, const String& value);
    void WriteInteger(const String& name, int value);

private:
    std::optional<String> ResolveKey(const String& key) const;
    const String* FindRaw(const String& name) const;
    void WriteRaw(const String& name, const String& raw);
    void CheckOpen() const;

    TRootKey rootKey_ = HKEY_CURRENT_USER;
    bool open_ = false;
    bool readOnly_ = false;
    String currentPath_;
    String fileName_;                  // the file the open key was read from
    sys_detail::IniDocument document_; // its content when the key was opened or last written
};

} // namespace platform
