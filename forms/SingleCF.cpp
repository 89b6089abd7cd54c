#include "forms/SingleCF.h"

#include "controls/FDBGrid.h"
#include "controls/ToolBarPictures.h"
#include "datalayer/AuditFields.h"
#include "datalayer/SingleCD.h"
#include "forms/DataImport.h"
#include "foundation/AlertLog.h"
#include "foundation/LibVCLs.h"
#include "platform/core/StringUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/PageControl.h"

namespace kovi {

using platform::String;
using platform::TObject;
using platform::Variant;

KOVI_REGISTER_CLASS(TfrmSingle);

namespace {

// The start modes this level carries out (the host's actions turned into start modes).
namespace StartModes {
inline constexpr int Add = 1, Edit = 3, Print = 5, AddWithValues = 7, EditWithValues = 8,
                     NoUserSettings = 10, Import = 11;
} // namespace StartModes

String MessageOf(const std::exception& error) {
    const auto* const exception = dynamic_cast<const platform::Exception*>(&error);
    return exception != nullptr ? exception->Message : String(error.what());
}

} // namespace

TfrmSingle::TfrmSingle(platform::TComponent* owner)
    : TfrmBase(owner), attachmentKeys_(std::make_unique<platform::TStringList>()) {
    attachmentKeys_->SetSorted(true);
    CreateCommandComponents();
    OnCreate = platform::TNotifyEvent(this, &TfrmSingle::FormCreate);
    OnShow = platform::TNotifyEvent(this, &TfrmSingle::FormShow);
}

TfrmSingle::~TfrmSingle() = default;

TdmSingle* TfrmSingle::SingleDataModule() const {
    return dynamic_cast<TdmSingle*>(BaseDataModule());
}

void TfrmSingle::DescribeClass(platform::TClassBuilder<TfrmSingle>& c) {
    c.Method("FormCreate", &TfrmSingle::FormCreate);
    c.Method("FormShow", &TfrmSingle::FormShow);
    DescribeCommands(c);
}

// --- Creation --------------------------------------------------------------------------------

platform::TToolButton* TfrmSingle::AddStartUpButton(const char* name, int imageIndex,
                                                    platform::TControl* after,
                                                    void (TfrmSingle::*handler)(TObject*)) {
    auto* const button = platform::NewComponent<platform::TToolButton>(this);
    button->SetName(name);
    button->SetShowHint(true);
    button->SetImageIndex(imageIndex);
    button->OnClick = platform::TNotifyEvent(this, handler);
    // The tool bar orders its buttons by Left: just right of the one before.
    button->SetLeft(after != nullptr ? after->Left() + 1 : ToolBar1->Width());
    button->SetParent(ToolBar1);
    return button;
}

void TfrmSingle::FormCreate(TObject* sender) {
    // The buttons come after the first group of the tool bar (add to print): the colour filter
    // belongs with the query, the calculator beside it. Their pictures follow the base form's.
    platform::TToolButton* firstSeparator = nullptr;
    for (int i = 0; i < ToolBar1->ButtonCount() && firstSeparator == nullptr; ++i)
        if (ToolBar1->Buttons(i)->IsSeparator())
            firstSeparator = ToolBar1->Buttons(i);
    const int firstImage = AddSingleFormToolPictures(ImageList1());
    btnColorQuery = AddStartUpButton("btnColorQuery", firstImage + ColorFilterToolImageOffset,
                                     firstSeparator, &TfrmSingle::btnColorQueryClick);
    btnColorQuery->SetStyle(platform::tbsDropDown);
    btnCalc = AddStartUpButton("btnCalc", firstImage + CalculatorToolImageOffset, btnColorQuery,
                               &TfrmSingle::btnCalcClick);
    // Shown once a show finds colour rules to filter by.
    btnColorQuery->SetVisible(false);
    TfrmBase::FormCreate(sender);
}

// --- Initialization --------------------------------------------------------------------------

void TfrmSingle::ReadClientConfig() {
    TfrmBase::ReadClientConfig();
    AttachmentsOn = false;
    BrowseSortEnabled = true;
    if (gdHead != nullptr) {
        platform::TwwDBGridOptions options = gdHead->Options();
        options.Exclude(platform::dgMultiSelect);
        gdHead->SetOptions(options);
    }
}

void TfrmSingle::LoadUserRights() {
    TfrmBase::LoadUserRights();
    if (pgHead != nullptr && pgHead->PageCount() > 0)
        pgHead->SetActivePageIndex(0);
    ComputePageLastControls();
    if (BaseDataModule() == nullptr)
        return;
    udfTriggers_ = LoadUDFTriggers(GetProgramID(), "Z01");
    SetupUDFFields();
}

std::unique_ptr<TUDFFields> TfrmSingle::LoadUDFTriggers(const String& /*Program*/,
                                                        const String& /*SetCode*/) {
    return nullptr;
}

void TfrmSingle::AfterStartSetup() {
    TfrmBase::AfterStartSetup();
    if (BaseDataModule() == nullptr)
        return;
    CollectRequiredCombos();
    InitQueryDialog();
    if (tbsUDF != nullptr)
        tbsUDF->SetTabVisible(false);
    IsColorManage = GetUserOption("InputSettings003", "IsColorManage", false);
    FastInputEnabled = GetUserOption("InputSettings004", "FastInputEnabled", true);
}

void TfrmSingle::LoadUserSettings() {
    TfrmBase::LoadUserSettings();
    if (gdHead != nullptr)
        ApplyGridSettings(*gdHead);
}

// --- Showing ---------------------------------------------------------------------------------

void TfrmSingle::FormShow(TObject* sender) {
    openedByCondition_ = false;
    if (IsColorManage) {
        CreateColorRules(ReadColorRules());
        BuildColorMenu();
        hasColorFilterDialog_ = CreateColorFilterDialog();
    }
    btnColorQuery->SetVisible(IsColorManage && btnQuery->Visible() && hasColorFilterDialog_);
    TfrmRadical::FormShow(sender);
    BuildConditionMenu();
    SaveControlColors();
    if (TdmSingle* const dataModule = SingleDataModule();
        dataModule != nullptr && openedByCondition_)
        dataModule->RefreshHeadColors();
    btnColorQuery->SetHint(platform::VarToStr(
        ConvertUIText(Variant(GetLangText("TfrmSingle", "sColorFilterHint", "颜色筛选")))));
    btnCalc->SetHint(platform::VarToStr(
        ConvertUIText(Variant(GetLangText("TfrmSingle", "sCalculatorHint", "计算器")))));
    // Closing is deferred until the show is over, so the steps below still run.
    if (importDone_)
        Close();
    ReadLinkFields();
}

bool TfrmSingle::CreateColorFilterDialog() {
    return ColorRules() != nullptr && ColorRules()->GridConditionCount() > 0;
}

void TfrmSingle::AfterShowSetup() {
    TfrmBase::AfterShowSetup();
    TdmBase* const dataModule = BaseDataModule();
    if (dataModule == nullptr)
        return;
    // The host's condition is used once, on this show, whatever becomes of it.
    const String condition = HostCondition;
    const bool documentSettled = condition.empty() || StartMode == StartModes::Import ||
                                 OpenWithHostCondition(*dataModule, condition);
    InitQueryDialog();
    BeforeStartMode();
    HostCondition.clear();
    if (documentSettled)
        RunStartMode();
    if (StartMode != StartModes::NoUserSettings)
        SetUDFHints();
    if (StartMode == StartModes::Import && !condition.empty() && StartModeAllowed(FunctionBit::Add))
        ImportDocuments(condition);
}

bool TfrmSingle::OpenWithHostCondition(TdmBase& dataModule, const String& condition) {
    // Reopening the head, as adding does, would throw away a document in hand: the user decides
    // first, and a document kept leaves the show without the condition and the start mode.
    if (!SettlePendingDocument())
        return false;
    openedByCondition_ = true;
    String failure;
    bool opened = false;
    try {
        opened = OpenMain(dataModule.cdsMain, condition, String(), &failure);
    } catch (const std::exception& error) {
        failure = MessageOf(error);
    }
    if (!opened) {
        HostCondition.clear();
        if (failure.empty())
            failure = "The head could not be opened with the condition " + condition;
        WriteAlertLog("Class BaseCF-476", failure, "D");
        throw platform::Exception(failure);
    }
    return true;
}

bool TfrmSingle::StartModeAllowed(std::uint16_t functionBit) {
    if (CommandAllowed(functionBit))
        return true;
    Brokers().ShowMsg("E", "000004");
    return false;
}

void TfrmSingle::RunStartMode() {
    switch (StartMode) {
    case StartModes::Add:
        if (StartModeAllowed(FunctionBit::Add))
            DoAdd(true);
        break;
    case StartModes::Edit:
        if (StartModeAllowed(FunctionBit::Edit))
            DoEdit();
        break;
    case StartModes::Print:
        if (StartModeAllowed(FunctionBit::Print)) {
            PreviewOnPrint = false;
            DoPrint();
        }
        break;
    case StartModes::AddWithValues:
        if (StartModeAllowed(FunctionBit::Add))
            AddWithValues(StartParam);
        break;
    case StartModes::EditWithValues:
        if (StartModeAllowed(FunctionBit::Edit))
            EditWithValues(StartParam);
        break;
    default:
        break;
    }
}

// --- Values passed by the host ---------------------------------------------------------------

void TfrmSingle::AddWithValues(const Variant& Values) {
    TdmSingle* const dataModule = SingleDataModule();
    if (dataModule == nullptr)
        return;
    dataModule->ExternalValues = Values;
    // Only the document of the host's values closes the form when saved, not one in hand that
    // adding asks about first.
    if (DoAdd(true))
        CloseAfterSave = true;
}

void TfrmSingle::EditWithValues(const Variant& Values) {
    TdmSingle* const dataModule = SingleDataModule();
    if (dataModule == nullptr)
        return;
    dataModule->ExternalValues = Values;
    // The values are what the host edits with: they go into the record being edited, as they
    // go into a new one when adding.
    if (DoEdit()) {
        CloseAfterSave = true;
        dataModule->ApplyExternalValues();
    }
}

// --- Import ------------------------------------------------------------------------------------

void TfrmSingle::ImportDocuments(const String& Text) {
    if (Text.empty())
        return;
    // Each saved document is followed by the next one of the text, not by a new empty one.
    IsKeepOnAdd = false;
    int saved = 0;
    FormResult = Variant(saved);
    try {
        const TDataImportText import(Text);
        for (int i = 0; i < import.DocumentCount(); ++i) {
            ImportDocument(import.Document(i));
            FormResult = Variant(++saved);
        }
    } catch (const std::exception& error) {
        // What failed is shown and logged; the documents saved before it stay on the server, and
        // the document that failed is given up so that the form closes without asking.
        const String failure = MessageOf(error);
        WriteAlertLog(GetProgramID(), "Single-Import: " + failure, "D");
        if (!failure.empty())
            Brokers().ShowMsg("E", "000032", {Variant(failure)});
        if (Mode() != DocumentMode::Browse)
            DoCancel(false);
    }
    importDone_ = true;
}

void TfrmSingle::ImportDocument(const TImportedDocument& document) {
    TdmBase* const dataModule = BaseDataModule();
    if (dataModule == nullptr)
        throw EDataImportError("The form has no data module to import into");
    platform::TClientDataSet* const body =
        document.BodyRows.empty()
            ? nullptr
            : dynamic_cast<platform::TClientDataSet*>(dataModule->FindComponent("cdsBody1"));
    if (!document.BodyRows.empty() && body == nullptr)
        throw EDataImportError("The import text has body rows, but the form has no body");
    if (!DoAdd(true))
        throw EDataImportError("No new document could be started for the import");
    // The audit fields keep their stamps: an import text does not say who made a document.
    const auto write = [](platform::TDataSet& dataSet, const std::vector<TImportedField>& fields) {
        for (const TImportedField& field : fields)
            if (!IsAuditField(field.Name))
                SetFieldText(dataSet.FieldByName(field.Name), field.Text);
    };
    write(*dataModule->cdsMain, document.Head);
    for (const std::vector<TImportedField>& row : document.BodyRows) {
        body->Append();
        write(*body, row);
        body->Post();
    }
    if (!DoSave())
        // The save has told the user why.
        throw EDataImportError(String());
}

} // namespace kovi
