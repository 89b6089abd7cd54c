// Files and folders on the disk: existence tests, creation, deletion, renaming, copying, the
// wildcard search and the atomic replacement of a file's content. Results follow the classic
// calls: Boolean success for the operations, exceptions only for content reads and writes.
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

#include <vector>

namespace platform {

// True for an existing file that is not a folder (a link counts by what it points to).
bool FileExists(const String& fileName);
bool DirectoryExists(const String& directory);

// Creates one folder; False when it exists already or its parent is missing.
bool CreateDir(const String& directory);
// Creates the folder with every missing parent; True when the folder exists afterwards.
// An empty name raises EInOutError, as the classic helper refuses it.
bool ForceDirectories(const String& directory);
// Removes a file (never a folder).
bool DeleteFile(const String& fileName);
// Renames or moves a file or folder; False when NewName exists already (it is never replaced).
bool RenameFile(const String& oldName, const String& newName);
// Copies a file with its content and permissions. With failIfExists an existing target makes
// the call fail; otherwise the target is replaced atomically (never left half written).
bool CopyFile(const String& existingName, const String& newName, bool failIfExists);

// One entry found by FindFiles.
struct TSearchRec {
    String Name;    // the file name, without its folder
    Int64 Size = 0; // bytes; 0 for folders
    bool IsDirectory = false;
};

// The entries of a folder whose names match a wildcard mask, ignoring letter case (ASCII):
// PathAndMask is folder + "/" + mask, as for the classic search ("/data/c_data/*.ugs"); "*"
// matches any run of characters, "?" one character, "*.*" every name (also names without a dot).
// "." and ".." are never listed; folders are listed only when includeDirectories is set. The
// result is sorted by name. A missing folder gives no entries.
std::vector<TSearchRec> FindFiles(const String& pathAndMask, bool includeDirectories = false);
// Whether Name matches Mask as FindFiles compares them.
bool MatchesMask(const String& name, const String& mask);

// The whole content of a file as bytes. Raises EInOutError when the file cannot be read.
AnsiBytes ReadFileBytes(const String& fileName);
// Replaces the content of FileName with Bytes so that a crash leaves either the old or the new
// content: the bytes go to a temporary file in the same folder, are flushed to the disk and then
// renamed over the target. The target's permissions are kept when it exists. Raises EInOutError.
void WriteFileAtomically(const String& fileName, const AnsiBytes& bytes);

} // namespace platform
