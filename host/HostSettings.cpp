/*
 * Turns address text and the client configuration file into checked server settings, and writes an
 * address back to that file. Both ways in share one port check but fail differently:
 * ParseServerAddress returns none and leaves the wording to its caller, while Read throws
 * EHostError naming the file. Read starts from the defaults of THostSettings and replaces only
 * what the file supplies.
 */
#include "host/HostSettings.h"

#include "host/HostError.h"
#include "platform/core/StringUtils.h"
#include "platform/sys/IniFiles.h"

#include <charconv>

namespace kovi::host {

namespace {

constexpr const char* ServerSection = "Server Information";

// The whole text must be digits in range: "211x", " 211" and "" fail. A number out of range, such
// as 70000, is already stored in port when false comes back, so callers must drop the result.
bool ParsePort(std::string_view text, int& port) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    return ec == std::errc() && end == text.data() + text.size() && port > 0 && port < 65536;
}

platform::Milliseconds ReadSeconds(const platform::TCustomIniFile& ini, const char* name,
                                   platform::Milliseconds fallback) {
    const int seconds = ini.ReadInteger(ServerSection, name, -1);
    // -1 can be the fallback or a value written in the file; only a missing entry takes the
    // default, a written -1 is refused below.
    if (seconds == -1 && !ini.ValueExists(ServerSection, name))
        return fallback;
    if (seconds <= 0)
        throw EHostError("The setting " + String(name) + " in " + ini.FileName() +
                         " must be a number of seconds above 0.");
    // Widened before multiplying, so a large number of seconds cannot overflow int.
    return platform::Milliseconds(std::int64_t{seconds} * 1000);
}

} // namespace

std::optional<TServerAddress> ParseServerAddress(std::string_view text) {
    TServerAddress address;
    // Without a colon, substr takes the whole text and the default port stays; "HOST:" has an
    // empty port and gives none.
    const std::size_t colon = text.rfind(':');
    address.Host = platform::Trim(String(text.substr(0, colon)));
    if (colon != std::string_view::npos && !ParsePort(text.substr(colon + 1), address.Port))
        return std::nullopt;
    if (address.Host.empty())
        return std::nullopt;
    return address;
}

THostSettings THostSettings::Read(const String& fileName) {
    THostSettings settings;
    const platform::TMemIniFile ini(fileName);
    String hosts = ini.ReadString(ServerSection, "ComputerName", TServerAddress::InProcessHost);
    const String first = platform::Trim(hosts.substr(0, hosts.find(';')));
    // "a;b" gives "a"; an empty first entry, as in ";b", keeps the default host.
    if (!first.empty())
        settings.Server.Host = first;
    const String port = ini.ReadString(ServerSection, "ServerPort", "");
    if (!port.empty() && !ParsePort(platform::Trim(port), settings.Server.Port))
        throw EHostError("The server port \"" + port + "\" in " + fileName +
                         " is no port number (1 to 65535).");
    settings.ConnectTimeout = ReadSeconds(ini, "ConnectTimeout", settings.ConnectTimeout);
    settings.CallTimeout = ReadSeconds(ini, "CallTimeout", settings.CallTimeout);
    return settings;
}

void THostSettings::WriteServer(const String& fileName, const TServerAddress& server) {
    platform::TMemIniFile ini(fileName);
    ini.WriteString(ServerSection, "ComputerName", server.Host);
    ini.WriteInteger(ServerSection, "ServerPort", server.Port);
    ini.UpdateFile();
}

} // namespace kovi::host
