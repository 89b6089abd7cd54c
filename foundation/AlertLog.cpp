#include "foundation/AlertLog.h"

#include "foundation/TarvixIni.h"
#include "platform/core/DateTime.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"
#include "platform/sys/SystemInfo.h"
#include "platform/text/AnsiText.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kovi {

namespace {

// The installation folders as the configuration snapshots read them. The snapshots here keep the
// stored passwords as they are: decoding one that is bad writes the exception report, which asks
// for these folders again.
struct InstallationFolders {
    String Client;
    String Server;
};

// The server folder is read only when asked for or when there is no client folder.
InstallationFolders ReadInstallationFolders(bool withServer) noexcept {
    InstallationFolders folders;
    TTarvixIniEnvironment environment = TTarvixIniEnvironment::System();
    environment.DecodePassword = KeepStoredPassword;
    // A registry or configuration file that cannot be read only costs the folder it would name.
    try {
        folders.Client = TTarvixIniC(environment).ClientPath;
    } catch (...) {
    }
    if (withServer || folders.Client.empty()) {
        try {
            folders.Server = TTarvixIniS(environment).ServerPath;
        } catch (...) {
        }
    }
    return folders;
}

String LogFolderUnder(const String& base) {
    return platform::ExcludeTrailingPathDelimiter(platform::NativePath(base + "/Log"));
}

bool WriteAll(int descriptor, const platform::AnsiBytes& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

String GetClientOrServerPath() {
    const InstallationFolders folders = ReadInstallationFolders(false);
    return folders.Client.empty() ? folders.Server : folders.Client;
}

std::vector<String> LogFolderCandidates(const std::vector<String>& fallbackBases) {
    std::vector<String> folders;
    const auto add = [&folders](const String& base) {
        if (base.empty())
            return;
        String folder = LogFolderUnder(base);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    };
    const InstallationFolders installation = ReadInstallationFolders(true);
    add(installation.Client);
    add(installation.Server);
    for (const String& base : fallbackBases)
        add(base);
    return folders;
}

String AlertLogPeriodText(const String& period, TDateTime date) {
    if (period == "M")
        return platform::FormatDateTime("yyyymm", date);
    if (period == "Y")
        return platform::FormatDateTime("yyyy", date);
    return platform::FormatDateTime("yyyymmdd", date);
}

String AlertLogFileName(const String& logName, const String& period, TDateTime date) {
    String name = "Alert_" + logName + "_" + AlertLogPeriodText(period, date);
    if (logName.find('.') == String::npos)
        name += ".log";
    return name;
}

String AlertLogLine(const String& text, TDateTime now) {
    return "[" + platform::FormatDateTime("yyyy/mm/dd hh:nn:ss:zzz", now) + "] " + text;
}

bool AppendLogLine(const String& folder, const String& fileName, const String& line) noexcept {
    try {
        // Whether the folder could be made shows when the file is opened.
        if (!platform::DirectoryExists(folder))
            platform::ForceDirectories(folder);
        const platform::AnsiBytes bytes = platform::EncodeAnsi(line) + "\r\n";
        const String path = folder + platform::PathDelim + fileName;
        const int descriptor =
            ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor < 0)
            return false;
        const bool written = WriteAll(descriptor, bytes);
        return ::close(descriptor) == 0 && written;
    } catch (...) {
        return false;
    }
}

bool AppendLogLine(const std::vector<String>& folders, const String& fileName,
                   const String& line) noexcept {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const String& folder) { return AppendLogLine(folder, fileName, line); });
}

bool WriteAlertLog(const String& logName, const String& text, const String& period) noexcept {
    try {
        const TDateTime now = platform::Now();
        // Without an installation folder that takes them, the logs are the user's state.
        const std::vector<String> folders = LogFolderCandidates(
            {platform::UserStateFolder() + platform::SuiteFolderName, platform::TempFolder()});
        return AppendLogLine(folders, AlertLogFileName(logName, period, now),
                             AlertLogLine(text, now));
    } catch (...) {
        return false;
    }
}

} // namespace kovi
