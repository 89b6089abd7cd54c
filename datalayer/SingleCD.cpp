/*
 * Drives the head data set of a document form: it fills new records, checks the right to modify,
 * saves, colours, marks selected rows and sorts by column title. What lies outside the module is
 * asked of the single owner, which the constructor sets to a default object when the real owner
 * does not offer the interface. New records take their values in a fixed order, and the audit
 * stamps taken beforehand are put back at the end. The key field list has to be set before key
 * values, key conditions or colour lookups are used, as these build on it. Scrolling and saving
 * both lead to the colour refresh, whose standard exceptions end in the log.
 */
#include "datalayer/SingleCD.h"

#include "datalayer/AuditFields.h"
#include "datalayer/DataSetRoutines.h"
#include "datalayer/HostArrays.h"
#include "datalayer/MT_Doc.h"
#include "foundation/AlertLog.h"
#include "foundation/LibStrs.h"
#include "foundation/LibVCLs.h"
#include "platform/core/StringUtils.h"
#include "platform/grids/DBGrid.h"

#include <utility>
#include <vector>

namespace kovi {

using platform::String;
using platform::TClientDataSet;
using platform::TDataSet;
using platform::TDataSetState;
using platform::TField;
using platform::TFieldType;
using platform::Variant;

KOVI_REGISTER_CLASS(TdmSingle);

namespace {

constexpr const char* SelectionFieldName = "MultiSelected";

// Writes Value into Field past its read-only flag, which is put back however the write ends.
void WriteValue(TField& field, const Variant& value) {
    const bool readOnly = field.ReadOnly();
    field.SetReadOnly(false);
    try {
        field.SetValue(value);
    } catch (...) {
        field.SetReadOnly(readOnly);
        throw;
    }
    field.SetReadOnly(readOnly);
}

// The audit fields of a new record as stamped, written back after the defaults ran: settings
// and rules from outside the program must not forge who created the record, for which company,
// or its save count.
class TAuditStamps {
public:
    // Keeps plain pointers to the data set's fields, so an instance must not outlive them; it is
    // used as a local around one run of defaults. Audit columns the data set lacks are left out.
    explicit TAuditStamps(const TDataSet& dataSet) {
        for (const char* name : AuditFieldNames) {
            if (TField* field = dataSet.FindField(name))
                stamps_.emplace_back(field, field->Value());
        }
    }
    void Restore() const {
        for (const auto& [field, value] : stamps_) {
            // An unchanged stamp is not written, so its field's change events do not fire for
            // nothing.
            if (field->Value() != value)
                WriteValue(*field, value);
        }
    }

private:
    std::vector<std::pair<TField*, Variant>> stamps_;
};

// Fields a title click does not sort by: nested, object, blob, variant and byte fields, and
// fields without a stored column.
bool IsSortable(const TField& field) {
    // Nested sets, variants and bytes are ruled out by type; the remaining types are judged by the
    // blob and calculated tests.
    switch (field.DataType()) {
    case TFieldType::ftDataSet:
    case TFieldType::ftVariant:
    case TFieldType::ftBytes:
        return false;
    default:
        return !field.IsBlob() && !field.Calculated();
    }
}

} // namespace

// The cast yields null for an owner without the interface, and the default object then takes its
// place, so later code can call SingleOwner() without a null test.
TdmSingle::TdmSingle(platform::TComponent* owner)
    : TdmBase(owner), singleOwner_(dynamic_cast<ISingleDocumentOwner*>(owner)) {
    if (!singleOwner_)
        singleOwner_ = &defaultSingleOwner_;
    cdsMain->AfterScroll = platform::TDataSetNotifyEvent(this, &TdmSingle::cdsMainAfterScroll);
    cdsMain->OnReconcileError =
        platform::TReconcileErrorEvent(this, &TdmSingle::cdsMainReconcileError);
}

TdmSingle::~TdmSingle() = default;

// Publishes the handlers under their names, which is what a lookup by name such as
// platform::MethodAddress needs to find them.
void TdmSingle::DescribeClass(platform::TClassBuilder<TdmSingle>& c) {
    c.Method("cdsMainAfterScroll", &TdmSingle::cdsMainAfterScroll);
    c.Method("cdsMainReconcileError", &TdmSingle::cdsMainReconcileError);
    c.Method("MultiSelectedGetText", &TdmSingle::MultiSelectedGetText);
}

// ---- New records -----------------------------------------------------------------------------

void TdmSingle::NewRecordDefaults() {
    // The snapshot must come before the first default is written, and the audit fields must be
    // stamped by then. Of the steps that follow, a later one overwrites an earlier one: host
    // values, combo defaults, then user-defined rules.
    const TAuditStamps stamps(*cdsMain);
    ApplyExternalValues();
    if (TMT_Doc* settings = SingleOwner().FetchedSettingsDocument(); settings && Owner())
        settings->ApplyComboDefaults(*Owner());
    if (const auto rules = SingleOwner().LoadUDFRules(OwnerForm().GetProgramID(), "Z01", "N"))
        AssignUDFValues(cdsMain, *rules);
    // AssignUDFValues restores its own snapshot, but that one was taken after the host values and
    // combo defaults. This older snapshot also undoes what those two wrote.
    stamps.Restore();
}

void TdmSingle::ApplyExternalValues() {
    if (ExternalValues.IsEmpty())
        return;
    // Names in row 0, values in row 1; anything else is no set of values to write.
    if (!IsElementArray(ExternalValues) || platform::VarArrayDimCount(ExternalValues) != 2 ||
        platform::VarArrayHighBound(ExternalValues, 1) -
                platform::VarArrayLowBound(ExternalValues, 1) <
            1)
        throw platform::EDatabaseError(
            "The values passed by the host are no table of field names and values");
    // Positions are worked out from the array's own bounds, so arrays starting at 0 or 1 both
    // work. With the names MA001 and CREATOR over the values "A01" and "X", MA001 receives "A01"
    // and CREATOR is skipped.
    const int nameRow = platform::VarArrayLowBound(ExternalValues, 1);
    const int low = platform::VarArrayLowBound(ExternalValues, 2);
    const int high = platform::VarArrayHighBound(ExternalValues, 2);
    for (int j = low; j <= high; ++j) {
        const String name = platform::VarToStr(ExternalValues.Element({nameRow, j}));
        if (IsAuditField(name))
            continue;
        // A name the head has no field for is ignored.
        if (TField* field = cdsMain->FindField(name))
            field->SetValue(ExternalValues.Element({nameRow + 1, j}));
    }
}

void TdmSingle::AssignUDFValues(TDataSet* dataSet, const TUDFFields& rules) {
    if (!dataSet || rules.Count() == 0)
        return;
    // Asked for after the empty cases, so a call without rules works without brokers.
    if (!Brokers())
        throw platform::EInvalidOperation("User-defined values are asked with the form's brokers");
    // Guards the audit fields of whichever data set is passed, also when the call does not come
    // from NewRecordDefaults.
    const TAuditStamps stamps(*dataSet);
    TUDFCalculator calculator(
        *Brokers(), OwnerForm().GetLangText("TfrmSingle", "sUDFError", UDFErrorDefaultText));
    calculator.AssignUDFValues(*dataSet, rules);
    stamps.Restore();
}

// ---- Keys ------------------------------------------------------------------------------------

void TdmSingle::SetKeyFields(const String& keys) {
    // The count is tested before anything is stored, so a list that is too long leaves the earlier
    // key fields and KeyCount in place.
    const int count = CountFields(keys, ",");
    if (count > MaxHeadKeyFields)
        throw platform::EDatabaseError("The head names " + std::to_string(count) +
                                       " key fields; a document has at most " +
                                       std::to_string(MaxHeadKeyFields));
    TdmBase::SetKeyFields(keys);
    KeyCount = count;
}

void TdmSingle::StoreKeyValues() {
    // Tokens and KeyValues are both counted from 1: "MA001,MA002" fills KeyValues[1] and
    // KeyValues[2]. The second limit keeps the index within the permitted number of keys even if
    // KeyCount is larger.
    for (int i = 1; i <= KeyCount && i <= MaxHeadKeyFields; ++i) {
        const String name = platform::Trim(GetToken(KeyFields, ",", i));
        KeyValues[static_cast<std::size_t>(i)] = Variant(cdsMain->FieldByName(name)->AsString());
    }
}

bool TdmSingle::GetKeyCondition(String& condition) const {
    // Cleared first, so a false result comes with an empty condition and not with one left from an
    // earlier record.
    condition.clear();
    // During an edit or insert the key fields may hold values that are not posted yet, so no
    // condition is built from them.
    if (cdsMain->State() != TDataSetState::dsBrowse)
        return false;
    BuildKeyCondition(cdsMain, KeyFields, condition, TableName, {}, " = ");
    return !condition.empty();
}

// ---- Rights ----------------------------------------------------------------------------------

TClientDataSet* TdmSingle::SecondHeadDetail() const {
    // Walks the components in their order and returns the second client data set nested in
    // cdsMain; with fewer than two the result is null. Reordering the components can therefore
    // change which detail is checked for rights.
    bool firstSeen = false;
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* detail = dynamic_cast<TClientDataSet*>(Components(i));
        if (!detail || !detail->DataSetField() || detail->DataSetField()->DataSet() != cdsMain)
            continue;
        if (firstSeen)
            return detail;
        firstSeen = true;
    }
    return nullptr;
}

bool TdmSingle::CanModify() {
    // The base class decides first. The "H11" check is added when the brokers hold a non-empty
    // H11_KEY and a second detail exists; without one of these the record may be modified.
    if (!TdmBase::CanModify())
        return false;
    if (!Brokers() || Brokers()->GetServerData("H11_KEY").empty())
        return true;
    TClientDataSet* detail = SecondHeadDetail();
    if (!detail)
        return true;
    String refused;
    if (CheckBaseDataRights(detail, "H11", refused))
        return true;
    ShowRefusedKeys(refused, "200570", "200571");
    return false;
}

// Needs the brokers to be present, as CanModify has made sure before calling. The list "A01;A02"
// is shown as two lines below an empty one, while the word "ALL" selects the other message and no
// list.
void TdmSingle::ShowRefusedKeys(const String& refusedKeys, const String& allCode,
                                const String& someCode) const {
    if (refusedKeys == "ALL")
        Brokers()->ShowMsg("E", allCode, {Variant(String())});
    else
        Brokers()->ShowMsg("E", someCode,
                           {Variant("\r\n\r\n" + ReplaceAllText(refusedKeys, ";", "\r\n", true))});
}

// ---- Saving and colours ----------------------------------------------------------------------

bool TdmSingle::ApplyDataSet(TClientDataSet* dataSet) {
    // The save runs first, and its result is returned unchanged whatever the colour steps do.
    // Colours are reloaded even when the save returned false, provided their data set is open.
    const bool applied = TdmBase::ApplyDataSet(dataSet);
    if (SingleOwner().ColorManagementOn() && cdsMainColor->Active()) {
        if (OwnerForm().DocumentMode() == 2)
            SingleOwner().RequeryHeadColorForCurrent();
        else
            SingleOwner().OpenHeadColorSet();
        RefreshHeadColors();
    }
    return applied;
}

void TdmSingle::RefreshHeadColors() {
    if (!SingleOwner().ColorManagementOn())
        return;
    // Colours never stop a scroll or a save; what failed is kept in the log.
    try {
        // The colour rows arrive in packets. When fewer are loaded than head rows, one more packet
        // is fetched, so the current record's colour may still lie beyond the loaded part.
        if (cdsMainColor->Active() && cdsMainColor->RecordCount() < cdsMain->RecordCount())
            cdsMainColor->GetNextPacket();
        // Colours are reset before the search; a record without a colour row would otherwise keep
        // those of the record shown before.
        SingleOwner().RestoreHeadControlColors();
        // Locate separates field names with semicolons, KeyFields with commas: "MA001,MA002"
        // becomes "MA001;MA002". The values in KeyValueArray have to follow the same order.
        if (cdsMainColor->Active() &&
            cdsMainColor->Locate(ReplaceAllText(KeyFields, ",", ";", false),
                                 SingleOwner().KeyValueArray()))
            SingleOwner().ApplyHeadControlColors(cdsMainColor);
    } catch (const std::exception& error) {
        WriteAlertLog("SingleCD", String("RefreshHeadColors: ") + error.what(), "D");
    }
}

void TdmSingle::cdsMainAfterScroll(TDataSet* dataSet) {
    // While a host condition is pending the colours are left alone; the base handler runs in both
    // cases.
    if (!SingleOwner().HostConditionPending())
        RefreshHeadColors();
    TdmBase::cdsMainAfterScroll(dataSet);
}

void TdmSingle::cdsMainReconcileError(TClientDataSet* /*dataSet*/, platform::EReconcileError& error,
                                      platform::TUpdateKind /*updateKind*/,
                                      platform::TReconcileAction& /*action*/) {
    OwnerForm().ShowFormMessage(
        platform::VarToStr(OwnerForm().ConvertUIText(Variant(error.Message))),
        platform::TMsgDlgType::mtError, platform::TMsgDlgButtons{platform::TMsgDlgBtn::mbOK});
    const String failed = OwnerForm().GetLangText("TdmSingle", "sFailedSave", "保存失败");
    const String log = OwnerForm().GetProgramID();
    // The user is shown just the error message; its context and previous error code go to the log.
    WriteAlertLog(log, "Single" + failed + "Context :" + error.Context, "D");
    WriteAlertLog(log, "Single" + failed + "PreviousError :" + std::to_string(error.PreviousError),
                  "D");
    // The proposed action stays: the row is skipped and its change kept for the next save.
}

// ---- Selection column ------------------------------------------------------------------------

void TdmSingle::cdsMainBeforeOpen(TDataSet* dataSet) {
    // The column has to exist before the data set opens, as fields cannot be added to an open one.
    // The search by name keeps a reopening from adding it twice.
    TdmBase::cdsMainBeforeOpen(dataSet);
    if (!cdsMain->FindField(SelectionFieldName))
        CreateSelectionColumn();
    // Looked up on each opening, because SetMultiSelectVisible works through this pointer.
    MultiSelectedField = cdsMain->FindField(SelectionFieldName);
    // Marks made on the rows of an earlier opening must not carry over to the new ones.
    if (platform::TwwDBGrid* grid = SingleOwner().HeadGrid())
        grid->UnselectAll();
}

void TdmSingle::CreateSelectionColumn() {
    // An internally calculated field of one character, enough for "Y" or "N". It is read-only
    // because the mark lives in the grid and not in the record.
    TField* field = cdsMain->AddField(platform::MakeObject<platform::TStringField>(1),
                                      SelectionFieldName, platform::TFieldKind::fkInternalCalc);
    field->SetIndex(0);
    field->SetReadOnly(true);
    field->SetVisible(MultiSelectVisible);
    field->OnGetText = platform::TFieldGetTextEvent(this, &TdmSingle::MultiSelectedGetText);
    const String codePage = SingleOwner().InterfaceCodePage();
    field->SetDisplayLabel(codePage == "950" || codePage == "936" ? "选定" : "Selected");
    // The entry tells the grid to draw a check box, with "Y" as checked and "N" as unchecked;
    // these must match the letters MultiSelectedGetText returns.
    cdsMain->ControlType().Add(String(SelectionFieldName) + ";CheckBox;Y;N");
}

// Worked out at display time from the grid's selection, without reading the field. A missing grid,
// or one showing another data set, gives "N".
void TdmSingle::MultiSelectedGetText(TField* /*sender*/, String& text, bool /*displayText*/) {
    const platform::TwwDBGrid* grid = SingleOwner().HeadGrid();
    text = grid && grid->DataSet() == cdsMain && grid->IsSelectedRecord() ? "Y" : "N";
}

void TdmSingle::SetMultiSelectVisible(bool visible) {
    // Remembered even before the column exists; CreateSelectionColumn reads it when it builds the
    // field.
    MultiSelectVisible = visible;
    if (MultiSelectedField)
        MultiSelectedField->SetVisible(visible);
}

// ---- Title sort ------------------------------------------------------------------------------

bool TdmSingle::IsAscendingOrder(TClientDataSet* dataSet) {
    // Sorting by IndexFieldNames is ascending, so it answers true at once. Otherwise the named
    // index decides by its descending option; a name without a definition counts as ascending, and
    // no order at all gives false.
    if (!dataSet)
        return false;
    if (!dataSet->IndexFieldNames().empty())
        return true;
    if (dataSet->IndexName().empty())
        return false;
    const int index = dataSet->IndexDefs().IndexOf(dataSet->IndexName());
    return index < 0 || (dataSet->IndexDefs()[index].Options & platform::ixDescending) == 0;
}

void TdmSingle::SortByColumn(const String& fieldName) {
    if (!SingleOwner().TitleSortEnabled() || !cdsMain->Active())
        return;
    // A true result means the record count changed during the sort; a sort that leaves the count
    // alone needs no redisplay.
    if (ApplyTitleSort(*cdsMain, HeadSortField, HeadDefaultOrder, fieldName))
        RedisplayAfterSort();
}

// The first click on a column sorts ascending, a second on the same column descending, a third
// ascending again. An empty name returns to defaultOrder. The caller keeps sortField between
// calls, since it tells a repeated click from a new column.
bool TdmSingle::ApplyTitleSort(TClientDataSet& dataSet, TField*& sortField,
                               const String& defaultOrder, const String& fieldName) {
    TField* field = fieldName.empty() ? nullptr : dataSet.FieldByName(fieldName);
    if (field && !IsSortable(*field))
        return false;
    const int countBefore = dataSet.RecordCount();
    if (!field) {
        // Without a title sort in force there is nothing to undo, and the current order stays.
        if (!sortField)
            return false;
        sortField = nullptr;
        dataSet.SetIndexName({});
        dataSet.SetIndexFieldNames(defaultOrder);
    } else if (dataSet.State() == TDataSetState::dsBrowse) {
        // Reached in browse state; a click during an edit or insert changes neither the order nor
        // sortField.
        const String name = field->FieldName();
        if (field != sortField) {
            sortField = field;
            dataSet.SetIndexName({});
            dataSet.SetIndexFieldNames(name);
        } else if (IsAscendingOrder(&dataSet)) {
            platform::TIndexDefs& defs = dataSet.IndexDefs();
            if (const int index = defs.IndexOf(name); index < 0) {
                defs.Add(name, name, platform::ixDescending).DescFields = name;
            } else {
                // The definition is named after its field and reused, since adding a second one of
                // the same name would clash.
                defs[index].Fields = name;
                defs[index].Options = platform::ixDescending;
            }
            // Must be emptied before the index is named: IsAscendingOrder looks at IndexFieldNames
            // first, and a leftover there would make the next click choose descending again.
            dataSet.SetIndexFieldNames({});
            dataSet.SetIndexName(name);
        } else {
            dataSet.SetIndexName({});
            dataSet.SetIndexFieldNames(name);
        }
    }
    return dataSet.RecordCount() != countBefore;
}

void TdmSingle::RedisplayAfterSort() {
    try {
        // Both guards cover the two moves, so controls do not follow the steps between. They end
        // in reverse order: controls are enabled again while the events of dsMain are still held.
        const TSourceEventsSuspension suspended(dsMain);
        const TControlsDisabled disabled(*cdsMain);
        cdsMain->Next();
        cdsMain->Prior();
    } catch (const std::exception& error) {
        // A failed redisplay is logged and goes no further; the sort order already set stays in
        // force.
        WriteAlertLog(OwnerForm().GetProgramID(), String("Single-763:") + error.what(), "D");
    }
}

} // namespace kovi
