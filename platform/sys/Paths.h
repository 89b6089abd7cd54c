// File names as texts: the classic path helpers over native (POSIX) paths, the conversion of
// paths written in stored settings, and the lookup that tolerates folders spelt in several cases.
#pragma once

#include "platform/core/Types.h"

#include <optional>

namespace platform {

inline constexpr char PathDelim = '/';

// Adds "/" when Path does not end with one; the empty text gives "/" (the root), as the classic
// helper gives the delimiter alone, so callers check for an empty folder first.
String IncludeTrailingPathDelimiter(const String& path);
// Drops one trailing "/" unless Path is the root itself.
String ExcludeTrailingPathDelimiter(const String& path);

// "/a/b/c.txt": path "/a/b/", directory "/a/b" ("/" for a file in the root), name "c.txt",
// extension ".txt" (with its dot; empty when the name has no dot).
String ExtractFilePath(const String& fileName);
String ExtractFileDir(const String& fileName);
String ExtractFileName(const String& fileName);
String ExtractFileExt(const String& fileName);
// Replaces the extension (or appends Extension when the name has none); Extension carries its dot.
String ChangeFileExt(const String& fileName, const String& extension);

// Turns a path written the way stored settings and the configuration write it ("\Log",
// "C_DATA\", "Profile\wang\TarvixC.ini", or a folder + such a tail) into a native path: every "\"
// becomes "/" and runs of delimiters collapse into one, so folder + "\Log" is right whether the
// folder ends with a delimiter or not. Drive letters are not interpreted: installations on this
// system store native folders. Apply it once to the composed path, before touching the disk.
String NativePath(const String& storedPath);

// The existing path that Path names when its components are compared without regard to case
// (ASCII letters only). At each component the exact spelling is tried first, then the other
// spellings in name order, each until the whole path is found. Empty when no such path exists.
std::optional<String> FindPathIgnoringCase(const String& path);
// Path itself when it exists; otherwise its case-insensitive match; otherwise the longest prefix
// that exists (first spelling of each folder) with the rest of Path appended as written, so that
// a file about to be created in a folder spelt differently lands in the existing folder.
String ResolvePathCase(const String& path);
// The usual way from a name composed of stored settings to the file on the disk:
// ResolvePathCase(NativePath(storedPath)).
String ResolveStoredPath(const String& storedPath);

} // namespace platform
