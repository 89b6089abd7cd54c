/*
 * Asks the kernel, the loader, the account database and the environment about the running process,
 * keeping no state, so each call sees the current answer. The folder functions share one chain:
 * the XDG variable, then a folder below HOME, then TempFolder. Most failures show up as an empty
 * or fallback name.
 */
#include "platform/sys/SystemInfo.h"

#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <pwd.h>
#include <sys/auxv.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

String Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? String(value) : String();
}

String CanonicalOrSelf(const String& fileName) {
    std::error_code error;
    // The weak form also accepts a path whose last parts do not exist.
    const auto canonical = std::filesystem::weakly_canonical(fileName, error);
    return error ? fileName : canonical.string();
}

} // namespace

String ExecutableFileName() {
    std::error_code error;
    const auto target = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? String() : target.string();
}

String ModuleFileName(const void* address) {
    Dl_info info{};
    if (address == nullptr || ::dladdr(address, &info) == 0)
        return {};
    // The loader names the main program by the text it was started with, which may be relative
    // or empty; the kernel knows its real file.
    Dl_info mainInfo{};
    // The program headers lie inside the main program's image, so looking up their address gives
    // its load base. An equal base means that the address belongs to the main program.
    const auto* mainHeaders = reinterpret_cast<const void*>(::getauxval(AT_PHDR));
    if (::dladdr(mainHeaders, &mainInfo) != 0 && mainInfo.dli_fbase == info.dli_fbase)
        return ExecutableFileName();
    if (info.dli_fname == nullptr || *info.dli_fname == 0)
        return {};
    return CanonicalOrSelf(info.dli_fname);
}

String TempFolder() {
    const String fromEnvironment = Environment("TMPDIR");
    if (!fromEnvironment.empty() && DirectoryExists(fromEnvironment))
        return IncludeTrailingPathDelimiter(fromEnvironment);
    std::error_code error;
    // This call reports an error when its choice is not a folder; "/tmp" is then used unchecked.
    const auto system = std::filesystem::temp_directory_path(error);
    return IncludeTrailingPathDelimiter(error ? String("/tmp") : system.string());
}

namespace {

String UserFolder(const char* variable, const char* belowHome) {
    const String xdg = Environment(variable);
    if (!xdg.empty() && xdg.front() == PathDelim)
        return IncludeTrailingPathDelimiter(xdg);
    const String home = Environment("HOME");
    // Only the home part gets a delimiter, so belowHome must bring its own at the end: "/home/u"
    // and ".config/" give "/home/u/.config/".
    if (!home.empty())
        return IncludeTrailingPathDelimiter(home) + belowHome;
    return TempFolder();
}

} // namespace

String UserConfigFolder() {
    return UserFolder("XDG_CONFIG_HOME", ".config/");
}

String UserDataFolder() {
    return UserFolder("XDG_DATA_HOME", ".local/share/");
}

String UserStateFolder() {
    return UserFolder("XDG_STATE_HOME", ".local/state/");
}

String UserName() {
    // sysconf may answer -1 when it has no figure, hence the fixed size.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A result of 0 with a null found means that no such account exists. The name points into
    // buffer, so it is copied before buffer goes.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return found->pw_name;
    for (const char* name : {"USER", "LOGNAME"}) {
        String value = Environment(name);
        if (!value.empty())
            return value;
    }
    return {};
}

String ComputerName() {
    // A cut-off host name may come without a terminator; the last zero byte, which gethostname is
    // not given, ends it.
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        return {};
    return buffer;
}

} // namespace platform
