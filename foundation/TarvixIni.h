// Snapshots of the machine's configuration: TTarvixIniC for the client side, TTarvixIniS for the
// server side. Each reads, once and completely in its constructor, the registry key
// Software\QMC\Tarvix under HKEY_LOCAL_MACHINE and one configuration file (TarvixC.ini or
// TarvixS.ini), derives the code-page conversion modes and keeps the values in public fields.
// Nothing is ever written. Callers create a snapshot where they need one, read the fields they
// want and free it; a snapshot does not notice later changes.
//
// Folders are native and end with "/". Values written in stored settings with "\" are turned
// into native paths.
//
// A registry file or configuration file that exists but cannot be read raises from the
// constructor (ERegistryException, EIniFileError): running on defaults would hide the fault.
#pragma once

#include "foundation/Prelude.h"
#include "platform/core/ClassBuilder.h"
#include "platform/core/Object.h"
#include "platform/core/Types.h"
#include "platform/core/Variant.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class TCustomIniFile;
}

namespace kovi {

// The code-page conversion of texts between the interface and the database (see the code
// converter); an 8-bit number.
using TConvertMode = Byte;
inline constexpr TConvertMode cvmNone = 0;
inline constexpr TConvertMode cvmBig5ToGb = 1;
inline constexpr TConvertMode cvmGbToBig5 = 2;
// GB texts shown with traditional fonts: the interface is 936 on a 950 system.
inline constexpr TConvertMode cvmGbOnBig5System = 4;

// "936" or "950" when that is the system's ANSI code page, otherwise "437".
String SystemCodePageText();
TConvertMode UIConvertModeOf(const String& uiCodePage, const String& systemCodePage);
TConvertMode DBConvertModeOf(const String& uiCodePage, const String& dbCodePage);

// Path itself when it names a place of its own: a native absolute path ("/srv/work"), a drive
// ("D:\Work") or a network share ("\\srv\work"); otherwise BaseFolder + Path, a leading "\" of
// Path dropped first ("\Sub" lies below BaseFolder, as stored settings write it). The result is
// native. A drive letter means nothing on this system: such a folder is kept as written (in
// native form), never taken as one below BaseFolder, so it simply names no existing folder.
String MakeAbsolutePath(const String& path, const String& baseFolder);

// Turns a stored database password back into the password; nullopt when Stored is no valid
// stored form. The system's decoder is TryDecodeSQLSa (PasswordScramble.h); KeepStoredPassword
// gives the stored text as it is, for readers that want no passwords (the log writers).
using TPasswordDecoder = std::function<std::optional<String>(const String& stored)>;
std::optional<String> KeepStoredPassword(const String& stored);

// What a snapshot asks the system for besides the registry and the files (tests replace it).
struct TTarvixIniEnvironment {
    // The name of the logged-on user, for per-user profiles; empty when the system knows none.
    std::function<String()> UserName;
    TPasswordDecoder DecodePassword = KeepStoredPassword;

    // The system's user name and TryDecodeSQLSa.
    static TTarvixIniEnvironment System();
};

// Message references of the failures, shown by the login.
inline constexpr const char* ErrorRegistryKeyMissing = "E;000015";
inline constexpr const char* ErrorNoServerAddress = "E;000016";

// What both snapshots read alike: the folders, the profile and the code pages.
class TTarvixIniBase : public platform::TObject {
    KOVI_CLASS(TTarvixIniBase, platform::TObject)
public:
    String ProfilePath;
    // "0" before the registry is read, then the registry value (empty when missing).
    String ProfileType = "0";
    // "Default", or the user's name when per-user profiles are on.
    String UserName = "Default";
    String UICodePage;
    String DBCodePage = "936";
    String SystemCodePage;
    TConvertMode UIConvertMode = cvmNone;
    TConvertMode DBConvertMode = cvmNone;
    bool SupportCallBack = false;
    // The full name of the configuration file that was read; empty when none was.
    String IniFileName;
    // Empty, or the message reference of the failure.
    String ErrorCode;
    // Folders of the work libraries, absolute, each ending with "/".
    std::vector<String> WorkDLLPaths;
    String Version;

protected:
    TTarvixIniBase();

    // Reads the registry and opens the configuration file below the installation folder (the
    // registry value FolderValueName, native with a trailing "/"). Null when there is nothing to
    // read: the key cannot be opened (ErrorCode tells so) or the folder is not set. Version and
    // the code pages are read from the file.
    std::unique_ptr<platform::TCustomIniFile>
    OpenConfiguration(const String& folderValueName, const String& fileName,
                      const TTarvixIniEnvironment& environment, String& installFolder);
    void ComputeConvertModes();
    // WorkDLLPaths from the section WorkDLLPath, or the one default folder below the
    // installation.
    void ReadWorkDLLPaths(const platform::TCustomIniFile& ini, const String& installFolder,
                          const String& defaultFolder);
};

class TTarvixIniC final : public TTarvixIniBase {
    KOVI_CLASS(TTarvixIniC, TTarvixIniBase)
public:
    TTarvixIniC();
    explicit TTarvixIniC(const TTarvixIniEnvironment& environment);

    // The registry value ClientPath with a trailing "/".
    String ClientPath;
    // [0..1, 0..n-1]: row 0 the server addresses, row 1 the port of each; unassigned when no
    // address was read.
    Variant Servers;
    String LangType;
    // The folder of the grid layout files as configured ("Client Components"); empty when not
    // set.
    String GridViewDataPath;
    String CreateGifBeforeSendXQ;
    // The task message centre.
    String AutoCheckNewMsg;
    String CheckInterval;
    String PopupMsg;
    String LoginCheck;

private:
    bool LoadSettings(const TTarvixIniEnvironment& environment);
    bool ReadServers(const platform::TCustomIniFile& ini);
};

// Indexes of DBSettings, [row, column].
namespace dbs {
inline constexpr int MainRow = 0, TempRow = 1, PasswordCtrlRow = 2, EctRow = 3;
inline constexpr int Alias = 0, User = 1, Password = 2, DBType = 3, DBName = 4, ServerName = 5,
                     ConnectionTimeOut = 6, CommandTimeOut = 7;
inline constexpr int TempDriverName = 5;
inline constexpr int CtrlAddress = 0, CtrlServerPort = 1, CtrlClientSocketPort = 2,
                     DataBaseCodeOrder = 3;
} // namespace dbs

// Database kinds of the main database.
inline constexpr Byte dbkOther = 0;
inline constexpr Byte dbkOracle = 1;
inline constexpr Byte dbkDB2 = 2;

class TTarvixIniS final : public TTarvixIniBase {
    KOVI_CLASS(TTarvixIniS, TTarvixIniBase)
public:
    TTarvixIniS();
    explicit TTarvixIniS(const TTarvixIniEnvironment& environment);

    // The registry value ServerPath with a trailing "/".
    String ServerPath;
    // [0..3, 0..7] of the database logins and the password control server (indexes in dbs);
    // unassigned when no installation folder is configured. The decoded passwords are secrets:
    // never log or show them. A password that cannot be decoded is null, never a text that
    // would be tried as the password.
    Variant DBSettings;
    Byte DBKind = dbkOther;
    String SystemControlAddress;
    String OtherSystemControlAddress;

private:
    bool LoadSettings(const TTarvixIniEnvironment& environment);
    void ReadDBSettings(const platform::TCustomIniFile& ini, const TPasswordDecoder& decode);
};

} // namespace kovi
