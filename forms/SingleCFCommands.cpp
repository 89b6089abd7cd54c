/*
 * Builds a single-record form's pages, menus and browse grid, and carries out its commands on the
 * data module's cdsMain, the head. Commands mostly wrap the inherited ones: they pick the page
 * first, let the base act, then settle focus, colours or messages. Mode() and the data set's own
 * state are separate and can differ, for instance after a save the server refuses. UpdateControls,
 * SetStatus and EnablePages turn the mode and RightsSet into enabled controls, while the key
 * handlers steer between pages. CreateCommandComponents must run before the rest, and
 * ComputePageLastControls before Enter can move between pages or save.
 */
#include "controls/FDBGrid.h"
#include "controls/SortPictures.h"
#include "datalayer/DataSetRoutines.h"
#include "datalayer/SingleCD.h"
#include "forms/SingleCF.h"
#include "foundation/LibStrs.h"
#include "platform/com/OleObject.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Rtti.h"
#include "platform/core/StringUtils.h"
#include "platform/core/Strings.h"
#include "platform/data/ClientDataSet.h"
#include "platform/grids/DBGrid.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ListCtrls.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>

namespace kovi {

using platform::String;
using platform::TClientDataSet;
using platform::TDataSet;
using platform::TDataSetState;
using platform::TField;
using platform::TObject;
using platform::TShiftState;
using platform::TWinControl;
using platform::Variant;
using platform::Word;

namespace {

// The status panel widths, and what panel 1 leaves of the form's width.
constexpr int StatusPanelWidths[] = {45, 280, 65, 50, 50};
// The fixed panels take 45 + 65 + 50 + 50 = 210 of this, so 80 more stays unused: a form 1000 wide
// gives panel 1 a width of 710.
constexpr int StatusPanelsBesideFreeText = 290;

// Asks the data set, not the form's Mode(). After a Post the data set is back in browse while the
// form may still be in insert mode, so the two tests are not interchangeable.
bool Editing(const TDataSet& dataSet) {
    return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

// The field a control shows: the selected field of a grid, else the field its published
// DataSource and DataField name; null for other controls.
TField* FieldOfControl(const TWinControl* control) {
    if (control == nullptr)
        return nullptr;
    // A grid shows many fields, so its selected column answers before the property lookup is
    // tried.
    if (const auto* const grid = dynamic_cast<const platform::TwwDBGrid*>(control))
        return grid->SelectedField();
    // Looking the properties up by published name lets data-aware controls of unrelated classes
    // work without a common base. Both must be known to exist before their values are read below.
    if (!platform::IsPublishedProp(control, "DataSource") ||
        !platform::IsPublishedProp(control, "DataField"))
        return nullptr;
    const auto* const source =
        dynamic_cast<const platform::TDataSource*>(platform::GetObjectProp(*control, "DataSource"));
    if (source == nullptr || source->DataSet() == nullptr)
        return nullptr;
    // FindField gives null for a name the data set lacks, so a caller has to test the result even
    // for a bound control.
    return source->DataSet()->FindField(
        platform::VarToStr(platform::GetPropValue(*control, "DataField")));
}

// Decides where the keys + * / open the calculator instead of being typed; a type not listed here
// keeps them as plain characters.
bool IsNumberField(const TField& field) {
    using platform::TFieldType;
    switch (field.DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftLargeint:
        return true;
    default:
        return false;
    }
}

// A control without a published ReadOnly property counts as writable; the first test also keeps
// GetOrdProp from being asked for a property that is not there.
bool IsReadOnlyControl(const TWinControl& control) {
    return platform::IsPublishedProp(&control, "ReadOnly") &&
           platform::GetOrdProp(control, "ReadOnly") != 0;
}

// Walks the windowed children of Parent, depth first, calling Visit on every control.
template <typename Visit> void ForEachControl(const TWinControl& parent, const Visit& visit) {
    // A control is visited before its own children, and the starting parent itself is not visited.
    // Controls without a window, such as speed buttons, are visited but have nothing to descend
    // into.
    for (int i = 0; i < parent.ControlCount(); ++i) {
        platform::TControl* const control = parent.Controls(i);
        visit(*control);
        if (const auto* const windowed = dynamic_cast<const TWinControl*>(control))
            ForEachControl(*windowed, visit);
    }
}

} // namespace

// --- Components ------------------------------------------------------------------------------

void TfrmSingle::CreateCommandComponents() {
    // The popup menus must exist before the toolbar is wired below, since btnPrint and btnQuery
    // are handed popPrint and mnCondition.
    CreatePages();
    CreateMenus();
    CreatePopupMenus();

    const auto addButton = [this](const char* name, const char* hint, int image,
                                  void (TfrmSingle::*handler)(TObject*)) {
        auto* const button = platform::NewComponent<platform::TToolButton>(this);
        button->SetName(name);
        button->SetHint(hint);
        button->SetShowHint(true);
        button->SetImageIndex(image);
        // Placing the button at the toolbar's right edge before it gets its parent makes it line
        // up after the buttons already there, so btnOK comes before btnCancel.
        button->SetLeft(ToolBar1->Width());
        button->SetParent(ToolBar1);
        button->OnClick = platform::TNotifyEvent(this, handler);
        return button;
    };
    btnOK = addButton("btnOK", "保存", 10, &TfrmSingle::miOKClick);
    btnCancel = addButton("btnCancel", "取消", 11, &TfrmSingle::miCancelClick);
    // With this style a click on the button prints at once, while its arrow opens popPrint, where
    // printing and preview can be chosen.
    btnPrint->SetStyle(platform::tbsDropDown);
    btnPrint->SetDropdownMenu(popPrint);
    btnPrint->OnClick = platform::TNotifyEvent(this, &TfrmSingle::miPrintClick);
    btnQuery->SetDropdownMenu(mnCondition);

    // The smaller count guards both ways: a bar with 3 panels takes the first 3 widths, and one
    // with 7 keeps its own widths for the last two.
    const int panels =
        std::min(Status->Panels()->Count(), static_cast<int>(std::size(StatusPanelWidths)));
    for (int i = 0; i < panels; ++i)
        Status->Panels()->ItemAs<platform::TStatusPanel>(i)->SetWidth(
            StatusPanelWidths[static_cast<std::size_t>(i)]);

    // These handlers call the inherited ones themselves, the two key handlers only for keys they
    // have not used up.
    OnKeyDown = platform::TKeyEvent(this, &TfrmSingle::FormKeyDown);
    OnKeyPress = platform::TKeyPressEvent(this, &TfrmSingle::FormKeyPress);
    OnResize = platform::TNotifyEvent(this, &TfrmSingle::FormResize);
}

void TfrmSingle::CreatePages() {
    // Although hidden at first, this panel is an entry area like the pages: SetStatus switches its
    // buttons, and EnablePages enables it by the first page's right.
    pnlHead = platform::NewComponent<platform::TPanel>(this);
    pnlHead->SetName("pnlHead");
    pnlHead->SetCaption("");
    pnlHead->SetAlign(platform::alTop);
    pnlHead->SetVisible(false);
    pnlHead->SetParent(this);

    pgHead = platform::NewComponent<platform::TPageControl>(this);
    pgHead->SetName("pgHead");
    pgHead->SetAlign(platform::alClient);
    pgHead->SetTabWidth(80);
    pgHead->SetTabHeight(20);
    pgHead->SetParent(this);
    const auto addPage = [this](const char* name, const char* caption) {
        auto* const page = platform::NewComponent<platform::TTabSheet>(this);
        page->SetName(name);
        page->SetCaption(caption);
        page->SetPageControl(pgHead);
        return page;
    };
    // The order of these calls fixes the page indexes 0, 1 and 2, which other code relies on.
    // DoAdd and DoEdit go to index 0, and LastEntryPage counts down from the browse page, so an
    // entry page placed after tbsBrowse would not be found there.
    tbsHead1 = addPage("tbsHead1", "详细字段");
    tbsUDF = addPage("tbsUDF", "自定义信息");
    tbsBrowse = addPage("tbsBrowse", "信息浏览");
    pgHead->SetActivePage(tbsHead1);
    pgHead->OnChanging = platform::TTabChangingEvent(this, &TfrmSingle::pgHeadChanging);
    pgHead->OnChange = platform::TNotifyEvent(this, &TfrmSingle::pgHeadChange);

    gdHead = platform::NewComponent<TFDBGrid>(this);
    gdHead->SetName("gdHead");
    gdHead->SetAlign(platform::alClient);
    // The grid is for looking only; a record is changed on the entry pages.
    gdHead->SetReadOnly(true);
    gdHead->SetTitleButtons(true);
    // The options are read, extended and written back, so those already set on the grid are kept.
    platform::TwwDBGridOptions options = gdHead->Options();
    options.Include(platform::dgMultiSelect);
    options.Include(platform::dgWordWrap);
    gdHead->SetOptions(options);
    gdHead->SetParent(tbsBrowse);
    gdHead->OnCalcTitleAttributes =
        platform::TCalcTitleAttributesEvent(this, &TfrmSingle::gdHeadCalcTitleAttributes);
    gdHead->OnCalcCellColors =
        platform::TCalcCellColorsEvent(this, &TfrmSingle::gdHeadCalcCellColors);
    // The form owns the image list and the grid gets only a plain pointer, so sortMapList_ must
    // stay alive for as long as the grid may draw its titles.
    sortMapList_ = std::make_unique<platform::TImageList>(8, 8);
    AddSortPictures(*sortMapList_);
    gdHead->SetTitleImageList(sortMapList_.get());
    gdHead->OnCalcTitleImage =
        platform::TCalcTitleImageEvent(this, &TfrmSingle::gdHeadCalcTitleImage);
    gdHead->OnTitleButtonClick =
        platform::TTitleButtonClickEvent(this, &TfrmSingle::gdHeadTitleButtonClick);
    gdHead->OnDblClick = platform::TNotifyEvent(this, &TfrmSingle::gdHeadDblClick);
    gdHead->OnKeyDown = platform::TKeyEvent(this, &TfrmSingle::gdHeadKeyDown);
    gdHead->OnKeyUp = platform::TKeyEvent(this, &TfrmSingle::gdHeadKeyUp);
    gdHead->OnMouseMove = platform::TMouseMoveEvent(this, &TfrmSingle::gdHeadMouseMove);
    gdHead->OnMouseDown = platform::TMouseEvent(this, &TfrmSingle::gdHeadMouseDown);
}

namespace {

// Creates an item owned by the form, which frees it, and appends it to the parent, so call order
// is display order. A null name is for separators: component names must be unique within one
// owner, and unnamed items may repeat. A shortcut of 0 means none.
platform::TMenuItem* AddItem(platform::TComponent* owner, platform::TMenuItem* parent,
                             const char* name, const char* caption,
                             platform::TShortCut shortCut = 0) {
    auto* const item = platform::NewComponent<platform::TMenuItem>(owner);
    if (name != nullptr)
        item->SetName(name);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    parent->Add(item);
    return item;
}

} // namespace

void TfrmSingle::CreateMenus() {
    using platform::ShortCut;
    const TShiftState ctrl{platform::ssCtrl};
    const auto handler = [this](void (TfrmSingle::*method)(TObject*)) {
        return platform::TNotifyEvent(this, method);
    };
    AddItem(this, MenuItem1, nullptr, "-");
    miPreview = AddItem(this, MenuItem1, "miPreview", "预览(&B)");
    miPreview->OnClick = handler(&TfrmSingle::miPreviewClick);
    miPrint = AddItem(this, MenuItem1, "miPrint", "打印(&T)");
    miPrint->OnClick = handler(&TfrmSingle::miPrintClick);
    miVoucherFormats = AddItem(this, MenuItem1, "miVoucherFormats", "凭证格式");
    // These two items already exist; only their shortcuts are set here.
    miPrior->SetShortCut(ShortCut('P', ctrl));
    miNext->SetShortCut(ShortCut('N', ctrl));

    AddItem(this, MenuItem11, nullptr, "-");
    // F12 saves through the same handler as btnOK. UpdateControls disables this item in browse
    // mode, which also stops its shortcut there.
    miOK = AddItem(this, MenuItem11, "miOK", "确定", ShortCut(platform::VK_F12, {}));
    miOK->OnClick = handler(&TfrmSingle::miOKClick);
    miCancel = AddItem(this, MenuItem11, "miCancel", "取消");
    miCancel->OnClick = handler(&TfrmSingle::miCancelClick);
    AddItem(this, MenuItem11, nullptr, "-");
    miExport = AddItem(this, MenuItem11, "miExport", "汇出(&E)");
    // miExport is the parent from here on, so these two items form its submenu.
    miTable2Excel = AddItem(this, miExport, "miTable2Excel", "资料转Excel(含格式)",
                            ShortCut(platform::VK_F1, ctrl));
    miTable2Excel2 = AddItem(this, miExport, "miTable2Excel2", "资料转Excel(不含格式)",
                             ShortCut(platform::VK_F2, ctrl));
    P1 = AddItem(this, MenuItem11, "P1", "整批处理(&P)");
    miBBPrint = AddItem(this, P1, "miBBPrint", "整批打印");
    miBBSelectAll = AddItem(this, P1, "miBBSelectAll", "全选");
    miBBUnSelectAll = AddItem(this, P1, "miBBUnSelectAll", "全不选");
    miTools = AddItem(this, MenuItem11, "miTools", "工具(&T)");
    miCacl = AddItem(this, miTools, "miCacl", "计算器");
    miCacl->OnClick = handler(&TfrmSingle::miCaclClick);
    miOptions = AddItem(this, miTools, "miOptions", "选项(&O)");
}

void TfrmSingle::CreatePopupMenus() {
    const auto popup = [this](const char* name) {
        auto* const menu = platform::NewComponent<platform::TPopupMenu>(this);
        menu->SetName(name);
        return menu;
    };
    popPrint = popup("popPrint");
    miDirectPrint = AddItem(this, popPrint->Items(), "miDirectPrint", "直接打印");
    // The popup entries share the handlers of the main menu's items, so both routes set
    // PreviewOnPrint in the same way.
    miDirectPrint->OnClick = platform::TNotifyEvent(this, &TfrmSingle::miPrintClick);
    miPriewPrint = AddItem(this, popPrint->Items(), "miPriewPrint", "打印预览");
    miPriewPrint->OnClick = platform::TNotifyEvent(this, &TfrmSingle::miPreviewClick);
    miVoucherFormatsPrint = AddItem(this, popPrint->Items(), "miVoucherFormatsPrint", "凭证格式");
    mnCondition = popup("mnCondition");
    pmColorCondition = popup("pmColorCondition");
    pmColorCondition->SetOwnerDraw(true);
    popOpenF2Window = popup("popOpenF2Window");
    miOpenF2Window = AddItem(this, popOpenF2Window->Items(), "miOpenF2Window", "F2 查询窗口");
    miOpenF3Window = AddItem(this, popOpenF2Window->Items(), "miOpenF3Window", "F3 查询窗口");
    miOpenF4Window = AddItem(this, popOpenF2Window->Items(), "miOpenF4Window", "F4 查询窗口");
    pmMultiSelect = popup("pmMultiSelect");
    miMultiSelectAll = AddItem(this, pmMultiSelect->Items(), "miMultiSelectAll", "全选");
    miMultiUnSelectAll = AddItem(this, pmMultiSelect->Items(), "miMultiUnSelectAll", "全不选");
}

void TfrmSingle::AfterConstruction() {
    // The inherited call goes first because it runs the creation handlers, and BindBrowseGrid
    // looks for the btnColorQuery they make.
    TfrmBase::AfterConstruction();
    BindBrowseGrid();
}

// Only sets links, so it can be called again without harm; without a data module the grid simply
// stays unbound.
void TfrmSingle::BindBrowseGrid() {
    if (TdmSingle* const dataModule = SingleDataModule())
        gdHead->SetDataSource(dataModule->dsMain);
    // The colour-filter button is made by the creation handlers, after the menus.
    if (btnColorQuery != nullptr)
        btnColorQuery->SetDropdownMenu(pmColorCondition);
}

// Registers the handlers under their names for lookup at run time. The strings are separate from
// the C++ names, so renaming a method does not rename what a lookup finds.
void TfrmSingle::DescribeCommands(platform::TClassBuilder<TfrmSingle>& c) {
    c.Method("miOKClick", &TfrmSingle::miOKClick);
    c.Method("miCancelClick", &TfrmSingle::miCancelClick);
    c.Method("miPrintClick", &TfrmSingle::miPrintClick);
    c.Method("miPreviewClick", &TfrmSingle::miPreviewClick);
    c.Method("btnCalcClick", &TfrmSingle::btnCalcClick);
    c.Method("miCaclClick", &TfrmSingle::miCaclClick);
    c.Method("btnColorQueryClick", &TfrmSingle::btnColorQueryClick);
    c.Method("FormKeyDown", &TfrmSingle::FormKeyDown);
    c.Method("FormKeyPress", &TfrmSingle::FormKeyPress);
    c.Method("FormResize", &TfrmSingle::FormResize);
    c.Method("pgHeadChanging", &TfrmSingle::pgHeadChanging);
    c.Method("pgHeadChange", &TfrmSingle::pgHeadChange);
    c.Method("gdHeadCalcTitleAttributes", &TfrmSingle::gdHeadCalcTitleAttributes);
    c.Method("gdHeadCalcCellColors", &TfrmSingle::gdHeadCalcCellColors);
    c.Method("gdHeadCalcTitleImage", &TfrmSingle::gdHeadCalcTitleImage);
    c.Method("gdHeadTitleButtonClick", &TfrmSingle::gdHeadTitleButtonClick);
    c.Method("gdHeadDblClick", &TfrmSingle::gdHeadDblClick);
    c.Method("gdHeadKeyDown", &TfrmSingle::gdHeadKeyDown);
    c.Method("gdHeadKeyUp", &TfrmSingle::gdHeadKeyUp);
    c.Method("gdHeadMouseMove", &TfrmSingle::gdHeadMouseMove);
    c.Method("gdHeadMouseDown", &TfrmSingle::gdHeadMouseDown);
}

// --- Commands --------------------------------------------------------------------------------

namespace {

// Puts the focus in Control when it can take it.
void FocusWhenPossible(TWinControl* control) {
    // SetFocus raises an error on a hidden or disabled control, hence the question first. Null is
    // accepted, so a form need not name a first control.
    if (control != nullptr && control->CanFocus())
        control->SetFocus();
}

} // namespace

bool TfrmSingle::DoAdd(bool ClearCarryOver) {
    if (SingleDataModule() == nullptr)
        return false;
    // The entry page is shown before the add, because UpdateControls hides the browse tab outside
    // browse mode and a control can take the focus only on a showing page. If the base then
    // refuses the add, the first page stays in front.
    pgHead->SetActivePageIndex(0);
    const bool added = TfrmBase::DoAdd(ClearCarryOver);
    if (added)
        FocusWhenPossible(FirstAddControl);
    return added;
}

bool TfrmSingle::DoEdit() {
    if (SingleDataModule() == nullptr)
        return false;
    // A user already on another entry page, say index 1, stays there unless IsFocusPageOne asks
    // for the first page.
    if (IsFocusPageOne || pgHead->ActivePage() == tbsBrowse)
        pgHead->SetActivePageIndex(0);
    // Colours that the rules painted for the browsed record come off before the base starts the
    // edit; DoCancel has them refreshed.
    if (ColorManagementOn() && colorRules_ != nullptr) {
        try {
            colorRules_->RestoreControlColors();
        } catch (const std::exception&) {
            // The colours stay as they are; editing does not depend on them.
        }
    }
    const bool editing = TfrmBase::DoEdit();
    if (editing)
        FocusWhenPossible(FirstEditControl);
    return editing;
}

void TfrmSingle::ShowBrowsePage() {
    // After the base has accepted a query, DoQuery ends on this page whether the query ran, failed
    // or was given up in the dialog; only an abort skips it.
    pgHead->SetActivePage(tbsBrowse);
    FocusWhenPossible(gdHead);
}

void TfrmSingle::SetServerTopRow(int Rows) {
    const TdmSingle* const dataModule = SingleDataModule();
    // If any of these conditions fails, the row limit is silently not sent and the query still
    // runs.
    if (SQLDialect != 0 || dataModule == nullptr || !platform::IsOleObject(dataModule->AppServer))
        return;
    platform::OleObject(dataModule->AppServer).Call("SetTopRow", {Variant(Rows)});
}

// The caller must have checked that the data module exists, as DoQuery does. Returns true only
// when the head opened; ordinary errors are shown here and become false.
bool TfrmSingle::RunHeadQuery(const String& Where, const String& Order) {
    TdmSingle* const dataModule = SingleDataModule();
    bool opened = false;
    try {
        // Declared inside the try block, so it is destroyed before a catch handler puts up a
        // message.
        const THourglass hourglass;
        // The limit has to reach the server before OpenMain, or it would not apply to this query.
        // The value is read back from the dialog, where the user may have changed it.
        if (queryDialog_ != nullptr)
            SetServerTopRow(queryDialog_->GetTopRows());
        // OpenMain may report failure by its result or by throwing. Raising an exception for the
        // first kind sends both through the same message below.
        String failure;
        if (!OpenMain(dataModule->cdsMain, Where, Order, &failure))
            throw platform::Exception(failure.empty() ? String("The head did not open") : failure);
        SetMode(DocumentMode::Browse);
        opened = true;
    } catch (const platform::EAbort&) {
        // An abort is a silent stop, so it passes to the caller without a message. This handler
        // must come before the general one, which would otherwise show it as an error.
        throw;
    } catch (const std::exception& error) {
        ShowQueryFailure(error);
    }
    ShowBrowsePage();
    return opened;
}

void TfrmSingle::ShowQueryFailure(const std::exception& Error) {
    ShowFormMessage(platform::VarToStr(ConvertUIText(Variant(String(Error.what())))),
                    platform::TMsgDlgType::mtError, {platform::TMsgDlgBtn::mbOK});
    Brokers().ShowMsg("W", "000001", std::initializer_list<Variant>{}, 936, false);
}

bool TfrmSingle::DoQuery() {
    TdmSingle* const dataModule = SingleDataModule();
    // The base has its say first; if it refuses, the current page stays as it is.
    if (dataModule == nullptr || !TfrmBase::DoQuery())
        return false;
    if (queryDialog_ == nullptr) {
        ShowBrowsePage();
        return false;
    }
    // A SYS151 value that is not a number becomes 0. It is set before the dialog runs, so the user
    // sees it as the starting value.
    queryDialog_->SetTopRows(platform::StrToIntDef(Brokers().GetSysParam("SYS151"), 0));
    String where, orderBy;
    if (!queryDialog_->ExecuteQuery(where, orderBy)) {
        ShowBrowsePage();
        return false;
    }
    // AdjustWhere gets the dialog's condition and fills in the one that is really used; the
    // original where is not run.
    String adjusted;
    AdjustWhere(where, adjusted);
    return RunHeadQuery(adjusted, orderBy);
}

bool TfrmSingle::DoSave() {
    TdmSingle* const dataModule = SingleDataModule();
    // Set at the start and cleared only on the last step before success is returned, so every
    // early return and every exception leaves the save marked as failed.
    LastSaveFailed = true;
    if (dataModule == nullptr)
        return false;
    TClientDataSet* const head = dataModule->cdsMain;
    bool saved = false;
    try {
        // Pending field changes must be posted before they can be applied to the server.
        if (Editing(*head))
            head->Post();
        // This waits for the Post, which settles the head's key values, and comes before the
        // apply. An edit needs no such step, since SetStatus locks the key controls then.
        if (Mode() == DocumentMode::Insert)
            dataModule->PropagateHeadKeys();
        saved = dataModule->ApplyDataSet(head);
    } catch (...) {
        // A post the required-field check refused has told the user already.
        LastSaveFailed = true;
        throw;
    }
    if (!saved) {
        Brokers().ShowMsg("E", "000008");
        // The document stays in hand, as the user left it.
        if (head->Active() && !Editing(*head) && !head->IsEmpty())
            head->Edit();
        LastSaveFailed = true;
        return false;
    }
    // Read before SetMode, which overwrites the answer needed further down.
    const bool adding = Mode() == DocumentMode::Insert;
    // The mode is browse before anything else starts: the next document is a new one, not the
    // one just stored.
    SetMode(DocumentMode::Browse);
    // Closing wins over adding again. The result of DoAdd is ignored: the save has succeeded even
    // if the next add is refused.
    if (CloseAfterSave)
        Close();
    else if (IsKeepOnAdd && adding)
        DoAdd(false);
    LastSaveFailed = false;
    return true;
}

String TfrmSingle::DocumentKeyText(const String& Separator) const {
    const TdmSingle* const dataModule = SingleDataModule();
    if (dataModule == nullptr || !dataModule->cdsMain->Active())
        return {};
    String text;
    bool first = true;
    // Joins the head's key values in KeyFields order. Two keys holding 10 and 20 with the
    // separator "||" give "10||20". Names the head lacks are skipped, while an empty value still
    // counts and keeps its separator: 10 and nothing give "10||".
    for (const String& key : platform::SplitAndTrim(dataModule->KeyFields, ',')) {
        const TField* const field = dataModule->cdsMain->FindField(key);
        if (key.empty() || field == nullptr)
            continue;
        text += (first ? String() : Separator) + field->AsString();
        first = false;
    }
    return text;
}

Variant TfrmSingle::KeyValueArray() const {
    const TdmSingle* const dataModule = SingleDataModule();
    if (dataModule == nullptr || !dataModule->cdsMain->Active())
        return {};
    std::vector<Variant> values;
    for (const String& key : platform::SplitAndTrim(dataModule->KeyFields, ',')) {
        if (key.empty())
            continue;
        // Unlike in DocumentKeyText, an unknown field adds an empty string instead of being
        // skipped, so each value stays at the position of its name in KeyFields.
        const TField* const field = dataModule->cdsMain->FindField(key);
        values.emplace_back(field != nullptr ? field->AsString() : String());
    }
    // Locating takes one key's value as it stands and several as an array.
    if (values.size() == 1)
        return values.front();
    // No key names at all give an empty Variant, the same answer as for a closed head.
    return values.empty() ? Variant() : platform::VarArrayOf(values);
}

void TfrmSingle::RemoveAttachments(const String& KeyText) {
    // Rows are matched by program, company and key text together. QuotedStr doubles quotes inside
    // a value, so a key A'B is sent as 'A''B' and remains one literal. The key text must be joined
    // as it was when the rows were stored.
    const String statement =
        "DELETE FROM ATTACH WHERE Parent = " + platform::QuotedStr(GetProgramID()) +
        " AND CompanyID = " + platform::QuotedStr(Brokers().CompanyID) +
        " AND KeyValues = " + platform::QuotedStr(KeyText);
    try {
        Variant answer;
        Brokers().CallCounter("TransactionSQL", platform::VarArrayOf({statement}), answer);
    } catch (const std::exception&) {
        // The document is gone; attachment rows left behind harm nothing.
    }
}

bool TfrmSingle::DoDelete(bool Confirm) {
    TdmSingle* const dataModule = SingleDataModule();
    if (dataModule == nullptr)
        return false;
    // The key is read before the delete, because afterwards the head stands on another record or
    // on none.
    const String keyText = DocumentKeyText("||");
    const bool deleted = TfrmBase::DoDelete(Confirm);
    if (deleted) {
        RemoveAttachments(keyText);
        // IndexOf gives -1 for a key that is not listed. The list in memory is brought into line
        // with the rows just removed.
        if (const int known = AttachmentKeys().IndexOf(keyText); known >= 0)
            AttachmentKeys().Delete(known);
        // A different record, or none, is current now, so what depends on the current record has
        // to follow.
        RecordChanged(dataModule->cdsMain);
    }
    return deleted;
}

bool TfrmSingle::DoCancel(bool Confirm) {
    TdmSingle* const dataModule = SingleDataModule();
    const bool cancelled = TfrmBase::DoCancel(Confirm);
    // A given-up add leaves the head opened empty; the colour filter then works on the whole
    // table. A given-up edit keeps the user's query, which a colour filter still narrows.
    if (cancelled && LastWhere == "1=2")
        LastWhere = "1=1";
    // Runs even when the user declines to cancel, so the colours are renewed in either case.
    if (dataModule != nullptr)
        dataModule->RefreshHeadColors();
    return cancelled;
}

bool TfrmSingle::IsHeadKeyField(const String& FieldName) const {
    const TdmSingle* const dataModule = SingleDataModule();
    if (dataModule == nullptr)
        return false;
    // KeyFields is a comma-separated list. Names are trimmed and compared without regard to case,
    // so "a, B" contains both A and b.
    const std::vector<String> keys = platform::SplitAndTrim(dataModule->KeyFields, ',');
    return std::any_of(keys.begin(), keys.end(),
                       [&](const String& key) { return platform::SameText(key, FieldName); });
}

bool TfrmSingle::CheckKeyFields(TDataSet* DataSet, const String& KeyList) {
    // True here means there is nothing to object to: a record not being edited, or an empty key
    // list, passes unchecked.
    if (DataSet == nullptr || !Editing(*DataSet) || KeyList.empty())
        return true;
    // The list is prefixed with the data set's name: for a data set named cdsMain with the keys
    // A,B the text is "cdsMain:A,B".
    return CheckRequiredFields(DataSet, DataSet->Name() + ":" + KeyList);
}

bool TfrmSingle::ValidateRequired(TDataSet* dataSet) {
    TdmSingle* const dataModule = SingleDataModule();
    // The key check applies to the head alone and comes first; if it fails, the inherited check is
    // not reached. Other data sets go straight to the inherited one.
    if (dataModule != nullptr && dataSet == dataModule->cdsMain &&
        !CheckKeyFields(dataSet, dataModule->KeyFields))
        return false;
    return TfrmBase::ValidateRequired(dataSet);
}

bool TfrmSingle::OpenMain(TClientDataSet* DataSet, const String& Where, const String& Order,
                          String* FailureText) {
    const bool opened = TfrmBase::OpenMain(DataSet, Where, Order, FailureText);
    // Remembers the index order the open left on the head. An empty order does not overwrite the
    // earlier default, and other data sets opened through this method do not touch it.
    if (TdmSingle* const dataModule = SingleDataModule(); dataModule != nullptr &&
                                                          DataSet == dataModule->cdsMain &&
                                                          !DataSet->IndexFieldNames().empty())
        dataModule->HeadDefaultOrder = DataSet->IndexFieldNames();
    return opened;
}

bool TfrmSingle::NextDocumentNumber(String& Number) {
    // Emptied first, so a caller that gets false never finds an old number here.
    Number.clear();
    TdmSingle* const dataModule = SingleDataModule();
    if (dataModule == nullptr)
        return false;
    try {
        // The server's today when the add fetched it, so every client numbers by one calendar.
        platform::TDateTime today = YMDToDate(dataModule->Today);
        // A date of 0 stands for no usable server date, and the local clock takes its place.
        if (today == 0)
            today = platform::Date();
        String number;
        // An empty number counts as a refusal even when the call reports success. Refusals and
        // exceptions then share the message at the end.
        if (Brokers().QueryNextNo(*dataModule->cdsMain, dataModule->TableName, number,
                                  DateToStrByKind(DateLayout, "", today), dataModule->KeyFields) &&
            !number.empty()) {
            Number = number;
            return true;
        }
    } catch (const std::exception&) {
        // Told below, like a refusal: no placeholder ever becomes a key.
    }
    Brokers().ShowMsg("E", "000033");
    return false;
}

// --- Enabling --------------------------------------------------------------------------------

void TfrmSingle::UpdateControls() {
    // Must come first: the lines below read the enabled states it leaves on btnPrint and btnQuery.
    TfrmBase::UpdateControls();
    TdmSingle* const dataModule = SingleDataModule();
    if (dataModule == nullptr)
        return;
    const TClientDataSet* const head = dataModule->cdsMain;
    const bool browse = Mode() == DocumentMode::Browse;
    const bool editing = !browse;
    const bool hasRecords = head->Active() && !head->IsEmpty();
    // The button's own state is part of the condition, so this can only narrow what the base
    // allowed. Printing also needs a format, browse mode, at least one record, the user's print
    // right and the Print bit in FunctionMask.
    btnPrint->SetEnabled(btnPrint->Enabled() && !PrintFormatID.empty() && browse && hasRecords &&
                         PrintRight && (FunctionMask & FunctionBit::Print) != 0);
    for (platform::TMenuItem* item : {miPrint, miPreview, miVoucherFormats})
        item->SetEnabled(btnPrint->Enabled());
    btnOK->SetEnabled(editing);
    miOK->SetEnabled(editing);
    btnCancel->SetEnabled(editing);
    miCancel->SetEnabled(editing);
    // Export follows the print right alone: the host's mask is about printing, not exporting.
    const bool exportable = hasRecords && !Editing(*head) && PrintRight;
    miTable2Excel->SetEnabled(exportable);
    miTable2Excel2->SetEnabled(exportable);
    // Reads btnPrint's state, so it has to follow the lines that set it.
    UpdateBatchMenu();
    tbsBrowse->SetTabVisible(browse);
    if (btnColorQuery != nullptr)
        btnColorQuery->SetEnabled(btnQuery->Enabled() && btnQuery->Visible());
    // Comes last so that it works on the states set above and is not overwritten by them.
    ApplyExtraRights();
}

void TfrmSingle::UpdateBatchMenu() {
    TdmSingle* const dataModule = SingleDataModule();
    if (dataModule == nullptr)
        return;
    // Each step depends on the one before: the print button allows batch printing, that allows
    // selecting, and selecting decides whether the data module shows its multi-select. If printing
    // is off, the whole chain is off.
    miBBPrint->SetEnabled(miDirectPrint->Enabled() && btnPrint->Enabled() &&
                          !PrintFormatID.empty());
    miBBSelectAll->SetEnabled(Mode() == DocumentMode::Browse && miBBPrint->Enabled());
    miBBUnSelectAll->SetEnabled(miBBSelectAll->Enabled());
    dataModule->SetMultiSelectVisible(miBBSelectAll->Enabled());
}

// Kind 1 turns the entry buttons off, 2 turns them on but locks the key controls, and other values
// leave both usable. With 1 the key controls count as enabled themselves, yet cannot be used
// because EnablePages disables their page.
void TfrmSingle::SetStatus(int Kind) {
    const bool editing = Kind != 1;
    const auto enableButtons = [editing](const TWinControl& container) {
        // Only these two button classes are switched; edits and other controls follow the enabled
        // state of their page.
        ForEachControl(container, [editing](platform::TControl& control) {
            if (dynamic_cast<platform::TBitBtn*>(&control) != nullptr ||
                dynamic_cast<platform::TSpeedButton*>(&control) != nullptr)
                control.SetEnabled(editing);
        });
    };
    for (int i = 0; i < pgHead->PageCount(); ++i)
        if (pgHead->Pages(i) != tbsBrowse)
            enableButtons(*pgHead->Pages(i));
    enableButtons(*pnlHead);
    // The key is typed when adding and fixed when editing.
    if (const TdmSingle* const dataModule = SingleDataModule()) {
        // The walk covers the whole form, so a key control outside the pages is found too.
        // Controls without a window become null in the cast, which FieldOfControl accepts. Grids
        // are passed over, since a key in the selected column would otherwise disable the entire
        // grid.
        ForEachControl(*this, [&](platform::TControl& control) {
            const TField* const field = FieldOfControl(dynamic_cast<const TWinControl*>(&control));
            if (field != nullptr && field->DataSet() == dataModule->cdsMain &&
                dynamic_cast<const platform::TwwDBGrid*>(&control) == nullptr &&
                IsHeadKeyField(field->FieldName()))
                control.SetEnabled(Kind != 2);
        });
    }
    EnablePages(editing);
    TfrmBase::SetStatus(Kind);
}

// Entry pages and the browse page are opposites: one kind is enabled while editing, the other
// while not. An entry page also needs its own index in RightsSet. The limit LastPage matters
// because the same set holds refusals at higher numbers, which must not be read as page rights.
void TfrmSingle::EnablePages(bool Editing) {
    for (int i = 0; i < pgHead->PageCount(); ++i) {
        platform::TTabSheet* const page = pgHead->Pages(i);
        if (page == tbsBrowse)
            page->SetEnabled(!Editing);
        else
            page->SetEnabled(Editing && i <= RightElement::LastPage && RightsSet.Contains(i));
    }
    pnlHead->SetEnabled(Editing && RightsSet.Contains(RightElement::FirstPage));
}

// --- Pages and keys --------------------------------------------------------------------------

void TfrmSingle::pgHeadChanging(TObject*, bool& /*AllowChange*/) {
    // Only notes the page being left and never blocks the change; pgHeadChange sends the user back
    // if the new page is not allowed.
    previousPage_ = pgHead->ActivePage();
}

void TfrmSingle::pgHeadChange(TObject*) {
    if (SingleDataModule() == nullptr)
        return;
    platform::TTabSheet* const page = pgHead->ActivePage();
    if (page == nullptr)
        return;
    const auto goBack = [this] {
        // Before any page change has been noted there is no previous page, and the first one
        // stands in.
        pgHead->SetActivePage(previousPage_ != nullptr ? previousPage_ : pgHead->Pages(0));
    };
    // With IsFocusPageOne set, the grid cannot be reached while a document is being added or
    // edited.
    if (Mode() != DocumentMode::Browse && IsFocusPageOne && page == tbsBrowse) {
        goBack();
        return;
    }
    // Page 2, for instance, is refused when RightsSet holds FirstRefusedPage + 2. Index 0 is not
    // tested, so the page goBack may fall back on cannot itself be refused.
    const int index = page->PageIndex();
    if (page != tbsBrowse && index >= 1 && index <= RightElement::LastPage &&
        RightsSet.Contains(RightElement::FirstRefusedPage + index))
        goBack();
}

platform::TTabSheet* TfrmSingle::LastEntryPage() const {
    // Searches back from the browse page for the nearest visible tab. With the indexes 0, 1 and 2
    // and tbsUDF hidden, the answer is page 0, which is also returned when no tab is visible.
    for (int i = tbsBrowse->PageIndex() - 1; i >= 0; --i)
        if (pgHead->Pages(i)->TabVisible())
            return pgHead->Pages(i);
    return pgHead->Pages(0);
}

bool TfrmSingle::HandlePageKeys(Word& Key, TShiftState Shift) {
    // Runs both page handlers by hand around the switch, in the order a click on a tab would.
    // pgHeadChanging must come first, as it stores the page pgHeadChange may return to.
    const auto selectPage = [this](platform::TTabSheet* page) {
        bool allow = true;
        pgHeadChanging(pgHead, allow);
        pgHead->SetActivePage(page);
        pgHeadChange(pgHead);
    };
    const bool ctrl = Shift.Contains(platform::ssCtrl);
    const bool shift = Shift.Contains(platform::ssShift);
    platform::TTabSheet* const active = pgHead->ActivePage();
    const bool browse = Mode() == DocumentMode::Browse;
    if (Key == platform::VK_RETURN && Shift.Empty() && active == tbsBrowse &&
        dynamic_cast<const platform::TwwDBGrid*>(ActiveControl()) != nullptr) {
        // Enter in the grid opens the current record on the first page. pgHeadChanging is not
        // needed here, because pgHeadChange does not send anyone back from index 0.
        pgHead->SetActivePageIndex(0);
        pgHeadChange(pgHead);
        return true;
    }
    if (!ctrl || active == nullptr)
        return false;
    if ((Key == platform::VK_TAB && shift) || (Key == platform::VK_PRIOR && !shift)) {
        // While editing, going back from the first page wraps to the last entry page and not to
        // the grid. In browse mode the wrap includes the grid.
        if (browse || active->PageIndex() != 0)
            selectPage(pgHead->FindNextPage(active, false, true));
        else
            selectPage(LastEntryPage());
        return true;
    }
    if ((Key == platform::VK_TAB || Key == platform::VK_NEXT) && !shift) {
        platform::TTabSheet* const next = pgHead->FindNextPage(active, true, true);
        // With the pages 0, 1 and 2, going forward from 1 reaches the grid in browse mode, but
        // returns to page 0 while editing.
        selectPage(browse || next != tbsBrowse ? next : pgHead->Pages(0));
        return true;
    }
    return false;
}

void TfrmSingle::FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    if (SingleDataModule() != nullptr && HandlePageKeys(Key, Shift)) {
        // A key of 0 tells later handlers that it has been used; the inherited handler does not
        // see it at all.
        Key = 0;
        return;
    }
    TfrmBase::FormKeyDown(Sender, Key, Shift);
}

bool TfrmSingle::IsCalculatorControl(const TWinControl* Control) const {
    // An edit without a field gives false, so + * / can be typed there, although RunCalculator can
    // still serve it from a button or the menu.
    const bool editLike = dynamic_cast<const platform::TwwDBGrid*>(Control) != nullptr ||
                          dynamic_cast<const platform::TCustomEdit*>(Control) != nullptr;
    const TField* const field = editLike ? FieldOfControl(Control) : nullptr;
    return field != nullptr && IsNumberField(*field);
}

// Fills PageLastControls with one entry per page, so its index is the page index; the browse page
// gets an empty name. HandleEnter works from these stored names, so they must be computed again
// when pages, tab visibility or tab order change.
void TfrmSingle::ComputePageLastControls() {
    PageLastControls.clear();
    LastEntryControl.clear();
    const platform::TTabSheet* const lastPage = LastEntryPage();
    for (int i = 0; i < pgHead->PageCount(); ++i) {
        platform::TTabSheet* const page = pgHead->Pages(i);
        String last;
        if (page != tbsBrowse) {
            std::vector<TWinControl*> order;
            page->GetTabOrderList(order);
            // The list is in tab order, so the last control that passes the test is the one left
            // in last.
            for (const TWinControl* control : order) {
                // A radio group counts as one control, whatever buttons it holds.
                if (control->TabStop() &&
                    dynamic_cast<const platform::TCustomRadioGroup*>(control->Parent()) == nullptr)
                    last = control->Name();
            }
        }
        PageLastControls.push_back(last);
        if (page == lastPage)
            LastEntryControl = last;
    }
}

// Finds the page whose last control bears this name, ignoring case. Empty entries are skipped, so
// an unnamed control does not match the browse page; PageIndex is -1 when the answer is false.
bool TfrmSingle::IsLastControlOfPage(const TWinControl* Control, int& PageIndex) const {
    PageIndex = -1;
    if (Control == nullptr)
        return false;
    for (std::size_t i = 0; i < PageLastControls.size(); ++i) {
        if (!PageLastControls[i].empty() &&
            platform::SameText(Control->Name(), PageLastControls[i])) {
            PageIndex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// Needs an active control, which FormKeyPress has checked. True means Enter has been used, even
// when the save it started did not succeed; false leaves the key to the inherited handler.
bool TfrmSingle::HandleEnter() {
    TWinControl* const control = ActiveControl();
    // A radio button stands for its group.
    TWinControl* subject = control;
    if (auto* const group = dynamic_cast<platform::TCustomRadioGroup*>(control->Parent()))
        subject = group;
    // Tested before the page search, because the final entry control is also the last one of its
    // page and would otherwise move on to the next page.
    if (!LastEntryControl.empty() && platform::SameText(subject->Name(), LastEntryControl)) {
        DoSave();
        return true;
    }
    int page = -1;
    if (IsLastControlOfPage(subject, page)) {
        platform::TTabSheet* const next =
            page + 1 < pgHead->PageCount() ? pgHead->Pages(page + 1) : nullptr;
        // When only the browse page or nothing follows, the code falls through and Enter acts as
        // on any other control.
        if (next != nullptr && next != tbsBrowse) {
            bool allow = true;
            pgHeadChanging(pgHead, allow);
            pgHead->SetActivePage(next);
            pgHeadChange(pgHead);
            return true;
        }
    }
    // The search for the next control starts from the group, so Enter leaves it instead of moving
    // among its buttons.
    if (subject != control) {
        SelectNext(subject, true, true);
        return true;
    }
    return false;
}

void TfrmSingle::FormKeyPress(TObject* Sender, char& Key) {
    TdmSingle* const dataModule = SingleDataModule();
    TWinControl* const control = ActiveControl();
    if (control != nullptr && dataModule != nullptr) {
        // Minus is not among these keys, so a negative number can still be typed into the field.
        if ((Key == '+' || Key == '*' || Key == '/') && IsCalculatorControl(control)) {
            Key = 0;
            RunCalculator();
            return;
        }
        // A memo keeps Enter for its line breaks. With the head in browse state there is nothing
        // to step through or save.
        if (Key == '\r' && dynamic_cast<const platform::TCustomMemo*>(control) == nullptr &&
            dataModule->cdsMain->State() != TDataSetState::dsBrowse) {
            const char pressed = Key;
            // Cleared before HandleEnter, so the key stays used up even if a save throws; it is
            // put back only when nobody needed it.
            Key = 0;
            if (HandleEnter())
                return;
            Key = pressed;
        }
    }
    TfrmRadical::FormKeyPress(Sender, Key);
}

void TfrmSingle::FormResize(TObject* Sender) {
    TfrmRadical::FormResize(Sender);
    // Only panel 1 follows the width. A form 200 wide would give 200 - 290 = -90, which becomes 0.
    if (Status->Panels()->Count() > 1)
        Status->Panels()->ItemAs<platform::TStatusPanel>(1)->SetWidth(
            std::max(0, Width() - StatusPanelsBesideFreeText));
}

// --- Calculator ------------------------------------------------------------------------------

void TfrmSingle::RunCalculator() {
    TWinControl* const control = ActiveControl();
    TField* const field = FieldOfControl(control);
    auto* const edit = dynamic_cast<platform::TCustomEdit*>(control);
    // With neither a field nor an edit in focus, including no focus at all, the calculator starts
    // empty and its result goes nowhere.
    if (field == nullptr && edit == nullptr) {
        Brokers().Calculator(String());
        return;
    }
    try {
        // A bound control passes on the field's value and not its formatted display text.
        const String result =
            Brokers().Calculator(field != nullptr ? field->AsString() : edit->Text());
        // The calculator opens even on a locked control; only taking over the result is prevented,
        // and an empty result changes nothing.
        if (result.empty() || !control->Enabled() || IsReadOnlyControl(*control) ||
            (field != nullptr && field->ReadOnly()))
            return;
        // A record is changed only while the document is being added or edited.
        if (field != nullptr && Mode() == DocumentMode::Browse)
            return;
        if (dynamic_cast<const platform::TCustomComboBox*>(control) != nullptr)
            return;
        if (field == nullptr) {
            edit->SetText(result);
            return;
        }
        String value = result;
        // A percentage shown as "12%" takes the result in its hundredths.
        const String editText = field->Text();
        if (editText != field->AsString() && !editText.empty() && editText.back() == '%')
            value = platform::FloatToStr(platform::StrToFloat(result) * 100);
        TDataSet* const dataSet = field->DataSet();
        // The form is past browse mode here, but the field's data set may still need its own Edit
        // before it accepts a value. The change is not posted here; DoSave does that for the head.
        if (!Editing(*dataSet))
            dataSet->Edit();
        field->SetAsString(value);
    } catch (const std::exception&) {
        // A result the field does not take leaves it as it was.
    }
}

// --- Handlers --------------------------------------------------------------------------------

void TfrmSingle::miOKClick(TObject*) {
    DoSave();
}

void TfrmSingle::miCancelClick(TObject*) {
    DoCancel(true);
}

void TfrmSingle::miPrintClick(TObject*) {
    // Set explicitly before each print, since DoPrint gets no argument and the flag is shared with
    // the preview command.
    PreviewOnPrint = false;
    DoPrint();
}

void TfrmSingle::miPreviewClick(TObject*) {
    PreviewOnPrint = true;
    // Holds a reference to the member and clears it when the method is left, even if DoPrint
    // throws. Without it the flag would stay set after a failed preview.
    struct TPreviewOff {
        bool& Preview;
        ~TPreviewOff() { Preview = false; }
    } previewOff{PreviewOnPrint};
    DoPrint();
}

void TfrmSingle::btnCalcClick(TObject*) {
    RunCalculator();
}

void TfrmSingle::miCaclClick(TObject*) {
    RunCalculator();
}

// --- What the single-table data module asks of its form --------------------------------------

platform::TwwDBGrid* TfrmSingle::HeadGrid() const {
    return gdHead;
}

void TfrmSingle::SaveControlColors() {
    // Rules are optional: without colorRules_ this call and the two below do nothing.
    if (colorRules_ != nullptr)
        colorRules_->SaveControlColors();
}

void TfrmSingle::RestoreHeadControlColors() {
    if (colorRules_ != nullptr)
        colorRules_->RestoreControlColors();
}

void TfrmSingle::ApplyHeadControlColors(TDataSet* colorRows) {
    // A null row set is accepted as well, since the rules take it by reference and need a real
    // one.
    if (colorRules_ != nullptr && colorRows != nullptr)
        colorRules_->ApplyControlColors(*colorRows);
}

void TfrmSingle::OpenHeadColorSet() {
    // Uses the head's last condition, which DoCancel turns from "1=2" into "1=1" after an
    // abandoned add so that rows can be found.
    TfrmBase::OpenColorSet(LastWhere, LastOrderBy);
}

void TfrmSingle::RequeryHeadColorForCurrent() {
    TfrmBase::RequeryColorForCurrent();
}

} // namespace kovi
