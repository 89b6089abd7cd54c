/*
 * Carries out the document commands of the master-detail form: adding, editing, deleting,
 * querying, saving, cancelling, requerying and printing. Most of them run the single-table form's
 * step first and then bring the page layout, the body dataset and the body grid's insert and
 * delete options into line with the result. A save posts body and head, checks them, sends the
 * head through the data module and ends in SettleModeAfterSave, which chooses between closing,
 * adding the next document and browsing. RequeriedByKeys links the save with the next requery: it
 * decides whether Requery shows the current document alone or the documents from it on. The
 * start-up steps at the end fill the settings these commands read, such as BodyRequiredMode and
 * HeadPageHeight.
 */
#include "controls/FDBGrid.h"
#include "datalayer/DataSetRoutines.h"
#include "datalayer/DoubleCD.h"
#include "datalayer/MT_Doc.h"
#include "forms/DoubleCF.h"
#include "foundation/AlertLog.h"
#include "foundation/LibStrs.h"
#include "foundation/LibVCLs.h"
#include "platform/com/OleObject.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringUtils.h"
#include "platform/grids/DBCombos.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"

namespace kovi {

using platform::String;
using platform::TClientDataSet;
using platform::TDataSetState;
using platform::TField;
using platform::TFieldType;
using platform::TObject;
using platform::Variant;

namespace {

// Counts a new record as well as a changed one, so that callers post both kinds and do not call
// Edit on a record that is still being inserted.
bool Editing(const TDataSet& dataSet) {
    return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

// Active is tested first, so that IsEmpty is asked of an open dataset only.
bool HasCurrentRecord(const TDataSet& dataSet) {
    return dataSet.Active() && !dataSet.IsEmpty();
}

String Qualified(const String& table, const String& name) {
    return table.empty() ? name : table + "." + name;
}

// The message of an exception as the alert log and the user see it.
String MessageOf(const std::exception& error) {
    // The cast works on a pointer, so an exception from outside the platform library gives null
    // here and falls back on what().
    const auto* const exception = dynamic_cast<const platform::Exception*>(&error);
    return exception != nullptr ? exception->Message : String(error.what());
}

} // namespace

// Example with SQLDialect 1, Table "T", keys KIND (size 4, "AB") and NO (size 3, "007"): KIND must
// equal "AB", NO must be at least "007", and RPAD(T.KIND,4,' ')||RPAD(T.NO,3,' ') must be at least
// 'AB  007'. The parts are joined by "and", with Where in parentheses at the end.
String FromCurrentDocumentCondition(const TDataSet& Head, const String& Keys, const String& Table,
                                    int SQLDialect, const String& Where) {
    // The fields keep the order of Keys. That order matters: the last field found gets the ">="
    // comparison and the ones before it get "=".
    std::vector<const TField*> fields;
    for (const String& name : platform::SplitAndTrim(Keys, ','))
        if (const TField* const field = name.empty() ? nullptr : Head.FindField(name))
            fields.push_back(field);
    std::vector<String> parts;
    if (!fields.empty()) {
        String leading;
        // Writing the bound as i + 1 < size leaves out the last key. With a single key the loop
        // does not run, leading stays empty, and the equality part is added only if it holds text.
        for (std::size_t i = 0; i + 1 < fields.size(); ++i)
            leading += (leading.empty() ? "" : ",") + fields[i]->FieldName();
        String equal, atLeast;
        TdmRadical::BuildKeyCondition(&Head, leading, equal, Table, {}, "=");
        TdmRadical::BuildKeyCondition(&Head, fields.back()->FieldName(), atLeast, Table, {}, ">=");
        if (!equal.empty())
            parts.push_back(equal);
        parts.push_back(atLeast);
    }
    // Keys of several texts order as their texts joined, each padded to its size.
    bool anyNumeric = false;
    String names, texts;
    for (const TField* const field : fields) {
        // One numeric key rules out the joined comparison as a whole, because numbers do not order
        // as texts: "10" sorts before "9". The loop still runs on, but names and texts are then
        // not used.
        if (platform::IsNumericField(*field)) {
            anyNumeric = true;
            continue;
        }
        String text = field->AsString();
        // Padding keeps the key columns aligned inside the joined text. With size 4, "A1" becomes
        // "A1" and two blanks, so the next key starts at the fifth character whatever the length
        // of this one. A text as long as the field or longer is taken unchanged.
        if (static_cast<int>(text.size()) < field->Size())
            text.append(static_cast<std::size_t>(field->Size()) - text.size(), ' ');
        texts += text;
        const String name = Qualified(Table, field->FieldName());
        const String expression =
            SQLDialect == 1 ? "RPAD(" + name + "," + platform::IntToStr(field->Size()) + ",' ')"
                            : name;
        names += (names.empty() ? "" : (SQLDialect == 1 ? "||" : "+")) + expression;
    }
    if (!anyNumeric && !names.empty())
        parts.push_back(names + ">=" + platform::QuotedStr(texts));
    // The query's condition keeps its own precedence whatever it joins.
    if (!platform::Trim(Where).empty())
        parts.push_back("(" + Where + ")");
    // With neither key fields nor a Where the result is an empty text, that is, no restriction.
    String condition;
    for (const String& part : parts)
        condition += (condition.empty() ? "" : " and ") + part;
    return condition;
}

// --- Handlers and helpers ----------------------------------------------------------------------

void TfrmDouble::InstallCommandHandlers() {
    // An event holds one handler, so these assignments replace an earlier one. The single-table
    // steps for showing and double-clicking still run because FormShow and gdHeadDblClick call the
    // base versions themselves.
    OnShow = platform::TNotifyEvent(this, &TfrmDouble::FormShow);
    btnReFresh->OnClick = platform::TNotifyEvent(this, &TfrmDouble::btnReFreshClick);
    gdHead->OnDblClick = platform::TNotifyEvent(this, &TfrmDouble::gdHeadDblClick);
}

void TfrmDouble::DescribeCommands(platform::TClassBuilder<TfrmDouble>& c) {
    c.Method("btnReFreshClick", &TfrmDouble::btnReFreshClick);
    c.Method("FormShow", &TfrmDouble::FormShow);
    c.Method("gdHeadDblClick", &TfrmDouble::gdHeadDblClick);
}

void TfrmDouble::gdHeadDblClick(TObject* sender) {
    TfrmSingle::gdHeadDblClick(sender);
    pgHeadChange(pgHead);
}

// Goes through the virtual Requery, so the button does nothing unless the form is in browse mode.
void TfrmDouble::btnReFreshClick(TObject* /*sender*/) {
    Requery();
}

void TfrmDouble::FormShow(TObject* sender) {
    TfrmSingle::FormShow(sender);
    HookBodyDateEditors();
    ShowDocumentStatus();
    UpdateSignOffMenus();
}

// Relies on BodyKeyFields starting with the head's keys: with KeyCount 2, "KIND,NO,SEQ" gives
// "SEQ". A negative KeyCount counts as 0, and a list no longer than KeyCount gives an empty text.
String TfrmDouble::BodyOwnKeyFields() const {
    const TdmDouble* const dataModule = DoubleDataModule();
    if (dataModule == nullptr)
        return {};
    const std::vector<String> keys = platform::SplitAndTrim(dataModule->BodyKeyFields, ',');
    const auto headKeys = static_cast<std::size_t>(std::max(dataModule->KeyCount, 0));
    String own;
    for (std::size_t i = headKeys; i < keys.size(); ++i)
        own += (own.empty() ? "" : ",") + keys[i];
    return own;
}

String TfrmDouble::QueryWhereText() const {
    return QueryDialog() != nullptr ? QueryDialog()->GetWhereText() : String();
}

String TfrmDouble::QueryOrderText() const {
    return QueryDialog() != nullptr ? QueryDialog()->OrderByText() : String();
}

void TfrmDouble::EnableSaveCommands(bool enabled) {
    btnOK->SetEnabled(enabled);
    miOK->SetEnabled(enabled);
}

// DoSave posts the head before it checks or sends the document, so a refused save would leave the
// user on a record that is no longer in edit state.
void TfrmDouble::ResumeHeadEdit() {
    if (TClientDataSet* const head = MainDataSet();
        head != nullptr && head->Active() && !Editing(*head))
        head->Edit();
}

// Changes a copy of the option set and writes it back whole, so the grid's other key options keep
// their values.
void TfrmDouble::AllowBodyInsert() {
    platform::TwwDBGridKeyOptions options = gdBody1->KeyOptions();
    options.Include(platform::TwwDBGridKeyOption::dgAllowInsert);
    gdBody1->SetKeyOptions(options);
}

void TfrmDouble::ForbidBodyChanges() {
    platform::TwwDBGridKeyOptions options = gdBody1->KeyOptions();
    options.Exclude(platform::TwwDBGridKeyOption::dgAllowInsert);
    options.Exclude(platform::TwwDBGridKeyOption::dgAllowDelete);
    gdBody1->SetKeyOptions(options);
}

// A form without the data module passes quietly. A failed clone raises, which ends DoAdd or DoEdit
// before it returns a result.
void TfrmDouble::RenewBodyClone() {
    if (TdmDouble* const dataModule = DoubleDataModule();
        dataModule != nullptr && !dataModule->RecloneBody())
        throw platform::EDatabaseError("Copy Body Clone Error!!");
}

// --- Checks ------------------------------------------------------------------------------------

bool TfrmDouble::CheckClosingDate() const {
    const TClientDataSet* const head = MainDataSet();
    // The lock needs the switch, a positive closing date, a head dataset and a date field name. If
    // one of them is missing the document counts as open.
    if (!ClosingDateLockOn || ClosingDate <= 0 || head == nullptr || DocumentDateFieldName.empty())
        return true;
    const TField* const field = head->FindField(DocumentDateFieldName);
    if (field == nullptr)
        return true;
    // A null date leaves 0 here, which is not after a positive closing date, so a document without
    // a date counts as closed.
    platform::TDateTime date = 0;
    if (!field->IsNull()) {
        const TFieldType type = field->DataType();
        date = type == TFieldType::ftDate || type == TFieldType::ftDateTime
                   ? platform::DateOf(field->AsDateTime())
                   : YMDToDate(platform::Trim(field->AsString()));
    }
    // Both sides are cut to the day. With a closing date of 31 January 18:00, a document of 31
    // January is locked and one of 1 February is open.
    return date > platform::DateOf(ClosingDate);
}

void TfrmDouble::RefuseClosedPeriod() {
    if (CheckClosingDate())
        return;
    Brokers().ShowMsg("E", "000009");
    // Abort raises, so control does not return to DoEdit or DoDelete. DoSave does not use this
    // method; it tests CheckClosingDate itself and returns false.
    platform::Abort();
}

bool TfrmDouble::CheckBodyRequired() {
    const TdmDouble* const dataModule = DoubleDataModule();
    if (dataModule == nullptr)
        return true;
    // Rows are asked for only where the user can enter them: a hidden page control or grid, or a
    // page control squeezed to 5 pixels or less, passes the check even with an empty body.
    if (!pgBody->Visible() || !gdBody1->Visible() || pgBody->Height() <= 5 ||
        HasCurrentRecord(*dataModule->cdsBody1))
        return true;
    const Variant noBody(GetLangText("TfrmDouble", "sNoBodyRec", "单身没有资料"));
    // For an empty body, mode 2 refuses the save, mode 1 leaves the decision to the user, and
    // other values let the document through.
    switch (BodyRequiredMode) {
    case 2:
        Brokers().ShowMsg("E", "000032", {noBody});
        return false;
    case 1:
        return Brokers().ShowMsg("W", "100079", {noBody}, 936, false) == platform::mrOk;
    default:
        return true;
    }
}

bool TfrmDouble::ValidateRequired(TDataSet* DataSet) {
    const TdmDouble* const dataModule = DoubleDataModule();
    if (dataModule != nullptr && DataSet == dataModule->cdsBody1) {
        if (gdBody1->CanFocus())
            gdBody1->SetFocus();
        // A missing own key ends the check at once, before the single-table check runs.
        if (!CheckKeyFields(DataSet, BodyOwnKeyFields()))
            return false;
    }
    return TfrmSingle::ValidateRequired(DataSet);
}

// --- Commands ----------------------------------------------------------------------------------

bool TfrmDouble::DoAdd(bool ClearCarryOver) {
    TdmDouble* const dataModule = DoubleDataModule();
    // The single-table step comes first and may refuse. The page layout, the opening of the body
    // and the renewal of its clone below follow in either case; insert rights and sizes are set
    // only for a record that was added.
    const bool added = TfrmSingle::DoAdd(ClearCarryOver);
    if (dataModule == nullptr)
        return added;
    pgHeadChange(pgHead);
    // The body is opened only under an open head, since its rows belong to the head's current
    // record.
    if (!dataModule->cdsBody1->Active() && dataModule->cdsMain->Active())
        dataModule->cdsBody1->Open();
    if (added) {
        AllowBodyInsert();
        dataModule->BeforeBodyEdit();
        ApplyRights();
        // The height is 0 until LoadUserSettings has read it; setting it then would collapse the
        // head pages.
        if (pgHead != nullptr && HeadPageHeight > 0)
            pgHead->SetHeight(HeadPageHeight);
        if (dataModule->cdsBody1->IndexName().empty())
            dataModule->RestoreBodyOrder();
    }
    RenewBodyClone();
    return added;
}

bool TfrmDouble::DoEdit() {
    TdmDouble* const dataModule = DoubleDataModule();
    if (dataModule == nullptr)
        return false;
    RefuseClosedPeriod();
    // A locked document stops before the single-table form starts editing. The page layout is
    // renewed either way.
    const bool edited = !IsDocumentLocked() && TfrmSingle::DoEdit();
    pgHeadChange(pgHead);
    if (edited) {
        AllowBodyInsert();
        dataModule->BeforeBodyEdit();
        ApplyRights();
        // The default order returns only when the body has neither a named index nor sort fields,
        // so a sort the user chose survives the change to edit mode.
        if (dataModule->cdsBody1->IndexName().empty() &&
            dataModule->cdsBody1->IndexFieldNames().empty())
            dataModule->RestoreBodyOrder();
        RenewBodyClone();
        if (TClientDataSet* const body = dataModule->cdsBody1; HasCurrentRecord(*body)) {
            // Passing over the first row brings the row's controls up to date.
            const TControlsDisabled disabled(*body);
            // The bookmark returns the user to the same row. The guard above lasts to the end of
            // this block, so the controls do not show the detour.
            const platform::TBookmark current = body->GetBookmark();
            body->First();
            body->GotoBookmark(current);
        }
    }
    return edited;
}

bool TfrmDouble::DoDelete(bool Confirm) {
    TdmDouble* const dataModule = DoubleDataModule();
    if (dataModule == nullptr)
        return false;
    // Stands outside the try block, so that its Abort is not caught below and reported as a failed
    // deletion.
    RefuseClosedPeriod();
    bool deleted = false;
    if (IsDocumentLocked()) {
        // The disabled command is not the only guard: a confirmed document stays.
        Brokers().ShowMsg("E", "000007");
    } else {
        try {
            deleted = TfrmSingle::DoDelete(Confirm);
            if (deleted)
                SetMode(DocumentMode::Browse);
        } catch (const std::exception& error) {
            WriteAlertLog("Radical", "DoubleCF-DoDelete :" + MessageOf(error), "D");
            Brokers().ShowMsg("E", "000007");
            deleted = false;
        }
    }
    ApplyRights();
    if (deleted)
        btnAttach->SetImageIndex(16);
    return deleted;
}

bool TfrmDouble::DoQuery() {
    const bool queried = TfrmSingle::DoQuery();
    pgHeadChange(pgHead);
    // The page layout is renewed even after a query that was given up, but the body is reopened
    // only when the head was really queried.
    if (queried)
        AfterHeadReopened(true);
    return queried;
}

void TfrmDouble::RunSavedCondition(platform::TMenuItem* Item) {
    TfrmSingle::RunSavedCondition(Item);
    pgHeadChange(pgHead);
    // RunSavedCondition returns no result, so this call is made unconditionally; AfterHeadReopened
    // itself leaves when the head is not open.
    AfterHeadReopened(true);
}

void TfrmDouble::ApplyColorFilter() {
    TfrmSingle::ApplyColorFilter();
    pgHeadChange(pgHead);
    // With false the body is not closed and reopened, and the attachment picture is left alone;
    // only the moves over the head take place.
    AfterHeadReopened(false);
}

void TfrmDouble::AfterHeadReopened(bool reopenBody) {
    TdmDouble* const dataModule = DoubleDataModule();
    if (dataModule == nullptr || !dataModule->cdsMain->Active())
        return;
    if (reopenBody) {
        dataModule->cdsBody1->Close();
        dataModule->cdsBody1->Open();
    }
    // Moving off the first record and back brings the body and the record counts up to date.
    TClientDataSet* const head = dataModule->cdsMain;
    // The path is record 1, record 2, record 1, so the head ends on its first record.
    head->First();
    head->Next();
    head->Prior();
    if (reopenBody)
        ShowAttachmentState();
}

bool TfrmDouble::DoCancel(bool Confirm) {
    // Read before the single-table cancel, so that the decision to close rests on the value from
    // before that call.
    const bool closing = CloseAfterSave;
    const bool cancelled = TfrmSingle::DoCancel(Confirm);
    // A closing form clears its result, so that no value of the cancelled document is handed on,
    // and leaves without setting grid options or rights.
    if (cancelled && closing) {
        FormResult = Variant();
        Close();
        return cancelled;
    }
    // When the user keeps on editing, the cancel was refused and the body must stay open for
    // changes.
    if (cancelled)
        ForbidBodyChanges();
    ApplyRights();
    return cancelled;
}

void TfrmDouble::PostAllBodyRows() {
    TdmDouble* const dataModule = DoubleDataModule();
    if (dataModule == nullptr || !HasCurrentRecord(*dataModule->cdsBody1))
        return;
    TClientDataSet* const body = dataModule->cdsBody1;
    // The body's event handlers stay quiet while the loop moves and posts, and come back when this
    // object goes out of scope, also after an exception.
    const TDataSetEventsSuspension suspended(body);
    const platform::TBookmark current = body->GetBookmark();
    for (body->First(); !body->Eof(); body->Next()) {
        dataModule->CopyMappedHeadFields();
        // A row that copying did not put into edit state is passed over, since posting a dataset
        // in browse state is an error.
        if (Editing(*body))
            body->Post();
    }
    // The bookmark is tested because the posts in the loop may have made it invalid.
    if (body->BookmarkValid(current))
        body->GotoBookmark(current);
}

bool TfrmDouble::DoSave() {
    TdmDouble* const dataModule = DoubleDataModule();
    bool saved = false;
    // However the save ends, the flag tells whether it reached the server.
    struct TLastSaveFlag {
        TfrmDouble& Form;
        // Held by reference, so the destructor sees the value at the end of DoSave, on each return
        // and on an exception alike. The object must therefore be declared after saved.
        const bool& Saved;
        ~TLastSaveFlag() { Form.LastSaveFailed = !Saved; }
    } lastSave{*this, saved};
    if (dataModule == nullptr)
        return false;
    TClientDataSet* const head = dataModule->cdsMain;
    TClientDataSet* const body = dataModule->cdsBody1;
    // Kept from the start, because the later steps change the mode while FinishSavedDocument still
    // has to know whether the document was new.
    const bool inserting = Mode() == DocumentMode::Insert;
    // A new document is not tested, so a status that is preset to a locking value does not stop
    // its first save.
    if (!inserting && IsDocumentLocked()) {
        // A document confirmed meanwhile is not overwritten, whatever enabled the command.
        Brokers().ShowMsg("E", "000008");
        return false;
    }
    // Pending edits are posted before the checks, so that these see what the user typed last.
    if (Editing(*body))
        body->Post();
    if (Editing(*head))
        head->Post();
    if (!CheckBodyRequired()) {
        EnableSaveCommands(true);
        ResumeHeadEdit();
        return false;
    }
    dataModule->StoreKeyValues();
    if (!CheckClosingDate()) {
        Brokers().ShowMsg("E", "000009");
        return false;
    }
    try {
        {
            // The inner block ends the suspension before the document is sent: dsMain is quiet
            // only while the head is edited again, the body rows take over its mapped fields, and
            // the head is posted.
            const TSourceEventsSuspension suspended(dataModule->dsMain);
            head->Edit();
            PostAllBodyRows();
            if (inserting)
                dataModule->PropagateHeadKeys();
            head->Post();
        }
        if (platform::IsOleObject(dataModule->AppServer))
            platform::OleObject(dataModule->AppServer).Call("SetIsSeq", {false});
        // Switched off before the document is sent, so that the save cannot be started a second
        // time from the button or the menu meanwhile.
        EnableSaveCommands(false);
        saved = dataModule->ApplyDataSet(head);
        if (!saved) {
            // Both branches put the head back into edit state. They differ in the commands and the
            // message: either saving stays possible and no message is shown here, or the user is
            // told and the save commands stay off.
            if (KeepEditAfterFailedSave()) {
                EnableSaveCommands(true);
            } else {
                Brokers().ShowMsg("E", "000008");
                EnableSaveCommands(false);
            }
            ResumeHeadEdit();
            return false;
        }
        // Must stay behind the test of saved: CancelUpdates drops the pending changes, which after
        // a refused save would be the user's input.
        head->CancelUpdates();
        ForbidBodyChanges();
        AfterDocumentSaved();
        // From here on saved is true, so an exception out of these steps is logged and passed on,
        // yet LastSaveFailed stays false.
        FinishSavedDocument(inserting);
    } catch (const std::exception& error) {
        WriteAlertLog("Radical", "DoubleCF-876 :" + MessageOf(error), "D");
        throw;
    }
    return saved;
}

void TfrmDouble::FinishSavedDocument(bool inserted) {
    // The mode that follows the save is settled whatever the steps for a new document raise.
    try {
        if (inserted) {
            // Sign-off and automatic confirmation exclude each other, and sign-off is tried first.
            // With NeedsSignOff as defined here the second branch decides: it needs
            // AutoConfirmAfterInsert 1, while the default is 2, and the user's right to confirm.
            if (NeedsSignOff(3) && (SignOffAutoFlag == "Y" || SignOffAutoFlag == "C"))
                SendForSignOff(3);
            else if (AutoConfirmAfterInsert == 1 && ConfirmRight)
                ChangeStatus(3, false);
            if (PrintAfterSave == 1) {
                // Sends the document to print without a preview; DoPrint reads this field when it
                // sets the preview flag. The result of DoPrint is not used, so a failed print does
                // not undo the save.
                PreviewOnPrint = false;
                DoPrint();
            }
        }
    } catch (...) {
        // Without this call an exception would leave the form in insert or edit mode over a
        // document that is already stored. The bare throw passes on the original exception.
        SettleModeAfterSave(inserted);
        throw;
    }
    SettleModeAfterSave(inserted);
}

void TfrmDouble::SettleModeAfterSave(bool inserted) {
    if (CloseAfterSave) {
        SetMode(DocumentMode::Browse);
        Close();
        return;
    }
    // The form goes back to browse mode before DoAdd starts the next document. After a change to
    // an existing document it just stays in browse mode.
    if (IsKeepOnAdd) {
        RequeriedByKeys = true;
        SetMode(DocumentMode::Browse);
        if (inserted)
            DoAdd(false);
    } else {
        // The confirmation changed the document after the save, so it is read again, and the next
        // Requery may go on from it. In the other case RequeriedByKeys is false, and the next
        // Requery first shows the saved document alone.
        if (inserted && AutoConfirmAfterInsert == 1 && ConfirmRight) {
            const THourglass busy;
            ReopenCurrentByKeys();
            RequeriedByKeys = true;
        } else {
            RequeriedByKeys = false;
        }
        SetMode(DocumentMode::Browse);
    }
    ApplyRights();
}

bool TfrmDouble::NeedsSignOff(int /*Kind*/) {
    return false;
}

bool TfrmDouble::SendForSignOff(int /*Kind*/) {
    return false;
}

// --- Requery and printing ----------------------------------------------------------------------

void TfrmDouble::ReopenCurrentByKeys() {
    TdmSingle* const dataModule = SingleDataModule();
    if (dataModule == nullptr)
        return;
    // Without a usable key condition the query's own condition takes its place. The order is left
    // empty, as a single document needs none.
    String condition;
    if (!dataModule->GetKeyCondition(condition))
        condition = QueryWhereText();
    OpenMain(dataModule->cdsMain, condition, String());
}

void TfrmDouble::Requery() {
    TdmSingle* const dataModule = SingleDataModule();
    // A requery reopens the head: never while a document is being added or edited.
    if (dataModule == nullptr || Mode() != DocumentMode::Browse)
        return;
    TClientDataSet* const head = dataModule->cdsMain;
    // Two steps after a save: the first Requery shows the saved document alone and sets the flag,
    // the second shows the documents from it on.
    if (!RequeriedByKeys) {
        ReopenCurrentByKeys();
        RequeriedByKeys = true;
        return;
    }
    // Without a current record in browse state there is no document to start from, so the whole
    // query runs again.
    if (!HasCurrentRecord(*head) || head->State() != TDataSetState::dsBrowse) {
        OpenMain(head, QueryWhereText(), QueryOrderText());
        return;
    }
    const String condition = FromCurrentDocumentCondition(
        *head, dataModule->KeyFields, dataModule->TableName, SQLDialect, QueryWhereText());
    OpenMain(head, platform::VarToStr(UnconvertUIText(Variant(condition))), QueryOrderText());
}

bool TfrmDouble::BuildPrintParams(Variant& Info, Variant& Keys) {
    Info =
        platform::VarArrayOf({Brokers().UserID, Brokers().CompanyID, Brokers().GetPrintFormatID(),
                              static_cast<platform::Int64>(Handle())});
    std::vector<Variant> values;
    if (TdmSingle* const dataModule = SingleDataModule();
        dataModule != nullptr && HasCurrentRecord(*dataModule->cdsMain)) {
        // Stored anew, so that KeyValues holds the keys of the current record. The array is read
        // from index 1 to KeyCount. Keys "AB" and "007" give [false, ["AB", "007"]]; without a
        // current record the inner list is empty.
        dataModule->StoreKeyValues();
        for (int i = 1; i <= dataModule->KeyCount; ++i)
            values.push_back(dataModule->KeyValues[static_cast<std::size_t>(i)]);
    }
    Keys = platform::VarArrayOf({false, platform::VarArrayOf(std::move(values))});
    return true;
}

bool TfrmDouble::DoPrint() {
    if (!TfrmSingle::DoPrint())
        return false;
    Variant info, keys;
    BuildPrintParams(info, keys);
    // BuildPrintParams puts false in the first place. The array test is there because the method
    // is virtual and an override may hand back something else.
    if (PreviewOnPrint && keys.IsArray())
        keys[0] = Variant(true);
    try {
        // False can come from the host as well as from the catch block below; only the latter
        // writes to the alert log and shows a message.
        return Brokers().ExecPrint(info, keys);
    } catch (const std::exception& error) {
        WriteAlertLog("Radical", "DoubleCF-DoPrint :" + MessageOf(error), "D");
        ShowFormMessage(platform::VarToStr(ConvertUIText(Variant(MessageOf(error)))),
                        platform::TMsgDlgType::mtError,
                        platform::TMsgDlgButtons{platform::TMsgDlgBtn::mbOK});
        return false;
    }
}

// --- Start-up ----------------------------------------------------------------------------------

void TfrmDouble::ReadClientConfig() {
    // Called first, so that the values set below replace what the single-table form read for the
    // same fields.
    TfrmSingle::ReadClientConfig();
    AttachmentsOn = true;
    SignOffAutoFlag = "N";
    BatchRunning = false;
    if (TdmSingle* const dataModule = SingleDataModule())
        dataModule->SetMultiSelectVisible(true);
}

void TfrmDouble::AfterStartSetup() {
    TfrmSingle::AfterStartSetup();
    // Makes the first Requery after start-up run from the current document on instead of narrowing
    // the list to it.
    RequeriedByKeys = true;
    SetupBodySummary();
    PlaceStatusImage();
    ShowAttachmentState();
    BodyRequiredMode = Brokers().BodyRequiredMode();
}

void TfrmDouble::CollectRequiredCombos() {
    TfrmSingle::CollectRequiredCombos();
    const TdmDouble* const dataModule = DoubleDataModule();
    if (dataModule == nullptr || (GetSystemCodePage() == "936" && GetUICodePage() == "936"))
        return;
    String names;
    for (int i = 0; i < gdBody1->ControlCount(); ++i) {
        // Passes over children of the grid that are no combo boxes, are disabled or are bound to
        // another dataset.
        const auto* const combo =
            dynamic_cast<const platform::TwwDBComboBox*>(gdBody1->Controls(i));
        if (combo == nullptr || !combo->Enabled() || combo->DataSource() == nullptr ||
            combo->DataSource()->DataSet() != dataModule->cdsBody1)
            continue;
        const TField* const field = dataModule->cdsBody1->FindField(combo->DataField());
        // A read-only or hidden field is left out, since the user could not fill it and the
        // required check would block the save.
        if (field != nullptr && !field->ReadOnly() && field->Visible())
            names += (names.empty() ? "" : ",") + field->FieldName();
    }
    // Two combos on KIND and UNIT give "cdsBody1:KIND,UNIT". Without a match nothing is added, so
    // no entry with an empty field list arises.
    if (!names.empty())
        AddRequiredFields("cdsBody1:" + names);
}

void TfrmDouble::LoadUserSettings() {
    TfrmSingle::LoadUserSettings();
    ApplyGridSettings(*gdBody1);
    // Appends to the list the single-table form has just loaded, so this must follow its call. The
    // path picks the entries under gdBody1 whose Required attribute is '-1'.
    SetRequiredFields(RequiredFields +
                      ";cdsBody1:" + SettingsDocument().ListIDSuffixes("gdBody1/*[Required='-1']"));
    // Read after the settings have been loaded, so that DoAdd later restores the height in force
    // at that point.
    if (pgHead != nullptr)
        HeadPageHeight = pgHead->Height();
}

} // namespace kovi
