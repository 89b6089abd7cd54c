/*
 * Sets up the nested head and line records of a report format and applies the rules of entry to
 * them. The constructor declares the fields from the tables below and hangs the field events on
 * them, then connects the record events. After that everything is driven by events: a value put
 * into a field runs its validation, which refuses it or fills further fields, whose own
 * validations follow. The remembered nature is the state shared between events: it decides whether
 * a change of TE003 has to look at the lines. The department controls are found by component name,
 * and a missing one is passed over.
 */
#include "program/Kovi27CD.h"

#include "foundation/LibRTTI.h"
#include "foundation/LibStrs.h"
#include "foundation/LibVCLs.h"
#include "platform/core/StringUtils.h"
#include "platform/grids/DBCombos.h"

#include <algorithm>
#include <utility>

namespace kovi {

using platform::String;
using platform::TDataSet;
using platform::TDataSetNotifyEvent;
using platform::TField;
using platform::TFieldNotifyEvent;
using platform::TFieldType;

KOVI_REGISTER_CLASS(TdmKovi27);

namespace {

// One declared field: its kind, size (texts), label and whether the grids show it.
struct TFieldDeclaration {
    // Null for the user-defined fields, whose names are built at run time; Declare takes the name
    // as an argument of its own and does not read this one.
    const char* Name;
    TFieldType Type;
    // Used for texts only. Declare ignores it for a Number, so those rows carry 0.
    int Size;
    // Must point to a string, as Declare reads its first character; an empty one leaves the
    // field's label as it is.
    const char* Label;
    bool Visible = true;
    bool ReadOnly = false;
    // A negative value leaves the field's width alone.
    int DisplayWidth = -1;
};

constexpr TFieldType Text = TFieldType::ftString;
constexpr TFieldType Number = TFieldType::ftFloat;

// The audit fields of both tables, hidden (their labels come from the audit-field services).
constexpr TFieldDeclaration AuditFieldDeclarations[] = {
    {"COMPANY", Text, 10, "", false},   {"CREATOR", Text, 10, "", false},
    {"USR_GROUP", Text, 10, "", false}, {"CREATE_DATE", Text, 17, "", false},
    {"MODI_DATE", Text, 17, "", false}, {"MODIFIER", Text, 10, "", false},
    {"FLAG", Number, 0, "", false},
};

// The last three values of a row are visible, read-only and display width: TE002 holds 60
// characters but is given a display width of 20.
constexpr TFieldDeclaration HeadFieldDeclarations[] = {
    {"TE001", Text, 6, "报表编号"},
    {"TE002", Text, 60, "报表名称", true, false, 20},
    {"TE003", Text, 1, "报表性质"},
    {"TE004", Text, 255, "备注"},
};

// The fields are created in the order of the rows, which is not the order of their names: TF023
// comes before TF010. The two read-only names are filled by the validations of TF021 and TF022.
constexpr TFieldDeclaration LineFieldDeclarations[] = {
    {"TF002", Text, 4, "序号"},      {"TF003", Text, 1, "打印码 1"},
    {"TF004", Text, 1, "打印码 2"},  {"TF005", Text, 1, "打印码 3"},
    {"TF006", Number, 0, "空格"},    {"TF007", Text, 20, "科目编号"},
    {"TF008", Text, 60, "科目名称"}, {"TF009", Text, 60, "科目别名"},
    {"TF023", Text, 4, "行次"},      {"TF010", Text, 2, "来源码"},
    {"TF011", Text, 1, " 1 "},       {"TF012", Text, 1, " 2 "},
    {"TF013", Text, 1, " 3 "},       {"TF014", Text, 1, " 4 "},
    {"TF015", Text, 1, " 5 "},       {"TF016", Text, 1, " 6 "},
    {"TF017", Text, 1, " 7 "},       {"TF018", Text, 1, " 8 "},
    {"TF019", Text, 1, " 9 "},       {"TF020", Text, 1, " % "},
    {"TF021", Text, 6, "起始部门"},  {"TF021C", Text, 20, "起始部门名称", true, true},
    {"TF022", Text, 6, "截止部门"},  {"TF022C", Text, 20, "截止部门名称", true, true},
};

// TF007C is hidden but still steers the line: its validation opens or closes the department range.
constexpr TFieldDeclaration LineHiddenFieldDeclarations[] = {
    {"TF007C", Text, 1, "部门管理", false},
    {"TF001", Text, 6, "报表编号", false},
};

// What a new line holds besides its keys and number: printed normally, not expanded, on the
// left, not indented, without an amount.
constexpr std::pair<const char*, const char*> LineDefaults[] = {
    {"TF003", "1"}, {"TF004", "N"}, {"TF005", "L"}, {"TF006", "0"}, {"TF010", "0"}};

// The grid's in-place editors of the line fields.
constexpr const char* LineEditors[] = {"TF003", "TF004", "TF005", "TF006", "TF007",
                                       "TF008", "TF009", "TF021", "TF022", "TF010"};

// Amount sources a point-in-time report cannot take: the period amounts and the opening
// balances.
constexpr std::initializer_list<const char*> NonPointInTimeSources = {
    "1", "3", "4", "6", "7", "71", "8", "11", "12", "81", "31", "61"};
// Amount sources that keep a report a period report: the period amounts.
constexpr std::initializer_list<const char*> PeriodSources = {"3", "6",  "7",  "71",
                                                              "8", "81", "31", "61"};

// Compares whole codes, so "7" in a list does not cover "71" and each code has to be listed by
// itself.
bool IsOneOf(const String& value, std::initializer_list<const char*> values) {
    return std::ranges::any_of(values, [&value](const char* entry) { return value == entry; });
}

void Declare(TDataSet& dataSet, const TFieldDeclaration& declaration, const String& name) {
    // The cast brings both branches to one pointer type; without it the conditional would mix two
    // unrelated field classes and not compile.
    TField* field = declaration.Type == Number
                        ? static_cast<TField*>(dataSet.CreateField<platform::TFloatField>(name))
                        : dataSet.CreateField<platform::TStringField>(name, declaration.Size);
    if (*declaration.Label)
        field->SetDisplayLabel(declaration.Label);
    field->SetVisible(declaration.Visible);
    field->SetReadOnly(declaration.ReadOnly);
    if (declaration.DisplayWidth >= 0)
        field->SetDisplayWidth(declaration.DisplayWidth);
}

// N is deduced from the array, so a row added to a table is declared without a count to keep in
// step.
template <std::size_t N>
void DeclareAll(TDataSet& dataSet, const TFieldDeclaration (&declarations)[N]) {
    for (const TFieldDeclaration& declaration : declarations)
        Declare(dataSet, declaration, declaration.Name);
}

// The user-defined fields of both tables, hidden: twelve texts and twelve numbers.
void DeclareUserDefinedFields(TDataSet& dataSet) {
    // Padded to two digits, the names run from UDF01 to UDF12.
    for (int i = 1; i <= 12; ++i)
        Declare(dataSet, {nullptr, Text, 255, "", false}, "UDF" + ZeroPadInt(2, i));
    // These numbers have two digits already, so the names UDF51 to UDF62 need no padding.
    for (int i = 51; i <= 62; ++i)
        Declare(dataSet, {nullptr, Number, 0, "", false}, "UDF" + std::to_string(i));
}

} // namespace

TdmKovi27::TdmKovi27(platform::TComponent* owner)
    : TdmDouble(owner), reportOwner_(dynamic_cast<IReportFormatOwner*>(owner)) {
    // The cast gives null for an owner of another type and for no owner at all. The member object
    // lives as long as the module, so ReportOwner can dereference the pointer without a check.
    if (!reportOwner_)
        reportOwner_ = &defaultReportOwner_;
    // The class under which the suite installs the report programs' application server; the
    // login replaces the address.
    MIDAS->SetServerName("MxlT52S.Class1");
    MIDAS->SetAddress("127.0.0.1");
    cdsMain->SetProviderName("pvdMain");
    // The last part is the name the form gives its head grid combo. It is plain text, so a renamed
    // control would go unnoticed by the compiler.
    cdsMain->ControlType().Add("TE003;CustomEdit;cboTE003G");
    DeclareHeadFields();
    DeclareLineFields();
    // The scroll and new-record handlers call their inherited versions first; if one of these
    // calls were dropped, the chain's own work on that event would be lost.
    cdsMain->AfterScroll = TDataSetNotifyEvent(this, &TdmKovi27::cdsMainAfterScroll);
    cdsMain->AfterCancel = TDataSetNotifyEvent(this, &TdmKovi27::cdsMainAfterCancel);
    cdsBody1->OnNewRecord = TDataSetNotifyEvent(this, &TdmKovi27::cdsBody1NewRecord);
    cdsBody1->AfterScroll = TDataSetNotifyEvent(this, &TdmKovi27::cdsBody1AfterScroll);
}

TdmKovi27::~TdmKovi27() = default;

// Each handler is given once as a string and once as a pointer. Renaming a method breaks the build
// at the pointer only, so the string must be changed by hand.
void TdmKovi27::DescribeClass(platform::TClassBuilder<TdmKovi27>& c) {
    c.Method("cdsMainTE001Validate", &TdmKovi27::cdsMainTE001Validate);
    c.Method("cdsMainTE003Validate", &TdmKovi27::cdsMainTE003Validate);
    c.Method("cdsMainAfterScroll", &TdmKovi27::cdsMainAfterScroll);
    c.Method("cdsMainAfterCancel", &TdmKovi27::cdsMainAfterCancel);
    c.Method("cdsBody1NewRecord", &TdmKovi27::cdsBody1NewRecord);
    c.Method("cdsBody1TF002Validate", &TdmKovi27::cdsBody1TF002Validate);
    c.Method("cdsBody1TF007SetText", &TdmKovi27::cdsBody1TF007SetText);
    c.Method("cdsBody1TF007Validate", &TdmKovi27::cdsBody1TF007Validate);
    c.Method("cdsBody1TF007CValidate", &TdmKovi27::cdsBody1TF007CValidate);
    c.Method("cdsBody1TF008Validate", &TdmKovi27::cdsBody1TF008Validate);
    c.Method("cdsBody1TF010Validate", &TdmKovi27::cdsBody1TF010Validate);
    c.Method("cdsBody1TF021Validate", &TdmKovi27::cdsBody1TF021Validate);
    c.Method("cdsBody1TF022Validate", &TdmKovi27::cdsBody1TF022Validate);
    c.Method("cdsBody1AfterScroll", &TdmKovi27::cdsBody1AfterScroll);
}

// ---- Fields ----------------------------------------------------------------------------------

void TdmKovi27::DeclareHeadFields() {
    DeclareAll(*cdsMain, HeadFieldDeclarations);
    DeclareAll(*cdsMain, AuditFieldDeclarations);
    // The lines reach the module inside the head record through this field, so it has to exist
    // before cdsBody1 is tied to it.
    auto* lines = cdsMain->CreateField<platform::TDataSetField>("qryBody");
    DeclareUserDefinedFields(*cdsMain);
    cdsBody1->SetDataSetField(lines);
    cdsMain->FieldByName("TE001")->OnValidate =
        TFieldNotifyEvent(this, &TdmKovi27::cdsMainTE001Validate);
    cdsMain->FieldByName("TE003")->OnValidate =
        TFieldNotifyEvent(this, &TdmKovi27::cdsMainTE003Validate);
}

void TdmKovi27::DeclareLineFields() {
    DeclareAll(*cdsBody1, LineFieldDeclarations);
    DeclareAll(*cdsBody1, AuditFieldDeclarations);
    DeclareAll(*cdsBody1, LineHiddenFieldDeclarations);
    DeclareUserDefinedFields(*cdsBody1);
    // TF002 is a text and sorts as one, which agrees with the number order only while the numbers
    // are padded: "0020" comes before "0100", but "20" would come after "100".
    cdsBody1->SetIndexFieldNames("TF002");
    // For TF003 this builds "TF003;CustomEdit;cboTF003G", so the form must create a control named
    // in this pattern for each entry of LineEditors.
    for (const char* field : LineEditors)
        cdsBody1->ControlType().Add(String(field) + ";CustomEdit;cbo" + field + "G");
    const auto validate = [this](const char* name, void (TdmKovi27::*handler)(TField*)) {
        cdsBody1->FieldByName(name)->OnValidate = TFieldNotifyEvent(this, handler);
    };
    validate("TF002", &TdmKovi27::cdsBody1TF002Validate);
    cdsBody1->FieldByName("TF007")->OnSetText =
        platform::TFieldSetTextEvent(this, &TdmKovi27::cdsBody1TF007SetText);
    validate("TF007", &TdmKovi27::cdsBody1TF007Validate);
    validate("TF007C", &TdmKovi27::cdsBody1TF007CValidate);
    validate("TF008", &TdmKovi27::cdsBody1TF008Validate);
    validate("TF010", &TdmKovi27::cdsBody1TF010Validate);
    validate("TF021", &TdmKovi27::cdsBody1TF021Validate);
    validate("TF022", &TdmKovi27::cdsBody1TF022Validate);
}

// ---- New records -----------------------------------------------------------------------------

void TdmKovi27::NewRecordDefaults() {
    inherited::NewRecordDefaults();
    // A new report has no lines to check yet.
    rememberedNature_.clear();
    // If the "2" of the head shown before were still remembered, this "1" would look like a change
    // from period to point in time and start a check of the lines.
    SetFieldText(cdsMain->FieldByName("TE003"), PointInTimeNature);
}

void TdmKovi27::InitNewBodyRow() {
    inherited::InitNewBodyRow();
    // Together with the number from the chain these fill the line fields the form requires. The
    // "0" for TF010 is in neither source list, so it suits both natures.
    for (const auto& [name, value] : LineDefaults)
        SetFieldText(cdsBody1->FieldByName(name), value);
}

void TdmKovi27::cdsBody1NewRecord(TDataSet* dataSet) {
    // Has to come first, because NumberLineByTens rounds up the number this call leaves in TF002.
    inherited::cdsBody1NewRecord(dataSet);
    // The chain cancels a line of a head that is not being edited.
    if (cdsBody1->State() == platform::TDataSetState::dsInsert &&
        ReportOwner().NumbersLinesByTens())
        NumberLineByTens();
}

// Rounds up by adding 9 and turning the last digit into 0: "0011" gives 20 and is stored as
// "0020", "0015" gives 24 and also becomes "0020". A number already on a ten stays: "0010" gives
// 19 and then "0010" again.
void TdmKovi27::NumberLineByTens() {
    TField* number = cdsBody1->FieldByName("TF002");
    // An empty or non-numeric text gives -1, and the line then keeps what it has.
    const int given = platform::StrToIntDef(number->AsString(), -1);
    if (given < 0)
        return;
    // For 9991 the sum is 10000, five characters for a field of four, which the test below catches
    // before anything is stored.
    String tens = ZeroPadInt(number->Size(), given + 9);
    // Four digits hold no line after 9990: the line is refused rather than cut or widened.
    if (static_cast<int>(tens.size()) > number->Size())
        RefuseEntry("E", "000032",
                    {OwnerForm().GetLangText("TdmKovi27", "sLineNumbersUsedUp",
                                             "单身序号已到最大值, 不可再新增单身!")});
    tens.back() = '0';
    SetFieldText(number, tens);
}

// ---- The head --------------------------------------------------------------------------------

void TdmKovi27::cdsMainTE001Validate(TField* sender) {
    CheckFieldUnique(sender, "ACTTE", "E", "TE001", "01");
}

// Only the step from "2" to "1" looks at the lines. Other changes, and a value entered while
// nothing is remembered, pass at once.
void TdmKovi27::cdsMainTE003Validate(TField* sender) {
    const String nature = sender->AsString();
    if (nature == PointInTimeNature && rememberedNature_ == PeriodNature &&
        AnyLineUses(PeriodSources))
        RefuseEntry("E", "200456", {String()});
    // Meant for accepted values only, so it relies on RefuseEntry not returning. After a refusal
    // "2" stays remembered, and a second attempt at "1" is checked again.
    rememberedNature_ = nature;
}

void TdmKovi27::cdsMainAfterScroll(TDataSet* dataSet) {
    inherited::cdsMainAfterScroll(dataSet);
    rememberedNature_ = cdsMain->FieldByName("TE003")->AsString();
}

void TdmKovi27::cdsMainAfterCancel(TDataSet* /*dataSet*/) {
    // Without this, a change from "2" to "1" that is then cancelled would leave "1" remembered,
    // and the next change to "1" would skip the check of the lines.
    rememberedNature_ = cdsMain->FieldByName("TE003")->AsString();
}

bool TdmKovi27::AnyLineUses(std::initializer_list<const char*> sources) {
    if (!cdsBody1->Active())
        return false;
    // The line being entered counts with what it holds now.
    if (cdsBody1->State() == platform::TDataSetState::dsEdit ||
        cdsBody1->State() == platform::TDataSetState::dsInsert) {
        if (IsOneOf(cdsBody1->FieldByName("TF010")->AsString(), sources))
            return true;
    }
    // The clone follows the head, so the body itself never moves.
    for (BodyClone->First(); !BodyClone->Eof(); BodyClone->Next()) {
        // The first match ends the search and leaves the clone on that line. Each search begins
        // with First, so nothing may depend on where the clone stands.
        if (IsOneOf(BodyClone->FieldByName("TF010")->AsString(), sources))
            return true;
    }
    return false;
}

// ---- The lines -------------------------------------------------------------------------------

void TdmKovi27::cdsBody1TF002Validate(TField* sender) {
    if (IsDuplicateBodyKey(sender, ""))
        RefuseEntry("E", "000002", {sender->DisplayLabel()});
}

void TdmKovi27::cdsBody1TF007SetText(TField* sender, const String& text) {
    CostFieldSetText(sender, text, platform::VarArrayOf({text, "1", "2"}), "40", "ACTMA");
}

void TdmKovi27::cdsBody1TF007Validate(TField* sender) {
    if (!sender->AsString().empty()) {
        // The list is read by position, so its order and its empty places must be kept. Filling
        // TF007C runs its validation, which settles the department range for the new account.
        CheckFieldExists(sender, "ACTMA", "E", ",TF008,TF009,,TF007C", "16");
        return;
    }
    // Without an account the line has no name, no department management and no range.
    for (const char* name : {"TF021", "TF022", "TF008", "TF009", "TF007C", "TF021C", "TF022C"})
        SetFieldText(cdsBody1->FieldByName(name), "");
    // Said outright, so that closing the range does not hang on the validation of TF007C having
    // run.
    SetDepartmentRangeReadOnly(true);
}

void TdmKovi27::cdsBody1TF007CValidate(TField* /*sender*/) {
    // Clears as well, since departments entered for the former account must not stay on a line
    // whose new account is not kept by department.
    FollowDepartmentManagement(true);
}

void TdmKovi27::cdsBody1TF008Validate(TField* sender) {
    TField* alias = cdsBody1->FieldByName("TF009");
    // Only an empty alias is filled, so a later change of the name does not reach it: name "A"
    // gives alias "A", and changing the name to "B" leaves the alias at "A".
    if (!sender->AsString().empty() && alias->AsString().empty())
        SetFieldText(alias, sender->AsString());
}

void TdmKovi27::cdsBody1TF010Validate(TField* sender) {
    const String source = sender->AsString();
    // This list is wider than the one used when the head changes: "1" is refused here, while a
    // line already holding "1" does not stop a change of TE003 to point in time.
    if (cdsMain->FieldByName("TE003")->AsString() == PointInTimeNature &&
        IsOneOf(source, NonPointInTimeSources))
        RefuseEntry("E", "100111", {SourceEntryText(source)});
}

void TdmKovi27::cdsBody1TF021Validate(TField* sender) {
    // The order first: a refused start keeps its earlier value and the name that goes with it.
    CheckDepartmentOrder();
    CheckFieldExists(sender, "CMSME", "E", "TF021C", "01");
}

void TdmKovi27::cdsBody1TF022Validate(TField* sender) {
    CheckDepartmentOrder();
    CheckFieldExists(sender, "CMSME", "E", "TF022C", "01");
}

void TdmKovi27::CheckDepartmentOrder() {
    TField* start = cdsBody1->FieldByName("TF021");
    TField* end = cdsBody1->FieldByName("TF022");
    // The codes are compared as texts, character by character. A start of "0200" with an end of
    // "0100" is refused, equal codes pass, and a range with one end empty is not checked.
    if (!start->AsString().empty() && !end->AsString().empty() &&
        end->AsString() < start->AsString())
        RefuseEntry("E", "100082", {end->DisplayLabel(), start->DisplayLabel()});
}

void TdmKovi27::cdsBody1AfterScroll(TDataSet* dataSet) {
    inherited::cdsBody1AfterScroll(dataSet);
    // Passes false because scrolling only shows a line: clearing fields here would change records
    // the user merely looks at.
    FollowDepartmentManagement(false);
}

void TdmKovi27::FollowDepartmentManagement(bool clear) {
    // Everything but "N" counts as kept by department, so an account whose TF007C is empty leaves
    // the range open.
    const bool byDepartment = !cdsBody1->FieldByName("TF007")->AsString().empty() &&
                              cdsBody1->FieldByName("TF007C")->AsString() != "N";
    if (!byDepartment && clear) {
        // TF021 goes first, and its validation finds an empty start, so a half-cleared range is
        // not refused for its order.
        for (const char* name : {"TF021", "TF022", "TF021C", "TF022C"})
            SetFieldText(cdsBody1->FieldByName(name), "");
    }
    SetDepartmentRangeReadOnly(!byDepartment);
}

// ---- The form's controls ---------------------------------------------------------------------

void TdmKovi27::SetDepartmentRangeReadOnly(bool readOnly) const {
    if (!Owner())
        return;
    // The names must match those set in the form's CreateLineEditors. A control that is absent or
    // has no ReadOnly property is skipped, so the module makes no demand on the form.
    for (const char* name : {"cboTF021G", "cboTF022G"}) {
        platform::TComponent* control = Owner()->FindComponent(name);
        if (control && HasPropByName(control, "ReadOnly"))
            SetOrdPropByName(control, "ReadOnly", readOnly ? 1 : 0);
    }
}

String TdmKovi27::SourceEntryText(const String& code) const {
    const auto* sources =
        Owner() ? dynamic_cast<platform::TwwDBComboBox*>(Owner()->FindComponent("cboTF010G"))
                : nullptr;
    if (sources) {
        // Searches by stored value and returns the display part, so the message for "71" shows the
        // same text the user picked from the list. Without the combo or a match the bare code is
        // shown.
        for (int i = 0; i < sources->Items()->Count(); ++i) {
            if (sources->ItemValue(i) == code)
                return sources->ItemDisplay(i);
        }
    }
    return code;
}

} // namespace kovi
