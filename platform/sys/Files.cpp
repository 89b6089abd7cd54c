/*
 * Carries out file operations through POSIX calls and std::filesystem, reporting most failures as
 * False and those of content reads and writes as EInOutError. CopyFile and WriteFileAtomically
 * share one scheme: they fill a temporary file in the target's own folder and then rename it,
 * because a rename is atomic only within one file system. RenameNoReplace serves the moves that
 * must not overwrite anything, both for RenameFile and for the last step of CopyFile. FindFiles
 * filters a folder's entries through MatchesMask.
 */
#include "platform/sys/Files.h"

#include "platform/core/StringUtils.h"
#include "platform/sys/Paths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

String ErrnoText(int error) {
    return std::strerror(error);
}

[[noreturn]] void RaiseInOut(const String& what, const String& fileName, int error) {
    throw EInOutError(what + " \"" + fileName + "\": " + ErrnoText(error));
}

// Renames without ever replacing NewName. Falls back to link and unlink where the file system
// does not offer the no-replace rename (folders then go through a plain check and rename).
bool RenameNoReplace(const String& oldName, const String& newName) {
    // The flag makes the kernel test for NewName and rename in one step, so a file created by
    // another process in between is not overwritten.
    if (::renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL can mean a file system without the flag, and ENOSYS a kernel without the call. Other
    // errors, EEXIST among them, are final and need no fallback.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // link also refuses an existing NewName. For a moment the file has both names, until the old
    // one is removed.
    if (::link(oldName.c_str(), newName.c_str()) == 0) {
        ::unlink(oldName.c_str());
        return true;
    }
    // link answers EPERM for folders and for file systems without hard links; these go on to the
    // plain rename.
    if (errno != EPERM && errno != EXDEV && errno != ENOTSUP)
        return false;
    struct stat info {};
    // lstat does not follow links, so a link that points nowhere still counts as an existing
    // NewName.
    if (::lstat(newName.c_str(), &info) == 0)
        return false;
    return ::rename(oldName.c_str(), newName.c_str()) == 0;
}

// A name beside Target that no other writer uses: the process, a counter and the time make it
// unique, and O_EXCL guards against the rest.
String TemporaryNameBeside(const String& target) {
    // The counter is atomic so that threads of one process get different names. In process 4711
    // the first name for "a.ini" is "a.ini.tmp-4711-1".
    static std::atomic<unsigned> counter{0};
    return target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// Owns one descriptor and closes it when leaving scope, also when an exception passes. A negative
// number is accepted, so the result of open can be stored before it is tested. Copies are
// forbidden because two owners would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Get() const noexcept { return fd_; }
    // Closes now so that a failure of the close (a full disk on some file systems) is seen.
    int Close() noexcept {
        const int result = ::close(fd_);
        // Cleared even when the close failed: the number may soon belong to another file, which
        // the destructor must not close.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Creates a fresh temporary file beside Target; the umask applies as for any new file.
std::pair<String, int> CreateTemporaryBeside(const String& target) {
    // A file left behind by an earlier process with the same number can hold the name; each
    // further attempt raises the counter. Errors other than EEXIST would not go away with another
    // name and are raised at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        String name = TemporaryNameBeside(target);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return {std::move(name), fd};
        if (errno != EEXIST)
            RaiseInOut("Cannot create a temporary file for", target, errno);
    }
    RaiseInOut("Cannot create a temporary file for", target, EEXIST);
}

// A rename is recorded in the folder, not in the file, so the folder has to be flushed as well for
// the new name to survive a crash. Failures are passed over, since the new content is already in
// place by then.
void SyncFolderOf(const String& fileName) {
    String folder = ExtractFileDir(fileName);
    if (folder.empty())
        folder = ".";
    const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0)
        ::fsync(fd.Get());
}

} // namespace

bool FileExists(const String& fileName) {
    std::error_code error;
    return !fileName.empty() && fs::is_regular_file(fileName, error);
}

bool DirectoryExists(const String& directory) {
    std::error_code error;
    return !directory.empty() && fs::is_directory(directory, error);
}

bool CreateDir(const String& directory) {
    return !directory.empty() && ::mkdir(directory.c_str(), 0777) == 0;
}

bool ForceDirectories(const String& directory) {
    if (directory.empty())
        throw EInOutError("Cannot create a folder with an empty name");
    std::error_code error;
    fs::create_directories(ExcludeTrailingPathDelimiter(directory), error);
    // The answer comes from a fresh look at the disk, so a folder that was there before counts as
    // success and a plain file of that name as failure.
    return DirectoryExists(directory);
}

bool DeleteFile(const String& fileName) {
    // lstat looks at the link itself, so a link to a folder can be deleted while the folder stays.
    struct stat info {};
    if (fileName.empty() || ::lstat(fileName.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    return ::unlink(fileName.c_str()) == 0;
}

bool RenameFile(const String& oldName, const String& newName) {
    return !oldName.empty() && !newName.empty() && RenameNoReplace(oldName, newName);
}

bool CopyFile(const String& existingName, const String& newName, bool failIfExists) {
    if (!FileExists(existingName) || newName.empty())
        return false;
    // Spares a useless copy when the target is already there, even as a link that points nowhere.
    // RenameNoReplace decides again at the end, as the target may appear during the copy.
    if (failIfExists && fs::exists(fs::symlink_status(newName)))
        return false;
    const String temporary = TemporaryNameBeside(newName);
    std::error_code error;
    if (!fs::copy_file(existingName, temporary, fs::copy_options::none, error)) {
        fs::remove(temporary, error);
        return false;
    }
    const bool moved = failIfExists ? RenameNoReplace(temporary, newName)
                                    : ::rename(temporary.c_str(), newName.c_str()) == 0;
    if (!moved)
        fs::remove(temporary, error);
    return moved;
}

bool MatchesMask(const String& name, const String& mask) {
    if (mask == "*.*" || mask == "*")
        return true;
    // Iterative match with one back-tracking point: linear for the masks in use.
    std::size_t n = 0, m = 0, starMask = String::npos, starName = 0;
    // Example: "a.b.c" against "*.c". The star first takes nothing, then "a"; the dot matches, but
    // "c" fails against "b". The star is therefore stretched to "a.b", after which ".c" matches to
    // the end.
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || AsciiLower(mask[m]) == AsciiLower(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != String::npos) {
            // Only the latest star needs another try: it takes one more character of the name, and
            // the mask resumes just behind it.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over match an empty rest, so "abc" fits "abc*".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::vector<TSearchRec> FindFiles(const String& pathAndMask, bool includeDirectories) {
    const String mask = ExtractFileName(pathAndMask);
    String folder = ExtractFilePath(pathAndMask);
    if (folder.empty())
        folder = ".";
    std::vector<TSearchRec> found;
    std::error_code error;
    // An error while stepping ends the loop, and the entries found up to then are returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        TSearchRec entry;
        entry.Name = it->path().filename().string();
        if (!MatchesMask(entry.Name, mask))
            continue;
        std::error_code statError;
        entry.IsDirectory = it->is_directory(statError);
        if (entry.IsDirectory && !includeDirectories)
            continue;
        if (!entry.IsDirectory) {
            // The size cannot be read for a link that points nowhere, for example; such an entry
            // is listed with size 0.
            const auto size = it->file_size(statError);
            entry.Size = statError ? 0 : static_cast<Int64>(size);
        }
        found.push_back(std::move(entry));
    }
    // Folders are read in no particular order. The comparison is by bytes, so "B" comes before
    // "a".
    std::sort(found.begin(), found.end(),
              [](const TSearchRec& a, const TSearchRec& b) { return a.Name < b.Name; });
    return found;
}

AnsiBytes ReadFileBytes(const String& fileName) {
    const FileDescriptor fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        RaiseInOut("Cannot open", fileName, errno);
    AnsiBytes bytes;
    char buffer[65536];
    for (;;) {
        // A read may deliver less than the buffer holds; only 0 means the end of the file. EINTR
        // means a signal came first, and the read is repeated.
        const ssize_t count = ::read(fd.Get(), buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            RaiseInOut("Cannot read", fileName, errno);
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

void WriteFileAtomically(const String& fileName, const AnsiBytes& bytes) {
    const auto [temporary, rawFd] = CreateTemporaryBeside(fileName);
    FileDescriptor fd(rawFd);
    // The error comes in as an argument, so errno is read before unlink can overwrite it. The
    // lambda always throws, and the descriptor is then closed by its owner.
    const auto fail = [&temporaryName = temporary, &fileName](int error) {
        ::unlink(temporaryName.c_str());
        RaiseInOut("Cannot write", fileName, error);
    };
    struct stat existing {};
    // The mode is set on the temporary file before the rename, so the target never appears with
    // other permissions. Without an existing target the umask's result stays.
    if (::stat(fileName.c_str(), &existing) == 0 &&
        ::fchmod(fd.Get(), existing.st_mode & 07777) != 0)
        fail(errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd.Get(), bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        // write may take only part of the bytes; the next round continues behind them.
        written += static_cast<std::size_t>(count);
    }
    // The data must be on the disk before the rename. In the other order a crash could leave the
    // target's name on an empty or partial file.
    if (::fsync(fd.Get()) != 0 || fd.Close() != 0)
        fail(errno);
    if (::rename(temporary.c_str(), fileName.c_str()) != 0)
        fail(errno);
    SyncFolderOf(fileName);
}

} // namespace platform
