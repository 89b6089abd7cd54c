// One client's session with the application server: the late-bound methods of the server's
// automation object "MXLT52S.Class1" as typed C++ operations. The automation layer only
// unpacks the call's arguments into these types and packs the results.
#pragma once

#include "appserver/AppServerPrelude.h"
#include "appserver/Database.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <variant>

namespace kovi::appserver {

// A call the session cannot serve in its state (no accepted login, another user's data).
KOVI_DECLARE_EXCEPTION(ESessionError, EOleError);

using Clock = std::function<std::chrono::system_clock::time_point()>;

struct ServerOptions {
    String DatabaseFile;
    // The server's clock; the local date of its answer is "today".
    Clock Now = [] {
        return std::chrono::system_clock::now();
    };
    // The SQL dialect the clients are told ("SQLTYPE"): 0 builds conditions with SUBSTRING and
    // lets the server limit the rows of a query (SetTopRow).
    int SqlDialect = 0;
    // What one statement of the session may use.
    StatementLimits Limits;
};

// Results of Connect. 0 accepts the login.
enum class LoginResult : int {
    Accepted = 0,
    UnknownUser = 1,
    UnknownCompany = 2,
    WrongDatabase = 3,
    UnknownProgram = 4,
};

// Connect's six arguments, in their order.
struct LoginRequest {
    String ProgramID;
    String UserID;
    String CompanyID;
    String DataBase;
    String LoginFlag;
    String SignOffFlag;

    static LoginRequest FromArray(const std::array<String, 6>& items);
};

// Whatis answers a text ("TODAY") or a number ("SQLTYPE").
using WhatisAnswer = std::variant<String, Int64>;

// GetBaseLimitedRecs: the number of permitted rows and their key texts.
struct BaseLimitedAnswer {
    Int64 Count = 0;
    std::vector<String> KeyTexts;
};

// InsertConTable's seven arguments, in their order.
struct SchemeToSave {
    String Name;
    String UserID;
    String Date;
    String ProgramID;
    String Content;
    Int64 Page = 0;
    bool Replace = false;
};

// The [name, user ID, program ID] of DeleteConTable and ChangeConName.
struct SchemeKey {
    String Name;
    String UserID;
    String ProgramID;

    static SchemeKey FromArray(const std::array<String, 3>& items);
};

// Function rights by their position in item 3 of POWER_DATA.
enum class FunctionRight : int { Edit = 2, Delete = 3, Add = 9 };

// Who made a record: its CREATOR and USR_GROUP.
struct RecordOwner {
    String Creator;
    String Group;
};

class KoviServerSession {
public:
    // A session on a connection of its own to options.DatabaseFile, with the options' limits.
    explicit KoviServerSession(ServerOptions options);
    // A session on a connection that its caller keeps and that outlives the session: the host
    // asks whether a login would be accepted on the connection it already has. The connection's
    // limits stay as they are.
    KoviServerSession(ServerOptions options, Database& connection);
    ~KoviServerSession();
    KoviServerSession(const KoviServerSession&) = delete;
    KoviServerSession& operator=(const KoviServerSession&) = delete;

    // Logs in; a refused login leaves the session without user and program.
    LoginResult Connect(const LoginRequest& request);
    // The server data of the program and the user as name=value lines (CR LF); empty when no
    // login was accepted.
    String SvrData();
    // "TODAY": the server's date "YYYYMMDD"; "SQLTYPE": the SQL dialect. Names ignore case.
    WhatisAnswer Whatis(const String& item) const;
    // The form settings document of the program for the session's company; empty when none
    // or without an accepted login.
    String GetFormat(const String& companyID, const String& programID);
    // Rows of the last head query.
    Int64 GetRecCount() const { return lastHeadCount_; }
    // The rows of a detail level (prefix "D11_", "H11_", "F11_") under the parent condition
    // that the user may see, with their key texts.
    BaseLimitedAnswer GetBaseLimitedRecs(const String& prefix, const String& parentCondition,
                                         Int64 rowCount);

    // Saved query schemes. LoadTable chooses whose schemes the scheme provider delivers (none
    // without an accepted login); the others answer an empty text on success, else the error
    // text.
    void LoadTable(const String& userID, const String& programID);
    String InsertConTable(const SchemeToSave& scheme);
    String DeleteConTable(const SchemeKey& key);
    String ChangeConName(const SchemeKey& oldKey, const SchemeKey& newKey);

    // Row limit of the next head queries; 0 or less for no limit.
    void SetTopRow(Int64 rowLimit);
    // Recorded for the provider that applies master-detail documents.
    void SetIsSeq(bool isSeq) { isSeq_ = isSeq; }

    // --- for the providers ---

    // Runs the program's head select narrowed by the client's condition and order, read-only,
    // within the row limit; remembers the row count for GetRecCount.
    SqlRows QueryHead(const String& where, const String& orderBy);
    // A client's condition with the company's tables named plainly: the suite writes them as
    // "DATABASE..TABLE" or "$$TABLE".
    String PlainCondition(const String& text) const;
    // The schemes of the user and program chosen by LoadTable.
    SqlRows SavedSchemes();

    bool LoggedIn() const { return loggedIn_; }
    // Whether the login's POWER_DATA grants the right; false without a login. With record-level
    // rights switched on (item 2 "Y"), editing and deleting another user's record take the
    // rights on records of the user's groups (item 4) when GROUP_LIST names its group, else
    // those on records of other groups (item 5).
    bool HasFunctionRight(FunctionRight right, const RecordOwner* owner = nullptr) const;
    const String& UserGroup() const { return userGroup_; }
    bool IsSeq() const { return isSeq_; }
    Int64 TopRow() const { return topRow_; }
    const LoginRequest& Login() const { return login_; }
    String Definition(const String& name) const;
    Database& Connection() { return *db_; }

private:
    void RequireLogin(const char* method) const;
    String Today() const;
    String SchemeError(const SchemeKey& key) const;
    bool SchemeExists(const SchemeKey& key);

    ServerOptions options_;
    std::unique_ptr<Database> ownConnection_;
    Database* db_;
    LoginRequest login_;
    bool loggedIn_ = false;
    String userGroup_;
    struct Rights {
        String PowerData;
        String ExPower;
        String GroupList;
        String BaseLimited = "N";
        std::vector<String> PowerItems;
    } rights_;
    std::vector<std::pair<String, String>> definitions_;
    Int64 lastHeadCount_ = 0;
    Int64 topRow_ = 0;
    bool isSeq_ = true;
    SchemeKey schemeOwner_;
};

} // namespace kovi::appserver
