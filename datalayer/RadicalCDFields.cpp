// The field text handlers, code entry and value checks of the root data module.
#include "datalayer/DataSetRoutines.h"
#include "datalayer/FieldTexts.h"
#include "datalayer/RadicalCD.h"
#include "foundation/LibStrs.h"
#include "foundation/LibVCLs.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"

namespace kovi {

using platform::String;
using platform::TDataSetState;
using platform::TField;
using platform::TFieldType;
using platform::Variant;

namespace {

bool IsDateField(const TField& field) {
    return field.DataType() == TFieldType::ftDate || field.DataType() == TFieldType::ftDateTime;
}

// Memos count as text here, so ConvertFieldTexts gives them the converting handlers too.
bool IsTextField(const TField& field) {
    switch (field.DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftMemo:
        return true;
    default:
        return false;
    }
}

// What the user typed that a mask leaves as mere literals: nothing.
bool IsBlankEntry(const String& text, const String& literals) {
    // The literals are the fixed characters of the field's edit mask, so a time left as "  :  "
    // counts as blank.
    return !HasEntry(text, literals);
}

// A text that is no number gives -1, which lies below the lower limit of both callers, so the day
// and month checks refuse it without a test of their own.
int NumberOf(const TField& field) {
    return platform::StrToIntDef(platform::Trim(field.AsString()), -1);
}

// The parameters of a check or lookup: the given array, a given single value as one element,
// or the typed text alone when nothing (or a blank text) was given.
Variant ParameterArray(const Variant& params, const String& text) {
    // A given array is passed on untouched; the typed text is not added to it.
    if (params.IsArray())
        return params;
    if (VarIsBlank(params) || platform::Trim(platform::VarToStr(params)).empty())
        return platform::VarArrayOf({text});
    return platform::VarArrayOf({params});
}

// The row of a check's answer: the answer itself, or its first row when it is a table.
Variant FoundRow(const Variant& result) {
    // An answer that is no one-dimensional array gives an empty Variant, which callers recognise
    // by IsArray being false.
    if (!result.IsArray() || result.DimCount() != 1)
        return {};
    const int low = result.Bound(1).LowBound;
    // The bound test comes first so that an empty array is not indexed. For example
    // [["A01","Steel"],["A02","Tin"]] gives ["A01","Steel"], while the flat ["A01","Steel"] is
    // returned as it is.
    if (result.Bound(1).HighBound >= low && result[low].IsArray())
        return result[low];
    return result;
}

} // namespace

// ---- Refusing an entry -----------------------------------------------------------------------

void TdmRadical::RefuseEntry(const String& kind, const String& code,
                             std::initializer_list<Variant> args) {
    if (!brokers_)
        throw platform::EInvalidOperation("Entries are checked with the form's brokers");
    brokers_->ShowMsg(kind, code, args);
    // Abort raises the silent EAbort exception, so this method does not return. The SetText
    // handlers rely on that: they dereference their optional result right after the call, and the
    // field keeps its old value because the write is not reached.
    platform::Abort();
}

// Gate of the Validate handlers and of CheckFieldUnique. Values are checked while the record is
// being edited or inserted; null and empty values pass, and a field without a data set counts as
// inactive.
bool TdmRadical::ChecksField(const TField& field) {
    const TDataSetState state =
        field.DataSet() ? field.DataSet()->State() : TDataSetState::dsInactive;
    return (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert) &&
           !field.IsNull() && !field.AsString().empty();
}

// ---- Times, days and months ------------------------------------------------------------------

String TdmRadical::TimeFieldEditMask() const {
    // In a mask the "1" after the semicolon keeps the literals in the text, so the colon reaches
    // TimeFieldSetText, and the last part makes a space the placeholder. A "9" allows a digit
    // without demanding one, so partly filled entries arrive too.
    return "99:99;1; ";
}

void TdmRadical::TimeFieldGetText(TField* sender, String& text, bool /*displayText*/) {
    text = TimeText(sender->AsString());
}

// A blank entry is stored as an empty string; a text that TimeToHHMM cannot convert is refused
// before anything is written.
void TdmRadical::TimeFieldSetText(TField* sender, const String& text) {
    if (IsBlankEntry(text, ":")) {
        SetFieldText(sender, "");
        return;
    }
    const auto stored = TimeToHHMM(text);
    if (!stored)
        RefuseEntry("E", "100187");
    SetFieldText(sender, *stored);
}

// OnValidate also runs for values assigned by code, which do not pass through TimeFieldSetText, so
// the stored form is checked again here.
void TdmRadical::TimeFieldValidate(TField* sender) {
    if (ChecksField(*sender) && !IsValidTime(sender->AsString()))
        RefuseEntry("E", "100187");
}

String TdmRadical::DayFieldEditMask() const {
    return "99;1; ";
}

void TdmRadical::DayFieldSetText(TField* sender, const String& text) {
    // The mask holds no literals, hence the empty list.
    if (IsBlankEntry(text, "")) {
        SetFieldText(sender, "");
        return;
    }
    // TwoDigitNumber serves days and months alike, so the limits of 31 and 12 are tested in the
    // two Validate handlers.
    const auto stored = TwoDigitNumber(text);
    if (!stored)
        RefuseEntry("E", "000005");
    SetFieldText(sender, *stored);
}

void TdmRadical::DayFieldValidate(TField* sender) {
    if (!ChecksField(*sender))
        return;
    // The month is not known here, so 31 passes whatever month the day will be used with.
    const int day = NumberOf(*sender);
    if (day < 1 || day > 31)
        RefuseEntry("E", "000005");
}

String TdmRadical::MonthFieldEditMask() const {
    return "99;1; ";
}

// Works as DayFieldSetText does, but reports a failed conversion with the month's own message
// code.
void TdmRadical::MonthFieldSetText(TField* sender, const String& text) {
    if (IsBlankEntry(text, "")) {
        SetFieldText(sender, "");
        return;
    }
    const auto stored = TwoDigitNumber(text);
    if (!stored)
        RefuseEntry("E", "100002");
    SetFieldText(sender, *stored);
}

void TdmRadical::MonthFieldValidate(TField* sender) {
    if (!ChecksField(*sender))
        return;
    // For "13" the number is above 12 and is refused; for "ab" NumberOf gives -1, which is refused
    // by the lower limit.
    const int month = NumberOf(*sender);
    if (month < 1 || month > 12)
        RefuseEntry("E", "100002");
}

// ---- Dates ---------------------------------------------------------------------------------

String TdmRadical::DateFieldEditMask() const {
    // Mask, display and parsing take the same DateLayout and DateSeparator; if one of them used
    // another layout, the text shown would not read back as the same date.
    return DateEditMask(DateLayout, DateSeparator);
}

// The date may be held in a real date field or as text in a string field, and each kind has its
// own path to the same displayed layout.
void TdmRadical::DateFieldGetText(TField* sender, String& text, bool /*displayText*/) {
    if (sender->IsNull()) {
        text.clear();
        return;
    }
    if (IsDateField(*sender)) {
        text = DateToStrByKind(DateLayout, DateSeparator, sender->AsDateTime());
        return;
    }
    const String stored = sender->AsString();
    const platform::TDateTime date = YMDToDate(stored);
    // A stored text that is no date is shown as it is.
    text = date == 0 ? stored : DateToStrByKind(DateLayout, DateSeparator, date);
}

void TdmRadical::DateFieldSetText(TField* sender, const String& text) {
    // A typed "0" empties the field just as an untouched mask does.
    const bool blank = IsBlankEntry(text, DateSeparator) || platform::Trim(text) == "0";
    if (IsDateField(*sender)) {
        if (blank) {
            // A date field has no empty text, so blank means null here, while a text field below
            // receives an empty string.
            sender->Clear();
            return;
        }
        const platform::TDateTime date = StrToDateByKind(text, DateLayout, DateSeparator);
        // The value 0 is the sign of a failed conversion, so the date whose value is 0 cannot be
        // entered.
        if (date == 0)
            RefuseEntry("E", "000005");
        sender->SetAsDateTime(date);
        return;
    }
    if (blank) {
        SetFieldText(sender, "");
        return;
    }
    const String stored = ReformatDateStr(text, DateLayout, DateSeparator);
    // ReformatDateStr has two failure results, "0" and the empty string, and both must be caught
    // before the text is stored.
    if (stored == "0" || stored.empty())
        RefuseEntry("E", "000005");
    SetFieldText(sender, stored);
}

void TdmRadical::DateFieldValidate(TField* sender) {
    if (!ChecksField(*sender))
        return;
    // Both kinds of storage are brought to the same eight-digit form, so one check serves them: a
    // date field holding 5 March 2024 is tested as "20240305".
    const bool valid = IsDateField(*sender)
                           ? IsValidYMD(platform::FormatDateTime("yyyymmdd", sender->AsDateTime()))
                           : IsValidYMD(sender->AsString());
    if (!valid)
        RefuseEntry("E", "000005");
}

// ---- Month-days, year-months and years -------------------------------------------------------

String TdmRadical::MDFieldEditMask() const {
    // The month-day mask takes the separator alone, while the get and set handlers also pass
    // DateLayout to their conversions.
    return MonthDayEditMask(DateSeparator);
}

void TdmRadical::MDFieldGetText(TField* sender, String& text, bool /*displayText*/) {
    text = MonthDayText(sender->AsString(), DateLayout, DateSeparator);
}

// The separator is the mask's literal, so an entry holding nothing else is stored as empty instead
// of being refused.
void TdmRadical::MDFieldSetText(TField* sender, const String& text) {
    if (IsBlankEntry(text, DateSeparator)) {
        SetFieldText(sender, "");
        return;
    }
    const auto stored = MonthDayToMMDD(text, DateLayout, DateSeparator);
    if (!stored)
        RefuseEntry("E", "000005");
    SetFieldText(sender, *stored);
}

void TdmRadical::MDFieldValidate(TField* sender) {
    if (!ChecksField(*sender))
        return;
    // The month-day of the current year must exist, so 29 February passes in leap years only.
    const String year = platform::FormatDateTime("yyyy", platform::Date());
    // In 2024 a stored "0305" is tested as "20240305". The length test refuses a value of another
    // length whatever the joined text looks like to IsValidYMD.
    if (!IsValidYMD(year + sender->AsString()) || sender->AsString().size() != 4)
        RefuseEntry("E", "000005");
}

String TdmRadical::YMFieldEditMask() const {
    return YearMonthEditMask(DateLayout, DateSeparator);
}

void TdmRadical::YMFieldGetText(TField* sender, String& text, bool /*displayText*/) {
    text = YearMonthText(sender->AsString(), DateLayout, DateSeparator);
}

void TdmRadical::YMFieldSetText(TField* sender, const String& text) {
    if (IsBlankEntry(text, DateSeparator)) {
        SetFieldText(sender, "");
        return;
    }
    // Failure is told by an empty string here, not by an empty optional as in the month-day and
    // year handlers.
    const String stored = YearMonthToYYYYMM(text, DateLayout, DateSeparator);
    if (stored.empty())
        RefuseEntry("E", "200820");
    SetFieldText(sender, stored);
}

// Checks year and month apart so that each gets its own message: "202413" passes the year test
// with 2024 and is then refused for month 13 with "100002". Characters after the sixth are not
// looked at.
void TdmRadical::YMFieldValidate(TField* sender) {
    if (!ChecksField(*sender))
        return;
    const String stored = sender->AsString();
    const int year = platform::StrToIntDef(stored.substr(0, 4), 0);
    // This test must come before the month is read. RefuseEntry does not return, so the substr at
    // position 4 is reached with at least six characters; on a text of fewer than four it would be
    // out of range.
    if (stored.size() < 6 || year < 1753 || year > 9999)
        RefuseEntry("E", "200820");
    const int month = platform::StrToIntDef(stored.substr(4, 2), 0);
    if (month < 1 || month > 12)
        RefuseEntry("E", "100002");
}

String TdmRadical::YearFieldEditMask() const {
    return YearEditMask(DateLayout);
}

// A null field is shown empty without calling YearText.
void TdmRadical::YearFieldGetText(TField* sender, String& text, bool /*displayText*/) {
    text = sender->IsNull() ? String() : YearText(sender->AsString(), DateLayout);
}

void TdmRadical::YearFieldSetText(TField* sender, const String& text) {
    if (IsBlankEntry(text, "")) {
        SetFieldText(sender, "");
        return;
    }
    // The conversion depends on DateLayout, the same setting that shapes the mask and the display.
    const auto stored = YearToYYYY(text, DateLayout);
    if (!stored)
        RefuseEntry("E", "000005");
    SetFieldText(sender, *stored);
}

// ---- Durations and percentages ---------------------------------------------------------------

String TdmRadical::SecondFieldEditMask() const {
    // Both colons are kept in the entered text, which is why the set handler names ":" as the
    // literal of a blank entry.
    return "9999:99:99;1; ";
}

void TdmRadical::SecondFldGetText(TField* sender, String& text, bool /*displayText*/) {
    // Null and zero stay apart on screen: null shows nothing, while 0 seconds goes through
    // SecondsToTimeStr.
    text = sender->IsNull() ? String() : SecondsToTimeStr(sender->AsInteger());
}

// The field holds a whole number of seconds. A blank entry makes it null, not 0.
void TdmRadical::SecondFldSetText(TField* sender, const String& text) {
    if (IsBlankEntry(text, ":")) {
        sender->Clear();
        return;
    }
    // A bare "0" is taken as a duration of zero before the parser sees it.
    if (platform::Trim(text) == "0") {
        sender->SetAsInteger(0);
        return;
    }
    const auto seconds = DurationToSeconds(text);
    if (!seconds)
        RefuseEntry("E", "100187");
    sender->SetAsInteger(*seconds);
}

String TdmRadical::PercentFieldEditMask() const {
    return "###.##%;1; ";
}

// The stored number is the one PercentToFraction returns, not the percentage typed; both handlers
// must keep to that unit.
void TdmRadical::PercentFieldGetText(TField* sender, String& text, bool /*displayText*/) {
    text = sender->IsNull() ? String() : PercentText(sender->AsFloat());
}

void TdmRadical::PercentFieldSetText(TField* sender, const String& text) {
    // The point and the percent sign are the mask's literals, so an entry left with just these
    // makes the field null.
    if (IsBlankEntry(text, ".%")) {
        sender->Clear();
        return;
    }
    const auto fraction = PercentToFraction(text);
    // The message argument carries the field's display label in its default text, so the user sees
    // which field was refused.
    if (!fraction)
        RefuseEntry("E", "000032",
                    {OwnerForm().GetLangText("TdmRadical", "sPercentError",
                                             "[" + sender->DisplayLabel() + "]百分比输入错误!")});
    sender->SetAsFloat(*fraction);
}

// ---- Other display handlers and number formats ----------------------------------------------

void TdmRadical::DOGetText(TField* sender, String& text, bool /*displayText*/) {
    // Display and entry use opposite conversions. A field given one handler without the other
    // would store text in the display form or show it in the stored form.
    text = platform::VarToStr(OwnerForm().ConvertUIText(Variant(sender->AsString())));
}

void TdmRadical::DOSetText(TField* sender, const String& text) {
    SetFieldText(sender, platform::VarToStr(OwnerForm().UnconvertUIText(Variant(text))));
}

void TdmRadical::NumberFieldDisplayFormat(int decimals, String& format) {
    format = NumberDisplayFormat(decimals);
}

void TdmRadical::NumberFieldEditFormat(String& format) {
    format = NumberEditFormat;
}

// ---- Code entry ------------------------------------------------------------------------------

// How one kind of code entry differs from the model.
struct TdmRadical::TCodeEntry {
    const char* SysParam; // "1": the text is stored as typed; "2": the next query code
    String Table;         // the lookup's table
    String QueryCode;     // and query code
    Variant Params;       // the lookup's parameters (the typed text when empty)
    bool OnlyKnownModes;  // refuse a system parameter other than "1", "2" or "3"
};

// Stores either the typed text or the code found by a lookup, as the system parameter decides.
// Mode "1" and an empty text skip the lookup; mode "2" looks up under the next query code; other
// modes use the query code unchanged. A lookup without a usable row falls back to the typed text.
void TdmRadical::EnterCode(TField* field, const String& text, const TCodeEntry& entry) {
    if (!field)
        return;
    if (!brokers_)
        throw platform::EInvalidOperation("Codes are looked up with the form's brokers");
    const String mode = brokers_->GetSysParam(entry.SysParam);
    const String typed = platform::VarToStr(OwnerForm().UnconvertUIText(Variant(text)));
    // An empty text is let through whatever the parameter holds, so a field can still be cleared
    // while the mode is unset.
    if (entry.OnlyKnownModes && !text.empty() && mode != "1" && mode != "2" && mode != "3")
        RefuseEntry("E", "000032",
                    {OwnerForm().GetLangText("TdmRadical", "sCodeEntryMode",
                                             String("系统参数") + entry.SysParam +
                                                 "没有设定条码输入方式!")});
    if (text.empty() || mode == "1") {
        SetFieldText(field, typed);
        return;
    }
    // The raw text goes in here, not the converted one, because the next step converts the whole
    // array; passing the converted text would convert it twice.
    Variant params = ParameterArray(entry.Params, text);
    params = OwnerForm().UnconvertUIText(params);
    String queryCode = entry.QueryCode;
    // Query code "61" becomes "62"; a code that is no number counts as 0 and becomes "1".
    if (mode == "2")
        queryCode = std::to_string(platform::StrToIntDef(queryCode, 0) + 1);
    Variant result;
    brokers_->LookupData(entry.Table, queryCode, result, params, {}, 0, true);
    const Variant row = FoundRow(result);
    // Reading from the row's own lower bound works for arrays starting at 0 or 1. The bound
    // comparison keeps an empty row from being indexed, and the first column is taken as the code.
    if (row.IsArray() && row.Bound(1).HighBound >= row.Bound(1).LowBound)
        SetFieldText(field, platform::VarToStr(row[row.Bound(1).LowBound]));
    else
        SetFieldText(field, typed);
    // Gives the focus back to the field's control after the lookup; the early return above leaves
    // the focus where it is.
    field->FocusControl();
}

// Empty table and query code mean ACTMA and "66". The parameters are the caller's, with the typed
// text standing in when they are blank.
void TdmRadical::CostFieldSetText(TField* field, const String& text, const Variant& params,
                                  const String& queryCode, const String& table) {
    EnterCode(field, text,
              {"SYS056", table.empty() ? "ACTMA" : table, queryCode.empty() ? "66" : queryCode,
               params, false});
}

// With the parameter at "2" the query code "61" is looked up as "62".
void TdmRadical::CustomerFieldSetText(TField* field, const String& text) {
    EnterCode(field, text, {"SYS054", "COPMA", "61", Variant(), false});
}

// The query code has no default here, unlike in the cost and bar code handlers, so callers have to
// supply it.
void TdmRadical::ProviderFieldSetText(TField* field, const String& text, const String& queryCode) {
    EnterCode(field, text, {"SYS055", "PURMA", queryCode, Variant(), false});
}

// Of the four callers of EnterCode this one asks for a known mode: a non-empty entry is refused
// while SYS053 is neither "1", "2" nor "3".
void TdmRadical::BarCodeFieldSetText(TField* field, const String& text, const Variant& params,
                                     const String& queryCode, const String& table) {
    EnterCode(field, text,
              {"SYS053", table.empty() ? "INVMB" : table, queryCode.empty() ? "63" : queryCode,
               params, true});
}

// ---- Value checks ----------------------------------------------------------------------------

bool TdmRadical::CheckFieldValue(TField* field, const String& table, const String& kind,
                                 Variant& result, const Variant& params, const String& checkCode) {
    // An empty field passes without a query and leaves result as the caller set it, so a caller
    // must not take true as proof that a row was found.
    if (!field || field->AsString().empty())
        return true;
    if (!brokers_)
        throw platform::EInvalidOperation("Values are checked with the form's brokers");
    // Here a found record is the good case; CheckFieldUnique reads the same answer the other way
    // round.
    if (brokers_->CheckRecord(table, checkCode, result, ParameterArray(params, field->AsString())))
        return true;
    // Kind "E" leaves through the abort, so false comes back for the other kinds: "W" after a
    // warning, the rest without a message.
    if (kind == "E")
        RefuseEntry("E", "000001", {field->DisplayLabel()});
    if (kind == "W")
        brokers_->ShowMsg("W", "000004", {field->DisplayLabel()});
    return false;
}

// Checks the value as CheckFieldValue does and then copies the found row into the fields named in
// resultFields, matched by position. An emptied field empties those fields as well.
bool TdmRadical::CheckFieldExists(TField* field, const String& table, const String& kind,
                                  const String& resultFields, const String& checkCode,
                                  const Variant& params) {
    Variant result;
    const bool passed = CheckFieldValue(field, table, kind, result, params, checkCode);
    if (!field || !passed || !field->DataSet())
        return passed;
    const TDataSetState state = field->DataSet()->State();
    // Target fields can be written just in edit or insert state; in other states the answer of the
    // check is still returned.
    if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)
        return passed;
    const bool empty = field->AsString().empty();
    const Variant row = FoundRow(result);
    String names = resultFields;
    // The column advances even when a name matches no field, so later names keep their place. With
    // "NAME,XX,SPEC", no field XX and the row ["Steel","kg","3mm"], NAME gets "Steel" and SPEC
    // gets "3mm".
    for (int column = 0; !names.empty(); ++column) {
        TField* target = field->DataSet()->FindField(platform::Trim(SplitFirst(names, ",")));
        if (!target)
            continue;
        if (empty) {
            SetFieldText(target, "");
        } else if (row.IsArray() && row.Bound(1).LowBound + column <= row.Bound(1).HighBound) {
            // Names beyond the end of a short row, or a missing row, leave their fields unchanged.
            SetFieldText(target, platform::VarToStr(row[row.Bound(1).LowBound + column]));
        }
    }
    return passed;
}

// The values of the key fields are looked up together, and a found record means a duplicate. Null
// or empty values, and records not being edited, count as unique without a query.
bool TdmRadical::CheckFieldUnique(TField* field, const String& table, const String& kind,
                                  const String& keyFields, const String& checkCode) {
    if (!field || !ChecksField(*field))
        return true;
    if (!brokers_)
        throw platform::EInvalidOperation("Values are checked with the form's brokers");
    std::vector<Variant> values;
    String names = keyFields.empty() ? field->FieldName() : keyFields;
    while (!names.empty()) {
        // FieldByName raises an exception for an unknown name, so a misspelt key field stops the
        // check instead of weakening it.
        const TField* key = field->DataSet()->FieldByName(platform::Trim(SplitFirst(names, ",")));
        values.emplace_back(key->AsString());
    }
    // The key values go in the order the names are listed, followed by one empty string: two keys
    // give three parameters.
    values.emplace_back(String());
    Variant result;
    if (!brokers_->CheckRecord(table, checkCode, result, platform::VarArrayOf(std::move(values))))
        return true;
    // As in CheckFieldValue, "E" aborts the entry, "W" warns, and another kind just returns false.
    if (kind == "E")
        RefuseEntry("E", "000002", {field->DisplayLabel()});
    if (kind == "W")
        brokers_->ShowMsg("W", "000005", {field->DisplayLabel()});
    return false;
}

// ---- Labels ----------------------------------------------------------------------------------

void TdmRadical::ConvertFieldTexts() {
    // Labels are read, converted and written back in place, so a second run would convert text
    // that is already converted.
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* dataSet = dynamic_cast<platform::TClientDataSet*>(Components(i));
        if (!dataSet)
            continue;
        const TControlsDisabled disabled(*dataSet);
        for (int f = 0; f < dataSet->FieldCount(); ++f) {
            TField* field = dataSet->Fields()[f];
            field->SetDisplayLabel(
                platform::VarToStr(OwnerForm().ConvertUIText(Variant(field->DisplayLabel()))));
            if (!IsTextField(*field))
                continue;
            // A field that already has a handler, such as a date or time one, keeps it. Each of
            // the two events is tested by itself.
            if (!field->OnGetText)
                field->OnGetText = platform::TFieldGetTextEvent(this, &TdmRadical::DOGetText);
            if (!field->OnSetText)
                field->OnSetText = platform::TFieldSetTextEvent(this, &TdmRadical::DOSetText);
        }
    }
}

} // namespace kovi
