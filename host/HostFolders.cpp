/*
 * Works out the folders from the host's own location and the user's environment, then prepares the
 * client folder. Locate only looks at the disk; PrepareClientFolder takes its result, makes the
 * user's folders, fills in the registry value when it is missing and sets up the links. Folder
 * texts end with a delimiter, so names can be appended directly.
 */
#include "host/HostFolders.h"

#include "host/HostError.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Registry.h"
#include "platform/sys/SystemInfo.h"

#include <filesystem>
#include <ostream>

namespace kovi::host {

namespace fs = std::filesystem;

namespace {

// Normalises by text alone, without asking the disk: "/a/b/../c" becomes "/a/c/".
String Folder(const fs::path& path) {
    return platform::IncludeTrailingPathDelimiter(path.lexically_normal().string());
}

void MakeFolder(const String& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw EHostError("The folder " + folder + " cannot be made (" + error.message() +
                         "). Check that your home folder can be written.");
}

// `link` points at `target`, made or corrected; a real file or folder of that name stays.
void KeepLink(const fs::path& link, const fs::path& target) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target has gone is still recognised
    // and replaced. Errors stay in `error`, and the host goes on without the link.
    if (fs::is_symlink(fs::symlink_status(link, error))) {
        if (fs::read_symlink(link, error) == target)
            return;
        fs::remove(link, error);
    } else if (fs::exists(fs::symlink_status(link, error))) {
        return;
    }
    fs::create_symlink(target, link, error);
}

} // namespace

THostFolders THostFolders::Locate() {
    const fs::path programs = fs::path(platform::ExecutableFileName()).parent_path();
    // The host sits one level below the prefix: for /usr/bin/vantorhost the prefix is /usr and the
    // installed data lies under /usr/share.
    const fs::path prefix = programs.parent_path();
    THostFolders folders;
    const fs::path installedData = prefix / "share" / platform::SuiteFolderName;
    std::error_code ignored;
    // The build's output folder holds the data beside the programs.
    const bool installed =
        !fs::exists(programs / "messages.txt", ignored) && fs::is_directory(installedData, ignored);
    // When neither layout is found, data and module are both expected in the host's own folder.
    folders.SharedData = Folder(installed ? installedData : programs);
    folders.ModuleFile =
        ((installed ? prefix / "lib" / platform::SuiteFolderName : programs) / "KOVI27C.so")
            .lexically_normal()
            .string();
    folders.Config = platform::UserConfigFolder() + platform::SuiteFolderName + "/";
    folders.Data = platform::UserDataFolder() + platform::SuiteFolderName + "/";
    folders.State = platform::UserStateFolder() + platform::SuiteFolderName + "/";
    return folders;
}

String PrepareClientFolder(const THostFolders& folders, std::ostream& log) {
    for (const String& folder : {folders.Config, folders.Data, folders.State})
        MakeFolder(folder);
    platform::TRegistry registry;
    registry.SetRootKey(platform::HKEY_LOCAL_MACHINE);
    String clientFolder;
    // A missing key and an empty value both count as no client folder named.
    if (registry.OpenKeyReadOnly(ConfigurationKey))
        clientFolder = registry.ReadString("ClientPath");
    if (clientFolder.empty()) {
        if (!registry.OpenKey(ConfigurationKey, true))
            throw EHostError("The registry file " + platform::RegistryFileName() +
                             " cannot be written. Check that your configuration folder " +
                             folders.Config + " can be written.");
        registry.WriteString("ClientPath", folders.Config);
        clientFolder = folders.Config;
        log << "created the registry file " << platform::RegistryFileName() << "\n";
    }
    // Links are kept only in the host's own configuration folder; a client folder elsewhere is
    // left as it is.
    if (Folder(platform::NativePath(clientFolder)) == folders.Config) {
        const fs::path client(folders.Config);
        KeepLink(client / "MultiLanguage", fs::path(folders.SharedData) / "MultiLanguage");
        KeepLink(client / "Language", fs::path(folders.SharedData) / "Language");
        MakeFolder(folders.State + "Log");
        KeepLink(client / "Log", fs::path(folders.State) / "Log");
    }
    return clientFolder;
}

} // namespace kovi::host
