/*
 * Builds a snapshot of the client's or the server's configuration during construction. The
 * registry gives the installation folder and profile type, these give the path of an ini file, and
 * that file gives the settings, with defaults for absent keys. Finding the file and reading the
 * code pages is shared and has to come first, because the conversion modes and work folders are
 * worked out from what it leaves behind. A load that finds no installation folder, or on the
 * client no server address, returns false and keeps what was set up to then.
 */
#include "foundation/TarvixIni.h"

#include "foundation/LibStrs.h"
#include "foundation/PasswordScramble.h"
#include "platform/core/StringUtils.h"
#include "platform/sys/Files.h"
#include "platform/sys/IniFiles.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Registry.h"
#include "platform/sys/SystemInfo.h"
#include "platform/text/CodePage.h"

#include <array>
#include <cctype>

namespace kovi {

namespace {

const char* const RegistryKey = "Software\\QMC\\Tarvix";

// Whether a stored setting names a drive ("D:\...") or a network share ("\\srv\...").
bool NamesDriveOrShare(const String& path) {
    // A letter and a colon are enough, so "D:data" counts as naming a drive even without a
    // backslash.
    const bool drive = path.size() >= 2 && platform::IsAsciiLetter(path[0]) && path[1] == ':';
    return drive || path.starts_with("\\\\");
}

// Case does not matter but the whole text has to match: "yes" is true, while "on", "2" and the
// empty text are false.
bool IsTrue(const String& value) {
    const String upper = platform::UpperCase(value);
    return upper == "1" || upper == "Y" || upper == "YES" || upper == "TRUE";
}

bool EndsWithDelimiter(const String& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == platform::PathDelim);
}

} // namespace

// Any system page other than the two Chinese ones is reported as "437". The text is both the
// default for the UI code page and an input to the UI conversion mode.
String SystemCodePageText() {
    switch (platform::SystemCodePage()) {
    case platform::CP_GBK:
        return "936";
    case platform::CP_BIG5:
        return "950";
    default:
        return "437";
    }
}

// A "950" UI converts whatever the system page is, while a "936" UI converts only on a "950"
// system: "936" on "437" gives cvmNone.
TConvertMode UIConvertModeOf(const String& uiCodePage, const String& systemCodePage) {
    if (uiCodePage == "950")
        return cvmGbToBig5;
    if (uiCodePage == "936" && systemCodePage == "950")
        return cvmGbOnBig5System;
    return cvmNone;
}

// Only the two crossed pairs convert. Equal pages, such as "936" with "936", and any other page
// give cvmNone.
TConvertMode DBConvertModeOf(const String& uiCodePage, const String& dbCodePage) {
    if (uiCodePage == "950" && dbCodePage == "936")
        return cvmGbToBig5;
    if (uiCodePage == "936" && dbCodePage == "950")
        return cvmBig5ToGb;
    return cvmNone;
}

// Where the platform's delimiter is "/", the path "\Data" with the base "/srv/app" loses its
// backslash and is joined as "/srv/app/Data". The test for absolute paths has to come first, or a
// share such as "\\srv\x" would lose a backslash and land below the base.
String MakeAbsolutePath(const String& path, const String& baseFolder) {
    if (NamesDriveOrShare(path) || path.starts_with(platform::PathDelim))
        return platform::NativePath(path);
    const String below = path.starts_with('\\') ? path.substr(1) : path;
    if (baseFolder.empty())
        return platform::NativePath(below);
    return platform::NativePath(platform::IncludeTrailingPathDelimiter(baseFolder) + below);
}

// The decoder used when the environment brings none. It never reports a failure, so a password
// read through it is never stored as Null.
std::optional<String> KeepStoredPassword(const String& stored) {
    return stored;
}

TTarvixIniEnvironment TTarvixIniEnvironment::System() {
    TTarvixIniEnvironment environment;
    environment.UserName = [] {
        return platform::UserName();
    };
    environment.DecodePassword = TryDecodeSQLSa;
    return environment;
}

// ---- What both snapshots share ---------------------------------------------------------------

TTarvixIniBase::TTarvixIniBase() : SystemCodePage(SystemCodePageText()) {
    UICodePage = SystemCodePage;
    ComputeConvertModes();
}

// Null has two causes: the registry key cannot be opened, which sets ErrorCode, or the folder
// value is empty, which does not. Callers therefore test the pointer. The folder goes out through
// installFolder, which is the caller's own ClientPath or ServerPath member, and it ends with a
// delimiter so that names can be appended directly.
std::unique_ptr<platform::TCustomIniFile>
TTarvixIniBase::OpenConfiguration(const String& folderValueName, const String& fileName,
                                  const TTarvixIniEnvironment& environment, String& installFolder) {
    platform::TRegistry registry;
    registry.SetRootKey(platform::HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(RegistryKey)) {
        ErrorCode = ErrorRegistryKeyMissing;
        return nullptr;
    }
    const String folder = registry.ReadString(folderValueName);
    ProfileType = registry.ReadString("ProfileType");
    if (folder.empty())
        return nullptr;
    installFolder = platform::IncludeTrailingPathDelimiter(platform::NativePath(folder));

    ProfilePath = installFolder;
    // With profile type "1", user "u1" and the folder "/srv/app/", the client looks for
    // "/srv/app/Profile/u1/TarvixC.ini". An empty type or "0" goes straight to the shared file.
    if (!ProfileType.empty() && ProfileType != "0") {
        // Without a known user there is no profile folder to look in: the shared file serves.
        const String user = environment.UserName ? environment.UserName() : String();
        if (!user.empty()) {
            UserName = user;
            ProfilePath = installFolder + "Profile/" + user + "/";
        }
    }
    IniFileName = platform::ResolveStoredPath(ProfilePath + fileName);
    // Without a profile folder of its own the shared file was the one looked for.
    if (ProfilePath != installFolder && !platform::FileExists(IniFileName)) {
        ProfilePath = installFolder;
        // Only ProfilePath and the file name fall back; UserName keeps the user found above.
        IniFileName = platform::ResolveStoredPath(installFolder + fileName);
    }

    auto ini = std::make_unique<platform::TMemIniFile>(IniFileName);
    Version = ini->ReadString("ProductVersion", "Version", "");
    // The conversion modes still belong to the old pages after these reads, so each load has to
    // call ComputeConvertModes afterwards.
    UICodePage = ini->ReadString("CodePage", "UICodePage", SystemCodePage);
    DBCodePage = ini->ReadString("CodePage", "DBCodePage", "936");
    return ini;
}

void TTarvixIniBase::ComputeConvertModes() {
    UIConvertMode = UIConvertModeOf(UICodePage, SystemCodePage);
    DBConvertMode = DBConvertModeOf(UICodePage, DBCodePage);
}

// The list never ends up empty: when the section has no entries, the default folder below
// installFolder is the only one. The entries keep the order in which ReadSection returns the
// names.
void TTarvixIniBase::ReadWorkDLLPaths(const platform::TCustomIniFile& ini,
                                      const String& installFolder, const String& defaultFolder) {
    WorkDLLPaths.clear();
    for (const String& name : ini.ReadSection("WorkDLLPath")) {
        String folder = ini.ReadString("WorkDLLPath", name, "");
        // The delimiter is added before the path is made absolute. Where the platform's delimiter
        // is "/", an entry without a value thus becomes "\" and then installFolder itself.
        if (!EndsWithDelimiter(folder))
            folder += '\\';
        WorkDLLPaths.push_back(MakeAbsolutePath(folder, installFolder));
    }
    if (WorkDLLPaths.empty())
        WorkDLLPaths.push_back(installFolder + defaultFolder);
}

// ---- Client ----------------------------------------------------------------------------------

TTarvixIniC::TTarvixIniC() : TTarvixIniC(TTarvixIniEnvironment::System()) {
}

TTarvixIniC::TTarvixIniC(const TTarvixIniEnvironment& environment) {
    // The result is dropped here, so the members themselves have to show whether loading
    // succeeded.
    LoadSettings(environment);
}

// False can also mean that only the server list is missing: by then the settings, conversion modes
// and folders have already been filled.
bool TTarvixIniC::LoadSettings(const TTarvixIniEnvironment& environment) {
    const auto file = OpenConfiguration("ClientPath", "TarvixC.ini", environment, ClientPath);
    if (!file)
        return false;
    const platform::TCustomIniFile& ini = *file;
    LangType = ini.ReadString("Client Components", "LangType", "ENG");
    GridViewDataPath = ini.ReadString("Client Components", "GridViewDataPath", "");
    CreateGifBeforeSendXQ = ini.ReadString("UserDefine", "CreateGifBeforeSendXQ", "Y");
    SupportCallBack = IsTrue(ini.ReadString("Server Information", "SupportCallBack", "0"));
    AutoCheckNewMsg = ini.ReadString("TaskMessageCenter Setting", "AutoCheckNewMsg", "1");
    CheckInterval = ini.ReadString("TaskMessageCenter Setting", "CheckInterval", "1");
    PopupMsg = ini.ReadString("TaskMessageCenter Setting", "PopupMsg", "1");
    LoginCheck = ini.ReadString("TaskMessageCenter Setting", "LoginCheck", "0");
    ComputeConvertModes();
    // The folders do not depend on the servers: they are complete even when no address is set.
    ReadWorkDLLPaths(ini, ClientPath, "C_PKG/");
    return ReadServers(ini);
}

// "srv1;;srv2;" loses its last ";" and splits into "srv1", an empty part and "srv2", which leaves
// two servers. The loop depends on SplitFirst taking each part and its separator off addresses.
bool TTarvixIniC::ReadServers(const platform::TCustomIniFile& ini) {
    String addresses =
        platform::Trim(ini.ReadString("Server Information", "ComputerName", "127.0.0.1"));
    if (addresses.ends_with(';'))
        addresses.pop_back();
    // An empty part between two ";" names no server; connecting to it would reach whatever the
    // empty host name resolves to.
    std::vector<String> servers;
    while (!addresses.empty()) {
        String address = SplitFirst(addresses, ";");
        if (!platform::Trim(address).empty())
            servers.push_back(std::move(address));
    }
    if (servers.empty()) {
        ErrorCode = ErrorNoServerAddress;
        return false;
    }
    const int port = ini.ReadInteger("Server Information", "ServerPort", 211);
    const int count = static_cast<int>(servers.size());
    // The bounds come in pairs of lowest and highest index: row 0 holds the addresses and row 1
    // the ports, with one column per server. A single configured port is repeated for all of them.
    Servers = platform::VarArrayCreate({0, 1, 0, count - 1}, platform::varVariant);
    for (int i = 0; i < count; ++i) {
        Servers.At({0, i}) = servers[std::size_t(i)];
        Servers.At({1, i}) = port;
    }
    return true;
}

// ---- Server ----------------------------------------------------------------------------------

namespace {

constexpr const char* DBESection = "DBE Setting";
constexpr const char* PasswordCtrlSection = "DBPasswordCtrl";

// Text is stored as read, Trimmed loses its outer blanks, Password passes through the decoder, and
// Integer is read as a number with its own default.
enum class SettingKind { Text, Integer, Trimmed, Password };

// One element of DBSettings and the key it is read from. Row has to stay within 0 to 3 and Column
// within 0 to 7, the bounds ReadDBSettings creates. TextDefault may be null only for an Integer
// setting, because the other kinds pass it to ReadString.
struct DBSetting {
    int Row;
    int Column;
    const char* Section;
    const char* Key;
    SettingKind Kind;
    const char* TextDefault;
    int IntegerDefault;
};

// The logins default to the installation's built-in user: only the values the configuration
// file does not set fall back to these.
constexpr std::array<DBSetting, 23> DBSettingsTable{{
    {0, 0, DBESection, "MainAlias", SettingKind::Text, "Vantor", 0},
    {0, 1, DBESection, "MainUserName", SettingKind::Text, "sa", 0},
    {0, 2, DBESection, "XXXXXX", SettingKind::Password, "", 0},
    {0, 3, DBESection, "MainDBType", SettingKind::Text, "MSSQL", 0},
    {0, 4, DBESection, "MainDBName", SettingKind::Text, "", 0},
    {0, 5, DBESection, "MainServerName", SettingKind::Text, "", 0},
    {0, 6, DBESection, "MainConnectionTimeOut", SettingKind::Integer, nullptr, 300},
    {0, 7, DBESection, "MainCommandTimeOut", SettingKind::Integer, nullptr, 3000},
    {1, 0, DBESection, "TempAlias", SettingKind::Text, "VantorTemp", 0},
    {1, 1, DBESection, "TempUserName", SettingKind::Text, "sa", 0},
    {1, 2, DBESection, "TempPassword", SettingKind::Password, "", 0},
    {1, 3, DBESection, "TempDBType", SettingKind::Text, "PARADOX", 0},
    {1, 4, DBESection, "TempDBName", SettingKind::Text, "", 0},
    {1, 5, DBESection, "TempDriverName", SettingKind::Text, "PostgreSQL", 0},
    {1, 6, DBESection, "TempConnectionTimeOut", SettingKind::Integer, nullptr, 300},
    {1, 7, DBESection, "TempCommandTimeOut", SettingKind::Integer, nullptr, 3000},
    {2, 0, PasswordCtrlSection, "ComputerName", SettingKind::Trimmed, "", 0},
    {2, 1, PasswordCtrlSection, "ServerPort", SettingKind::Integer, nullptr, 211},
    {2, 2, PasswordCtrlSection, "ClientSocketPort", SettingKind::Integer, nullptr, 1024},
    {2, 3, DBESection, "DataBaseCodeOrder", SettingKind::Text, "Chinese_Taiwan_Stroke_BIN", 0},
    {3, 0, DBESection, "EctAlias", SettingKind::Text, "EDIDATA", 0},
    {3, 1, DBESection, "EctUserName", SettingKind::Text, "sa", 0},
    // The data exchange password is kept as stored: it is not scrambled.
    {3, 2, DBESection, "EctPassword", SettingKind::Text, "", 0},
}};

} // namespace

TTarvixIniS::TTarvixIniS() : TTarvixIniS(TTarvixIniEnvironment::System()) {
}

TTarvixIniS::TTarvixIniS(const TTarvixIniEnvironment& environment) {
    LoadSettings(environment);
}

bool TTarvixIniS::LoadSettings(const TTarvixIniEnvironment& environment) {
    // Without an installation folder there is nowhere to read from: as on the client, the
    // snapshot keeps its start values (DBSettings unassigned, no folders).
    const auto file = OpenConfiguration("ServerPath", "TarvixS.ini", environment, ServerPath);
    if (!file)
        return false;
    const platform::TCustomIniFile& ini = *file;
    ReadDBSettings(ini, environment.DecodePassword ? environment.DecodePassword
                                                   : TPasswordDecoder(KeepStoredPassword));
    SupportCallBack = IsTrue(ini.ReadString(PasswordCtrlSection, "SupportCallBack", "0"));
    // This has to follow ReadDBSettings, which creates the array. The names are compared ignoring
    // case, and a type other than these two gives dbkOther.
    const String mainDBType = DBSettings.At({dbs::MainRow, dbs::DBType}).AsString();
    DBKind = platform::SameText(mainDBType, "ORACLE") ? dbkOracle
             : platform::SameText(mainDBType, "DB2")  ? dbkDB2
                                                      : dbkOther;
    ComputeConvertModes();
    ReadWorkDLLPaths(ini, ServerPath, "S_PKG/");
    return true;
}

void TTarvixIniS::ReadDBSettings(const platform::TCustomIniFile& ini,
                                 const TPasswordDecoder& decode) {
    // The table fills 23 of the 32 elements; the rest, such as row 2 from column 4 on, stay
    // unassigned.
    DBSettings = platform::VarArrayCreate({0, 3, 0, 7}, platform::varVariant);
    for (const DBSetting& setting : DBSettingsTable) {
        Variant& element = DBSettings.At({setting.Row, setting.Column});
        if (setting.Kind == SettingKind::Integer) {
            element = ini.ReadInteger(setting.Section, setting.Key, setting.IntegerDefault);
            continue;
        }
        const String value = ini.ReadString(setting.Section, setting.Key, setting.TextDefault);
        if (setting.Kind == SettingKind::Password) {
            const auto password = decode(value);
            // Null marks a password that could not be decoded, which keeps it apart from an empty
            // password, stored as empty text.
            element = password ? Variant(*password) : platform::Null();
        } else {
            element = setting.Kind == SettingKind::Trimmed ? platform::Trim(value) : value;
        }
    }

    // Read after the loop, because the main server's name is itself one of the table's settings.
    const String mainServer = DBSettings.At({dbs::MainRow, dbs::ServerName}).AsString();
    const auto addressOrMainServer = [&](const char* key) {
        const String address = ini.ReadString(DBESection, key, "");
        // A blank address gives way to the main server, which may be empty too; any other address
        // is kept exactly as read.
        return platform::Trim(address).empty() ? mainServer : address;
    };
    SystemControlAddress = addressOrMainServer("SystemControlAddress");
    OtherSystemControlAddress = addressOrMainServer("OtherSystemControlAddress");
}

} // namespace kovi
