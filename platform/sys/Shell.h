// The shell: opening a document or a web address with the user's chosen program, and showing the
// properties of a file, as one replaceable process-wide service.
//
// ShellOpen and ShellShowProperties check their argument before any service sees it, so a
// replaced service gets the same protection:
// - A document must be an absolute path naming an existing plain file (after following links)
//   whose extension is one of ShellDocumentExtensions(); folders, devices, programs, scripts and
//   desktop entries are refused.
// - A web address must start with "http://", "https://" or "mailto:" (any case) and hold no
//   blank or control character; a mailto address must not ask for an attachment.
// - File properties are shown for any existing plain file, given by absolute path: showing them
//   runs nothing.
// Refusals and failures to start the service raise EShellError.
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

#include <memory>
#include <vector>

namespace platform {

KOVI_DECLARE_EXCEPTION(EShellError, Exception);

class TShellService {
public:
    virtual ~TShellService() = default;
    // Target is a checked canonical file name or a checked web address.
    virtual void Open(const String& target) = 0;
    virtual void ShowProperties(const String& fileName) = 0;
};

// The default service: "xdg-open" for opening, the desktop's file manager (over D-Bus, with
// "dbus-send") for properties. Programs are started with an argument vector, never through a
// shell, and are not waited for.
class TDesktopShellService final : public TShellService {
public:
    void Open(const String& target) override;
    void ShowProperties(const String& fileName) override;
};

// Installs Service for the process and returns the one it replaces; nullptr restores the default.
std::unique_ptr<TShellService> SetShellService(std::unique_ptr<TShellService> service);

// Keeps a service installed for as long as it lives (tests).
class TShellServiceOverride {
public:
    explicit TShellServiceOverride(std::unique_ptr<TShellService> service);
    TShellServiceOverride(const TShellServiceOverride&) = delete;
    TShellServiceOverride& operator=(const TShellServiceOverride&) = delete;
    ~TShellServiceOverride();

private:
    std::unique_ptr<TShellService> previous_;
};

// The extensions of the documents ShellOpen opens, lower case with their dot.
const std::vector<String>& ShellDocumentExtensions();

// Opens a document (absolute file name) or a web address.
void ShellOpen(const String& target);
// Shows the file properties of an existing file.
void ShellShowProperties(const String& fileName);

// A "file://" address for an absolute file name, every byte outside the unreserved characters
// and "/" percent-encoded.
String FileUri(const String& fileName);

} // namespace platform
