/*
 * Serves the lookup windows and the account tree picker by reading rows from the company database
 * and letting the host's dialogs choose among them. Callers pass array requests whose items are
 * known by position, and the named methods registered in the constructors unpack them. A table
 * code first selects a fixed query or is refused, then the company is checked, and only then is
 * the database read. What a cancelled dialog gives back differs by method: an empty value, a code,
 * or the caller's own text.
 */
#include "host/HostData.h"
#include "host/HostServices.h"
#include "platform/com/OleNames.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringUtils.h"

#include <array>

namespace kovi::host {

using platform::EOleError;

namespace {

// What a lookup window lists for a table code; every query code of the table lists the same.
struct TLookupDefinition {
    const char* Table;
    const char* Caption;
    const char* Sql;
    // Titles in the order of the columns in Sql; an entry with fewer than four leaves the rest
    // null, which LookupRows checks for.
    std::array<const char*, 4> Titles;
};

// Each query selects the code as its first column, and the search by typed code in LookupRows
// depends on that.
constexpr std::array<TLookupDefinition, 4> Lookups{{
    {"ACTMA",
     "会计科目",
     "SELECT MA001, MA002, MA003, MA007 FROM ACTMA ORDER BY MA001",
     {"科目编号", "科目名称", "别名", "部门管理"}},
    {"CMSME", "部门", "SELECT ME001, ME002 FROM CMSME ORDER BY ME001", {"部门代号", "部门名称"}},
    {"ACTTE",
     "报表格式",
     "SELECT TE001, TE002 FROM ACTTE ORDER BY TE001",
     {"报表编号", "报表名称"}},
    {"QMCMA", "用户", "SELECT MA001, MA002 FROM QMCMA ORDER BY MA001", {"用户代号", "用户名称"}},
}};

// The special characters of the character window.
const std::vector<String> SpecialCharacters{"①", "②", "③", "④", "⑤", "⑥",  "⑦", "⑧", "⑨", "⑩",
                                            "Ⅰ", "Ⅱ", "Ⅲ", "Ⅳ", "Ⅴ", "㎡", "℃", "‰", "±", "×",
                                            "÷", "√", "∑", "≤", "≥", "≠",  "※", "→", "←", "〓"};

// Both names are folded before comparing, so the spelling rules are those of automation names. An
// unknown table raises instead of returning nothing, so callers can use the reference unchecked.
const TLookupDefinition& FindLookup(const String& table) {
    const String key = platform::FoldOleName(table);
    for (const TLookupDefinition& lookup : Lookups) {
        if (platform::FoldOleName(lookup.Table) == key)
            return lookup;
    }
    throw EOleError("No lookup window for table " + table);
}

// "YYYYMMDD" or "YYYY/MM/DD" (any separator); the ROC year adds 1911. A year of more than four
// digits is no day, so any digit run fits the numbers.
std::optional<TCalendarDay> ParseDay(const String& text, bool rocYear) {
    String digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    // Month and day must have two digits each, since only the digits are kept: "2024/3/5" leaves
    // six and is refused.
    if (digits.size() < 7 || digits.size() > 8)
        return std::nullopt;
    // The last four digits are month and day, the rest is the year. "1130305" splits into 113, 03
    // and 05, and with rocYear becomes 5 March 2024.
    const std::size_t yearDigits = digits.size() - 4;
    TCalendarDay day{std::stoi(digits.substr(0, yearDigits)),
                     std::stoi(digits.substr(yearDigits, 2)),
                     std::stoi(digits.substr(yearDigits + 2, 2))};
    if (rocYear)
        day.Year += 1911;
    // Encoding is used only as a check that the day exists, so month 13 or 30 February gives none;
    // the encoded value is not needed.
    platform::TDateTime ignored = 0;
    if (!platform::TryEncodeDate(static_cast<platform::Word>(day.Year),
                                 static_cast<platform::Word>(day.Month),
                                 static_cast<platform::Word>(day.Day), ignored))
        return std::nullopt;
    return day;
}

// The reverse of ParseDay, without separators: 5 March 2024 gives "1130305" with rocYear and
// "20240305" without. The zero padding keeps the text at the length ParseDay accepts.
String DayText(const TCalendarDay& day, bool rocYear) {
    char text[16];
    if (rocYear)
        std::snprintf(text, sizeof text, "%03d%02d%02d", day.Year - 1911, day.Month, day.Day);
    else
        std::snprintf(text, sizeof text, "%04d%02d%02d", day.Year, day.Month, day.Day);
    return text;
}

TCalendarDay Today() {
    platform::Word year = 0, month = 0, day = 0;
    platform::DecodeDate(platform::Date(), year, month, day);
    return {year, month, day};
}

} // namespace

// The handlers capture this, so they are valid only as long as the object itself. Several answer
// through args as well as through the return value, which is why they take the arguments by
// reference.
TLookupWindowService::TLookupWindowService(std::shared_ptr<THostServices> services)
    : services_(std::move(services)) {
    AddMethod("F2GetData", [this](Arguments& args) {
        RequireArgumentCount(args, 1);
        return LookupRows(args[0]);
    });
    AddMethod("ShowInputDay", [this](Arguments& args) {
        RequireArgumentCount(args, 1);
        // A missing or empty first item means the western calendar.
        const bool rocYear =
            ElementOr(args[0], 0).IsEmpty() ? false : ElementOr(args[0], 0).AsBoolean();
        const String text = platform::VarToStr(ElementOr(args[0], 1));
        // Text that is no valid day opens the calendar on today instead of failing.
        const TCalendarDay initial = ParseDay(text, rocYear).value_or(Today());
        const std::optional<TCalendarDay> chosen = services_->Dialogs().ChooseDate(initial);
        // A chosen day comes back without separators in the calendar asked for; on cancel the
        // caller's text returns exactly as it came.
        return Variant(chosen ? DayText(*chosen, rocYear) : text);
    });
    AddMethod("GetPhrase2", [this](Arguments& args) {
        RequireArgumentCount(args, 4);
        const std::optional<String> phrase =
            services_->Dialogs().ChoosePhrase(services_->Phrases(), platform::VarToStr(args[3]));
        // The return value only tells the outcome, 0 or -1; the phrase itself travels back in the
        // fourth argument, which a cancel leaves untouched.
        if (!phrase)
            return Variant(-1);
        args[3] = Variant(*phrase);
        return Variant(0);
    });
    AddMethod("ShowCharaters", [this](Arguments& args) {
        RequireArgumentCount(args, 5);
        // The five arguments are required but not read; a cancel gives an empty string.
        return Variant(services_->Dialogs().ChooseCharacter(SpecialCharacters).value_or(String()));
    });
    AddMethod("GetCalcValue", [this](Arguments& args) {
        RequireArgumentCount(args, 1, 2);
        const std::optional<String> value =
            services_->Dialogs().Calculate(platform::VarToStr(args[0]));
        // The result goes both into the first argument and into the return value. After a cancel
        // both still hold what the caller passed.
        if (value)
            args[0] = Variant(*value);
        return args[0];
    });
}

// Items read from the request: 0 the table, 4 the current code, 5 the company, 6 its database, 9
// whether a typed code may be answered directly.
Variant TLookupWindowService::LookupRows(const Variant& request) {
    const TLookupDefinition& lookup = FindLookup(platform::VarToStr(ElementOr(request, 0)));
    services_->RequireCompany(platform::VarToStr(ElementOr(request, 5)),
                              platform::VarToStr(ElementOr(request, 6)));
    const appserver::SqlRows rows = services_->Database().Query(lookup.Sql);
    const String current = platform::VarToStr(ElementOr(request, 4));
    const Variant byCode = ElementOr(request, 9);
    // A code typed in full needs no window.
    if (!byCode.IsEmpty() && byCode.AsBoolean() && !current.empty()) {
        for (const appserver::SqlRow& row : rows.Rows) {
            // The whole code must be equal; a partial or unknown code falls through to the window.
            // The single row is still wrapped in an array, so the caller gets the same shape as
            // from the window.
            if (appserver::ValueText(row[0]) == current)
                return platform::VarArrayOf({RowToVariant(row)});
        }
    }
    TLookupTable table;
    table.Caption = lookup.Caption;
    // A column without a title of its own shows its database name, so a query can gain a column
    // before its title is added.
    for (std::size_t i = 0; i < rows.Columns.size(); ++i)
        table.ColumnTitles.push_back(i < lookup.Titles.size() && lookup.Titles[i] != nullptr
                                         ? lookup.Titles[i]
                                         : rows.Columns[i]);
    // The texts keep the order of the query's rows, because the dialog answers with row indexes
    // that are used on the original rows below.
    for (const appserver::SqlRow& row : rows.Rows) {
        std::vector<String> texts;
        for (const appserver::SqlValue& value : row)
            texts.push_back(appserver::ValueText(value));
        table.Rows.push_back(std::move(texts));
    }
    const auto chosen = services_->Dialogs().ChooseRows(table, current);
    // Cancelling and confirming with nothing chosen look the same to the caller.
    if (!chosen || chosen->empty())
        return Variant();
    std::vector<Variant> result;
    for (const std::size_t index : *chosen) {
        // Returns the database values, not the texts shown; an index outside the rows is skipped.
        if (index < rows.Rows.size())
            result.push_back(RowToVariant(rows.Rows[index]));
    }
    return platform::VarArrayOf(std::move(result));
}

TAccountTreePicker::TAccountTreePicker(std::shared_ptr<THostServices> services)
    : services_(std::move(services)) {
    AddMethod("ShowTree", [this](Arguments& args) {
        RequireArgumentCount(args, 1);
        return Variant(ShowTree(args[0]));
    });
}

TAccountTree TAccountTreePicker::AccountsOf(const String& companyID, const String& databaseName) {
    services_->RequireCompany(companyID, databaseName);
    const appserver::SqlRows rows = services_->Database().Query(
        "SELECT MA001, MA002, MA005 FROM ACTMA WHERE COMPANY = ?1", {companyID});
    // Trailing blanks come off the account number and MA005 so that padding is not taken as part
    // of them; the name stays as stored.
    std::vector<TAccountRow> accounts;
    accounts.reserve(rows.Rows.size());
    for (const appserver::SqlRow& row : rows.Rows)
        accounts.push_back({platform::TrimRight(appserver::ValueText(row[0])),
                            appserver::ValueText(row[1]),
                            platform::TrimRight(appserver::ValueText(row[2]))});
    return TAccountTree(std::move(accounts));
}

// Reads items 0 to 3 of the request: table, company, database and current text. The table is
// checked first, so a wrong one is refused before the database is read.
String TAccountTreePicker::ShowTree(const Variant& request) {
    const String table = platform::VarToStr(ElementOr(request, 0));
    if (platform::FoldOleName(table) != platform::FoldOleName("ACTMA"))
        throw EOleError("No account tree for table " + table);
    const String text = platform::VarToStr(ElementOr(request, 3));
    const TAccountTree tree = AccountsOf(platform::VarToStr(ElementOr(request, 1)),
                                         platform::VarToStr(ElementOr(request, 2)));
    return services_->Dialogs().ChooseAccount(tree, text).value_or(text);
}

platform::OleFactoryRegistration
RegisterAccountTreePicker(std::shared_ptr<THostServices> services) {
    // The factory holds its own share of the services, so they stay alive while it is registered;
    // each object it makes is a new picker over those same services.
    return platform::RegisterOleFactory(
        "CodeWinC.Class1", [services] { return std::make_shared<TAccountTreePicker>(services); });
}

} // namespace kovi::host
