/*
 * Answers the module's two OLE methods: a company's system settings, and a named operation with
 * its parameters and the caller's context. An operation first has its company checked, then its
 * name picks a handler that reads its arguments by position and works on the database of the
 * shared services object. Operations that only read let database exceptions reach the caller,
 * while those that write turn a failed write into a returned text or number, so callers must look
 * at the result.
 */
#include "appserver/ChangeRunner.h"
#include "host/HostData.h"
#include "host/HostServices.h"
#include "platform/com/OleNames.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringUtils.h"
#include "platform/xml/XmlDocument.h"

namespace kovi::host {

using platform::EOleError;

namespace {

// A setting of every program rather than of one.
const String EveryProgramScope(20, '*');

// Tables the module changes through "TransactionSQL" besides its programs' own tables: its
// attachments and its sign-off records. The administration tables (users, rights, programs,
// settings) are never among them.
const char* const ModuleChangedTables[] = {"ATTACH", "XQJOBQUE", "XQSME"};

String TodayStamp() {
    platform::Word year = 0, month = 0, day = 0;
    platform::DecodeDate(platform::Date(), year, month, day);
    char text[16];
    std::snprintf(text, sizeof text, "%04u%02u%02u", unsigned{year}, unsigned{month},
                  unsigned{day});
    return text;
}

} // namespace

// Both handlers capture `this`, so they may run only while this object lives. The argument count
// is checked first because the handlers index `args` directly.
TCounterService::TCounterService(std::shared_ptr<THostServices> services)
    : services_(std::move(services)) {
    AddMethod("GetSysInfo", [this](Arguments& args) {
        RequireArgumentCount(args, 1);
        return SystemInfo(platform::VarToStr(args[0]));
    });
    AddMethod("GETCOUNTER", [this](Arguments& args) {
        RequireArgumentCount(args, 3);
        return RunOperation(platform::VarToStr(args[0]), args[1], args[2]);
    });
}

// Lays the rows out sideways: the first index picks the field (0 for MS002, 1 for MS003), the
// second the database row. Three rows give an array with the bounds 0..1 and 0..2.
Variant TCounterService::SystemInfo(const String& companyID) {
    const appserver::SqlRows rows = services_->Database().Query(
        "SELECT MS002, MS003 FROM ADMMS WHERE MS001 = ?1 ORDER BY MS002", {companyID});
    const int columns = static_cast<int>(rows.Rows.size());
    // Without rows the upper bound would be -1, so the caller gets an empty value instead of an
    // array.
    if (columns == 0)
        return Variant();
    Variant table = platform::VarArrayCreate({0, 1, 0, columns - 1}, platform::varVariant);
    for (int column = 0; column < columns; ++column) {
        const appserver::SqlRow& row = rows.Rows[static_cast<std::size_t>(column)];
        table.SetElement({0, column}, appserver::ValueText(row[0]));
        table.SetElement({1, column}, appserver::ValueText(row[1]));
    }
    return table;
}

Variant TCounterService::RunOperation(const String& name, const Variant& params,
                                      const Variant& context) {
    // The check comes before the name is looked at, so an exception from it stops whichever
    // operation was asked for.
    services_->RequireCompany(platform::VarToStr(ElementOr(context, 0)),
                              platform::VarToStr(ElementOr(context, 1)));
    const String operation = platform::FoldOleName(name);
    if (operation == "simplesql")
        return SimpleSQL(params);
    if (operation == "transactionsql")
        return TransactionSQL(params);
    if (operation == "getuserdefine")
        return GetUserDefine(params);
    if (operation == "setuserdefine")
        return SetUserDefine(params);
    if (operation == "insertxqjob")
        return InsertSignOffJob(params);
    // This database keeps no user-defined field rules: every rule has no value.
    if (operation == "queryudfdata")
        return platform::VarArrayOf({});
    // No sign-off product stands behind this host: an approval record without steps.
    if (operation == "getxqapprove")
        return Variant("<RetVal><ApproveInfo><PassNoInfoList/></ApproveInfo>"
                       "<RetInfo><ErrNum>0</ErrNum><ErrDis/></RetInfo></RetVal>");
    if (operation == "callwebservice")
        return Variant("");
    throw EOleError("No counter operation \"" + name + "\"");
}

// Nothing is caught here, so a refused statement reaches the caller as an exception, unlike in
// TransactionSQL, which returns the message.
Variant TCounterService::SimpleSQL(const Variant& params) {
    const String sql = appserver::ResolveTablePrefixes(platform::VarToStr(ElementOr(params, 0)));
    // Read-only: a write, a second statement, ATTACH or PRAGMA is refused before anything runs.
    return RowsToVariant(services_->Database().Query(sql));
}

appserver::TableSet TCounterService::ChangeableTables() {
    appserver::TableSet tables(std::begin(ModuleChangedTables), std::end(ModuleChangedTables));
    // The head, body and other tables that the program definitions name (M11_TABLE, D11_TABLE,
    // ...), of every program this database serves.
    const appserver::SqlRows rows = services_->Database().Query(
        "SELECT DISTINCT MC003 FROM ADMMC WHERE upper(substr(MC002, -6)) = '_TABLE'");
    for (const appserver::SqlRow& row : rows.Rows) {
        // Blank definitions are skipped. Prefixes are resolved as in the statement texts, so both
        // reach RunClientChanges in the same spelling.
        const String table = platform::Trim(appserver::ValueText(row[0]));
        if (!table.empty())
            tables.insert(appserver::ResolveTablePrefixes(table));
    }
    return tables;
}

// Flattens one level of nesting and keeps the order: the parameters {A, {B, C}} give the
// statements A, B, C. An empty result means success; otherwise it is the error message.
Variant TCounterService::TransactionSQL(const Variant& params) {
    std::vector<String> texts;
    for (const Variant& element : ElementsOf(params)) {
        for (const Variant& text : ElementsOf(element))
            texts.push_back(appserver::ResolveTablePrefixes(platform::VarToStr(text)));
    }
    // ChangeableTables queries the database inside the try as well, so its failure is also
    // returned as text, before a statement has run.
    try {
        appserver::RunClientChanges(services_->Database().Connection(), texts, ChangeableTables());
    } catch (const platform::Exception& e) {
        return Variant(e.Message);
    }
    return Variant("");
}

// The comparison in ORDER BY gives 0 for the program's own row and 1 for the shared one, so when
// both exist the own row comes first and front() takes it. With neither row the result is empty.
Variant TCounterService::GetUserDefine(const Variant& params) {
    // A program's own setting wins over the setting of every program.
    const appserver::SqlRows rows = services_->Database().Query(
        "SELECT MU005 FROM ADMMU WHERE MU001 = ?1 AND MU002 = ?2 AND MU003 IN (?3, ?4) "
        "AND MU004 = ?5 ORDER BY MU003 = ?4",
        {platform::VarToStr(ElementOr(params, 0)), platform::VarToStr(ElementOr(params, 1)),
         platform::VarToStr(ElementOr(params, 2)), EveryProgramScope,
         platform::VarToStr(ElementOr(params, 3))});
    if (rows.Rows.empty())
        return Variant();
    return Variant(appserver::ValueText(rows.Rows.front()[0]));
}

// Stores a setting in one of two ways. The path "." replaces the whole document, filed under the
// name of its root element. A path such as "Grid/Width" with the value 120 loads the document
// stored under Grid, sets its Width child to 120 and keeps the other children. An empty result
// means stored.
Variant TCounterService::SetUserDefine(const Variant& params) {
    const String company = platform::VarToStr(ElementOr(params, 0));
    const String user = platform::VarToStr(ElementOr(params, 1));
    const String scope = platform::VarToStr(ElementOr(params, 2));
    const String path = platform::VarToStr(ElementOr(params, 3));
    const String value = platform::VarToStr(ElementOr(params, 4));
    platform::XmlDocument document;
    String section;
    if (path == ".") {
        if (!document.LoadXML(value) || document.DocumentElement().IsNull())
            return Variant("The setting is no XML document");
        section = document.DocumentElement().NodeName();
    } else {
        // Without a slash the key stays empty, and in "A/B/C" it is "B/C"; IsPlainIdentifier
        // refuses both. The key must be plain because it serves as a selection path as well as an
        // element name.
        const std::size_t slash = path.find('/');
        section = path.substr(0, slash);
        const String key = slash == String::npos ? String() : path.substr(slash + 1);
        if (!IsPlainIdentifier(section) || !IsPlainIdentifier(key))
            return Variant("Invalid setting path \"" + path + "\"");
        // Only the row of exactly this scope is read, without the fallback of GetUserDefine, so
        // shared values are not copied into a program's own document.
        const appserver::SqlRows stored = services_->Database().Query(
            "SELECT MU005 FROM ADMMU WHERE MU001 = ?1 AND MU002 = ?2 AND MU003 = ?3 AND MU004 = ?4",
            {company, user, scope, section});
        if (stored.Rows.empty() ||
            !document.LoadXML(appserver::ValueText(stored.Rows.front()[0])) ||
            document.DocumentElement().IsNull()) {
            // A missing or unreadable document is replaced by a fresh one that holds just the
            // section's root.
            document = platform::XmlDocument();
            document.AsNode().AppendChild(document.CreateElement(section));
        }
        platform::XmlNode root = document.DocumentElement();
        platform::XmlNode node = root.SelectSingleNode(key);
        if (node.IsNull())
            node = root.AppendChild(document.CreateElement(key));
        node.SetText(value);
    }
    try {
        // A new row starts with FLAG 1. When the four keys exist already, creator and creation
        // date stay, the caller and today go into MODIFIER and MODI_DATE, and FLAG counts up,
        // going from 999 to 0.
        services_->Database().RunInTransaction(
            {{"INSERT INTO ADMMU (MU001, MU002, MU003, MU004, MU005, COMPANY, CREATOR, "
              "CREATE_DATE, FLAG) VALUES (?1, ?2, ?3, ?4, ?5, ?1, ?2, ?6, 1) "
              "ON CONFLICT (MU001, MU002, MU003, MU004) DO UPDATE SET MU005 = excluded.MU005, "
              "MODIFIER = excluded.CREATOR, MODI_DATE = excluded.CREATE_DATE, "
              "FLAG = (FLAG + 1) % 1000",
              {company, user, scope, section, document.Xml(), TodayStamp()}}});
    } catch (const platform::Exception& e) {
        return Variant(e.Message);
    }
    return Variant("");
}

// Takes company, program and document from an array nested in the first parameter and answers with
// a number: 0 for a new job, 1 when the same job is already queued, 2 when the database fails,
// with the reason in the log.
Variant TCounterService::InsertSignOffJob(const Variant& params) {
    const Variant request = ElementOr(params, 0);
    const String company = platform::VarToStr(ElementOr(request, 0));
    const String program = platform::VarToStr(ElementOr(request, 1));
    const String document = platform::VarToStr(ElementOr(request, 2));
    try {
        const appserver::SqlRows pending = services_->Database().Query(
            "SELECT 1 FROM XQJOBQUE WHERE XQ001 = ?1 AND XQ002 = ?2 AND XQ003 = ?3",
            {company, program, document});
        if (!pending.Rows.empty())
            return Variant(1);
        services_->Database().RunInTransaction(
            {{"INSERT INTO XQJOBQUE (XQ001, XQ002, XQ003) VALUES (?1, ?2, ?3)",
              {company, program, document}}});
    } catch (const platform::Exception& e) {
        services_->Log("sign-off job refused: " + e.Message);
        return Variant(2);
    }
    return Variant(0);
}

} // namespace kovi::host
