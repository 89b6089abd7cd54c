/*
 * Answers record checks and requests for the next free number, which callers make by method name
 * with variant arguments. The constructor registers the entry points; they unpack the arguments,
 * call Check, Query or NextNumber, and also store the result in an optional last argument. Check
 * and Query run fixed statements chosen from a table, while NextNumber builds its statement from
 * the caller's names and so tests them first. Each of the three requires that the named database
 * is served before it queries the requested table.
 */
#include "host/HostData.h"
#include "host/HostServices.h"
#include "platform/com/OleNames.h"

#include <array>

namespace kovi::host {

using platform::EOleError;

namespace {

// A check: which row of which table a table code and check number look up, and how many of
// the caller's key values it binds (the callers may pass more, such as a trailing empty value).
struct TCheck {
    const char* Table;
    const char* Code;
    const char* Sql;
    // Has to equal the number of ?n parameters in Sql, because exactly this many values are bound.
    std::size_t KeyCount;
};

constexpr std::array<TCheck, 10> Checks{{
    // The program entry: caption, print format, transaction server and program, sign-off
    // database, site and server, sign-off flag, body-required mode, English caption.
    {"ADMMB", "06",
     "SELECT MB002, MB003, MB004, MB005, MB006, MB007, MB008, MB009, MB010, MB011 "
     "FROM ADMMB WHERE MB001 = ?1",
     1},
    {"ACTMA", "01", "SELECT MA002, MA003 FROM ACTMA WHERE MA001 = ?1", 1},
    // Number, name, alias, level and whether the account is kept by department.
    {"ACTMA", "16", "SELECT MA001, MA002, MA003, MA004, MA007 FROM ACTMA WHERE MA001 = ?1", 1},
    {"CMSME", "01", "SELECT ME002 FROM CMSME WHERE ME001 = ?1", 1},
    {"ACTTE", "01", "SELECT TE001, TE002 FROM ACTTE WHERE TE001 = ?1", 1},
    {"DOCUS", "01",
     "SELECT NCONDITION FROM DOCUS WHERE NCONDITION = ?1 AND CREATOR = ?2 AND PROGRAMME = ?3", 3},
    {"ADMMQ", "02",
     "SELECT MQ003, MQ006, MQ007, MQ008, MQ004 FROM ADMMQ WHERE MQ001 = ?1 AND MQ002 = ?2", 2},
    {"ADMMD", "02", "SELECT MD003, MD004 FROM ADMMD WHERE MD001 = ?1 AND MD002 = ?2", 2},
    {"XQJOBQUE", "02", "SELECT XQ003 FROM XQJOBQUE WHERE XQ001 = ?1 AND XQ002 = ?2 AND XQ003 = ?3",
     3},
    {"QMCMA", "01", "SELECT MA002, MA003 FROM QMCMA WHERE MA001 = ?1", 1},
}};

// Table names are compared after folding both sides, codes exactly: "1" does not find "01". The
// returned reference points into the constant table and so stays valid.
const TCheck& FindCheck(const String& table, const String& code) {
    const String key = platform::FoldOleName(table);
    for (const TCheck& check : Checks) {
        if (platform::FoldOleName(check.Table) == key && code == check.Code)
            return check;
    }
    throw EOleError("No check " + code + " of table " + table);
}

// Returns exactly KeyCount values: surplus ones are dropped and absent ones filled with a default
// SqlValue. With a KeyCount of 3 and two values given, the third parameter gets the default.
std::vector<appserver::SqlValue> KeyValues(const TCheck& check, const Variant& params) {
    const std::vector<Variant> given = ElementsOf(params);
    std::vector<appserver::SqlValue> values;
    for (std::size_t i = 0; i < check.KeyCount; ++i)
        values.push_back(i < given.size() ? ToSqlValue(given[i]) : appserver::SqlValue{});
    return values;
}

// The width a text key field was declared with ("VARCHAR(6)"), 0 when none.
std::size_t DeclaredWidth(const String& declaredType) {
    const std::size_t open = declaredType.find('(');
    if (open == String::npos)
        return 0;
    // strtoul stops at the first character that is no digit, so "VARCHAR(6)" gives 6 and
    // "DECIMAL(10,2)" gives 10.
    return static_cast<std::size_t>(std::strtoul(declaredType.c_str() + open + 1, nullptr, 10));
}

} // namespace

// The registered lambdas capture this, so they may be called only while this object exists.
TValidatorService::TValidatorService(std::shared_ptr<THostServices> services)
    : services_(std::move(services)) {
    AddProperty(
        "ProductID", [this](const Arguments&) { return Variant(ProductID); },
        [this](const Arguments&, const Variant& value) { ProductID = value.AsInteger(); });
    AddProperty(
        "BaseLimited", [this](const Arguments&) { return Variant(BaseLimited); },
        [this](const Arguments&, const Variant& value) {
            BaseLimited = platform::VarToStr(value);
        });
    AddMethod("CheckValue", [this](Arguments& args) {
        RequireArgumentCount(args, 4, 5);
        const std::optional<Variant> row =
            Check(platform::VarToStr(args[0]), platform::VarToStr(args[1]),
                  platform::VarToStr(args[2]), args[3]);
        // The fifth argument receives the row, or an empty variant when there is none, so a
        // caller's old value doesn't survive a failed check.
        if (args.size() == 5)
            args[4] = row.value_or(Variant());
        return Variant(row.has_value());
    });
    AddMethod("QueryData", [this](Arguments& args) {
        RequireArgumentCount(args, 4, 5);
        const Variant rows = Query(platform::VarToStr(args[0]), platform::VarToStr(args[1]),
                                   platform::VarToStr(args[2]), args[3]);
        // An upper bound below 0 means that the query returned no rows.
        const bool found = platform::VarArrayHighBound(rows, 1) >= 0;
        if (args.size() == 5)
            args[4] = found ? rows : Variant();
        return Variant(found);
    });
    // The database name comes sixth, and the number goes into the seventh argument when there is
    // one. The method's own result is true whenever NextNumber returns; failures leave as
    // exceptions.
    AddMethod("QueryMaxSeq", [this](Arguments& args) {
        RequireArgumentCount(args, 6, 7);
        const String number = NextNumber(platform::VarToStr(args[0]), platform::VarToStr(args[1]),
                                         args[2], platform::VarToStr(args[5]));
        if (args.size() == 7)
            args[6] = Variant(number);
        return Variant(true);
    });
}

std::optional<Variant> TValidatorService::Check(const String& table, const String& code,
                                                const String& database, const Variant& params) {
    // An unknown check raises here, before the database name is looked at.
    const TCheck& check = FindCheck(table, code);
    services_->RequireDatabase(database);
    const appserver::SqlRows rows =
        services_->Database().Query(check.Sql, KeyValues(check, params));
    if (rows.Rows.empty())
        return std::nullopt;
    // Only the first row is returned, even when the statement finds more.
    return RowToVariant(rows.Rows.front());
}

Variant TValidatorService::Query(const String& table, const String& code, const String& database,
                                 const Variant& params) {
    const TCheck& check = FindCheck(table, code);
    services_->RequireDatabase(database);
    return RowsToVariant(services_->Database().Query(check.Sql, KeyValues(check, params)));
}

// The last name in keyFields is the field to number; the names before it select the rows, matched
// in order with values. For "A,B" and one value, the keys are read from B where A equals that
// value. The result is the highest all-digit key plus one, padded with zeros, or 1 padded to the
// declared width when no such key exists.
String TValidatorService::NextNumber(const String& table, const String& keyFields,
                                     const Variant& values, const String& database) {
    services_->RequireDatabase(database);
    std::vector<String> fields;
    // With <=, an empty list still yields one empty name, so fields.back() below is valid, and a
    // trailing comma yields an empty last name.
    for (std::size_t start = 0; start <= keyFields.size();) {
        std::size_t comma = keyFields.find(',', start);
        if (comma == String::npos)
            comma = keyFields.size();
        fields.push_back(keyFields.substr(start, comma - start));
        start = comma + 1;
    }
    // Names go into the statement, so only plain names of a real table pass.
    if (!IsPlainIdentifier(table) || !services_->Database().Connection().TableExists(table))
        throw EOleError("No table \"" + table + "\"");
    for (const String& field : fields) {
        if (!IsPlainIdentifier(field))
            throw EOleError("Invalid key field \"" + field + "\"");
    }
    const String& numbered = fields.back();
    String sql = "SELECT \"" + numbered + "\" FROM \"" + table + "\"";
    const std::vector<Variant> given = ElementsOf(values);
    std::vector<appserver::SqlValue> bound;
    for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
        // Parameter numbers start at 1 and follow the order of bound: the second field gets ?2 and
        // the second value.
        sql += (i == 0 ? " WHERE \"" : " AND \"") + fields[i] + "\" = ?" + std::to_string(i + 1);
        bound.push_back(i < given.size() ? ToSqlValue(given[i]) : appserver::SqlValue{});
    }
    // The order decides the width when the column declares none: the first all-digit key sets it,
    // and that is the longest. From "0009" and "12" the width is 4 and the highest number 12,
    // which gives "0013".
    sql += " ORDER BY LENGTH(\"" + numbered + "\") DESC, \"" + numbered + "\" DESC";
    appserver::Statement statement(services_->Database().Connection(), sql);
    statement.BindAll(bound);
    std::size_t width = DeclaredWidth(statement.DeclaredType(0));
    unsigned long long highest = 0;
    while (statement.Step()) {
        const String text = appserver::ValueText(statement.Column(0));
        char* end = nullptr;
        const unsigned long long number = std::strtoull(text.c_str(), &end, 10);
        // strtoull stops at the first character it can't use, so for "12A" end points at the "A"
        // and the key is skipped.
        if (text.empty() || *end != '\0')
            continue; // keys with letters are not part of the numbering
        highest = std::max(highest, number);
        width = std::max(width == 0 ? text.size() : width, std::size_t{1});
    }
    String next = std::to_string(highest + 1);
    // A number that outgrows the width is returned longer and not cut: after "9999" with width 4
    // comes "10000".
    if (width > next.size())
        next.insert(0, width - next.size(), '0');
    return next;
}

} // namespace kovi::host
