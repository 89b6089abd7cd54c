/*
 * Keeps the state of one client's login and answers the client's calls from the database. Connect
 * resets that state, loads the program's definitions, checks the request and reads the rights; the
 * later calls work from what it stored. Head and detail queries build their SQL from the
 * definitions and the client's conditions, while the scheme methods work on the rows of DOCUS that
 * belong to the login's user and program. Without an accepted login some calls raise
 * ESessionError, and others answer empty or with an error text.
 */
#include "appserver/ServerSession.h"

#include "appserver/ConditionRunner.h"
#include "appserver/Schema.h"
#include "appserver/SqlText.h"
#include "platform/core/StringUtils.h"
#include "platform/data/Fields.h"
#include "platform/text/AnsiText.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace kovi::appserver {

namespace {

// Server data lines hold one value each.
String OneLine(String value) {
    // Each CR and each LF becomes its own space. A line break left in a value would start a new
    // name=value line in SvrData's text.
    std::replace_if(
        value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return value;
}

// Tests the shape only: "20240131" passes, "2024-01-31" fails on its length.
bool IsDateText(const String& text) {
    return text.size() == 8 && std::all_of(text.begin(), text.end(), platform::IsAsciiDigit);
}

// Sizes of texts are bytes in the database's code page.
constexpr std::size_t MaxSchemeNameBytes = 20;

// In a double-byte code page a Chinese character counts as 2, whatever its length in the String.
std::size_t DatabaseLength(std::string_view text) {
    return platform::AnsiLength(text,
                                static_cast<platform::CodePage>(platform::DatabaseCodePage()));
}

} // namespace

LoginRequest LoginRequest::FromArray(const std::array<String, 6>& items) {
    return {items[0], items[1], items[2], items[3], items[4], items[5]};
}

SchemeKey SchemeKey::FromArray(const std::array<String, 3>& items) {
    return {items[0], items[1], items[2]};
}

// The options are moved into options_ first, and the connection is then opened from options_, not
// from the emptied parameter. This relies on options_ being declared before ownConnection_, and
// that before db_.
KoviServerSession::KoviServerSession(ServerOptions options)
    : options_(std::move(options)),
      ownConnection_(std::make_unique<Database>(options_.DatabaseFile, OpenMode::ReadWrite)),
      db_(ownConnection_.get()) {
    db_->SetLimits(options_.Limits);
    CheckSchema(*db_);
}

// ownConnection_ stays null, so the session's end does not close the caller's connection.
KoviServerSession::KoviServerSession(ServerOptions options, Database& connection)
    : options_(std::move(options)), db_(&connection) {
    CheckSchema(*db_);
}

KoviServerSession::~KoviServerSession() = default;

void KoviServerSession::RequireLogin(const char* method) const {
    if (!loggedIn_)
        throw ESessionError(String(method) + ": no login has been accepted on this connection");
}

String KoviServerSession::Today() const {
    const std::time_t now = std::chrono::system_clock::to_time_t(options_.Now());
    std::tm local{};
    // localtime_r fills the caller's own struct, so sessions on other threads cannot overwrite it
    // as they could localtime's shared one.
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

String KoviServerSession::Definition(const String& name) const {
    // The first match wins, in the rowid order in which Connect loaded the definitions. A missing
    // name and an empty value give the same empty text.
    for (const auto& [key, value] : definitions_) {
        if (SameText(key, name))
            return value;
    }
    return {};
}

// --- login and server data ---

LoginResult KoviServerSession::Connect(const LoginRequest& request) {
    // Everything an earlier login left is cleared before the checks, so a refused second login
    // does not keep the first one's rights. login_ holds the request even when it is refused, so
    // loggedIn_ must be tested before login_ is relied on. The row limit and isSeq_ survive a new
    // login.
    login_ = request;
    loggedIn_ = false;
    userGroup_.clear();
    rights_ = {};
    lastHeadCount_ = 0;
    schemeOwner_ = {};
    // The program's definitions are no secret: a refused session still knows the shape of the
    // program's data, so its providers answer empty results instead of failing.
    definitions_.clear();
    for (const SqlRow& row :
         db_->Query("SELECT MC002, MC003 FROM ADMMC WHERE MC001 = ?1 ORDER BY rowid",
                    {request.ProgramID})
             .Rows)
        definitions_.emplace_back(ValueText(row[0]), ValueText(row[1]));

    // The checks run in the order user, company, database, program, and the first that fails
    // decides the result.
    const SqlRows user = db_->Query("SELECT MA003 FROM QMCMA WHERE MA001 = ?1", {request.UserID});
    if (user.Rows.empty())
        return LoginResult::UnknownUser;
    const SqlRows company =
        db_->Query("SELECT MB003 FROM QMCMB WHERE MB001 = ?1", {request.CompanyID});
    if (company.Rows.empty())
        return LoginResult::UnknownCompany;
    if (ValueText(company.Rows[0][0]) != request.DataBase)
        return LoginResult::WrongDatabase;
    if (IsNull(db_->QueryValue("SELECT 1 FROM ADMMB WHERE MB001 = ?1", {request.ProgramID})))
        return LoginResult::UnknownProgram;

    userGroup_ = ValueText(user.Rows[0][0]);
    // The user's own rights row wins over the row of the user's group.
    const SqlRows rights =
        db_->Query("SELECT MG004, MG005, MG006, MG007 FROM ADMMG WHERE MG001 = ?1 AND "
                   "((MG002 = 'U' AND MG003 = ?2) OR (MG002 = 'G' AND MG003 = ?3)) "
                   "ORDER BY MG002 DESC LIMIT 1",
                   {request.ProgramID, request.UserID, userGroup_});
    // Without a rights row the login is still accepted, but rights_ stays cleared and
    // HasFunctionRight then denies every right.
    if (!rights.Rows.empty()) {
        const SqlRow& row = rights.Rows[0];
        rights_ = {ValueText(row[0]),
                   ValueText(row[1]),
                   ValueText(row[2]),
                   IsNull(row[3]) ? String("N") : ValueText(row[3]),
                   {}};
        // POWER_DATA: items separated by ","; positions of items 3 to 5 carry the rights.
        rights_.PowerItems = platform::SplitAndTrim(rights_.PowerData, ',');
    }
    // Set last, so that a query that raises above leaves the session logged out.
    loggedIn_ = true;
    return LoginResult::Accepted;
}

String KoviServerSession::SvrData() {
    if (!loggedIn_)
        return {};
    String text;
    const auto line = [&text](const String& name, const String& value) {
        text += name + "=" + OneLine(value) + "\r\n";
    };
    for (const auto& [name, value] : definitions_)
        line(name, value);
    line("USER_GROUP", userGroup_);
    line("POWER_DATA", rights_.PowerData);
    line("EX_POWER", rights_.ExPower);
    line("GROUP_LIST", rights_.GroupList);
    line("BaseLimited", rights_.BaseLimited);
    return text;
}

// Items count from 0 and positions from 1. With POWER_DATA "A,B,Y,NYYNNNNNN,NYN,NNN", Edit on the
// user's own record reads position 2 of item 3, "Y". On another user's record in a listed group,
// Edit reads position 2 of item 4, "Y", and Delete position 3, "N"; in an unlisted group both read
// item 5 and are denied.
bool KoviServerSession::HasFunctionRight(FunctionRight right, const RecordOwner* owner) const {
    if (!loggedIn_)
        return false;
    const std::vector<String>& items = rights_.PowerItems;
    // A missing item or one that is too short denies the right instead of being read past its end.
    const auto granted = [&items](std::size_t item, std::size_t position) {
        return items.size() > item && items[item].size() >= position &&
               items[item][position - 1] == 'Y';
    };
    const bool recordLevel = items.size() > 2 && SameText(items[2], "Y");
    // Adding has no earlier owner, and a record without a creator belongs to nobody; both are
    // judged by item 3, as are the user's own records.
    if (owner != nullptr && recordLevel && right != FunctionRight::Add && !owner->Creator.empty() &&
        owner->Creator != login_.UserID) {
        // GROUP_LIST holds quoted names. Searching with the quotes keeps group A1 from matching
        // inside 'A10'.
        const bool ownGroup = rights_.GroupList.find("'" + owner->Group + "'") != String::npos ||
                              rights_.GroupList.find("\"" + owner->Group + "\"") != String::npos;
        return granted(ownGroup ? 4 : 5, right == FunctionRight::Edit ? 2 : 3);
    }
    return granted(3, static_cast<std::size_t>(right));
}

WhatisAnswer KoviServerSession::Whatis(const String& item) const {
    // Only the lookup uses the trimmed upper-case name; the error below quotes the item as it was
    // sent.
    const String name = platform::UpperCase(platform::Trim(item));
    if (name == "TODAY")
        return Today();
    if (name == "SQLTYPE")
        return Int64{options_.SqlDialect};
    throw ESessionError("Whatis: unknown item \"" + item + "\"");
}

String KoviServerSession::GetFormat(const String& companyID, const String& programID) {
    // The form asks for its settings even in the no-rights state; it then works with none.
    if (!loggedIn_)
        return {};
    if (companyID != login_.CompanyID)
        throw ESessionError("GetFormat: the company \"" + companyID +
                            "\" is not the company of the login");
    return ValueText(db_->QueryValue("SELECT MF003 FROM ADMMF WHERE MF001 = ?1 AND MF002 = ?2",
                                     {companyID, programID}));
}

// --- queries ---

String KoviServerSession::PlainCondition(const String& text) const {
    // With the login's database "DEMO", "DEMO..T1.F = 1 AND $$T2.F = 2" becomes "T1.F = 1 AND T2.F
    // = 2".
    return DropTablePrefix(DropTablePrefix(text, login_.DataBase + ".."), "$$");
}

SqlRows KoviServerSession::QueryHead(const String& where, const String& orderBy) {
    RequireLogin("QueryHead");
    // A program's own select text wins; M11_TABLE is read only when that text is blank.
    String base = Definition("M11_SELECT");
    if (platform::Trim(base).empty()) {
        const String table = Definition("M11_TABLE");
        // A table name cannot be a bound parameter, so it must pass as an identifier before it
        // goes into the SQL text.
        if (!IsIdentifier(table))
            throw ESessionError("the program has no head table");
        base = "SELECT * FROM " + QuoteIdentifier(table);
    }
    ClientQuery query{base, PlainCondition(where), PlainCondition(orderBy), {}, {}, topRow_};
    Statement statement = PrepareClientQuery(*db_, query);
    SqlRows rows = statement.ReadAll();
    // Counts the rows delivered, after the row limit. A query that raises leaves the previous
    // count standing.
    lastHeadCount_ = static_cast<Int64>(rows.Rows.size());
    return rows;
}

BaseLimitedAnswer KoviServerSession::GetBaseLimitedRecs(const String& prefix,
                                                        const String& parentCondition,
                                                        Int64 /*rowCount*/) {
    RequireLogin("GetBaseLimitedRecs");
    // "D11" and "D11_" both lead to the definitions D11_TABLE and D11_KEY.
    const String level = prefix.find('_') == String::npos ? prefix + "_" : prefix;
    const String table = Definition(level + "TABLE");
    const String keys = Definition(level + "KEY");
    if (!IsIdentifier(table) || KeyColumns(keys, level + "KEY").empty())
        throw ESessionError("GetBaseLimitedRecs: the program defines no level \"" + level + "\"");

    // The same column list serves as select list and as order, so the key texts come back in key
    // order. The columns carry the table's name, which keeps them apart from like-named columns in
    // the parent condition.
    String columns;
    for (const String& column : KeyColumns(keys, level + "KEY"))
        columns +=
            (columns.empty() ? "" : ", ") + QuoteIdentifier(table) + "." + QuoteIdentifier(column);

    // Every row under the parent is permitted: this server keeps no base-data limits.
    ClientQuery query{"SELECT " + columns + " FROM " + QuoteIdentifier(table),
                      PlainCondition(parentCondition),
                      columns,
                      {},
                      {},
                      0};
    Statement statement = PrepareClientQuery(*db_, query);
    // The declared width of each key column; 0, for a type without a plain length, means that its
    // values are not padded.
    std::vector<std::size_t> sizes;
    for (int i = 0; i < statement.ColumnCount(); ++i)
        sizes.push_back(DeclaredSize(statement.DeclaredType(i)));

    BaseLimitedAnswer answer;
    // Each key value is padded with blanks to its column's width, and the values are joined by
    // "-": "A1" in CHAR(4) and "07" in CHAR(3) give "A1  -07 ". The missing blanks are counted in
    // code page bytes, and a value that is already wider stays whole.
    while (statement.Step()) {
        String keyText;
        for (int i = 0; i < statement.ColumnCount(); ++i) {
            String value = ValueText(statement.Column(i));
            const std::size_t length = DatabaseLength(value);
            if (length < sizes[static_cast<std::size_t>(i)])
                value.append(sizes[static_cast<std::size_t>(i)] - length, ' ');
            keyText += (i == 0 ? "" : "-") + value;
        }
        answer.KeyTexts.push_back(std::move(keyText));
    }
    answer.Count = static_cast<Int64>(answer.KeyTexts.size());
    return answer;
}

void KoviServerSession::SetTopRow(Int64 rowLimit) {
    topRow_ = std::max<Int64>(rowLimit, 0);
}

// --- saved query schemes ---

String KoviServerSession::SchemeError(const SchemeKey& key) const {
    // The login test must come first: login_ also holds a refused request, which the comparisons
    // below would accept as the user's own. An empty answer means that the key may be used.
    if (!loggedIn_)
        return "未登录，不能维护查询方案";
    if (key.UserID != login_.UserID)
        return "只能维护本人的查询方案";
    if (key.ProgramID != login_.ProgramID)
        return "只能维护本程序的查询方案";
    if (platform::Trim(key.Name).empty())
        return "查询方案名不可空白";
    // Ten double-byte characters just fit; an eleventh is refused.
    if (DatabaseLength(key.Name) > MaxSchemeNameBytes)
        return "查询方案名不可超过20个字节";
    return {};
}

// Name, creator and program together identify a scheme, so two users may use the same name.
bool KoviServerSession::SchemeExists(const SchemeKey& key) {
    return !IsNull(db_->QueryValue(
        "SELECT 1 FROM DOCUS WHERE NCONDITION = ?1 AND CREATOR = ?2 AND PROGRAMME = ?3",
        {key.Name, key.UserID, key.ProgramID}));
}

void KoviServerSession::LoadTable(const String& userID, const String& programID) {
    // A form without a login still builds its scheme menu: it finds no schemes.
    schemeOwner_ = {};
    if (!loggedIn_)
        return;
    // schemeOwner_ is already cleared here, so a refused choice does not leave the previous one in
    // force.
    if (userID != login_.UserID || programID != login_.ProgramID)
        throw ESessionError("LoadTable: only the schemes of the login's user and program");
    schemeOwner_ = {String(), userID, programID};
}

SqlRows KoviServerSession::SavedSchemes() {
    // Connect clears schemeOwner_, so LoadTable must be called after each login before the user's
    // schemes appear here.
    if (!loggedIn_)
        return {};
    return db_->Query("SELECT NCONDITION, CREATOR, PROGRAMME, VCONDITION, ActivePage, CREATE_DATE "
                      "FROM DOCUS WHERE CREATOR = ?1 AND PROGRAMME = ?2 ORDER BY NCONDITION",
                      {schemeOwner_.UserID, schemeOwner_.ProgramID});
}

String KoviServerSession::InsertConTable(const SchemeToSave& scheme) {
    const SchemeKey key{scheme.Name, scheme.UserID, scheme.ProgramID};
    if (String error = SchemeError(key); !error.empty())
        return error;
    if (!IsDateText(scheme.Date))
        return "查询方案的日期格式错误";
    if (scheme.Page < 0 || scheme.Page > 2)
        return "查询方案的页次错误";

    if (SchemeExists(key)) {
        if (!scheme.Replace)
            return "查询方案已存在";
        // The creation date is the client's, the modification date the server's. FLAG counts the
        // changes and wraps: 999 becomes 0.
        db_->Execute("UPDATE DOCUS SET VCONDITION = ?4, ActivePage = ?5, CREATE_DATE = ?6, "
                     "MODIFIER = ?2, MODI_DATE = ?7, FLAG = (CAST(FLAG AS INTEGER) + 1) % 1000 "
                     "WHERE NCONDITION = ?1 AND CREATOR = ?2 AND PROGRAMME = ?3",
                     {key.Name, key.UserID, key.ProgramID, scheme.Content, scheme.Page, scheme.Date,
                      Today()});
        return {};
    }
    // A new row starts with FLAG 1 and gets the company and group of the login; MODIFIER and
    // MODI_DATE are not set until a change.
    db_->Execute(
        "INSERT INTO DOCUS (NCONDITION, CREATOR, PROGRAMME, VCONDITION, ActivePage, "
        "CREATE_DATE, COMPANY, USR_GROUP, FLAG) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 1)",
        {key.Name, key.UserID, key.ProgramID, scheme.Content, scheme.Page, scheme.Date,
         login_.CompanyID, userGroup_});
    return {};
}

String KoviServerSession::DeleteConTable(const SchemeKey& key) {
    if (String error = SchemeError(key); !error.empty())
        return error;
    // The number of deleted rows tells whether the scheme existed, so no query is needed
    // beforehand.
    if (db_->Execute("DELETE FROM DOCUS WHERE NCONDITION = ?1 AND CREATOR = ?2 AND PROGRAMME = ?3",
                     {key.Name, key.UserID, key.ProgramID}) == 0)
        return "查询方案不存在";
    return {};
}

String KoviServerSession::ChangeConName(const SchemeKey& oldKey, const SchemeKey& newKey) {
    if (String error = SchemeError(oldKey); !error.empty())
        return error;
    if (String error = SchemeError(newKey); !error.empty())
        return error;
    if (oldKey.UserID != newKey.UserID || oldKey.ProgramID != newKey.ProgramID)
        return "只能更改查询方案的名称";
    // Must precede the existence tests, or renaming a scheme to its own name would be reported as
    // a duplicate.
    if (oldKey.Name == newKey.Name)
        return {};
    if (!SchemeExists(oldKey))
        return "查询方案不存在";
    if (SchemeExists(newKey))
        return "查询方案已存在";
    // Only the name and the change marks are written; content, page and creation date stay.
    db_->Execute("UPDATE DOCUS SET NCONDITION = ?4, MODIFIER = ?2, MODI_DATE = ?5, "
                 "FLAG = (CAST(FLAG AS INTEGER) + 1) % 1000 "
                 "WHERE NCONDITION = ?1 AND CREATOR = ?2 AND PROGRAMME = ?3",
                 {oldKey.Name, oldKey.UserID, oldKey.ProgramID, newKey.Name, Today()});
    return {};
}

} // namespace kovi::appserver
