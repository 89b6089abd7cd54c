/*
 * Sorts what the user wants opened or inspected, refuses what fails the checks, and hands the rest
 * to one process-wide service. ShellOpen treats its target as a web address, a refused address or
 * a document, in that order; ShellShowProperties takes only file names. The default service ends
 * in Start, which spawns a desktop program and returns at once, so a failure inside that program
 * is not reported here. A mutex guards the service pointer that both entry points share with
 * SetShellService.
 */
#include "platform/sys/Shell.h"

#include "platform/core/StringUtils.h"
#include "platform/sys/Paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace platform {

namespace {

std::mutex serviceMutex;
std::unique_ptr<TShellService> currentService;

// The lock ends with this function, not with the caller's use of the reference, so a service must
// not be replaced and destroyed while another thread is still calling it.
TShellService& Service() {
    const std::lock_guard lock(serviceMutex);
    // A null pointer stands for the default service, which is built on the first use and again
    // after SetShellService(nullptr).
    if (!currentService)
        currentService = std::make_unique<TDesktopShellService>();
    return *currentService;
}

class SpawnFileActions {
public:
    SpawnFileActions() { ::posix_spawn_file_actions_init(&actions_); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;
    ~SpawnFileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* Get() noexcept { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Starts Program (looked up on PATH) with Arguments and does not wait for it; a thread of its
// own reaps it so that no zombie is left. The program inherits no descriptor beyond the three
// standard ones.
void Start(const String& program, const std::vector<String>& arguments) {
    // The entries borrow the text of program and arguments, which must live until the spawn call
    // returns. Opening "/a.pdf" gives "xdg-open", "/a.pdf" and the closing null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    SpawnFileActions actions;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    ::posix_spawn_file_actions_addclosefrom_np(actions.Get(), 3);
#endif
    pid_t child = 0;
    // posix_spawnp returns the error number itself instead of setting errno, so the message is
    // made from the returned value.
    const int error =
        ::posix_spawnp(&child, program.c_str(), actions.Get(), nullptr, argv.data(), environ);
    if (error != 0)
        throw EShellError("Cannot start " + program + ": " + std::strerror(error));
    // The child id is captured by value because the detached thread outlives this call. Only an
    // interrupted wait is repeated.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool HasAllowedScheme(const String& target) {
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        const std::size_t length = std::strlen(scheme);
        if (target.size() > length && SameText(std::string_view(target).substr(0, length), scheme))
            return true;
    }
    return false;
}

// Mail programs take "attach=" in a mailto address as a file to send along; an address handed
// to the shell must not be able to mail a local file away.
bool AsksForAttachment(const String& target) {
    if (!SameText(std::string_view(target).substr(0, 7), "mailto:"))
        return false;
    return LowerCase(target).find("attach") != String::npos;
}

bool IsWebAddress(const String& target) {
    // Without the cast, UTF-8 bytes from 0x80 up could be negative chars and would count as
    // control characters.
    return HasAllowedScheme(target) && !AsksForAttachment(target) &&
           std::none_of(target.begin(), target.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; });
}

// The canonical name of an existing plain file given by absolute path.
String CheckPlainFile(const String& fileName) {
    if (fileName.empty() || fileName.front() != PathDelim)
        throw EShellError("Cannot open \"" + fileName + "\": not an absolute file name");
    std::error_code error;
    // Links are resolved first, so the type check below sees the final target. When this fails,
    // the error is tested first and stat is not reached.
    const auto canonical = std::filesystem::canonical(fileName, error);
    struct stat info {};
    if (error || ::stat(canonical.c_str(), &info) != 0)
        throw EShellError("Cannot open \"" + fileName + "\": no such file");
    if (!S_ISREG(info.st_mode))
        throw EShellError("Cannot open \"" + fileName + "\": not a plain file");
    return canonical.string();
}

String CheckDocument(const String& fileName) {
    const String canonical = CheckPlainFile(fileName);
    const auto& allowed = ShellDocumentExtensions();
    // Both the name given and the file it leads to must be documents.
    for (const String& name : {fileName, canonical}) {
        // A link "/home/u/report.pdf" to "/home/u/run.sh" passes with ".pdf" in the first round
        // and is refused for ".sh" in the second.
        const String extension = LowerCase(ExtractFileExt(name));
        if (std::find(allowed.begin(), allowed.end(), extension) == allowed.end())
            throw EShellError("Cannot open \"" + fileName + "\": not a document of a known kind");
    }
    return canonical;
}

} // namespace

void TDesktopShellService::Open(const String& target) {
    Start("xdg-open", {target});
}

void TDesktopShellService::ShowProperties(const String& fileName) {
    // dbus-send splits an array argument at commas; FileUri writes a comma as %2C, so one file
    // name stays one element.
    Start("dbus-send",
          {"--session", "--type=method_call", "--dest=org.freedesktop.FileManager1",
           "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItemProperties",
           "array:string:" + FileUri(fileName), "string:"});
}

std::unique_ptr<TShellService> SetShellService(std::unique_ptr<TShellService> service) {
    const std::lock_guard lock(serviceMutex);
    // The old service is handed out rather than destroyed here, so its destructor does not run
    // under the lock.
    return std::exchange(currentService, std::move(service));
}

TShellServiceOverride::TShellServiceOverride(std::unique_ptr<TShellService> service)
    : previous_(SetShellService(std::move(service))) {
}

TShellServiceOverride::~TShellServiceOverride() {
    // The service that was installed is destroyed with the discarded result. Nested overrides must
    // end in reverse order, or an older service comes back too early.
    SetShellService(std::move(previous_));
}

const std::vector<String>& ShellDocumentExtensions() {
    static const std::vector<String> extensions = {
        ".xls", ".xlsx", ".csv",  ".ods",                           // spreadsheets
        ".txt", ".log",  ".rtf",  ".doc", ".docx", ".odt", ".pdf",  // texts
        ".ppt", ".pptx", ".odp",                                    // presentations
        ".png", ".jpg",  ".jpeg", ".gif", ".bmp",  ".tif", ".tiff", // images
    };
    return extensions;
}

void ShellOpen(const String& target) {
    if (IsWebAddress(target)) {
        Service().Open(target);
        return;
    }
    if (HasAllowedScheme(target) || target.find("://") != String::npos ||
        target.starts_with("file:"))
        throw EShellError("Cannot open \"" + target + "\": not an address that may be opened");
    Service().Open(CheckDocument(target));
}

void ShellShowProperties(const String& fileName) {
    Service().ShowProperties(CheckPlainFile(fileName));
}

String FileUri(const String& fileName) {
    static constexpr char hex[] = "0123456789ABCDEF";
    String uri = "file://";
    for (const char c : fileName) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsAsciiLetter(c) || IsAsciiDigit(c))
            uri += c;
        else if (c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
            uri += c;
        else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0xF];
        }
    }
    return uri;
}

} // namespace platform
