// Loading shared objects: only by absolute path, and only from the folders of the installation,
// so that no search path, working folder or planted file decides what code runs.
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

#include <vector>

namespace platform {

KOVI_DECLARE_EXCEPTION(ELibraryLoadError, Exception);

// The folders shared objects may be loaded from. By default: the folder of the platform library
// and the folder of the running executable (an installation keeps the host, the platform and the
// modules together). Both functions take effect for later loads.
std::vector<String> AllowedLibraryFolders();
void SetAllowedLibraryFolders(std::vector<String> folders);

// Keeps the allowed folders changed for as long as it lives (tests, tools).
class TAllowedLibraryFoldersOverride {
public:
    explicit TAllowedLibraryFoldersOverride(std::vector<String> folders);
    TAllowedLibraryFoldersOverride(const TAllowedLibraryFoldersOverride&) = delete;
    TAllowedLibraryFoldersOverride& operator=(const TAllowedLibraryFoldersOverride&) = delete;
    ~TAllowedLibraryFoldersOverride();

private:
    std::vector<String> previous_;
};

// One loaded shared object, unloaded when the object goes.
class TDynamicLibrary {
public:
    // Loads the shared object FileName (resolving every symbol now). Raises ELibraryLoadError
    // when the name is not absolute, when the file (after following links) is not a plain file
    // inside an allowed folder, or when the loader refuses it; the message tells which.
    explicit TDynamicLibrary(const String& fileName);
    TDynamicLibrary(TDynamicLibrary&& other) noexcept;
    TDynamicLibrary& operator=(TDynamicLibrary&& other) noexcept;
    TDynamicLibrary(const TDynamicLibrary&) = delete;
    TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;
    ~TDynamicLibrary();

    // The canonical file name that was loaded.
    const String& FileName() const noexcept { return fileName_; }
    // The address of an exported symbol; nullptr when there is none.
    void* Symbol(const String& name) const noexcept;
    // The exported function Name as a pointer of type Function; nullptr when there is none.
    template <typename Function> Function FunctionNamed(const String& name) const noexcept {
        return reinterpret_cast<Function>(Symbol(name));
    }

private:
    void* handle_ = nullptr;
    String fileName_;
};

} // namespace platform
