/*
 * Runs a document form on top of a TdmBase data module: it builds the menu, tool bar and status
 * bar and carries out add, edit, delete, cancel and requery on the head data set cdsMain. The
 * granted rights, the host's FunctionMask, the ExPower text and mode_ meet in UpdateControls,
 * which enables the commands, and in CommandAllowed, which the commands ask again before they act.
 * Rights flow from LoadUserRights through RecordChanged and ApplyRights to UpdateControls. Mode
 * changes take the path SetMode, SetStatus, UpdateControls. Head queries pass through OpenMain,
 * which remembers their texts and opens the colour rows alongside.
 */
#include "forms/BaseCF.h"

#include "controls/ToolBarPictures.h"
#include "datalayer/BaseCD.h"
#include "datalayer/DataSetRoutines.h"
#include "datalayer/GridLayouts.h"
#include "datalayer/MT_Doc.h"
#include "foundation/AlertLog.h"
#include "foundation/LibStrs.h"
#include "platform/com/OleObject.h"
#include "platform/core/Rtti.h"
#include "platform/core/StringUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/grids/DBCombos.h"
#include "platform/grids/DBGrid.h"
#include "platform/remote/SocketConnection.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/xml/XmlDocument.h"

namespace kovi {

using platform::String;
using platform::TClientDataSet;
using platform::TDataSetState;
using platform::TModalResult;
using platform::TObject;
using platform::TShiftState;
using platform::Word;

KOVI_REGISTER_CLASS(TfrmBase);

namespace {

// The components each function governs: their Enabled never outlives a cleared mask bit.
struct TFunctionComponents {
    std::uint16_t Bit;
    const char* Button;
    const char* MenuItem;
};
// Confirm, Unconfirm and Invalidate have no row here. For them MaskBitOf answers 0, and
// CommandAllowed decides by the mask and the user's right without asking ExPower.
constexpr TFunctionComponents FunctionComponents[] = {
    {FunctionBit::Add, "btnAdd", "miAdd"},       {FunctionBit::Query, "btnQuery", "miQuery"},
    {FunctionBit::Edit, "btnEdit", "miEdit"},    {FunctionBit::Delete, "btnDelete", "miDelete"},
    {FunctionBit::Print, "btnPrint", "miPrint"},
};

// One entry of the extra rights text: "component=Y" enables, any other value disables.
struct TExtraRight {
    String Name;
    bool Enabled;
};

// The entries of an extra rights text ("name=value" separated by ";"), without the empty and
// nameless ones, in their order.
std::vector<TExtraRight> ExtraRightsOf(const String& text) {
    std::vector<TExtraRight> rights;
    for (const String& entry : platform::SplitText(text, ';')) {
        // An entry without "=" has equals at npos, so the whole entry becomes the name and the
        // right counts as disabled. "btnAdd=Y;btnEdit=N;btnPrint" gives btnAdd enabled and the
        // other two disabled. The value is compared exactly: "y" or " Y" also disables.
        const std::size_t equals = entry.find('=');
        String name = platform::Trim(entry.substr(0, equals));
        if (!name.empty())
            rights.push_back(
                {std::move(name), equals != String::npos && entry.substr(equals + 1) == "Y"});
    }
    return rights;
}

bool Editing(const TDataSet& dataSet) {
    return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

// Active is tested first, so a closed data set counts as having no records and IsEmpty is not
// asked of it.
bool HasRecords(const TClientDataSet& dataSet) {
    return dataSet.Active() && !dataSet.IsEmpty();
}

} // namespace

TfrmBase::TfrmBase(platform::TComponent* owner)
    : TfrmRadical(owner), imageList_(std::make_unique<platform::TImageList>(18, 18)) {
    AddDocumentToolPictures(*imageList_);
    OnCreate = platform::TNotifyEvent(this, &TfrmBase::FormCreate);
    OnClose = platform::TCloseEvent(this, &TfrmBase::FormClose);
    OnCloseQuery = platform::TCloseQueryEvent(this, &TfrmBase::FormCloseQuery);
    OnKeyDown = platform::TKeyEvent(this, &TfrmBase::FormKeyDown);
    // With key preview the form's OnKeyDown sees a key before the focused control does, which lets
    // FormKeyDown handle Escape wherever the focus is.
    SetKeyPreview(true);
    // The menu has to be built before the tool bar: BuildToolBar passes miAdd, miQuery and the
    // other items to AddToolButton, which copies their OnClick.
    BuildMenu();
    BuildToolBar();

    Status = platform::NewComponent<platform::TStatusBar>(this);
    Status->SetName("Status");
    Status->SetParent(this);
    Status->SetAlign(platform::alBottom);
    // Panels are addressed by index elsewhere: 0 shows the mode (SetStatus), 2 the caption of the
    // record count, 3 the position and total (RecordChanged). LoadUserRights writes the server
    // address into whichever panel is last, so a panel inserted or appended here shifts those
    // targets.
    constexpr int panelWidths[] = {60, 200, 60, 80, 150};
    for (const int width : panelWidths)
        Status->Panels()->AddItem<platform::TStatusPanel>()->SetWidth(width);
    Status->Panels()->ItemAs<platform::TStatusPanel>(0)->SetText("浏览");
    Status->Panels()->ItemAs<platform::TStatusPanel>(2)->SetText("单据笔数");
    Status->Panels()->ItemAs<platform::TStatusPanel>(3)->SetText("0/0");
}

TfrmBase::~TfrmBase() = default;

// Registers the handlers under text names. The strings are independent of the C++ identifiers, so
// a renamed method needs its string looked at as well.
void TfrmBase::DescribeClass(platform::TClassBuilder<TfrmBase>& c) {
    c.Method("FormCreate", &TfrmBase::FormCreate);
    c.Method("FormClose", &TfrmBase::FormClose);
    c.Method("FormCloseQuery", &TfrmBase::FormCloseQuery);
    c.Method("FormKeyDown", &TfrmBase::FormKeyDown);
    c.Method("miAddClick", &TfrmBase::miAddClick);
    c.Method("miQueryClick", &TfrmBase::miQueryClick);
    c.Method("miEditClick", &TfrmBase::miEditClick);
    c.Method("miDeleteClick", &TfrmBase::miDeleteClick);
    c.Method("miViewItemClick", &TfrmBase::miViewItemClick);
    c.Method("miFirstClick", &TfrmBase::miFirstClick);
    c.Method("miPriorClick", &TfrmBase::miPriorClick);
    c.Method("miNextClick", &TfrmBase::miNextClick);
    c.Method("miLastClick", &TfrmBase::miLastClick);
    c.Method("NGClick", &TfrmBase::NGClick);
    c.Method("MenuItem11Click", &TfrmBase::MenuItem11Click);
    c.Method("miToolBarClick", &TfrmBase::miToolBarClick);
    c.Method("miManagerClick", &TfrmBase::miManagerClick);
    c.Method("miExitClick", &TfrmBase::miExitClick);
    c.Method("DateFieldDBComboDlgExit", &TfrmBase::DateFieldDBComboDlgExit);
}

// --- Components ------------------------------------------------------------------------------

platform::TMenuItem* TfrmBase::AddMenuItem(platform::TMenuItem* parent, const char* name,
                                           const char* caption, platform::TShortCut shortCut,
                                           void (TfrmBase::*handler)(TObject*)) {
    auto* const item = platform::NewComponent<platform::TMenuItem>(this);
    // The name is more than a label: ApplyExtraRights finds the component by it, and
    // FunctionComponents ties it to a mask bit. Renaming an item detaches both.
    item->SetName(name);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    // Top-level captions, separators and mnSearch pass null and keep an unassigned OnClick.
    if (handler != nullptr)
        item->OnClick = platform::TNotifyEvent(this, handler);
    parent->Add(item);
    return item;
}

void TfrmBase::BuildMenu() {
    using platform::ShortCut;
    using platform::ssCtrl;
    MainMenu = platform::NewComponent<platform::TMainMenu>(this);
    MainMenu->SetName("MainMenu");
    MainMenu->SetOwnerDraw(true);
    MainMenu->SetImages(imageList_.get());
    platform::TMenuItem* const root = MainMenu->Items();
    const TShiftState ctrl{ssCtrl};

    MenuItem1 = AddMenuItem(root, "MenuItem1", "资料(&D)", 0, nullptr);
    MenuItem1->SetGroupIndex(11);
    miAdd = AddMenuItem(MenuItem1, "miAdd", "新增(&A)", ShortCut(platform::VK_F5, {}),
                        &TfrmBase::miAddClick);
    miQuery = AddMenuItem(MenuItem1, "miQuery", "查询(&Q)", ShortCut(platform::VK_F6, {}),
                          &TfrmBase::miQueryClick);
    miEdit = AddMenuItem(MenuItem1, "miEdit", "更改(&E)", ShortCut(platform::VK_F7, {}),
                         &TfrmBase::miEditClick);
    miDelete = AddMenuItem(MenuItem1, "miDelete", "删除(&D)", ShortCut(platform::VK_F8, {}),
                           &TfrmBase::miDeleteClick);
    miViewItem = AddMenuItem(MenuItem1, "miViewItem", "查看文档(&V)",
                             ShortCut(platform::VK_F10, {}), &TfrmBase::miViewItemClick);
    // Stays hidden until UpdateControls finds a head record and a DocumentLinkField.
    miViewItem->SetVisible(false);
    AddMenuItem(MenuItem1, "N1", "-", 0, nullptr);
    miFirst = AddMenuItem(MenuItem1, "miFirst", "第一个(&F)", ShortCut('H', ctrl),
                          &TfrmBase::miFirstClick);
    miPrior = AddMenuItem(MenuItem1, "miPrior", "上一个(&P)", 0, &TfrmBase::miPriorClick);
    miNext = AddMenuItem(MenuItem1, "miNext", "下一个(&N)", 0, &TfrmBase::miNextClick);
    miLast = AddMenuItem(MenuItem1, "miLast", "最后一个(&L)", ShortCut('E', ctrl),
                         &TfrmBase::miLastClick);
    AddMenuItem(MenuItem1, "N2", "-", 0, nullptr);
    NG = AddMenuItem(MenuItem1, "NG", "保存视图(&G)", 0, &TfrmBase::NGClick);

    MenuItem11 = AddMenuItem(root, "MenuItem11", "功能(&F)", 0, &TfrmBase::MenuItem11Click);
    MenuItem11->SetGroupIndex(12);
    miToolBar = AddMenuItem(MenuItem11, "miToolBar", "工具栏(&S)", ShortCut('S', ctrl),
                            &TfrmBase::miToolBarClick);
    miToolBar->SetChecked(true);
    miManager = AddMenuItem(MenuItem11, "miManager", "管理字段(&M)", ShortCut('M', ctrl),
                            &TfrmBase::miManagerClick);
    mnSearch = AddMenuItem(MenuItem11, "mnSearch", "快速定位(&F)", ShortCut('F', ctrl), nullptr);

    MenuItem16 = AddMenuItem(root, "MenuItem16", "退出(&X)", 0, nullptr);
    MenuItem16->SetGroupIndex(100);
    miExit = AddMenuItem(MenuItem16, "miExit", "退出(&X)", 0, &TfrmBase::miExitClick);
    SetMenu(MainMenu);
}

platform::TToolButton* TfrmBase::AddToolButton(const char* name, const char* hint, int imageIndex,
                                               platform::TMenuItem* item) {
    auto* const button = platform::NewComponent<platform::TToolButton>(this);
    button->SetName(name);
    button->SetHint(hint);
    button->SetShowHint(true);
    button->SetImageIndex(imageIndex);
    // Left is set to the bar's width before the parent is assigned, so the bar takes the button in
    // behind those it already has. The order of calls in BuildToolBar is therefore the order on
    // screen.
    button->SetLeft(ToolBar1->Width());
    button->SetParent(ToolBar1);
    // The event is copied, not linked: a handler given to the menu item later does not reach the
    // button. btnPrint and btnReFresh are made without an item and start with no handler.
    if (item != nullptr)
        button->OnClick = item->OnClick;
    return button;
}

void TfrmBase::AddToolSeparator() {
    auto* const separator = platform::NewComponent<platform::TToolButton>(this);
    separator->SetStyle(platform::tbsSeparator);
    separator->SetLeft(ToolBar1->Width());
    separator->SetParent(ToolBar1);
}

void TfrmBase::BuildToolBar() {
    ToolBar1 = platform::NewComponent<platform::TToolBar>(this);
    ToolBar1->SetName("ToolBar1");
    ToolBar1->SetParent(this);
    ToolBar1->SetAlign(platform::alTop);
    ToolBar1->SetFlat(true);
    ToolBar1->SetButtonWidth(25);
    ToolBar1->SetButtonHeight(25);
    ToolBar1->SetImages(imageList_.get());
    btnAdd = AddToolButton("btnAdd", "新增", 0, miAdd);
    btnAdd->SetEnabled(false);
    btnQuery = AddToolButton("btnQuery", "查询", 1, miQuery);
    btnEdit = AddToolButton("btnEdit", "更改", 2, miEdit);
    btnDelete = AddToolButton("btnDelete", "删除", 3, miDelete);
    btnPrint = AddToolButton("btnPrint", "打印", 4, nullptr);
    AddToolSeparator();
    btnFirst = AddToolButton("btnFirst", "第一个", 5, miFirst);
    btnPrior = AddToolButton("btnPrior", "上一个", 6, miPrior);
    btnNext = AddToolButton("btnNext", "下一个", 7, miNext);
    btnLast = AddToolButton("btnLast", "最后一个", 8, miLast);
    btnReFresh = AddToolButton("btnReFresh", "重取", 9, nullptr);
    AddToolSeparator();
}

// --- State -----------------------------------------------------------------------------------

TdmBase* TfrmBase::BaseDataModule() const {
    // Null when the form has no data module and also when its module is not a TdmBase. Callers
    // have to test the result, and MainDataSet passes the null on.
    return dynamic_cast<TdmBase*>(DataModule());
}

TClientDataSet* TfrmBase::MainDataSet() const {
    TdmBase* const dataModule = BaseDataModule();
    return dataModule != nullptr ? dataModule->cdsMain : nullptr;
}

// mode_ is assigned directly, without the status text and control update that SetMode brings. The
// two input options start as true and keep that value until AfterStartSetup reads the user's own
// choice.
void TfrmBase::FormCreate(TObject* sender) {
    TfrmRadical::FormCreate(sender);
    mode_ = DocumentMode::Browse;
    CloseAfterSave = false;
    LastSaveFailed = false;
    IsFocusPageOne = true;
    IsKeepOnAdd = true;
}

// The mode doubles as an index: mode 0 becomes kind 1 and shows "Browse", mode 2 becomes kind 3
// and shows "Insert". A mode above Insert is stored but leaves the status text and the controls as
// they were, so whoever sets one has to refresh them.
void TfrmBase::SetMode(platform::Byte mode) {
    mode_ = mode;
    if (mode <= DocumentMode::Insert)
        SetStatus(mode + 1);
}

// Kind must be 1 to 3; SetStatus checks this before calling, and the index is not checked here.
// Code pages other than 950 and 936 get the English word. The Chinese word goes through
// ConvertUIText when the form's texts are converted.
String TfrmBase::StatusText(int Kind) const {
    static constexpr const char* english[] = {"Browse", "Edit", "Insert"};
    static constexpr const char* chinese[] = {"浏览", "更改", "新增"};
    const std::size_t index = static_cast<std::size_t>(Kind - 1);
    const String codePage = GetUICodePage();
    if (codePage != "950" && codePage != "936")
        return english[index];
    if (Converted())
        return platform::VarToStr(ConvertUIText(platform::Variant(String(chinese[index]))));
    return chinese[index];
}

// A kind outside 1 to 3 keeps the text in the panel but still refreshes the controls.
void TfrmBase::SetStatus(int Kind) {
    if (Kind >= 1 && Kind <= 3)
        Status->Panels()->ItemAs<platform::TStatusPanel>(0)->SetText(StatusText(Kind));
    UpdateControls();
}

// --- Enabling --------------------------------------------------------------------------------

int TfrmBase::ExtraRightOf(const String& componentName) const {
    // Answers -1 when the text does not name the component, 0 when it disables it and 1 when it
    // enables it. The last entry wins: "btnAdd=Y;btnAdd=N" gives 0. ApplyExtraRights sets Enabled
    // entry by entry in the same order, so both agree on duplicates.
    int verdict = -1;
    for (const TExtraRight& right : ExtraRightsOf(ExPower)) {
        if (platform::SameText(right.Name, componentName))
            verdict = right.Enabled ? 1 : 0;
    }
    return verdict;
}

// Zero means that no function governs the component; ApplyExtraRights then takes the entry as it
// stands, without looking at the mask.
std::uint16_t TfrmBase::MaskBitOf(const String& componentName) const {
    for (const TFunctionComponents& function : FunctionComponents) {
        if (platform::SameText(componentName, function.Button) ||
            platform::SameText(componentName, function.MenuItem))
            return function.Bit;
    }
    return 0;
}

// Decides in three steps: a cleared mask bit refuses outright, then ExPower decides if it names
// the button or the menu item, and last comes the user's right. The Do methods ask this because
// they can also be reached by other ways than an enabled button.
bool TfrmBase::CommandAllowed(std::uint16_t functionBit) const {
    if ((FunctionMask & functionBit) == 0)
        return false;
    for (const TFunctionComponents& function : FunctionComponents) {
        if (function.Bit != functionBit)
            continue;
        // The extra rights decide where they name the command; the user's rights otherwise.
        const int verdict =
            std::max(ExtraRightOf(function.Button), ExtraRightOf(function.MenuItem));
        // The larger verdict wins. "btnEdit=N;miEdit=Y" gives max(0, 1) = 1 and allows the
        // command, "btnEdit=N" alone gives max(0, -1) = 0 and refuses it, and with neither name
        // the result is -1 and the user's right below decides.
        if (verdict >= 0)
            return verdict == 1;
    }
    // A bit that matches no case, including several bits combined, is refused.
    switch (functionBit) {
    case FunctionBit::Add:
        return AddRight;
    case FunctionBit::Query:
        return QueryRight;
    case FunctionBit::Edit:
        return EditRight;
    case FunctionBit::Delete:
        return DeleteRight;
    case FunctionBit::Print:
        return PrintRight;
    case FunctionBit::Confirm:
        return ConfirmRight;
    case FunctionBit::Unconfirm:
        return UnconfirmRight;
    case FunctionBit::Invalidate:
        return InvalidateRight;
    default:
        return false;
    }
}

// UpdateControls calls this last, so an entry replaces the Enabled value that rights, mode and
// record gave. DoEdit and DoDelete test the mode and the record again, whatever the button shows.
// Names that the form has no component for are passed over.
void TfrmBase::ApplyExtraRights() {
    for (const TExtraRight& right : ExtraRightsOf(ExPower)) {
        TComponent* const component = FindComponent(right.Name);
        if (component == nullptr || !platform::IsPublishedProp(component, "Enabled"))
            continue;
        // The host's mask can only clear: no extra right gives back what it took.
        const std::uint16_t bit = MaskBitOf(right.Name);
        // With the Add bit cleared, "btnAdd=Y" gives true && (false || false), so the button stays
        // disabled. A component with bit 0 follows its entry alone.
        const bool enabled = right.Enabled && (bit == 0 || (FunctionMask & bit) != 0);
        platform::SetPropValue(*component, "Enabled", platform::Variant(enabled));
    }
}

// ChangeCount covers posted changes waiting in the log, Modified the record still being edited;
// either one alone would miss the other. DoCancel uses the answer to decide whether to ask the
// user first.
bool TfrmBase::HeadHasPendingChanges() const {
    const TClientDataSet* const head = MainDataSet();
    return head != nullptr && head->Active() && (head->ChangeCount() > 0 || head->Modified());
}

// Recomputes the commands from mode_, the state of the head, the rights flags and the mask. It
// keeps no memory of earlier values, so it can be called after any change of these. Without a head
// data set the controls are left untouched.
void TfrmBase::UpdateControls() {
    const TClientDataSet* const head = MainDataSet();
    if (head == nullptr)
        return;
    // A document whose save failed is still being edited, whatever state the head is in.
    const bool browse = mode_ == DocumentMode::Browse && !Editing(*head);
    // Add and query need browse mode only, while edit, delete, print and the navigation commands
    // also need a record to work on.
    const bool hasRecord = browse && HasRecords(*head);
    const auto enable = [](bool enabled, auto*... components) {
        (components->SetEnabled(enabled), ...);
    };
    enable(browse && AddRight && (FunctionMask & FunctionBit::Add) != 0, btnAdd, miAdd);
    enable(browse && QueryRight && (FunctionMask & FunctionBit::Query) != 0, btnQuery, miQuery);
    enable(hasRecord && EditRight && (FunctionMask & FunctionBit::Edit) != 0, btnEdit, miEdit);
    enable(hasRecord && DeleteRight && (FunctionMask & FunctionBit::Delete) != 0, btnDelete,
           miDelete);
    enable(hasRecord && PrintRight && (FunctionMask & FunctionBit::Print) != 0, btnPrint);
    enable(hasRecord, btnFirst, btnPrior, btnNext, btnLast, miFirst, miPrior, miNext, miLast);
    enable(browse, miExit);
    // Does not depend on browse mode, so the linked document can also be viewed while the record
    // is being edited.
    const bool linked = HasRecords(*head) && !DocumentLinkField.empty();
    miViewItem->SetVisible(linked);
    miViewItem->SetEnabled(linked);
    // Every pass that gets this far clears the flag, and SetMode and RecordChanged both lead here.
    // Code that reports a failed save must set it after its last refresh, and code that reads it,
    // such as DoCancel, must do so before changing the mode.
    LastSaveFailed = false;
    ApplyExtraRights();
}

void TfrmBase::ReadClientConfig() {
    TfrmRadical::ReadClientConfig();
    LastSaveFailed = false;
}

void TfrmBase::LoadUserRights() {
    // Whatever the root step leaves behind when it fails, the commands follow the rights it
    // holds then: none unless the server granted them.
    try {
        TfrmRadical::LoadUserRights();
    } catch (...) {
        // The rights are applied before the exception goes on, so the buttons do not keep the
        // state of an earlier load.
        ApplyRights();
        throw;
    }
    TdmBase* const dataModule = BaseDataModule();
    if (dataModule == nullptr) {
        // Without a TdmBase module ApplyRights still sets the flags, but UpdateControls finds no
        // head and changes no control.
        ApplyRights();
        return;
    }
    // The audit columns start hidden, which matches miManager being unchecked on a new form.
    dataModule->ShowAuditColumns(false);
    for (int i = 0; i < dataModule->ComponentCount(); ++i) {
        if (platform::TComponent* const component = dataModule->Components(i);
            dynamic_cast<platform::TDataSource*>(component) != nullptr)
            RelinkDataSource(*component);
    }
    dataModule->AfterRightsLoaded();
    SetStatus(1);
    // Takes the record-level rights of the current record and ends in ApplyRights, which is why
    // this path has no ApplyRights call of its own.
    RecordChanged(dataModule->cdsMain);
    const platform::TSocketConnection* const connection = dataModule->MIDAS;
    Status->Panels()
        ->ItemAs<platform::TStatusPanel>(Status->Panels()->Count() - 1)
        ->SetText(connection->Address() + " - " + platform::IntToStr(connection->Port()));
}

// The position in the array carries the meaning: edit, delete, confirm, unconfirm, invalidate. The
// own, group and other arrays must keep this order.
void TfrmBase::TakeRecordRights(const RecordRightElements& elements) {
    EditRight = RightsSet.Contains(elements[0]);
    DeleteRight = RightsSet.Contains(elements[1]);
    ConfirmRight = RightsSet.Contains(elements[2]);
    UnconfirmRight = RightsSet.Contains(elements[3]);
    InvalidateRight = RightsSet.Contains(elements[4]);
}

// Query, add, print and sign-off depend on the user alone. The other five are taken from the
// own-record elements when there are no record-level rights; otherwise they keep what
// RecordChanged last set. Ends with a refresh of the controls.
void TfrmBase::ApplyRights() {
    using namespace RightElement;
    QueryRight = RightsSet.Contains(Query);
    AddRight = RightsSet.Contains(Add);
    PrintRight = RightsSet.Contains(Print);
    SignOffRight = RightsSet.Contains(SignOff);
    // With record-level rights the record's owner decides (RecordChanged).
    if (!RightsSet.Contains(RecordLevel))
        TakeRecordRights(OwnRecordRights);
    UpdateControls();
}

bool TfrmBase::IsOwnRecord(const String& creator) const {
    // A record nobody is recorded as having created (imported, older data) is nobody's own.
    return !creator.empty() && creator == Brokers().UserID;
}

// GroupList holds quoted names, and the search includes the quotes so that part of a longer name
// does not match: group "A1" is searched as 'A1' and is not found in "'A10','B2'". Single and
// double quotes are both accepted. An empty group belongs to nobody.
bool TfrmBase::IsGroupRecord(const String& group) const {
    return !group.empty() && (GroupList.find("'" + group + "'") != String::npos ||
                              GroupList.find("\"" + group + "\"") != String::npos);
}

// Called when the head stands on another record. It chooses which set of elements governs edit,
// delete, confirm, unconfirm and invalidate, applies the rights and shows the position. A null
// data set still applies the rights but leaves the position text alone.
void TfrmBase::RecordChanged(platform::TDataSet* dataSet) {
    using namespace RightElement;
    if (dataSet != nullptr && RightsSet.Contains(RecordLevel)) {
        // A missing field or a closed data set gives an empty text. As neither IsOwnRecord nor
        // IsGroupRecord accepts an empty text, such a record ends up with OtherRecordRights.
        const auto textOf = [dataSet](const char* name) {
            const platform::TField* const field = dataSet->FindField(name);
            return field != nullptr && dataSet->Active() ? platform::Trim(field->AsString())
                                                         : String();
        };
        const String creator = textOf("CREATOR");
        // Own comes before group: a record the user created gets the own-record rights even if it
        // also belongs to one of the user's groups.
        if (IsOwnRecord(creator))
            TakeRecordRights(OwnRecordRights);
        else if (IsGroupRecord(textOf("USR_GROUP")))
            TakeRecordRights(GroupRecordRights);
        else
            TakeRecordRights(OtherRecordRights);
    }
    ApplyRights();
    if (dataSet == nullptr)
        return;
    const TdmBase* const dataModule = BaseDataModule();
    const String total = platform::IntToStr(dataModule != nullptr ? dataModule->RecordTotal : 0);
    const int recordNumber = dataSet->Active() ? dataSet->RecNo() : 0;
    // Record 3 with a total of 120 shows "3/120"; a closed data set or a record number of 0 shows
    // just "120".
    Status->Panels()->ItemAs<platform::TStatusPanel>(3)->SetText(
        recordNumber > 0 ? platform::IntToStr(recordNumber) + "/" + total : total);
}

// --- Settings and grid views --------------------------------------------------------------------

TMT_Doc& TfrmBase::SettingsDocument() {
    // The document is fetched once and kept for the life of the form. Because an empty document is
    // kept too when the server gives no usable text, callers always get one, and a failed fetch is
    // not tried again.
    if (settingsDocument_ != nullptr)
        return *settingsDocument_;
    String text;
    try {
        if (const TdmRadical* const dataModule = DocumentDataModule();
            dataModule != nullptr && platform::IsOleObject(dataModule->AppServer))
            text =
                platform::VarToStr(platform::OleObject(dataModule->AppServer)
                                       .Call("GetFormat", {Brokers().CompanyID, GetProgramID()}));
    } catch (const std::exception& error) {
        WriteAlertLog("BaseCF", "SettingsDocument: " + String(error.what()), "D");
    }
    if (!text.empty()) {
        try {
            settingsDocument_ = TMT_Doc::CreateFromXML(text);
        } catch (const std::exception& error) {
            WriteAlertLog("BaseCF", "SettingsDocument: " + String(error.what()), "D");
        }
    }
    if (settingsDocument_ == nullptr)
        settingsDocument_ = std::make_unique<TMT_Doc>();
    // Reached on the first call only, so the converter the form has at that moment is the one the
    // document is given.
    settingsDocument_->SetConverter(QmConverter);
    return *settingsDocument_;
}

void TfrmBase::ApplyGridSettings(platform::TwwDBGrid& Grid) {
    SettingsDocument().ApplyGridFieldSettings(Grid, Grid.Name());
}

void TfrmBase::LoadUserSettings() {
    TfrmRadical::LoadUserSettings();
    TMT_Doc& document = SettingsDocument();
    document.ApplyComponentSettings(*this);
    // The fields marked as required in the settings join the form's own list. An empty result
    // leaves the entry "cdsMain:", which NormalFieldList drops, and fields already listed are not
    // doubled, so loading the settings again does not lengthen the list.
    SetRequiredFields(RequiredFields +
                      ";cdsMain:" + document.ListIDSuffixes("Components/*[Required='-1']"));
    // Comes after ApplyComponentSettings, so where the settings and the field rights touch the
    // same property of a control, the rights have the last word.
    if (BaseDataModule() != nullptr)
        ApplyFieldGroupRights();
    ApplyRights();
}

void TfrmBase::AfterShowSetup() {
    TfrmRadical::AfterShowSetup();
    // With StartMode 10 the settings document is not applied here, so its required fields are not
    // added either. The grid views are loaded in both cases, after the settings, so that the
    // user's saved layout is laid over them.
    if (StartMode != 10)
        LoadUserSettings();
    LoadGridViews();
    MarkFieldControls();
}

namespace {

// Action on every data set of the data module (none without one).
template <typename Action> void ForEachDataSet(TdmBase* dataModule, const Action& action) {
    if (dataModule == nullptr)
        return;
    for (int i = 0; i < dataModule->ComponentCount(); ++i)
        if (auto* const dataSet = dynamic_cast<TDataSet*>(dataModule->Components(i)))
            action(dataSet);
}

} // namespace

void TfrmBase::SaveGridViews() {
    // User and file base identify a stored layout. LoadGridViews builds the same program ID plus
    // "C"; if one of them changes, saved layouts are no longer found.
    const String fileBase = GetProgramID() + "C";
    ForEachDataSet(BaseDataModule(),
                   [&](TDataSet* dataSet) { SaveGridLayout(Brokers().UserID, fileBase, dataSet); });
}

void TfrmBase::LoadGridViews() {
    // The data sets are gathered first because LoadGridLayouts takes them in a single call, unlike
    // SaveGridLayout, which is called once per data set.
    std::vector<TDataSet*> dataSets;
    ForEachDataSet(BaseDataModule(), [&](TDataSet* dataSet) { dataSets.push_back(dataSet); });
    if (!dataSets.empty())
        LoadGridLayouts(Brokers().UserID, GetProgramID() + "C", dataSets);
}

// --- Colour set ----------------------------------------------------------------------------------

bool TfrmBase::OpenColorSet(const String& Where, const String& Order) {
    // A refusal by the server and an exception end alike, in a log entry and false. OpenMain does
    // not look at the result, so the head opens even when its colours cannot be read.
    try {
        TdmBase* const dataModule = BaseDataModule();
        if (dataModule == nullptr)
            return false;
        // The colours follow the head quietly: a colour query the server refuses is logged.
        String failure;
        if (!OpenWithCondition(dataModule->cdsMainColor, Where, Order, &failure)) {
            WriteAlertLog("BaseCF", "OpenColorSet: " + failure, "D");
            return false;
        }
        // Runs only after a successful open, so an override can rely on cdsMainColor having been
        // opened with the new condition.
        AfterColorSetOpened();
        return true;
    } catch (const std::exception& error) {
        WriteAlertLog("BaseCF", "OpenColorSet: " + String(error.what()), "D");
        return false;
    }
}

// Joins the key values of the current head record into a WHERE text. With table T, keys "A,B", A a
// text "x" and B an integer 5, the result is "T.A='x' and T.B=5". Key names the head lacks are
// passed over, and a closed head gives an empty text.
String TfrmBase::CurrentRecordCondition() const {
    const TdmBase* const dataModule = BaseDataModule();
    if (dataModule == nullptr || !dataModule->cdsMain->Active())
        return {};
    String condition;
    for (const String& key : platform::SplitAndTrim(dataModule->KeyFields, ',')) {
        const platform::TField* const field = dataModule->cdsMain->FindField(key);
        if (key.empty() || field == nullptr)
            continue;
        using platform::TFieldType;
        const TFieldType type = field->DataType();
        // The types listed here are written as they are; other types, dates among them, go through
        // QuotedStr, which also doubles quotes inside the value.
        const bool numeric = type == TFieldType::ftSmallint || type == TFieldType::ftInteger ||
                             type == TFieldType::ftWord || type == TFieldType::ftFloat ||
                             type == TFieldType::ftBytes;
        const String value = field->AsString();
        if (!condition.empty())
            condition += " and ";
        condition += (dataModule->TableName.empty() ? String() : dataModule->TableName + ".") +
                     field->FieldName() + "=" + (numeric ? value : platform::QuotedStr(value));
    }
    return condition;
}

// Replaces the colour rows by those of the current head record, located by its key values. It
// calls OpenWithCondition directly instead of OpenColorSet, but ends the same way: false and a log
// entry on failure, AfterColorSetOpened on success.
bool TfrmBase::RequeryColorForCurrent() {
    try {
        TdmBase* const dataModule = BaseDataModule();
        if (dataModule == nullptr)
            return false;
        // The user's last query stays as it was: a later colour filter still narrows that query,
        // not the one record just stored.
        String failure;
        if (!OpenWithCondition(dataModule->cdsMainColor, CurrentRecordCondition(), String(),
                               &failure)) {
            WriteAlertLog("BaseCF", "RequeryColorForCurrent: " + failure, "D");
            return false;
        }
        AfterColorSetOpened();
        return true;
    } catch (const std::exception& error) {
        WriteAlertLog("BaseCF", "RequeryColorForCurrent: " + String(error.what()), "D");
        return false;
    }
}

// --- Required fields and field rights ----------------------------------------------------------

namespace {

// One entry of a field list such as "cdsMain:A,B;cdsDetail:X": a data set name and the fields
// named after the colon.
struct TFieldListEntry {
    String DataSetName;
    std::vector<String> Fields;
};

// The entries of a field list as they stand, names and fields trimmed.
std::vector<TFieldListEntry> FieldListEntries(const String& list) {
    std::vector<TFieldListEntry> entries;
    for (const String& item : platform::SplitAndTrim(list, ';')) {
        // Text without a colon is dropped, which also takes care of the empty pieces that a
        // leading or doubled ";" leaves. An entry without a name or without fields does pass, and
        // NormalFieldList filters those.
        const std::size_t colon = item.find(':');
        if (colon == String::npos)
            continue;
        TFieldListEntry entry{platform::Trim(item.substr(0, colon)), {}};
        for (const String& name : platform::SplitAndTrim(item.substr(colon + 1), ','))
            if (!name.empty())
                entry.Fields.push_back(name);
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

// Brings a list to one entry per data set without repeated fields.
// "cdsMain:A,B;cdsDetail:X;CDSMAIN:B,C" becomes "cdsDetail:X;CDSMAIN:A,B,C": the merged entry
// moves to the end and takes the later spelling of the name. Data set names are matched without
// regard to case, field names exactly.
String NormalFieldList(const String& list) {
    std::vector<TFieldListEntry> normal;
    for (TFieldListEntry& entry : FieldListEntries(list)) {
        if (entry.DataSetName.empty() || entry.Fields.empty())
            continue;
        const auto same = std::find_if(normal.begin(), normal.end(), [&](const auto& known) {
            return platform::SameText(known.DataSetName, entry.DataSetName);
        });
        if (same != normal.end()) {
            // The earlier fields go in front, so the order of first mention survives the merge.
            // They are moved out before the erase below destroys their entry.
            std::vector<String> fields = std::move(same->Fields);
            fields.insert(fields.end(), entry.Fields.begin(), entry.Fields.end());
            entry.Fields = std::move(fields);
            normal.erase(same);
        }
        std::vector<String> unique;
        for (String& field : entry.Fields)
            if (std::find(unique.begin(), unique.end(), field) == unique.end())
                unique.push_back(std::move(field));
        entry.Fields = std::move(unique);
        normal.push_back(std::move(entry));
    }
    String text;
    for (const TFieldListEntry& entry : normal) {
        if (!text.empty())
            text += ";";
        text += entry.DataSetName + ":";
        for (std::size_t i = 0; i < entry.Fields.size(); ++i)
            text += (i > 0 ? "," : "") + entry.Fields[i];
    }
    return text;
}

// An unchanged list is not normalised again. What this method stores is in normal form, so
// additions can simply be joined on with ";".
void TfrmBase::SetRequiredFields(const String& List) {
    if (List != RequiredFields)
        RequiredFields = NormalFieldList(List);
}

void TfrmBase::AddRequiredFields(const String& List) {
    SetRequiredFields(RequiredFields + ";" + List);
}

// Checks only a data set that is in edit or insert state; one that is browsing, closed or null has
// nothing to validate and passes.
bool TfrmBase::ValidateRequired(TDataSet* dataSet) {
    if (dataSet == nullptr || !Editing(*dataSet))
        return true;
    return CheckRequiredFields(dataSet, RequiredFields);
}

namespace {

// Brings every tab sheet between Control and its form to the front, up to the first page
// control that is hidden or disabled.
void BringTabsToFront(platform::TControl& control) {
    // Walks from the inside outwards, so with nested page controls the inner page is selected
    // first and then the page that holds it. A sheet whose tab is hidden is not activated, but the
    // walk goes on past it.
    for (platform::TWinControl* parent = control.Parent(); parent != nullptr;
         parent = parent->Parent()) {
        auto* const sheet = dynamic_cast<platform::TTabSheet*>(parent);
        if (sheet == nullptr || sheet->PageControl() == nullptr)
            continue;
        platform::TPageControl* const pages = sheet->PageControl();
        if (!pages->Visible() || !pages->Enabled())
            break;
        if (sheet->TabVisible())
            pages->SetActivePage(sheet);
    }
}

// The data source a component shows data of; null when it has none.
const platform::TDataSource* DataSourceOf(const TComponent& component) {
    if (!platform::IsPublishedProp(&component, "DataSource"))
        return nullptr;
    return dynamic_cast<const platform::TDataSource*>(
        platform::GetObjectProp(component, "DataSource"));
}

// Compares the field name alone. Two data sets may have fields of the same name, so callers also
// compare the data source.
bool ShowsField(const TComponent& component, const String& fieldName) {
    return platform::IsPublishedProp(&component, "DataField") &&
           platform::SameText(platform::VarToStr(platform::GetPropValue(component, "DataField")),
                              fieldName);
}

} // namespace

// True when no listed field of the data set is empty. Otherwise the user is told the label of the
// first empty one, the focus is led to it where possible, and the answer is false whether or not a
// control was found.
bool TfrmBase::CheckRequiredFields(TDataSet* DataSet, const String& List) {
    platform::TField* field = nullptr;
    if (DataSet == nullptr || !FindFirstEmptyField(DataSet, List, field))
        return true;
    Brokers().ShowMsg("E", "000003", {platform::Variant(field->DisplayLabel())});
    // With the focus in a grid and a data set other than the head, selecting the column is enough,
    // and the search through the form's controls is skipped.
    if (auto* const grid = dynamic_cast<platform::TwwDBGrid*>(ActiveControl());
        grid != nullptr && DataSet != MainDataSet()) {
        grid->SetSelectedField(field);
        return false;
    }
    // The last visible control that shows the field, as the data module's sources were made.
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        auto* const control = dynamic_cast<platform::TControl*>(Components(i));
        if (control == nullptr || !control->Visible() || !ShowsField(*control, field->FieldName()))
            continue;
        const platform::TDataSource* const source = DataSourceOf(*control);
        if (source == nullptr || source->DataSet() != DataSet)
            continue;
        // The pages have to come to the front first: a control on a page that is not showing
        // cannot take the focus.
        BringTabsToFront(*control);
        field->FocusControl();
        break;
    }
    return false;
}

// Applies one restriction to the listed fields and to the form's controls that show them; a kind
// other than "ReadOnly" or "Disabled" does nothing. The restriction goes one way, as nothing here
// lifts it again. Applying it twice is harmless, which matters because LoadUserSettings and
// AfterStartSetup both lead here.
void TfrmBase::ApplyFieldRight(const String& List, const String& Kind) {
    const bool readOnly = platform::SameText(Kind, "ReadOnly");
    if (!readOnly && !platform::SameText(Kind, "Disabled"))
        return;
    TdmBase* const dataModule = BaseDataModule();
    if (dataModule == nullptr)
        return;
    for (const TFieldListEntry& entry : FieldListEntries(List)) {
        auto* const dataSet = dynamic_cast<TDataSet*>(dataModule->FindComponent(entry.DataSetName));
        if (dataSet == nullptr)
            continue;
        for (const String& name : entry.Fields) {
            platform::TField* const field = dataSet->FindField(name);
            if (field == nullptr)
                continue;
            // The field itself is restricted before its controls, so the rule also reaches places
            // that show the field without a DataField of their own, such as grid columns.
            if (readOnly)
                field->SetReadOnly(true);
            else
                field->SetVisible(false);
            for (int i = 0; i < ComponentCount(); ++i) {
                TComponent* const component = Components(i);
                if (!ShowsField(*component, name))
                    continue;
                // A control bound to another data set's field of the same name is not this one.
                if (const platform::TDataSource* const source = DataSourceOf(*component);
                    source != nullptr && source->DataSet() != nullptr &&
                    source->DataSet() != dataSet)
                    continue;
                // The controls are of many classes, so a property is set only where the component
                // publishes it.
                const auto set = [component](const char* property, const platform::Variant& value) {
                    if (platform::IsPublishedProp(component, property))
                        platform::SetPropValue(*component, property, value);
                };
                // Read-only keeps the value visible but takes the control out of the tab order.
                // Disabled unbinds the control, so the value is no longer shown, and then disables
                // it. In both cases the control takes the form's colour.
                if (readOnly) {
                    set("ReadOnly", platform::Variant(true));
                    if (auto* const control = dynamic_cast<platform::TWinControl*>(component))
                        control->SetTabStop(false);
                } else {
                    set("DataField", platform::Variant(String()));
                    set("Enabled", platform::Variant(false));
                }
                if (auto* const control = dynamic_cast<platform::TControl*>(component))
                    control->SetColor(Color());
            }
        }
    }
}

void TfrmBase::ApplyFieldGroupRights() {
    using namespace RightElement;
    // The read-only element is tested first and wins if the user holds both. With the full element
    // alone the group stays unrestricted, and with neither its fields are disabled.
    const auto applyGroup = [this](const String& list, int readOnlyElement, int fullElement) {
        if (RightsSet.Contains(readOnlyElement))
            ApplyFieldRight(list, "ReadOnly");
        else if (!RightsSet.Contains(fullElement))
            ApplyFieldRight(list, "Disabled");
    };
    applyGroup(FieldGroupA, GroupAReadOnly, GroupAFull);
    applyGroup(FieldGroupB, GroupBReadOnly, GroupBFull);
    // "1" disables both lists, "2" only ParameterListD and "3" only ParameterListC; another value
    // disables neither.
    const String parameter = Brokers().GetSysParam("SYS024");
    if (parameter == "1" || parameter == "3")
        ApplyFieldRight(ParameterListC, "Disabled");
    if (parameter == "1" || parameter == "2")
        ApplyFieldRight(ParameterListD, "Disabled");
}

void TfrmBase::AfterStartSetup() {
    TfrmRadical::AfterStartSetup();
    if (BaseDataModule() != nullptr)
        ApplyFieldGroupRights();
    IsFocusPageOne = GetUserOption("InputSettings001", "IsFocusPageOne", true);
    IsKeepOnAdd = GetUserOption("InputSettings002", "IsKeepOnAdd", true);
}

// Reads one switch from the user's options, an XML text the counter service returns for company,
// user, program and section. The default is returned when there is no answer, when it cannot be
// read, or when the root has no child element named Key.
bool TfrmBase::GetUserOption(const String& Section, const String& Key, bool Default) {
    try {
        platform::Variant answer;
        Brokers().CallCounter(
            "GetUserDefine",
            platform::VarArrayOf({Brokers().CompanyID, Brokers().UserID, GetProgramID(), Section}),
            answer);
        if (answer.IsEmpty() || answer.IsNull())
            return Default;
        platform::XmlDocument document;
        if (!document.LoadXML(platform::VarToStr(answer)))
            return Default;
        const platform::XmlNode root = document.DocumentElement();
        if (root.IsNull())
            return Default;
        for (const platform::XmlNode& child : root.ChildNodes()) {
            // The first element of that name decides. Only the exact text "True" counts as true;
            // "true" or "1" gives false, not the default.
            if (child.NodeType() == platform::XmlNodeType::Element && child.NodeName() == Key)
                return child.Text() == "True";
        }
    } catch (const std::exception&) {
        // An options document that cannot be read leaves the default.
    }
    return Default;
}

// --- Commands --------------------------------------------------------------------------------

bool TfrmBase::SettlePendingDocument() {
    // Answers whether the form is free for something else. Yes saves and No gives the changes up,
    // each passing on its own success; any other answer keeps the document in hand and returns
    // false. DoAdd and FormCloseQuery both stop on false.
    if (BaseDataModule() == nullptr || mode_ == DocumentMode::Browse)
        return true;
    const bool editing = mode_ == DocumentMode::Edit;
    const TModalResult answer = Brokers().ShowMsg("D", editing ? "000002" : "000001");
    if (answer == platform::mrYes)
        return DoSave();
    // The user has just chosen to give up the changes, so DoCancel is told not to ask a second
    // time.
    if (answer == platform::mrNo)
        return DoCancel(false);
    return false;
}

bool TfrmBase::DoAdd(bool /*ClearCarryOver*/) {
    TdmBase* const dataModule = BaseDataModule();
    if (dataModule == nullptr || !CommandAllowed(FunctionBit::Add))
        return false;
    // Reopening the head would throw away the document in hand: it is saved or given up first.
    if (!SettlePendingDocument())
        return false;
    // Done before Append, so that the server's date is already loaded when the new record is
    // filled.
    dataModule->LoadServerToday();
    // "1=2" holds for no row, so the head opens empty but with its fields, ready for Append. As it
    // goes through OpenMain, the text also becomes LastWhere and opens an empty colour set.
    if (!OpenMain(dataModule->cdsMain, "1=2", dataModule->KeyFields))
        return false;
    // Set before Append so that code triggered by the new record already sees insert mode. The
    // repeated call after Append refreshes the controls once the head really is in insert state.
    SetMode(DocumentMode::Insert);
    try {
        dataModule->cdsMain->Append();
    } catch (...) {
        // Defaults that refuse the new record (values from outside that do not fit) leave no
        // document in hand.
        if (dataModule->cdsMain->State() == TDataSetState::dsInsert)
            dataModule->cdsMain->Cancel();
        SetMode(DocumentMode::Browse);
        throw;
    }
    SetMode(DocumentMode::Insert);
    return true;
}

bool TfrmBase::DoEdit() {
    TdmBase* const dataModule = BaseDataModule();
    // CanModify is the data module's own refusal and comes on top of the user's right; the module
    // may refuse a document that the user could otherwise edit.
    if (dataModule == nullptr || !CommandAllowed(FunctionBit::Edit) || !dataModule->CanModify())
        return false;
    TClientDataSet* const head = dataModule->cdsMain;
    if (mode_ != DocumentMode::Browse || !HasRecords(*head) ||
        head->State() != TDataSetState::dsBrowse)
        return false;
    dataModule->LoadServerToday();
    // Set before and after Edit for the same reason as in DoAdd: the first call is for code that
    // Edit triggers, the second for the controls.
    SetMode(DocumentMode::Edit);
    head->Edit();
    SetMode(DocumentMode::Edit);
    return true;
}

bool TfrmBase::DoDelete(bool Confirm) {
    TdmBase* const dataModule = BaseDataModule();
    if (dataModule == nullptr)
        return false;
    TClientDataSet* const head = dataModule->cdsMain;
    // The tests run from left to right and stop at the first failure, so CanModify is asked only
    // when there is a record in browse state that could be deleted. The confirmation follows, so
    // the user is not asked about a delete that would be refused anyway.
    bool ok = CommandAllowed(FunctionBit::Delete) && mode_ == DocumentMode::Browse &&
              HasRecords(*head) && head->State() == TDataSetState::dsBrowse &&
              dataModule->CanModify();
    if (Confirm && ok)
        ok = Brokers().ShowMsg("C", "000001") == platform::mrOk;
    if (ok) {
        String failure;
        try {
            // The record and its details are first deleted in the local data; ApplyDataSet then
            // sends the change to the server. A false answer and an exception are both turned into
            // one text for the log, while the user sees a general message.
            DeleteRecordCascade(head, false, true);
            if (!dataModule->ApplyDataSet(head))
                failure = "the server refused the delete";
        } catch (const std::exception& e) {
            const auto* const exception = dynamic_cast<const platform::Exception*>(&e);
            failure = exception != nullptr ? exception->Message : String(e.what());
        }
        if (!failure.empty()) {
            // A refused delete leaves nothing behind that a later save would send.
            head->CancelUpdates();
            WriteAlertLog("BaseCF-484", failure, "D");
            Brokers().ShowMsg("E", "000007");
            ok = false;
        }
    }
    SetMode(DocumentMode::Browse);
    return ok;
}

// Only answers whether the command may run; no query is opened at this level. DoPrint works the
// same way.
bool TfrmBase::DoQuery() {
    return BaseDataModule() != nullptr && CommandAllowed(FunctionBit::Query);
}

bool TfrmBase::DoPrint() {
    return BaseDataModule() != nullptr && CommandAllowed(FunctionBit::Print);
}

bool TfrmBase::DoCancel(bool Confirm) {
    TdmBase* const dataModule = BaseDataModule();
    if (dataModule == nullptr)
        return true;
    TClientDataSet* const head = dataModule->cdsMain;
    bool ok = true;
    // The user is asked only if something would be lost. An untouched document is given up without
    // a question.
    if (Confirm && HeadHasPendingChanges()) {
        const bool inserting = mode_ == DocumentMode::Insert;
        ok = Brokers().ShowMsg("C", inserting ? "000004" : "000002") == platform::mrOk;
    }
    // There are two ways to give up: the user agreed, or the user declined but the last save of an
    // edit failed and the form does not keep such edits. In the second case the changes are
    // dropped and the method still returns false. LastSaveFailed has to be read here, before
    // SetMode clears it.
    const bool giveUp =
        ok || (mode_ == DocumentMode::Edit && LastSaveFailed && !KeepEditAfterFailedSave());
    if (!giveUp)
        return false;
    if (head->Active()) {
        // Cancel ends the edit of the current record first; CancelUpdates then throws away the
        // changes already posted to the log.
        head->Cancel();
        head->CancelUpdates();
    }
    SetMode(DocumentMode::Browse);
    // A form opened for a single document hands back an empty result and closes its head, but only
    // when the cancel was agreed to.
    if (ok && CloseAfterSave) {
        FormResult = platform::Variant();
        head->Close();
    }
    return ok;
}

bool TfrmBase::DoExitForm() {
    Close();
    return true;
}

void TfrmBase::Requery() {
    TClientDataSet* const head = MainDataSet();
    if (head != nullptr)
        OpenMain(head, String(), String());
}

bool TfrmBase::OpenMain(TClientDataSet* DataSet, const String& Where, const String& Order,
                        String* FailureText) {
    if (DataSet == nullptr)
        return false;
    // For the head the texts are remembered and the colour rows opened before the query itself,
    // and they stay remembered even if that query fails. Other data sets go straight to the query.
    if (DataSet == MainDataSet()) {
        LastWhere = Where;
        LastOrderBy = Order;
        OpenColorSet(Where, Order);
    }
    return OpenWithCondition(DataSet, Where, Order, FailureText);
}

// --- Handlers --------------------------------------------------------------------------------

void TfrmBase::FormClose(TObject* sender, platform::TCloseAction& action) {
    TfrmRadical::FormClose(sender, action);
}

void TfrmBase::FormCloseQuery(TObject* /*sender*/, bool& CanClose) {
    // The form closes only when nothing is pending any more; a failed save or an undecided answer
    // keeps it open.
    CanClose = SettlePendingDocument();
}

void TfrmBase::FormKeyDown(TObject* sender, Word& Key, TShiftState Shift) {
    TfrmRadical::FormKeyDown(sender, Key, Shift);
    // Key is passed by reference, so a key the root handler has set to 0 no longer matches here.
    // Escape together with Shift, Ctrl or Alt is left alone.
    if (BaseDataModule() == nullptr || Key != platform::VK_ESCAPE || !Shift.Empty())
        return;
    // Marks the key as used before acting, so the focused control does not receive the Escape as
    // well.
    Key = 0;
    if (mode_ == DocumentMode::Browse)
        DoExitForm();
    else
        DoCancel(true);
}

namespace {

// A control that says it is read-only takes no lookup: the key goes no further.
void RefuseReadOnly(Word& key, const platform::TWinControl* control) {
    if (control != nullptr && platform::IsPublishedProp(control, "ReadOnly") &&
        platform::GetOrdProp(*control, "ReadOnly") != 0) {
        key = 0;
        // Abort raises a silent exception: it shows no message, but leaves the callers too, so
        // nothing after F2Action, F3Action or F4Action runs for this key.
        platform::Abort();
    }
}

} // namespace

void TfrmBase::F2Action(Word& Key, platform::TWinControl* Control) {
    TfrmRadical::F2Action(Key, Control);
    RefuseReadOnly(Key, Control);
}

void TfrmBase::F3Action(Word& Key, platform::TWinControl* Control) {
    TfrmRadical::F3Action(Key, Control);
    RefuseReadOnly(Key, Control);
}

void TfrmBase::F4Action(Word& Key, platform::TWinControl* Control) {
    TfrmRadical::F4Action(Key, Control);
    RefuseReadOnly(Key, Control);
}

// Browse mode has one help page per topic: topic "AB" gives "AB0000". In the other modes the root
// form works out the context.
void TfrmBase::GetHelpContext(const String& Topic, String& Context) {
    if (mode_ == DocumentMode::Browse)
        Context = Topic + "0000";
    else
        TfrmRadical::GetHelpContext(Topic, Context);
}

void TfrmBase::miAddClick(TObject*) {
    DoAdd(true);
}
void TfrmBase::miQueryClick(TObject*) {
    DoQuery();
}
void TfrmBase::miEditClick(TObject*) {
    DoEdit();
}
void TfrmBase::miDeleteClick(TObject*) {
    DoDelete(true);
}
void TfrmBase::miViewItemClick(TObject*) {
    ViewDocument();
}

void TfrmBase::miFirstClick(TObject*) {
    if (TClientDataSet* const head = MainDataSet(); head != nullptr && head->Active())
        head->First();
}

void TfrmBase::miPriorClick(TObject*) {
    if (TClientDataSet* const head = MainDataSet();
        head != nullptr && head->Active() && !head->Bof())
        head->Prior();
}

void TfrmBase::miNextClick(TObject*) {
    if (TClientDataSet* const head = MainDataSet(); head != nullptr && head->Active())
        head->Next();
}

void TfrmBase::miLastClick(TObject*) {
    if (TClientDataSet* const head = MainDataSet(); head != nullptr && head->Active())
        LastOrNextPacket(head);
}

void TfrmBase::NGClick(TObject*) {
    SaveGridViews();
}

void TfrmBase::MenuItem11Click(TObject*) {
    // A top-level item's click arrives when its menu drops down, so mnSearch is up to date when
    // the user sees it. The walk through the parents also finds a grid when the focus is in an
    // editor placed inside it.
    bool inGrid = false;
    for (const platform::TControl* control = ActiveControl(); control != nullptr && !inGrid;
         control = control->Parent())
        inGrid = dynamic_cast<const platform::TwwDBGrid*>(control) != nullptr;
    mnSearch->SetEnabled(inGrid);
}

void TfrmBase::miToolBarClick(TObject*) {
    // The check mark is the state itself: it is flipped first and the bar then follows it.
    miToolBar->SetChecked(!miToolBar->Checked());
    ToolBar1->SetVisible(miToolBar->Checked());
}

void TfrmBase::miManagerClick(TObject*) {
    miManager->SetChecked(!miManager->Checked());
    if (TdmBase* const dataModule = BaseDataModule())
        dataModule->ShowAuditColumns(miManager->Checked());
}

void TfrmBase::miExitClick(TObject*) {
    Close();
}

// Turns a date editor left without digits into an empty field. With the separator "/" the text "
// /  /  " shrinks to blanks, which Trim makes empty, and the field is cleared; "2024/  /  " keeps
// its digits and is left alone.
void TfrmBase::DateFieldDBComboDlgExit(TObject* sender) {
    const auto* const editor = dynamic_cast<const platform::TwwDBComboDlg*>(sender);
    const TdmRadical* const dataModule = DocumentDataModule();
    if (editor == nullptr || dataModule == nullptr)
        return;
    const String typed = DateSeparator.empty()
                             ? editor->Text()
                             : ReplaceAllText(editor->Text(), DateSeparator, "", false);
    if (!platform::Trim(typed).empty() || editor->DataSource() == nullptr ||
        editor->DataSource()->DataSet() == nullptr)
        return;
    platform::TField* const field = editor->DataSource()->DataSet()->FindField(editor->DataField());
    // The edit mask tells a date field from other fields that use the same editor. A field that is
    // already null or cannot be modified is not written to.
    if (field != nullptr && field->CanModify() && !field->IsNull() &&
        field->EditMask() == dataModule->DateFieldEditMask())
        field->Clear();
}

} // namespace kovi
