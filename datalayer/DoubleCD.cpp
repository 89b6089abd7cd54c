/*
 * Keeps a document made of a head record (cdsMain) and its body rows (cdsBody1), on top of what
 * TdmSingle does for the head. Opening the document reads the body keys and opens the body, whose
 * AfterOpen event refreshes BodyClone, a second cursor used for numbering, duplicate checks and
 * the check before saving. Rows added under a head still being inserted carry placeholder keys;
 * PropagateHeadKeys must replace them before ApplyDataSet, which refuses to save while one
 * remains. Posting or deleting a body row can put the head into edit mode. Sorting, rights checks
 * and record counts work on the same two data sets.
 */
#include "datalayer/DoubleCD.h"

#include "datalayer/BodyRows.h"
#include "datalayer/BrokersOwner.h"
#include "datalayer/DataSetRoutines.h"
#include "datalayer/MT_Doc.h"
#include "foundation/AlertLog.h"
#include "foundation/LibStrs.h"
#include "foundation/LibVCLs.h"
#include "platform/core/StringUtils.h"
#include "platform/grids/DBGrid.h"
#include "platform/ui/StatusBar.h"

namespace kovi {

using platform::String;
using platform::TClientDataSet;
using platform::TDataSet;
using platform::TDataSetState;
using platform::TField;
using platform::Variant;

KOVI_REGISTER_CLASS(TdmDouble);

namespace {

constexpr const char* LangClass = "TdmDouble";
constexpr const char* BodyColorFieldName = "qryBodyColor";

// The field an entry of a key list names: trimmed and cut at its first blank (an entry may be
// followed by a sort word).
String KeyEntryField(const String& entry) {
    // Without a blank, find gives npos and substr returns the whole text. " A01 DESC" gives "A01",
    // and "A01" stays "A01".
    const String trimmed = platform::Trim(entry);
    return trimmed.substr(0, trimmed.find(' '));
}

// The list order is kept, because CopyHeadKeys pairs head and body keys by position.
std::vector<String> KeyEntryFields(const String& list) {
    std::vector<String> names;
    for (const String& entry : platform::SplitText(list, ','))
        names.push_back(KeyEntryField(entry));
    return names;
}

bool IsEditing(const TDataSet& dataSet) {
    return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

} // namespace

TdmDouble::TdmDouble(platform::TComponent* owner)
    : TdmSingle(owner), cdsBody1(platform::NewComponent<platform::TwwClientDataSet>(this)),
      dsBody1(platform::NewComponent<platform::TwwDataSource>(this)),
      cdsBodyColor(platform::NewComponent<platform::TwwClientDataSet>(this)),
      dsBodyColor(platform::NewComponent<platform::TwwDataSource>(this)),
      BodyClone(platform::MakeObject<platform::TwwClientDataSet>()),
      doubleOwner_(dynamic_cast<IDoubleDocumentOwner*>(owner)) {
    // An owner without the interface is replaced by the default object, so the code below can call
    // DoubleOwner() without a null test.
    if (!doubleOwner_)
        doubleOwner_ = &defaultDoubleOwner_;
    cdsBody1->SetName("cdsBody1");
    cdsBody1->SetValidateWithMask(true);
    cdsBody1->AfterOpen = platform::TDataSetNotifyEvent(this, &TdmDouble::cdsBody1AfterOpen);
    cdsBody1->AfterEdit = platform::TDataSetNotifyEvent(this, &TdmDouble::cdsBody1AfterEdit);
    cdsBody1->BeforePost = platform::TDataSetNotifyEvent(this, &TdmDouble::cdsBody1BeforePost);
    cdsBody1->AfterPost = platform::TDataSetNotifyEvent(this, &TdmDouble::cdsBody1AfterPost);
    cdsBody1->AfterDelete = platform::TDataSetNotifyEvent(this, &TdmDouble::cdsBody1AfterDelete);
    cdsBody1->AfterScroll = platform::TDataSetNotifyEvent(this, &TdmDouble::cdsBody1AfterScroll);
    cdsBody1->OnNewRecord = platform::TDataSetNotifyEvent(this, &TdmDouble::cdsBody1NewRecord);
    cdsBody1->OnReconcileError =
        platform::TReconcileErrorEvent(this, &TdmDouble::cdsBody1ReconcileError);
    dsBody1->SetName("dsBody1");
    dsBody1->SetDataSet(cdsBody1);
    dsBody1->OnDataChange = platform::TDataChangeEvent(this, &TdmDouble::dsBody1DataChange);
    cdsBodyColor->SetName("cdsBodyColor");
    cdsBodyColor->SetValidateWithMask(true);
    dsBodyColor->SetName("dsBodyColor");
    // These assignments take the place of handlers set earlier on cdsMain. The base scroll and
    // create handlers therefore run only because the overriding methods here call them.
    cdsMain->AfterPost = platform::TDataSetNotifyEvent(this, &TdmDouble::cdsMainAfterPost);
    cdsMain->AfterScroll = platform::TDataSetNotifyEvent(this, &TdmDouble::cdsMainAfterScroll);
    OnCreate = platform::TNotifyEvent(this, &TdmDouble::DataModuleCreate);
    // While no body keys are known this just sets the flag; SetBodyKeys then picks the number
    // field when the keys arrive.
    SetBodyAutoNumber(true);
}

TdmDouble::~TdmDouble() = default;

// Each handler is published under a text name. The compiler checks the pointer but not the text,
// so a renamed handler has to be changed in both.
void TdmDouble::DescribeClass(platform::TClassBuilder<TdmDouble>& c) {
    c.Method("DataModuleCreate", &TdmDouble::DataModuleCreate);
    c.Method("cdsMainAfterPost", &TdmDouble::cdsMainAfterPost);
    c.Method("cdsMainAfterScroll", &TdmDouble::cdsMainAfterScroll);
    c.Method("cdsBody1NewRecord", &TdmDouble::cdsBody1NewRecord);
    c.Method("cdsBody1AfterEdit", &TdmDouble::cdsBody1AfterEdit);
    c.Method("cdsBody1BeforePost", &TdmDouble::cdsBody1BeforePost);
    c.Method("cdsBody1AfterPost", &TdmDouble::cdsBody1AfterPost);
    c.Method("cdsBody1AfterDelete", &TdmDouble::cdsBody1AfterDelete);
    c.Method("cdsBody1AfterOpen", &TdmDouble::cdsBody1AfterOpen);
    c.Method("cdsBody1AfterScroll", &TdmDouble::cdsBody1AfterScroll);
    c.Method("dsBody1DataChange", &TdmDouble::dsBody1DataChange);
    c.Method("cdsBody1ReconcileError", &TdmDouble::cdsBody1ReconcileError);
}

// Stores the order as a prefixed text that RestoreBodyOrder takes apart again; the prefixes must
// match there. An index name wins over index fields, and an empty text means that no order was
// set.
void TdmDouble::DataModuleCreate(platform::TObject* sender) {
    // The program's data module has given the body its order by now.
    if (!cdsBody1->IndexName().empty())
        BodyInitialOrder = "IndexName=" + cdsBody1->IndexName();
    else if (!cdsBody1->IndexFieldNames().empty())
        BodyInitialOrder = "IndexFieldNames=" + cdsBody1->IndexFieldNames();
    else
        BodyInitialOrder.clear();
    TdmSingle::DataModuleCreate(sender);
}

// ---- Keys and numbering ----------------------------------------------------------------------

void TdmDouble::SetBodyKeys(const String& keys) {
    if (keys == BodyKeyFields)
        return;
    BodyKeyFields = keys;
    // The number field is the last body key: "A,B,C" gives C. A number field that is already set
    // stays, even when the keys change.
    if (BodyAutoNumber && BodyNumberField.empty())
        BodyNumberField = KeyEntryField(GetToken(keys, ",", CountFields(keys, ",")));
}

void TdmDouble::SetBodyAutoNumber(bool on) {
    if (on == BodyAutoNumber)
        return;
    // Switching off forgets the number field. Switching on again takes the last body key, so a
    // field chosen otherwise does not survive the change.
    BodyAutoNumber = on;
    BodyNumberField.clear();
    if (on && !BodyKeyFields.empty())
        BodyNumberField =
            KeyEntryField(GetToken(BodyKeyFields, ",", CountFields(BodyKeyFields, ",")));
}

// Drops the last key, which is the row's own number, and leaves those shared with the head:
// "A,B,C" gives A and B. The empty test is needed because pop_back on an empty vector is
// undefined.
std::vector<String> TdmDouble::HeadKeyPartOfBodyKeys() const {
    std::vector<String> names = KeyEntryFields(BodyKeyFields);
    if (!names.empty())
        names.pop_back();
    return names;
}

// Turns a failed search for a number into an exception, so a new row does not go on without one.
// The message names the field and its size, which limits how high the numbers can go.
void TdmDouble::NextBodyNumber(TDataSet* clone, const String& fieldName, String& number) {
    if (NextSequenceNumber(clone, fieldName, number))
        return;
    const TField* field = clone->FieldByName(fieldName);
    throw platform::EDatabaseError(OwnerForm().GetLangText(LangClass, "sNoNextNumber",
                                                           "单身序号已用尽，不能再新增单身资料：") +
                                   field->DisplayLabel() + " (" + std::to_string(field->Size()) +
                                   ")");
}

void TdmDouble::CopyHeadKeys() {
    const std::vector<String> headKeys = KeyEntryFields(KeyFields);
    const std::vector<String> bodyKeys = KeyEntryFields(BodyKeyFields);
    // Pairs keys by position up to the shorter list. With head keys "A,B" and body keys "C,D,E", C
    // takes A, D takes B, and E, the row number, is untouched. A pair with an unknown field is
    // skipped.
    for (std::size_t i = 0; i < headKeys.size() && i < bodyKeys.size(); ++i) {
        const TField* head = cdsMain->FindField(headKeys[i]);
        TField* body = cdsBody1->FindField(bodyKeys[i]);
        if (!head || !body)
            continue;
        // Edit is called only from browse mode: a row being inserted must stay in insert mode, and
        // a row already in edit needs no second call.
        if (cdsBody1->State() == TDataSetState::dsBrowse)
            cdsBody1->Edit();
        body->SetValue(head->Value());
        // A text cut to the body field would tie the row to another document.
        if (body->AsString() != head->AsString())
            throw platform::EDatabaseError("The head key " + head->FieldName() + " \"" +
                                           head->AsString() + "\" does not fit the body field " +
                                           body->FieldName());
    }
}

// Looks at text fields only, since InitNewBodyRow writes the placeholder only into those. One
// matching key is enough.
bool TdmDouble::HoldsPlaceholderKeys(const TDataSet& row) const {
    const String placeholder = BodyKeyPlaceholder;
    for (const String& name : HeadKeyPartOfBodyKeys()) {
        const TField* field = row.FindField(name);
        if (!field || field->DataType() != platform::TFieldType::ftString)
            continue;
        // The placeholder as the field holds it: cut to its size.
        const std::size_t size =
            field->Size() > 0 ? static_cast<std::size_t>(field->Size()) : placeholder.size();
        if (field->AsString() == placeholder.substr(0, size))
            return true;
    }
    return false;
}

// Fills a fresh row in a fixed order: keys, number, values mapped from the head, then the defaults
// and rules for user fields. Later steps can thus build on, or overwrite, what earlier ones wrote.
void TdmDouble::InitNewBodyRow() {
    if (cdsMain->State() == TDataSetState::dsInsert) {
        // The head's keys are not known yet: PropagateHeadKeys writes them when it is saved.
        for (const String& name : HeadKeyPartOfBodyKeys()) {
            TField* field = cdsBody1->FindField(name);
            if (field && field->DataType() == platform::TFieldType::ftString)
                SetFieldText(field, BodyKeyPlaceholder);
        }
    } else {
        CopyHeadKeys();
    }
    String number;
    // The number is sought in BodyClone, so cdsBody1 is not moved off the row being inserted. If
    // the number comes back empty the field is left alone.
    NextBodyNumber(BodyClone.get(), BodyNumberField, number);
    if (TField* field = cdsBody1->FindField(BodyNumberField); field && !number.empty())
        SetFieldText(field, number);
    CopyMappedHeadFields();
    if (TMT_Doc* settings = SingleOwner().FetchedSettingsDocument()) {
        if (platform::TwwDBGrid* grid = DoubleOwner().BodyGrid())
            settings->ApplyUDFComboDefaults(*grid);
    }
    if (const auto rules = SingleOwner().LoadUDFRules(OwnerForm().GetProgramID(), "Z01D", "ALL"))
        AssignUDFValues(cdsBody1, *rules);
}

// Reads entries such as "A->B, C->D", head field on the left and body field on the right. Blank
// entries are skipped, but a missing arrow or an unknown field name raises an error, unlike in
// CopyHeadKeys, where unknown fields are passed over.
void TdmDouble::CopyMappedHeadFields() {
    for (const String& entry : platform::SplitText(HeadToBodyMap, ',')) {
        if (platform::Trim(entry).empty())
            continue;
        const std::size_t arrow = entry.find("->");
        if (arrow == String::npos)
            throw platform::EDatabaseError("The head-to-body entry \"" + entry +
                                           "\" has no \"->\"");
        const TField* head = cdsMain->FieldByName(platform::Trim(entry.substr(0, arrow)));
        TField* body = cdsBody1->FieldByName(platform::Trim(entry.substr(arrow + 2)));
        // Equal texts are left alone so that an unchanged row is not put into edit mode; posting
        // it would also mark the head as modified.
        if (head->AsString() == body->AsString())
            continue;
        if (cdsBody1->State() == TDataSetState::dsBrowse)
            cdsBody1->Edit();
        SetFieldText(body, head->AsString());
    }
}

// The search runs on the clone, so the row the user is editing stays current in cdsBody1.
bool TdmDouble::IsDuplicateBodyKey(TField* field, const String& keys) {
    return HasDuplicateKey(BodyClone.get(), field, keys);
}

bool TdmDouble::RecloneBody() {
    return CloneBody(cdsBody1, BodyClone.get());
}

// ---- Saving ----------------------------------------------------------------------------------

void TdmDouble::PropagateHeadKeys() {
    if (!cdsBody1->Active() || cdsBody1->IsEmpty())
        return;
    // Settles a pending row edit before the walk, since moving to another record would otherwise
    // post it midway. An error here leaves the method before a key is written.
    cdsBody1->CheckBrowseMode();
    String failure;
    {
        const TControlsDisabled disabled(*cdsBody1);
        const TSourceEventsSuspension suspended(dsBody1);
        const platform::TBookmark current = cdsBody1->GetBookmark();
        // Visited by bookmark: writing the keys may move a row in the body's order.
        std::vector<platform::TBookmark> rows;
        // First pass collects the positions, second pass writes. Walking and writing in one loop
        // could skip a row or meet it twice once its new key moves it.
        for (cdsBody1->First(); !cdsBody1->Eof(); cdsBody1->Next())
            rows.push_back(cdsBody1->GetBookmark());
        for (const platform::TBookmark& row : rows) {
            try {
                cdsBody1->GotoBookmark(row);
                CopyHeadKeys();
                // Posts the row inside the try, so a refused post is handled like a key that does
                // not fit.
                cdsBody1->CheckBrowseMode();
            } catch (const platform::Exception& error) {
                // The row keeps what it held; the walk goes on, and the save fails below.
                cdsBody1->Cancel();
                // Only the first failure is reported. If row 2 of 3 fails, rows 1 and 3 still get
                // their keys and the message names the number of row 2.
                if (failure.empty()) {
                    const TField* number = cdsBody1->FindField(BodyNumberField);
                    failure = (number ? number->DisplayLabel() + " " + number->AsString() + ": "
                                      : String()) +
                              error.Message;
                }
            }
        }
        // The former row is made current again only if its bookmark still points to a record.
        if (cdsBody1->BookmarkValid(current))
            cdsBody1->GotoBookmark(current);
    }
    // Thrown after the inner block has ended, so controls and source events are already back when
    // the caller sees the error.
    if (!failure.empty())
        throw platform::EDatabaseError(
            OwnerForm().GetLangText(LangClass, "sHeadKeysNotWritten",
                                    "单头的键值无法写入单身资料，未保存：") +
            failure);
}

// Last check before saving: one body row that still holds a placeholder key stops the save with an
// exception. The walk uses BodyClone, so the visible body row does not change. Data sets other
// than head and body go straight to the base method.
bool TdmDouble::ApplyDataSet(TClientDataSet* dataSet) {
    // The body applies through the head: either way its lines go with this save.
    if ((dataSet == cdsMain || dataSet == cdsBody1) && cdsBody1->Active() && BodyClone->Active()) {
        for (BodyClone->First(); !BodyClone->Eof(); BodyClone->Next()) {
            if (HoldsPlaceholderKeys(*BodyClone))
                throw platform::EDatabaseError(OwnerForm().GetLangText(
                    LangClass, "sBodyKeysMissing", "单身资料尚未取得单头的键值，未保存"));
        }
    }
    return TdmSingle::ApplyDataSet(dataSet);
}

// ---- Opening ---------------------------------------------------------------------------------

bool TdmDouble::OpenDocument() {
    if (!TdmSingle::OpenDocument())
        return false;
    // The keys must be set before the body opens, because new rows and the default order depend on
    // them. Opening fires cdsBody1AfterOpen, which sets up the clone.
    SetBodyKeys(Brokers()->GetServerData("D11_KEY"));
    cdsBody1->Open();
    try {
        // The cast gives null when the field is missing or is not a nested data set, and then the
        // colour set is left alone.
        if (auto* colors = dynamic_cast<platform::TDataSetField*>(
                cdsMainColor->FindField(BodyColorFieldName))) {
            // A data set has to be closed before its nested field changes; when the field is the
            // same object the binding is kept.
            if (cdsBodyColor->DataSetField() != colors) {
                cdsBodyColor->Close();
                cdsBodyColor->SetDataSetField(colors);
            }
            cdsBodyColor->Open();
        }
    } catch (const platform::Exception&) {
        // Without colour rows the body's colour rules find nothing; the document is open.
    }
    LabelAuditFields(cdsBody1);
    return cdsBody1->Active();
}

void TdmDouble::ShowAuditColumns(bool show) {
    TdmSingle::ShowAuditColumns(show);
    ShowAuditFields(cdsBody1, show);
}

// ---- Rights ----------------------------------------------------------------------------------

bool TdmDouble::CanModify() {
    // Checks go from head to body to body details, and the first refusal ends them. Without a
    // broker object the body checks are skipped and the base answer stands.
    if (!TdmSingle::CanModify())
        return false;
    if (!Brokers())
        return true;
    String refused;
    if (!CheckBaseDataRights(cdsBody1, "D11", refused)) {
        ShowRefusedKeys(refused, "200572", "200573");
        return false;
    }
    if (Brokers()->GetServerData("F11_KEY").empty())
        return true;
    // Looks through the module's components for a data set nested in cdsBody1; the first one found
    // decides the answer.
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* detail = dynamic_cast<TClientDataSet*>(Components(i));
        if (detail && detail->DataSetField() && detail->DataSetField()->DataSet() == cdsBody1)
            return CheckBodyDetailRights(detail);
    }
    return true;
}

// A nested detail shows the records of the current body row, so the body is walked row by row and
// the detail checked at each stop. The walk ends at the first refusal, with its keys in refused. A
// closed or empty body has nothing to refuse.
bool TdmDouble::CheckBodyDetailRights(TClientDataSet* detail) {
    if (!cdsBody1->Active() || cdsBody1->IsEmpty())
        return true;
    const TControlsDisabled disabled(*cdsBody1);
    const platform::TBookmark current = cdsBody1->GetBookmark();
    bool allowed = true;
    String refused;
    for (cdsBody1->First(); allowed && !cdsBody1->Eof(); cdsBody1->Next())
        allowed = CheckBaseDataRights(detail, "F11", refused);
    if (cdsBody1->BookmarkValid(current))
        cdsBody1->GotoBookmark(current);
    if (!allowed)
        ShowRefusedKeys(refused, "200574", "200575");
    return allowed;
}

// ---- Order -----------------------------------------------------------------------------------

bool TdmDouble::RestoreBodyOrder() {
    static constexpr std::string_view ByName = "IndexName=";
    static constexpr std::string_view ByFields = "IndexFieldNames=";
    // The prefix is cut off by its length: "IndexFieldNames=A;B" loses 16 characters and leaves
    // "A;B".
    if (BodyInitialOrder.starts_with(ByName)) {
        cdsBody1->SetIndexName(BodyInitialOrder.substr(ByName.size()));
    } else if (BodyInitialOrder.starts_with(ByFields)) {
        cdsBody1->SetIndexFieldNames(BodyInitialOrder.substr(ByFields.size()));
    } else {
        // With no stored order the body is sorted by the first key after the head's. Head keys
        // "A,B" and body keys "A,B,C" give token 2 + 1 = 3, which is C.
        cdsBody1->SetIndexName({});
        cdsBody1->SetIndexFieldNames(
            KeyEntryField(GetToken(BodyKeyFields, ",", CountFields(KeyFields, ",") + 1)));
    }
    // Forgets the last sorted column, so the next title click does not continue from a sort that
    // is no longer in force.
    BodySortField = nullptr;
    return true;
}

void TdmDouble::SortBodyByColumn(const String& fieldName) {
    if (!DoubleOwner().BodyTitleSortEnabled() || !cdsBody1->Active())
        return;
    if (ApplyTitleSort(*cdsBody1, BodySortField, BodyDefaultOrder, fieldName))
        RedisplayBodyAfterSort();
}

void TdmDouble::RedisplayBodyAfterSort() {
    try {
        const TSourceEventsSuspension headEvents(dsMain);
        const TSourceEventsSuspension bodyEvents(dsBody1);
        {
            const TControlsDisabled headDisabled(*cdsMain);
            const TControlsDisabled bodyDisabled(*cdsBody1);
            // Moving an edited head would post it; only a browsing head is moved.
            if (cdsMain->State() == TDataSetState::dsBrowse) {
                // Steps the head off its record and back. MoveBy returns how far it moved; on the
                // last record that is 0, so the step goes backwards and then forwards instead.
                if (cdsMain->MoveBy(1) != 0) {
                    cdsMain->Prior();
                } else {
                    cdsMain->Prior();
                    cdsMain->Next();
                }
            }
        }
        // Called directly because the body source, whose change event normally does this, is
        // suspended here.
        DoubleOwner().ShowBodySummary();
    } catch (const std::exception& error) {
        // An error while redisplaying is only logged; the sort itself has already been made and
        // stays.
        WriteAlertLog(OwnerForm().GetProgramID(), String("DoubleCD-1025:") + error.what(), "D");
    }
}

// ---- Record counts ---------------------------------------------------------------------------

void TdmDouble::ShowRecordCounts(const String& captionKey, const String& caption, int number,
                                 int count) {
    platform::TStatusBar* status = DoubleOwner().StatusBar();
    // Panels 2 and 3 are written below, so the bar needs at least four.
    if (!status || status->Panels()->Count() < 4)
        return;
    // Record 3 of 12 shows as "3/12"; if either number is 0 the text is "0/0", never "0/12".
    const String counts =
        number != 0 && count != 0 ? std::to_string(number) + "/" + std::to_string(count) : "0/0";
    status->Panels()->ItemAs<platform::TStatusPanel>(2)->SetText(
        OwnerForm().GetLangText(LangClass, captionKey, caption));
    status->Panels()->ItemAs<platform::TStatusPanel>(3)->SetText(
        platform::VarToStr(OwnerForm().ConvertUIText(Variant(counts))));
}

void TdmDouble::ShowBodyCounts() {
    // A closed body passes 0 as its record number, which shows as "0/0".
    ShowRecordCounts("sBodyRecCount", "单身笔数", cdsBody1->Active() ? cdsBody1->RecNo() : 0,
                     cdsBody1->RecordCount());
}

// ---- Events ----------------------------------------------------------------------------------

void TdmDouble::MarkHeadModified() {
    // A head already in edit or insert mode needs no change, and a closed one is left closed.
    if (cdsMain->State() == TDataSetState::dsBrowse)
        cdsMain->Edit();
}

void TdmDouble::cdsMainAfterPost(TDataSet* /*dataSet*/) {
    DoubleOwner().RefreshBodyUDFValues();
}

void TdmDouble::cdsMainAfterScroll(TDataSet* dataSet) {
    TdmSingle::cdsMainAfterScroll(dataSet);
    // The head's browse page takes precedence: the body counts appear only when that page is not
    // shown.
    if (DoubleOwner().HeadBrowsePageShown())
        ShowRecordCounts("sHeadRecCount", "单头笔数", cdsMain->RecNo(), RecordTotal);
    else if (DoubleOwner().BodyPageVisible())
        ShowBodyCounts();
}

void TdmDouble::cdsBody1NewRecord(TDataSet* dataSet) {
    if (!IsEditing(*cdsMain)) {
        // Rows are added only to a head being edited or inserted.
        dataSet->Cancel();
        return;
    }
    // FillNullFields comes last so that it sees which fields the stamping and the row's initial
    // values have left null.
    StampAuditFields(dataSet);
    InitNewBodyRow();
    FillNullFields(dataSet);
    // Puts the cursor in the first column after the fixed ones, but never past the last: 1 fixed
    // of 5 gives index 1, while 3 fixed of 3 gives index 2.
    if (platform::TwwDBGrid* grid = DoubleOwner().BodyGrid(); grid && grid->ColumnCount() > 0)
        grid->SetSelectedIndex(std::min(grid->FixedCols(), grid->ColumnCount() - 1));
}

void TdmDouble::cdsBody1AfterEdit(TDataSet* dataSet) {
    StampAuditFields(dataSet);
}

void TdmDouble::cdsBody1BeforePost(TDataSet* dataSet) {
    // Abort leaves by an exception, so the row is not posted and BeforeBodyEdit does not run.
    if (!OwnerForm().ValidateRequired(dataSet))
        platform::Abort();
    BeforeBodyEdit();
}

void TdmDouble::cdsBody1AfterPost(TDataSet* /*dataSet*/) {
    // A change in a row alone would leave the head in browse mode; with the flag set, the head
    // enters edit mode too. cdsBody1AfterDelete follows the same rule.
    if (MarkHeadOnBodyChange)
        MarkHeadModified();
}

void TdmDouble::cdsBody1AfterDelete(TDataSet* /*dataSet*/) {
    if (MarkHeadOnBodyChange)
        MarkHeadModified();
}

void TdmDouble::cdsBody1AfterOpen(TDataSet* /*dataSet*/) {
    // Runs at each opening of the body, so the clone follows the newly opened rows instead of the
    // former ones.
    CloneBody(cdsBody1, BodyClone.get());
}

void TdmDouble::cdsBody1AfterScroll(TDataSet* /*dataSet*/) {
    if (DoubleOwner().BodyPageVisible())
        ShowBodyCounts();
}

void TdmDouble::dsBody1DataChange(platform::TDataSource* /*sender*/, TField* /*field*/) {
    DoubleOwner().ShowBodySummary();
}

void TdmDouble::cdsBody1ReconcileError(TClientDataSet* /*dataSet*/,
                                       platform::EReconcileError& error,
                                       platform::TUpdateKind /*updateKind*/,
                                       platform::TReconcileAction& /*action*/) {
    // An owner that offers no window gives handle 0, and the message box then has no parent
    // window.
    auto* window = dynamic_cast<IBrokersOwner*>(Owner());
    platform::MessageBox(window ? window->OwnerWindowHandle() : 0,
                         platform::VarToStr(OwnerForm().ConvertUIText(Variant(error.Message))),
                         OwnerForm().GetLangText(LangClass, "sSaveError", "保存错误"),
                         platform::MB_OK | platform::MB_ICONERROR);
    WriteAlertLog("保存失败", "Context :" + error.Context, "D");
    WriteAlertLog("保存失败", "PreviousError :" + std::to_string(error.PreviousError), "D");
    // The proposed action stays: the row is skipped and its change kept for the next save.
}

} // namespace kovi
