// A machine of its own whose configuration names the interface code page, for the language
// files and the code converter, which are tested on the platform's real controls.
#pragma once

#include "platform/sys/Registry.h"
#include "platform/text/CodePage.h"
#include "tests/platform/sys/TemporaryFolder.h"

namespace kovi::testing {

using platform::String;

// A machine of its own: a registry file naming the client and server folders, the client
// configuration's code pages, and the system code page.
class LanguageMachine {
public:
    explicit LanguageMachine(const String& uiCodePage, platform::CodePage system = platform::CP_GBK,
                             const String& dbCodePage = "936")
        : codePage_(system) {
        folder_.Write("registry.ini",
                      "[HKEY_LOCAL_MACHINE\\Software\\QMC\\Tarvix]\nClientPath=" + folder_.Path() +
                          "client\nServerPath=" + folder_.Path() + "server\n");
        folder_.Write("client/TarvixC.ini",
                      "[CodePage]\nUICodePage=" + uiCodePage + "\nDBCodePage=" + dbCodePage + "\n");
    }

    String ClientPath() const { return folder_ / "client/"; }
    // Writes a file below the client folder and returns its full name.
    String WriteClientFile(const String& relative, const String& bytes) const {
        return folder_.Write("client/" + relative, bytes);
    }
    const platform::testing::TemporaryFolder& Folder() const { return folder_; }

private:
    platform::testing::TemporaryFolder folder_;
    platform::TRegistryLocationOverride registry_{folder_ / "registry.ini"};
    platform::ScopedSystemCodePage codePage_;
};

} // namespace kovi::testing
