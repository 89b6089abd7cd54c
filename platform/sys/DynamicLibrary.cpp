/*
 * Turns a requested library name into its canonical path, checks that path against a list of
 * folders and only then hands it to the loader. The list is the one set through
 * SetAllowedLibraryFolders, kept for the whole process under a mutex, or is computed afresh on
 * each request while none is set. TDynamicLibrary then owns the loader's handle, which moves pass
 * on and the destructor gives back, so pointers from Symbol must not outlive the owning object.
 */
#include "platform/sys/DynamicLibrary.h"

#include "platform/sys/Paths.h"
#include "platform/sys/SystemInfo.h"

#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace platform {

namespace {

std::mutex foldersMutex;
std::optional<std::vector<String>> configuredFolders;

std::vector<String> DefaultFolders() {
    std::vector<String> folders;
    const String platformLibrary = ModuleFileName(reinterpret_cast<const void*>(&DefaultFolders));
    if (!platformLibrary.empty())
        folders.push_back(ExtractFilePath(platformLibrary));
    const String executable = ExecutableFileName();
    // When both files lie in the same folder, it is listed once.
    if (!executable.empty() && (folders.empty() || folders.front() != ExtractFilePath(executable)))
        folders.push_back(ExtractFilePath(executable));
    return folders;
}

std::optional<String> Canonical(const String& path) {
    std::error_code error;
    const auto canonical = std::filesystem::canonical(path, error);
    if (error)
        return std::nullopt;
    return canonical.string();
}

bool IsInside(const String& file, const String& folder) {
    const auto canonicalFolder = Canonical(folder);
    if (!canonicalFolder)
        return false;
    // The delimiter keeps out siblings that begin alike: for /opt/app the prefix is /opt/app/,
    // which /opt/app2/x.so does not match.
    const String prefix = IncludeTrailingPathDelimiter(*canonicalFolder);
    return file.size() > prefix.size() && file.compare(0, prefix.size(), prefix) == 0;
}

// The canonical name of a file that may be loaded, or an explanation of why not.
String CheckLoadable(const String& fileName) {
    if (fileName.empty() || fileName.front() != PathDelim)
        throw ELibraryLoadError("Load Library " + fileName +
                                " Error! Shared objects are loaded by absolute path only");
    // Links and ".." are resolved before the folders are compared, so a link inside an allowed
    // folder is judged by where it points.
    const auto canonical = Canonical(fileName);
    struct stat info {};
    if (!canonical || ::stat(canonical->c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw ELibraryLoadError("Load Library " + fileName + " Error! No such file");
    for (const auto& folder : AllowedLibraryFolders())
        if (IsInside(*canonical, folder))
            return *canonical;
    throw ELibraryLoadError("Load Library " + fileName +
                            " Error! It lies outside the folders of the installation");
}

} // namespace

std::vector<String> AllowedLibraryFolders() {
    {
        // The lock covers only the copy of the list. An empty configured list still counts as
        // configured and permits no folder.
        const std::lock_guard lock(foldersMutex);
        if (configuredFolders)
            return *configuredFolders;
    }
    return DefaultFolders();
}

void SetAllowedLibraryFolders(std::vector<String> folders) {
    const std::lock_guard lock(foldersMutex);
    configuredFolders = std::move(folders);
}

TAllowedLibraryFoldersOverride::TAllowedLibraryFoldersOverride(std::vector<String> folders)
    : previous_(AllowedLibraryFolders()) {
    SetAllowedLibraryFolders(std::move(folders));
}

// Nested overrides must end in the reverse order of their creation, because each puts back the
// list it found.
TAllowedLibraryFoldersOverride::~TAllowedLibraryFoldersOverride() {
    SetAllowedLibraryFolders(std::move(previous_));
}

TDynamicLibrary::TDynamicLibrary(const String& fileName) : fileName_(CheckLoadable(fileName)) {
    handle_ = ::dlopen(fileName_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // dlerror clears its message when called, so the text is fetched once and kept.
        const char* reason = ::dlerror();
        throw ELibraryLoadError("Load Library " + fileName + " Error! " + (reason ? reason : ""));
    }
}

TDynamicLibrary::TDynamicLibrary(TDynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), fileName_(std::move(other.fileName_)) {
}

TDynamicLibrary& TDynamicLibrary::operator=(TDynamicLibrary&& other) noexcept {
    // Without this test a self-move would close the handle and then keep it as if it were still
    // open.
    if (this != &other) {
        if (handle_)
            ::dlclose(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        fileName_ = std::move(other.fileName_);
    }
    return *this;
}

TDynamicLibrary::~TDynamicLibrary() {
    if (handle_)
        ::dlclose(handle_);
}

// A moved-from object has a null handle, which glibc's dlsym takes as RTLD_DEFAULT and answers
// with a search through the whole process; the test returns nullptr instead.
void* TDynamicLibrary::Symbol(const String& name) const noexcept {
    return handle_ && !name.empty() ? ::dlsym(handle_, name.c_str()) : nullptr;
}

} // namespace platform
