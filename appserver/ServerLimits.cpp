/*
 * Turns the text of command-line options into typed bounds and hands them to the parts that
 * enforce them. TakeOption passes each value through one strict number parser, scales it to bytes
 * or milliseconds and stores it in the object. ApplyTo then copies the connection bounds into the
 * server's settings and sets SQLite's heap limit, so the options must be taken before it is
 * called.
 */
#include "appserver/ServerLimits.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace kovi::appserver {

namespace {

// A whole number from `minimum` up, the value of `option`.
Int64 Number(std::string_view option, std::string_view value, Int64 minimum) {
    Int64 number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars stops at the first character that is no digit, so "10x" parses as 10 and only the
    // test of `end` refuses it. The cap of 2^40 leaves room for the later scaling: 2^40 MiB is
    // 2^60 bytes, which still fits Int64.
    if (ec != std::errc() || end != value.data() + value.size() || number < minimum ||
        number > (Int64{1} << 40))
        throw platform::EConvertError(String(option) + " takes a whole number from " +
                                      std::to_string(minimum) + ", not \"" + String(value) + "\"");
    return number;
}

platform::Milliseconds Seconds(std::string_view option, std::string_view value, Int64 minimum) {
    return std::chrono::seconds(Number(option, value, minimum));
}

} // namespace

bool ServerLimits::IsOption(std::string_view option) {
    ServerLimits scratch;
    // The probe value "1" meets the minimum of each option, so the trial does not raise. An option
    // with a minimum above 1 would make this call raise instead of answering true.
    return scratch.TakeOption(option, "1");
}

bool ServerLimits::TakeOption(std::string_view option, std::string_view value) {
    // Sizes are multiplied as Int64 and clamped before they are narrowed: --max-value-mb 4096
    // gives 4294967296 bytes and is stored as 2147483647.
    constexpr Int64 MiB = Int64{1} << 20;
    if (option == "--statement-timeout")
        Statements.TimeLimit = Seconds(option, value, 0);
    else if (option == "--max-value-mb")
        Statements.MaxValueBytes = static_cast<int>(
            std::min<Int64>(Number(option, value, 1) * MiB, std::numeric_limits<int>::max()));
    else if (option == "--heap-limit-mb")
        SqliteHeapBytes = Number(option, value, 0) * MiB;
    else if (option == "--max-connections")
        MaxConnections = static_cast<std::size_t>(Number(option, value, 1));
    else if (option == "--connections-per-address")
        MaxConnectionsPerAddress = static_cast<std::size_t>(Number(option, value, 1));
    else if (option == "--login-timeout")
        LoginTimeout = Seconds(option, value, 1);
    else if (option == "--idle-timeout")
        IdleTimeout = Seconds(option, value, 1);
    else
        return false;
    return true;
}

String ServerLimits::Usage() {
    // The defaults are read from a fresh object, so the usage text follows the member
    // initialisers.
    const ServerLimits defaults;
    const auto seconds = [](platform::Milliseconds time) {
        return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(time).count());
    };
    return "  --statement-timeout S  stop a statement after S seconds (default " +
           seconds(defaults.Statements.TimeLimit) +
           "; 0: no limit)\n"
           "  --max-value-mb N       longest text or blob a statement may make (default " +
           std::to_string(defaults.Statements.MaxValueBytes >> 20) +
           ")\n"
           "  --heap-limit-mb N      memory SQLite may take in all (default " +
           std::to_string(defaults.SqliteHeapBytes >> 20) +
           "; 0: no limit)\n"
           "  --max-connections N    connections served at once (default " +
           std::to_string(defaults.MaxConnections) +
           ")\n"
           "  --connections-per-address N  of those, from one address (default " +
           std::to_string(defaults.MaxConnectionsPerAddress) +
           ")\n"
           "  --login-timeout S      a new connection must send its first request within S "
           "seconds (default " +
           seconds(defaults.LoginTimeout) +
           ")\n"
           "  --idle-timeout S       close a connection without requests for S seconds "
           "(default " +
           seconds(defaults.IdleTimeout) + ")\n";
}

void ServerLimits::ApplyTo(platform::FrameServerSettings& settings) const {
    settings.MaxConnections = MaxConnections;
    settings.MaxConnectionsPerAddress = MaxConnectionsPerAddress;
    settings.LoginTimeout = LoginTimeout;
    settings.IdleTimeout = IdleTimeout;
    // Unlike the settings above, this takes effect at once and for the whole process. Statements
    // is not passed on here.
    LimitSqliteHeap(SqliteHeapBytes);
}

} // namespace kovi::appserver
