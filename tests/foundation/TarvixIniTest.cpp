/*
 * Tests how the client and server configurations are built from a registry key and an ini file.
 * Each test writes these files into a temporary folder first and then constructs TTarvixIniC or
 * TTarvixIniS, since the constructor does the reading; a file changed later needs a new object.
 * The registry gives the installation folders and the profile type, these lead to the ini file,
 * and the file gives servers, logins, code pages and work folders. The tests pin down the
 * defaults, the error codes and the cases that raise.
 */
#include "foundation/TarvixIni.h"

#include "platform/sys/IniFiles.h"
#include "platform/sys/Registry.h"
#include "platform/sys/SystemInfo.h"
#include "platform/text/CodePage.h"
#include "tests/platform/sys/TemporaryFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

using namespace kovi;
using platform::testing::TemporaryFolder;

namespace {

// A machine of its own: a registry file and the installation folders in a temporary folder.
class ConfigurationTest : public ::testing::Test {
protected:
    String Client() const { return folder_ / "client/"; }
    String Server() const { return folder_ / "server/"; }

    // The registry key with the given values ("Name=value" lines).
    void Registry(const String& values) {
        // Replaces the whole registry file, so a second call leaves nothing of the first.
        folder_.Write("registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\QMC\\Tarvix]\n" + values);
    }
    // The usual key: both folders (written without their trailing delimiter) and a profile type.
    void Installation(const String& profileType = "0") {
        // The tests expect the paths back with a trailing delimiter, so the configuration has to
        // add it.
        Registry("ClientPath=" + folder_.Path() + "client\nServerPath=" + folder_.Path() +
                 "server\nProfileType=" + profileType + "\n");
    }
    // The relative name lets a test put the file into a user's profile folder or spell it
    // differently.
    void ClientIni(const String& text, const String& relative = "TarvixC.ini") {
        folder_.Write("client/" + relative, text);
    }
    void ServerIni(const String& text) { folder_.Write("server/TarvixS.ini", text); }

    // Fixes the user name so that results do not depend on the account running the tests. The name
    // is captured by value because the function outlives this call.
    static TTarvixIniEnvironment User(const String& name) {
        TTarvixIniEnvironment environment;
        environment.UserName = [name] {
            return name;
        };
        return environment;
    }

    // Collects row 0 of Servers, which holds the addresses; row 1 holds the ports.
    static std::vector<String> Addresses(const TTarvixIniC& ini) {
        std::vector<String> addresses;
        // Without servers there is no array, so its bounds must not be asked for.
        if (ini.Servers.IsEmpty())
            return addresses;
        // Dimensions are counted from 1 but elements from 0, and the high bound is itself a valid
        // index.
        for (int i = 0; i <= ini.Servers.Bound(2).HighBound; ++i)
            addresses.push_back(ini.Servers.At({0, i}).AsString());
        return addresses;
    }

    // Declared first because the registry override takes its path from it; the folder is also
    // removed last.
    TemporaryFolder folder_;
    platform::TRegistryLocationOverride registry_{folder_ / "registry.ini"};
    // Pins the system code page so that the expected "936" does not depend on the machine.
    platform::ScopedSystemCodePage codePage_{platform::CP_GBK};
};

TEST_F(ConfigurationTest, MissingKeyLeavesStartValuesAndTellsTheLogin) {
    // The key under the current user does not count: the configuration is the machine's.
    folder_.Write("registry.ini",
                  "[HKEY_CURRENT_USER\\Software\\QMC\\Tarvix]\nClientPath=/x\nServerPath=/y\n");
    // The error code is left in the object for the login to report; the constructor does not
    // throw. The user stays "Default" although "wang" is known, because the profile type stays
    // "0".
    const TTarvixIniC client(User("wang"));
    EXPECT_EQ(client.ErrorCode, "E;000015");
    EXPECT_TRUE(client.Servers.IsEmpty());
    EXPECT_EQ(client.ClientPath, "");
    EXPECT_EQ(client.IniFileName, "");
    EXPECT_EQ(client.ProfileType, "0");
    EXPECT_EQ(client.UserName, "Default");
    EXPECT_EQ(client.UICodePage, "936");
    EXPECT_EQ(client.DBCodePage, "936");
    EXPECT_TRUE(client.WorkDLLPaths.empty());

    const TTarvixIniS server(User("wang"));
    EXPECT_EQ(server.ErrorCode, "E;000015");
    EXPECT_TRUE(server.DBSettings.IsEmpty());
}

TEST_F(ConfigurationTest, EmptyInstallationFolderReadsNothingAndReportsNothing) {
    // This file would name a server if it were read; the empty ClientPath must prevent that.
    ClientIni("[Server Information]\nComputerName=srv\n");
    // The key exists, so there is no error code, and ProfileType is still taken from it.
    // ServerPath is absent altogether, which for the server has the same effect as an empty
    // folder.
    Registry("ClientPath=\nProfileType=1\n");
    const TTarvixIniC client(User("wang"));
    EXPECT_EQ(client.ErrorCode, "");
    EXPECT_EQ(client.ProfileType, "1");
    EXPECT_TRUE(client.Servers.IsEmpty());
    EXPECT_EQ(client.IniFileName, "");
    EXPECT_TRUE(client.WorkDLLPaths.empty());

    const TTarvixIniS server(User("wang"));
    EXPECT_EQ(server.ErrorCode, "");
    EXPECT_EQ(server.ServerPath, "");
    EXPECT_TRUE(server.DBSettings.IsEmpty()) << "no logins without a configuration";
    EXPECT_TRUE(server.WorkDLLPaths.empty());
}

TEST_F(ConfigurationTest, ClientWithoutFileTakesEveryDefault) {
    Installation();
    const TTarvixIniC client(User("wang"));
    EXPECT_EQ(client.ErrorCode, "");
    EXPECT_EQ(client.ClientPath, Client());
    EXPECT_EQ(client.ProfilePath, Client());
    // The name is set although no such file exists.
    EXPECT_EQ(client.IniFileName, Client() + "TarvixC.ini");
    EXPECT_EQ(client.UserName, "Default");
    EXPECT_EQ(client.LangType, "ENG");
    EXPECT_EQ(client.Version, "");
    EXPECT_EQ(client.CreateGifBeforeSendXQ, "Y");
    EXPECT_FALSE(client.SupportCallBack);
    EXPECT_EQ(client.AutoCheckNewMsg, "1");
    EXPECT_EQ(client.CheckInterval, "1");
    EXPECT_EQ(client.PopupMsg, "1");
    EXPECT_EQ(client.LoginCheck, "0");
    EXPECT_EQ(Addresses(client), std::vector<String>{"127.0.0.1"});
    // Row 1 holds the port as a number; 211 is its default.
    EXPECT_EQ(client.Servers.At({1, 0}).AsInteger(), 211);
    EXPECT_EQ(client.WorkDLLPaths, std::vector<String>{Client() + "C_PKG/"});
}

TEST_F(ConfigurationTest, ClientReadsItsFile) {
    Installation();
    // Sets only some of the keys. CreateGifBeforeSendXQ is present without a value and must stay
    // empty, while the port "abc" is no number and falls back to 211.
    ClientIni("[Client Components]\nLangType=CHS\n[ProductVersion]\nVersion=7.2\n"
              "[UserDefine]\nCreateGifBeforeSendXQ=\n"
              "[TaskMessageCenter Setting]\nCheckInterval=5\nLoginCheck=1\n"
              "[Server Information]\nServerPort=abc\n");
    const TTarvixIniC client(User("wang"));
    EXPECT_EQ(client.LangType, "CHS");
    EXPECT_EQ(client.Version, "7.2");
    EXPECT_EQ(client.CreateGifBeforeSendXQ, "") << "present but empty is not the default";
    EXPECT_EQ(client.CheckInterval, "5");
    EXPECT_EQ(client.LoginCheck, "1");
    EXPECT_EQ(client.Servers.At({1, 0}).AsInteger(), 211) << "no number gives the default";
}

// One value of ComputerName with the addresses and the error code it must give.
struct ServerListCase {
    const char* computerName; // nullptr: no such key
    std::vector<String> addresses;
    const char* errorCode;
};

class ServerList : public ConfigurationTest,
                   public ::testing::WithParamInterface<ServerListCase> {};

TEST_P(ServerList, SplitsTheAddresses) {
    const ServerListCase& c = GetParam();
    Installation();
    // One port stands for the whole list: "srv1;srv2;" gives two columns, both with 300.
    String text = "[Server Information]\nServerPort=300\n";
    // Leaving the key out is not the same as leaving it blank: a missing key gives the local
    // address, a blank one gives no server and an error.
    if (c.computerName != nullptr)
        text += String("ComputerName=") + c.computerName + "\n";
    ClientIni(text + "[WorkDLLPath]\nA=C_PKG\n");
    const TTarvixIniC client(User("wang"));
    EXPECT_EQ(client.ErrorCode, c.errorCode);
    EXPECT_EQ(Addresses(client), c.addresses);
    for (std::size_t i = 0; i < c.addresses.size(); ++i)
        EXPECT_EQ(client.Servers.At({1, int(i)}).AsInteger(), 300);
    // The folders are folders whatever the servers are.
    EXPECT_EQ(client.WorkDLLPaths, std::vector<String>{Client() + "C_PKG/"});
}

// Only the outer blanks of the value are dropped: " srv1 ; srv2" becomes "srv1 " and " srv2", with
// the inner blanks kept. A delimiter at the end adds no server, and a value made up of delimiters
// or blanks gives E;000016.
INSTANTIATE_TEST_SUITE_P(Cases, ServerList,
                         ::testing::Values(ServerListCase{"srv1;srv2;", {"srv1", "srv2"}, ""},
                                           ServerListCase{" srv1 ; srv2", {"srv1 ", " srv2"}, ""},
                                           ServerListCase{nullptr, {"127.0.0.1"}, ""},
                                           ServerListCase{"  ", {}, "E;000016"},
                                           ServerListCase{";", {}, "E;000016"},
                                           // Empty parts name no server.
                                           ServerListCase{"a;;b", {"a", "b"}, ""},
                                           ServerListCase{";;", {}, "E;000016"}));

TEST_F(ConfigurationTest, SupportCallBackTakesTheUsualYesTexts) {
    Installation();
    // "2" gives false, so a number other than 1 does not count as yes, and neither does an empty
    // value.
    const struct {
        const char* value;
        bool expected;
    } cases[] = {{"1", true},  {"y", true},   {"yes", true}, {"True", true},
                 {"2", false}, {"no", false}, {"", false}};
    for (const auto& c : cases) {
        // Both files are rewritten in each round, and the objects below are built anew to read
        // them.
        ClientIni(String("[Server Information]\nSupportCallBack=") + c.value + "\n");
        ServerIni(String("[DBPasswordCtrl]\nSupportCallBack=") + c.value + "\n");
        EXPECT_EQ(TTarvixIniC(User("wang")).SupportCallBack, c.expected) << c.value;
        EXPECT_EQ(TTarvixIniS(User("wang")).SupportCallBack, c.expected) << c.value;
    }
}

TEST_F(ConfigurationTest, PerUserProfilesFallBackToTheSharedFile) {
    // Type 1 turns on a profile per user, looked up under Profile/<user>/ in the client folder.
    Installation("1");
    ClientIni("[Client Components]\nLangType=SHARED\n");
    {
        const TTarvixIniC client(User("wang"));
        EXPECT_EQ(client.UserName, "wang");
        EXPECT_EQ(client.ProfilePath, Client()) << "no file of the user's";
        EXPECT_EQ(client.LangType, "SHARED");
    }
    ClientIni("[Client Components]\nLangType=WANG\n", "Profile/wang/TarvixC.ini");
    {
        const TTarvixIniC client(User("wang"));
        EXPECT_EQ(client.ProfilePath, Client() + "Profile/wang/");
        EXPECT_EQ(client.IniFileName, Client() + "Profile/wang/TarvixC.ini");
        EXPECT_EQ(client.LangType, "WANG");
    }
    {
        // The user's file exists by now, but without a name it cannot be found, so the shared one
        // is used.
        const TTarvixIniC client(User(""));
        EXPECT_EQ(client.UserName, "Default") << "no user known: the shared file";
        EXPECT_EQ(client.LangType, "SHARED");
    }
    // With type 0 the file of wang is still there and must be ignored.
    Installation("0");
    const TTarvixIniC client(User("wang"));
    EXPECT_EQ(client.UserName, "Default");
    EXPECT_EQ(client.LangType, "SHARED");
}

TEST_F(ConfigurationTest, PlainConstructorsAskTheSystemForTheUser) {
    // The expected name comes from the same system call, so the test holds under any account.
    // Where that is empty the fallback to "Default" would apply, and there is nothing to compare.
    const String user = platform::UserName();
    if (user.empty())
        GTEST_SKIP() << "the system names no user here";
    Installation("1");
    ClientIni("[Client Components]\nLangType=MINE\n", "Profile/" + user + "/TarvixC.ini");
    const TTarvixIniC client;
    EXPECT_EQ(client.UserName, user);
    EXPECT_EQ(client.LangType, "MINE");
    EXPECT_EQ(TTarvixIniS().UserName, user);
}

// Folder, user and file name all differ in case from what is looked up. IniFileName must give the
// spelling found on disk.
TEST_F(ConfigurationTest, ProfileFolderSpeltInAnotherCaseIsFound) {
    Installation("1");
    ClientIni("[Client Components]\nLangType=WANG\n", "profile/Wang/tarvixc.ini");
    const TTarvixIniC client(User("wang"));
    EXPECT_EQ(client.LangType, "WANG");
    EXPECT_EQ(client.IniFileName, Client() + "profile/Wang/tarvixc.ini");
}

// The section text is written to both ini files; the other texts and modes are what client and
// server must both report.
struct CodePageCase {
    platform::CodePage system;
    const char* codePageSection;
    const char* uiCodePage;
    const char* dbCodePage;
    TConvertMode uiMode;
    TConvertMode dbMode;
};

class CodePages : public ConfigurationTest, public ::testing::WithParamInterface<CodePageCase> {};

TEST_P(CodePages, GiveTheConversionModes) {
    const CodePageCase& c = GetParam();
    // Covers the fixture's code page for this test only; the earlier one comes back when the
    // object goes.
    const platform::ScopedSystemCodePage system(c.system);
    Installation();
    ClientIni(String("[CodePage]\n") + c.codePageSection);
    ServerIni(String("[CodePage]\n") + c.codePageSection);
    const TTarvixIniC client(User("wang"));
    const TTarvixIniS server(User("wang"));
    // The casts give both pointers the common base type, without which the braced list has no
    // single element type.
    for (const TTarvixIniBase* ini : {static_cast<const TTarvixIniBase*>(&client),
                                      static_cast<const TTarvixIniBase*>(&server)}) {
        EXPECT_EQ(ini->UICodePage, c.uiCodePage);
        EXPECT_EQ(ini->DBCodePage, c.dbCodePage);
        EXPECT_EQ(ini->UIConvertMode, c.uiMode);
        EXPECT_EQ(ini->DBConvertMode, c.dbMode);
    }
}

// Without entries the UI code page follows the system and the DB code page is 936. On a 950
// system, 936 data therefore needs cvmGbToBig5, while 950 data on a 936 system needs cvmBig5ToGb.
// Setting only UICodePage=936 on a 950 system gives the special mode cvmGbOnBig5System and leaves
// the database unconverted. On system 437 nothing is converted, although the two pages differ.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodePages,
    ::testing::Values(CodePageCase{950, "", "950", "936", cvmGbToBig5, cvmGbToBig5},
                      CodePageCase{950, "UICodePage=936\n", "936", "936", cvmGbOnBig5System,
                                   cvmNone},
                      CodePageCase{936, "", "936", "936", cvmNone, cvmNone},
                      CodePageCase{936, "DBCodePage=950\n", "936", "950", cvmNone, cvmBig5ToGb},
                      CodePageCase{437, "", "437", "936", cvmNone, cvmNone}));

TEST_F(ConfigurationTest, SystemCodePageAndFileEncodingFollowTheMachine) {
    // Must be in force before the client is constructed, because the bytes of the file are decoded
    // as it is read.
    const platform::ScopedSystemCodePage big5(platform::CP_BIG5);
    Installation();
    // "報表" in BIG5 bytes: the file is written in the system code page.
    ClientIni("[Client Components]\nLangType=\xB3\xF8\xAA\xED\n");
    const TTarvixIniC client(User("wang"));
    EXPECT_EQ(client.SystemCodePage, "950");
    EXPECT_EQ(client.LangType, "報表");
}

TEST_F(ConfigurationTest, WorkFoldersAreAbsoluteAndNative) {
    Installation();
    // The entries cover a plain name, a slash path, a leading backslash, a drive, a nested folder
    // and a network share. A leading backslash still means below the client folder: "\Sub" becomes
    // "client/Sub/". A drive, a share or a leading slash is kept as a place of its own.
    ClientIni("[WorkDLLPath]\nA=C_PKG\nB=/srv/work\nC=\\Sub\nD=D:\\Work\nE=Lib\\Sub\\\n"
              "F=\\\\srv\\share\n");
    const TTarvixIniC client(User("wang"));
    // The order of the entries is kept, and a trailing delimiter is added where the file has none.
    EXPECT_EQ(client.WorkDLLPaths,
              (std::vector<String>{Client() + "C_PKG/", "/srv/work/", Client() + "Sub/", "D:/Work/",
                                   Client() + "Lib/Sub/", "/srv/share/"}));
}

// A delimiter is put between base and path where the base lacks one, but none is added at the end:
// "Sub" below "/opt/app" gives "/opt/app/Sub". An empty base leaves the path relative.
TEST(MakeAbsolutePath, KeepsPlacesOfTheirOwnAndPutsTheRestBelowTheBase) {
    const struct {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {{"C_PKG\\", "/opt/app/", "/opt/app/C_PKG/"},
                 {"\\Sub\\", "/opt/app/", "/opt/app/Sub/"},
                 {"Sub", "/opt/app", "/opt/app/Sub"},
                 {"/srv/work/", "/opt/app/", "/srv/work/"},
                 {"D:\\Work\\", "/opt/app/", "D:/Work/"},
                 {"\\\\srv\\share\\", "/opt/app/", "/srv/share/"},
                 {"Sub", "", "Sub"}};
    for (const auto& c : cases)
        EXPECT_EQ(MakeAbsolutePath(c.path, c.base), c.expected) << c.path;
}

TEST_F(ConfigurationTest, ServerReadsTheLoginsAndTheirDefaults) {
    Installation();
    // Mixes good values with an invalid number, an empty database name, blank addresses and padded
    // text, so that one object shows how each is treated.
    ServerIni("[ProductVersion]\nVersion=7.2\n"
              "[DBE Setting]\nMainUserName=erp\nXXXXXX=7465\nMainDBType=oracle\n"
              "MainServerName=db1\nMainConnectionTimeOut=x\nMainCommandTimeOut=60\n"
              "TempPassword=zz\nTempDBName=\nSystemControlAddress=  \n"
              "OtherSystemControlAddress=ctrl2\nEctPassword=plain\n"
              "[DBPasswordCtrl]\nComputerName=  pw1  \nServerPort=400\n"
              "[WorkDLLPath]\n");
    TTarvixIniEnvironment environment = User("wang");
    // A stand-in scrambling: two digits per character, "zz" no valid stored form.
    environment.DecodePassword = [](const String& stored) -> std::optional<String> {
        if (stored == "zz")
            return std::nullopt;
        // An empty stored password stays empty; the prefix on others shows which values went
        // through the decoder.
        return stored.empty() ? String() : "decoded:" + stored;
    };
    const TTarvixIniS server(environment);
    EXPECT_EQ(server.ErrorCode, "");
    EXPECT_EQ(server.ServerPath, Server());
    EXPECT_EQ(server.IniFileName, Server() + "TarvixS.ini");
    EXPECT_EQ(server.Version, "7.2");

    const Variant& s = server.DBSettings;
    ASSERT_EQ(s.DimCount(), 2);
    // Four rows, 0 to 3, with eight columns each. The rows differ in how many columns they use.
    EXPECT_EQ(s.Bound(1).HighBound, 3);
    EXPECT_EQ(s.Bound(2).HighBound, 7);
    // MainConnectionTimeOut=x is no number and gives 300, while 60 is taken as it stands. "  pw1
    // " loses its blanks. The password in row 3 stays "plain", without the prefix, so it does not
    // pass through the decoder.
    const struct {
        int row, column;
        Variant expected;
    } cases[] = {{0, 0, "Vantor"},
                 {0, 1, "erp"},
                 {0, 2, "decoded:7465"},
                 {0, 3, "oracle"},
                 {0, 4, ""},
                 {0, 5, "db1"},
                 {0, 6, 300},
                 {0, 7, 60},
                 {1, 0, "VantorTemp"},
                 {1, 1, "sa"},
                 {1, 3, "PARADOX"},
                 {1, 4, ""},
                 {1, 5, "PostgreSQL"},
                 {1, 6, 300},
                 {1, 7, 3000},
                 {2, 0, "pw1"},
                 {2, 1, 400},
                 {2, 2, 1024},
                 {2, 3, "Chinese_Taiwan_Stroke_BIN"},
                 {3, 0, "EDIDATA"},
                 {3, 1, "sa"},
                 {3, 2, "plain"}};
    for (const auto& c : cases) {
        EXPECT_EQ(s.At({c.row, c.column}), c.expected) << c.row << "," << c.column;
        // The type is checked as well, so that a number stored as text does not go unnoticed.
        EXPECT_EQ(VarType(s.At({c.row, c.column})), VarType(c.expected))
            << c.row << "," << c.column;
    }
    // Null marks a password that was stored but could not be decoded; it differs both from empty
    // text and from an element left unassigned.
    EXPECT_TRUE(s.At({1, 2}).IsNull()) << "an undecodable password is no password";
    EXPECT_TRUE(s.At({2, 4}).IsEmpty()) << "elements not listed stay unassigned";
    EXPECT_TRUE(s.At({3, 3}).IsEmpty());

    EXPECT_EQ(server.SystemControlAddress, "db1") << "blank gives the main server";
    EXPECT_EQ(server.OtherSystemControlAddress, "ctrl2");
    EXPECT_EQ(server.DBKind, dbkOracle);
    // The section is present but empty, which gives the default folder just as a missing section
    // does.
    EXPECT_EQ(server.WorkDLLPaths, std::vector<String>{Server() + "S_PKG/"});
}

TEST_F(ConfigurationTest, ServerDefaultsWithoutFile) {
    Installation();
    const TTarvixIniS server(User("wang"));
    const Variant& s = server.DBSettings;
    EXPECT_EQ(s.At({0, 1}).AsString(), "sa");
    EXPECT_EQ(s.At({0, 2}).AsString(), "") << "the stand-in decoder keeps the stored text";
    EXPECT_EQ(s.At({0, 3}).AsString(), "MSSQL");
    EXPECT_EQ(server.DBKind, dbkOther);
    // The address falls back to the main server, but here that has no name either.
    EXPECT_EQ(server.SystemControlAddress, "");
    EXPECT_FALSE(server.SupportCallBack);
}

TEST_F(ConfigurationTest, DatabaseKindIgnoresCase) {
    Installation();
    // The whole text must match apart from case: "oracle8" begins with a known name and is still
    // dbkOther.
    const struct {
        const char* type;
        Byte kind;
    } cases[] = {
        {"ORACLE", dbkOracle}, {"Db2", dbkDB2}, {"MSSQL", dbkOther}, {"oracle8", dbkOther}};
    for (const auto& c : cases) {
        ServerIni(String("[DBE Setting]\nMainDBType=") + c.type + "\n");
        EXPECT_EQ(TTarvixIniS(User("wang")).DBKind, c.kind) << c.type;
    }
}

TEST_F(ConfigurationTest, UnreadableFilesRaiseInsteadOfRunningOnDefaults) {
    Installation();
    // Writing a file below this name makes TarvixC.ini a folder. The path then exists but cannot
    // be read as a file, which must not be taken for a missing file with its defaults.
    folder_.Write("client/TarvixC.ini/placeholder", "");
    EXPECT_THROW(TTarvixIniC{User("wang")}, platform::EIniFileError);
    // The file has to go before a folder can take its name. The unreadable ini is still in place,
    // so the second exception shows that the registry is read first.
    std::filesystem::remove(folder_ / "registry.ini");
    folder_.Write("registry.ini/placeholder", "");
    EXPECT_THROW(TTarvixIniC{User("wang")}, platform::ERegistryException);
}

} // namespace
