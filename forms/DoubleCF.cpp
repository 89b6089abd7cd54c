/*
 * Adds a body grid, status commands and sign-off menus to the single-table form, so that one
 * window shows a document's head record with its body rows. The constructor builds the components
 * and hooks their events; FormCreate then loads the status pictures, notes the head's height and
 * binds the grid to the data module. Page changes switch between a browse list that fills the form
 * and the head pages with the body below them. Entering the grid while editing posts the head and
 * reopens it before a body row is touched. After the base class has set its buttons,
 * UpdateControls narrows them by the document's status, the user's rights and the function mask.
 */
#include "forms/DoubleCF.h"

#include "controls/FDBGrid.h"
#include "controls/LookupRequest.h"
#include "controls/SortPictures.h"
#include "controls/StatusPictures.h"
#include "datalayer/DataSetRoutines.h"
#include "datalayer/DoubleCD.h"
#include "datalayer/LibUDF.h"
#include "foundation/AlertLog.h"
#include "platform/core/StringUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/grids/DBCombos.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

namespace kovi {

using platform::String;
using platform::TClientDataSet;
using platform::TDataSetState;
using platform::TObject;
using platform::TShiftState;
using platform::Word;

KOVI_REGISTER_CLASS(TfrmDouble);

namespace {

// The colour of the titles of the body's key fields.
constexpr platform::TColor KeyTitleColor = platform::RGB(0, 200, 200);
// The body grid's ground.
constexpr platform::TColor BodyGridColor = platform::TColor(15532027);
// The form's size and the head pages' height until a program form gives its own.
constexpr int DefaultFormWidth = 780, DefaultFormHeight = 560;
constexpr int DefaultHeadPageHeight = 220;

// Counts an insert as editing too, so a new record not yet posted is handled like a changed one.
// In any other state, such as browse or inactive, the answer is false.
bool Editing(const platform::TDataSet& dataSet) {
    return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

// The field name an entry of a field list names: trimmed and cut at its first blank (an entry
// may carry a sort word).
String EntryFieldName(const String& entry) {
    // With " A1 DESC" the trim gives "A1 DESC" and the cut at the blank leaves "A1". Without a
    // blank, find returns npos and substr keeps the whole entry. The trim has to come first, or a
    // leading blank would cut the name to nothing.
    const String trimmed = platform::Trim(entry);
    return trimmed.substr(0, trimmed.find(' '));
}

// An index past the last panel is ignored, so callers need not know how many panels the bar has.
void SetPanelText(platform::TStatusBar& status, int index, const String& text) {
    if (index < status.Panels()->Count())
        status.Panels()->ItemAs<platform::TStatusPanel>(index)->SetText(text);
}

} // namespace

// Compares whole names without regard to case, so "B1" does not match an entry "B10". An empty
// field is turned away first, so that an empty entry in the list cannot match it.
bool FieldListNames(const String& list, const String& field) {
    if (field.empty())
        return false;
    for (const String& entry : platform::SplitText(list, ','))
        if (platform::SameText(EntryFieldName(entry), field))
            return true;
    return false;
}

// The base constructor has to run first, because the new buttons, menu items and panels are added
// to the tool bar, menus and status bar it provides.
TfrmDouble::TfrmDouble(platform::TComponent* owner)
    : TfrmSingle(owner), sortMapList_(std::make_unique<platform::TImageList>(8, 8)),
      signOffRuleRows_(std::make_unique<platform::TStringList>()),
      signOffRuleKeys_(std::make_unique<platform::TStringList>()) {
    // The three handlers here call the TfrmSingle handler of the same name themselves. FormCreate
    // does so after presetting two fields; the key handlers do so last and skip it for keys they
    // have dealt with completely.
    OnCreate = platform::TNotifyEvent(this, &TfrmDouble::FormCreate);
    OnKeyDown = platform::TKeyEvent(this, &TfrmDouble::FormKeyDown);
    OnKeyPress = platform::TKeyPressEvent(this, &TfrmDouble::FormKeyPress);
    CreateBodyComponents();
    CreateStatusCommands();
    // Room for the head pages above the body; a program form may give both its own sizes.
    SetBounds(Left(), Top(), DefaultFormWidth, DefaultFormHeight);
    // The height is only a starting value: FormCreate later reads whatever height is then in force
    // into HeadPageHeight.
    if (pgHead != nullptr) {
        pgHead->SetAlign(platform::alTop);
        pgHead->SetHeight(DefaultHeadPageHeight);
    }

    constexpr int panelWidths[] = {40, 280, 60, 50, 60};
    platform::TCollection& panels = *Status->Panels();
    // Tops the bar up to five panels, so panels that already exist are kept and only get a new
    // width. This must come before the texts, since SetPanelText skips a panel that does not
    // exist.
    while (panels.Count() < 5)
        panels.AddItem<platform::TStatusPanel>();
    for (int i = 0; i < 5; ++i)
        panels.ItemAs<platform::TStatusPanel>(i)->SetWidth(panelWidths[i]);
    SetPanelText(*Status, 0, "浏览");
    SetPanelText(*Status, 1, String());
    SetPanelText(*Status, 2, "单据笔数");
    SetPanelText(*Status, 3, "0/0");
    SetPanelText(*Status, 4, String());
    InstallCommandHandlers();
}

TfrmDouble::~TfrmDouble() = default;

// The cast gives null both when there is no data module and when it is of another class, so every
// caller has to test the result before using it.
TdmDouble* TfrmDouble::DoubleDataModule() const {
    return dynamic_cast<TdmDouble*>(BaseDataModule());
}

// Enters the handlers under their names. The compiler checks the member pointers but not the
// strings, so a renamed method needs its string changed by hand.
void TfrmDouble::DescribeClass(platform::TClassBuilder<TfrmDouble>& c) {
    DescribeCommands(c);
    c.Method("FormCreate", &TfrmDouble::FormCreate);
    c.Method("FormKeyPress", &TfrmDouble::FormKeyPress);
    c.Method("FormKeyDown", &TfrmDouble::FormKeyDown);
    c.Method("pgBodyEnter", &TfrmDouble::pgBodyEnter);
    c.Method("pnlHeadResize", &TfrmDouble::pnlHeadResize);
    c.Method("pgHeadResize", &TfrmDouble::pgHeadResize);
    c.Method("pgHeadChange", &TfrmDouble::pgHeadChange);
    c.Method("gdBody1CalcCellColors", &TfrmDouble::gdBody1CalcCellColors);
    c.Method("gdBody1CalcTitleAttributes", &TfrmDouble::gdBody1CalcTitleAttributes);
    c.Method("gdBody1TitleButtonClick", &TfrmDouble::gdBody1TitleButtonClick);
    c.Method("gdBody1CalcTitleImage", &TfrmDouble::gdBody1CalcTitleImage);
    c.Method("gdBody1ColEnter", &TfrmDouble::gdBody1ColEnter);
    c.Method("gdBody1DblClick", &TfrmDouble::gdBody1DblClick);
    c.Method("gdBody1Enter", &TfrmDouble::gdBody1Enter);
    c.Method("gdBody1Exit", &TfrmDouble::gdBody1Exit);
    c.Method("gdBody1KeyDown", &TfrmDouble::gdBody1KeyDown);
    c.Method("gdBody1KeyUp", &TfrmDouble::gdBody1KeyUp);
    c.Method("gdBody1MouseDown", &TfrmDouble::gdBody1MouseDown);
    c.Method("gdBody1MouseMove", &TfrmDouble::gdBody1MouseMove);
    c.Method("gdBody1MouseUp", &TfrmDouble::gdBody1MouseUp);
    c.Method("miConfirmClick", &TfrmDouble::miConfirmClick);
    c.Method("miUnConfirmClick", &TfrmDouble::miUnConfirmClick);
    c.Method("miInvalidClick", &TfrmDouble::miInvalidClick);
    c.Method("btnAttachClick", &TfrmDouble::btnAttachClick);
    c.Method("AttachClick", &TfrmDouble::AttachClick);
    c.Method("miOpenF2WindowClick", &TfrmDouble::miOpenF2WindowClick);
    c.Method("miOpenF3WindowClick", &TfrmDouble::miOpenF3WindowClick);
    c.Method("miOpenF4WindowClick", &TfrmDouble::miOpenF4WindowClick);
    c.Method("miBBSelectAllClick", &TfrmDouble::miBBSelectAllClick);
    c.Method("BodyCustomDlg", &TfrmDouble::BodyCustomDlg);
    c.Method("QMPagerClick", &TfrmDouble::QMPagerClick);
    c.Method("mnuCopyClick", &TfrmDouble::mnuCopyClick);
    c.Method("btnQuarvelClick", &TfrmDouble::btnQuarvelClick);
    c.Method("miGoConfirmClick", &TfrmDouble::miGoConfirmClick);
    c.Method("miGoUnConfirmClick", &TfrmDouble::miGoUnConfirmClick);
    c.Method("miGoInvalidClick", &TfrmDouble::miGoInvalidClick);
    c.Method("miViewQuarvelClick", &TfrmDouble::miViewQuarvelClick);
    c.Method("mConfirmErpClick", &TfrmDouble::mConfirmErpClick);
    c.Method("mUpdateConfirmClick", &TfrmDouble::mUpdateConfirmClick);
    c.Method("miBBConfirmClick", &TfrmDouble::miBBConfirmClick);
    c.Method("miBBCancelConfirmClick", &TfrmDouble::miBBCancelConfirmClick);
    c.Method("miBodyToExcelClick", &TfrmDouble::miBodyToExcelClick);
}

// --- Components ------------------------------------------------------------------------------

void TfrmDouble::CreateBodyComponents() {
    using namespace platform;
    // Stays hidden until something shows it. SetStatus works on whatever controls have been placed
    // on it by then.
    pnlFoot = platform::NewComponent<platform::TPanel>(this);
    pnlFoot->SetName("pnlFoot");
    pnlFoot->SetCaption("pnlFoot");
    pnlFoot->SetAlign(platform::alBottom);
    pnlFoot->SetVisible(false);
    pnlFoot->SetParent(this);

    pgBody = platform::NewComponent<platform::TPageControl>(this);
    pgBody->SetName("pgBody");
    pgBody->SetTabHeight(20);
    pgBody->SetTabWidth(80);
    pgBody->SetTabStop(false);
    pgBody->SetAlign(platform::alClient);
    pgBody->SetParent(this);
    pgBody->OnEnter = platform::TNotifyEvent(this, &TfrmDouble::pgBodyEnter);

    tbsBody1 = platform::NewComponent<platform::TTabSheet>(this);
    tbsBody1->SetName("tbsBody1");
    tbsBody1->SetPageControl(pgBody);
    // Hides the tab only, not the page. With no tab to click, the page is brought up by code:
    // EnterBody makes the first page of pgBody the active one.
    tbsBody1->SetTabVisible(false);

    gdBody1 = platform::NewComponent<TFDBGrid>(this);
    gdBody1->SetName("gdBody1");
    gdBody1->SetAlign(platform::alClient);
    gdBody1->SetParent(tbsBody1);
    gdBody1->SetColor(BodyGridColor);
    gdBody1->SetFixedCols(1);
    gdBody1->SetTitleButtons(true);
    // gdBody1CalcTitleImage answers with indexes into this list, so the sort pictures must be in
    // it. The form owns the list through sortMapList_; the grid is handed a plain pointer.
    AddSortPictures(*sortMapList_);
    gdBody1->SetTitleImageList(sortMapList_.get());
    // Enter moves on like Tab inside the grid. FormKeyPress matches this by swallowing the Enter
    // character there, so the form does not act on it as well.
    gdBody1->SetKeyOptions({dgEnterToTab});
    gdBody1->SetOptions({dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines,
                         dgTabs, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit,
                         dgWordWrap});
    gdBody1->OnCalcCellColors = TCalcCellColorsEvent(this, &TfrmDouble::gdBody1CalcCellColors);
    gdBody1->OnCalcTitleAttributes =
        TCalcTitleAttributesEvent(this, &TfrmDouble::gdBody1CalcTitleAttributes);
    gdBody1->OnTitleButtonClick =
        TTitleButtonClickEvent(this, &TfrmDouble::gdBody1TitleButtonClick);
    gdBody1->OnCalcTitleImage = TCalcTitleImageEvent(this, &TfrmDouble::gdBody1CalcTitleImage);
    gdBody1->OnColEnter = TNotifyEvent(this, &TfrmDouble::gdBody1ColEnter);
    gdBody1->OnDblClick = TNotifyEvent(this, &TfrmDouble::gdBody1DblClick);
    gdBody1->OnEnter = TNotifyEvent(this, &TfrmDouble::gdBody1Enter);
    gdBody1->OnExit = TNotifyEvent(this, &TfrmDouble::gdBody1Exit);
    // The key and mouse handlers work together through bodyLinkArmed_: Ctrl over a link arms it, a
    // left press uses it, and releasing a key or button disarms it.
    gdBody1->OnKeyDown = TKeyEvent(this, &TfrmDouble::gdBody1KeyDown);
    gdBody1->OnKeyUp = TKeyEvent(this, &TfrmDouble::gdBody1KeyUp);
    gdBody1->OnMouseDown = TMouseEvent(this, &TfrmDouble::gdBody1MouseDown);
    gdBody1->OnMouseMove = TMouseMoveEvent(this, &TfrmDouble::gdBody1MouseMove);
    gdBody1->OnMouseUp = TMouseEvent(this, &TfrmDouble::gdBody1MouseUp);

    sprBody = NewComponent<TSplitter>(this);
    sprBody->SetName("sprBody");
    sprBody->SetAlign(alTop);
    sprBody->SetHeight(1);
    sprBody->SetParent(this);

    // Gets no parent here and so does not show yet. FormCreate puts it on the first head page, and
    // PlaceStatusImage moves it to pnlHead when that panel resizes.
    ImgConfirm = NewComponent<TImage>(this);
    ImgConfirm->SetName("ImgConfirm");
    ImgConfirm->SetBounds(0, 5, 49, 48);
    ImgConfirm->SetTransparent(true);
    ImgConfirm->SetAnchors({akTop, akRight});
}

namespace {

// A null name leaves the item unnamed, as for the separator N2. A null parent leaves it outside
// any menu, so the caller must add it later, as is done for the batch and export items. The
// default image index of -1 means no picture.
platform::TMenuItem* NewMenuItem(platform::TComponent* owner, platform::TMenuItem* parent,
                                 const char* name, const char* caption, int imageIndex = -1) {
    auto* const item = platform::NewComponent<platform::TMenuItem>(owner);
    if (name != nullptr)
        item->SetName(name);
    item->SetCaption(caption);
    item->SetImageIndex(imageIndex);
    if (parent != nullptr)
        parent->Add(item);
    return item;
}

} // namespace

void TfrmDouble::CreateStatusCommands() {
    using platform::TNotifyEvent;
    const auto addButton = [this](const char* name, const char* hint, int imageIndex,
                                  platform::TToolButtonStyle style) {
        auto* const button = platform::NewComponent<platform::TToolButton>(this);
        button->SetName(name);
        button->SetHint(hint);
        button->SetShowHint(true);
        button->SetStyle(style);
        button->SetImageIndex(imageIndex);
        // Placed at the bar's right end before it gets its parent, so the tool bar lines it up
        // after the buttons already there and the creation order becomes the visible order.
        button->SetLeft(ToolBar1->Width());
        button->SetParent(ToolBar1);
        return button;
    };
    btnConfirm = addButton("btnConfirm", "审核", 12, platform::tbsButton);
    btnUnConfirm = addButton("btnUnConfirm", "撤销审核", 13, platform::tbsButton);
    btnInvalid = addButton("btnInvalid", "作废", 14, platform::tbsButton);
    btnFlow = addButton("btnFlow", "", 15, platform::tbsDropDown);
    btnAttach = addButton("btnAttach", "附件", 16, platform::tbsButton);
    btnQuarvel = addButton("btnQuarvel", "", 18, platform::tbsDropDown);
    btnSepQuarvel = addButton("btnSepQuarvel", "", -1, platform::tbsSeparator);
    btnSepQuarvel->SetWidth(8);
    // The buttons share their handlers with the menu items created below, so both routes run the
    // same code. EnableStatusCommands likewise switches each button and its item together.
    btnConfirm->OnClick = TNotifyEvent(this, &TfrmDouble::miConfirmClick);
    btnUnConfirm->OnClick = TNotifyEvent(this, &TfrmDouble::miUnConfirmClick);
    btnInvalid->OnClick = TNotifyEvent(this, &TfrmDouble::miInvalidClick);
    btnAttach->OnClick = TNotifyEvent(this, &TfrmDouble::btnAttachClick);
    btnQuarvel->OnClick = TNotifyEvent(this, &TfrmDouble::btnQuarvelClick);

    // The status commands in the function menu, after a separator.
    N2 = NewMenuItem(this, MenuItem11, nullptr, "-");
    miConfirm = NewMenuItem(this, MenuItem11, "miConfirm", "单据审核", 12);
    miUnConfirm = NewMenuItem(this, MenuItem11, "miUnConfirm", "撤销审核", 13);
    miInvalid = NewMenuItem(this, MenuItem11, "miInvalid", "单据作废", 14);
    miConfirm->OnClick = TNotifyEvent(this, &TfrmDouble::miConfirmClick);
    miUnConfirm->OnClick = TNotifyEvent(this, &TfrmDouble::miUnConfirmClick);
    miInvalid->OnClick = TNotifyEvent(this, &TfrmDouble::miInvalidClick);

    DropDownPopupMenu = platform::NewComponent<platform::TPopupMenu>(this);
    DropDownPopupMenu->SetName("DropDownPopupMenu");
    QMPager = NewMenuItem(this, DropDownPopupMenu->Items(), "QMPager", "消息中心");
    Attach = NewMenuItem(this, DropDownPopupMenu->Items(), "Attach", "附件");
    Attach->SetVisible(false);
    mnuCopy = NewMenuItem(this, DropDownPopupMenu->Items(), "mnuCopy", "复制单据");
    QMPager->OnClick = TNotifyEvent(this, &TfrmDouble::QMPagerClick);
    Attach->OnClick = TNotifyEvent(this, &TfrmDouble::AttachClick);
    mnuCopy->OnClick = TNotifyEvent(this, &TfrmDouble::mnuCopyClick);
    btnFlow->SetDropdownMenu(DropDownPopupMenu);

    popQuarvel = platform::NewComponent<platform::TPopupMenu>(this);
    popQuarvel->SetName("popQuarvel");
    // Items added to the popup's root item become its top-level entries.
    platform::TMenuItem* const signOff = popQuarvel->Items();
    miGoConfirm = NewMenuItem(this, signOff, "miGoConfirm", "送签-审核");
    miGoUnConfirm = NewMenuItem(this, signOff, "miGoUnConfirm", "送签-取消审核");
    miGoInvalid = NewMenuItem(this, signOff, "miGoInvalid", "送签-作废");
    miSeprator = NewMenuItem(this, signOff, "miSeprator", "-");
    miViewQuarvel = NewMenuItem(this, signOff, "miViewQuarvel", "查看Quarvel签核状况");
    miSeprator2 = NewMenuItem(this, signOff, "miSeprator2", "-");
    mConfirmErp = NewMenuItem(this, signOff, "mConfirmErp", "审核'已核准'单据");
    mUpdateConfirm = NewMenuItem(this, signOff, "mUpdateConfirm", "修改'已核准'单据");
    miGoConfirm->OnClick = TNotifyEvent(this, &TfrmDouble::miGoConfirmClick);
    miGoUnConfirm->OnClick = TNotifyEvent(this, &TfrmDouble::miGoUnConfirmClick);
    miGoInvalid->OnClick = TNotifyEvent(this, &TfrmDouble::miGoInvalidClick);
    miViewQuarvel->OnClick = TNotifyEvent(this, &TfrmDouble::miViewQuarvelClick);
    mConfirmErp->OnClick = TNotifyEvent(this, &TfrmDouble::mConfirmErpClick);
    mUpdateConfirm->OnClick = TNotifyEvent(this, &TfrmDouble::mUpdateConfirmClick);
    btnQuarvel->SetDropdownMenu(popQuarvel);

    // The batch commands and the body export join the single-table form's menus.
    miBBConfirm = NewMenuItem(this, nullptr, "miBBConfirm", "整批审核");
    miBBCancelConfirm = NewMenuItem(this, nullptr, "miBBCancelConfirm", "整批撤销审核");
    miBBConfirm->OnClick = TNotifyEvent(this, &TfrmDouble::miBBConfirmClick);
    miBBCancelConfirm->OnClick = TNotifyEvent(this, &TfrmDouble::miBBCancelConfirmClick);
    miBodyToExcel = NewMenuItem(this, nullptr, "miBodyToExcel", "单身资料转Excel（含格式）");
    miBodyToExcel2 = NewMenuItem(this, nullptr, "miBodyToExcel2", "单身资料转Excel（不含格式）");
    // Both export items start hidden; whether they are enabled follows miTable2Excel in
    // UpdateControls.
    miBodyToExcel->SetShortCut(platform::ShortCut(platform::VK_F3, {platform::ssCtrl}));
    miBodyToExcel2->SetShortCut(platform::ShortCut(platform::VK_F4, {platform::ssCtrl}));
    miBodyToExcel->SetVisible(false);
    miBodyToExcel2->SetVisible(false);
    miBodyToExcel->OnClick = TNotifyEvent(this, &TfrmDouble::miBodyToExcelClick);
    miBodyToExcel2->OnClick = TNotifyEvent(this, &TfrmDouble::miBodyToExcelClick);
    P1->Add(miBBConfirm);
    P1->Add(miBBCancelConfirm);
    miExport->Add(miBodyToExcel);
    miExport->Add(miBodyToExcel2);
    // These four items exist already in the base form. An item holds one click handler, so the
    // assignment replaces the one it had.
    miBBSelectAll->OnClick = TNotifyEvent(this, &TfrmDouble::miBBSelectAllClick);
    miOpenF2Window->OnClick = TNotifyEvent(this, &TfrmDouble::miOpenF2WindowClick);
    miOpenF3Window->OnClick = TNotifyEvent(this, &TfrmDouble::miOpenF3WindowClick);
    miOpenF4Window->OnClick = TNotifyEvent(this, &TfrmDouble::miOpenF4WindowClick);
}

// --- Creation --------------------------------------------------------------------------------

void TfrmDouble::FormCreate(TObject* sender) {
    AutoConfirmAfterInsert = 2;
    // Zero marks the form as not laid out yet: pgHeadChange returns early on it, so a page change
    // while the base handler runs cannot set the head to an unknown height. The real height is
    // read only after the base handler is done.
    HeadPageHeight = 0;
    TfrmSingle::FormCreate(sender);
    HeadPageHeight = pgHead->Height();
    // Has to happen before a document is shown, because ShowStatusPicture hands out pointers from
    // the array filled here.
    LoadStatusBitmaps();
    HeadUDFChanged = false;
    UDFSetCode = "F01";
    ImgConfirm->SetParent(tbsHead1);
    // Right-aligned with a margin of five pixels, but kept from going past the left edge: on a
    // page 40 pixels wide an image of 49 would start at 40 - 49 - 5 = -14, which max turns into 0.
    ImgConfirm->SetLeft(std::max(0, tbsHead1->ClientWidth() - ImgConfirm->Width() - 5));
    // Hooked only now, so resizes during the base form's creation neither move the status image
    // nor overwrite HeadPageHeight.
    pnlHead->OnResize = platform::TNotifyEvent(this, &TfrmDouble::pnlHeadResize);
    pgHead->OnResize = platform::TNotifyEvent(this, &TfrmDouble::pgHeadResize);
    if (TdmDouble* const dataModule = DoubleDataModule())
        gdBody1->SetDataSource(dataModule->dsBody1);
}

void TfrmDouble::LoadStatusBitmaps() {
    // Code page "437" selects the English pictures; any other value gets the default ones.
    const bool english = GetUICodePage() == "437";
    const char* const names[] = {
        english ? ConfirmedEnglishPictureName : ConfirmedPictureName,
        english ? InvalidEnglishPictureName : InvalidPictureName,
        english ? NoGoodEnglishPictureName : NoGoodPictureName,
    };
    // The slot number is later computed from TStatusPicture by a cast, so the order of names must
    // match the order of that enumeration: confirmed, invalid, no good. A further slot would also
    // need a further name, as the loop runs over the slots.
    for (std::size_t i = 0; i < statusBitmaps_.size(); ++i) {
        statusBitmaps_[i] = std::make_unique<platform::TBitmap>();
        statusBitmaps_[i]->LoadFromResourceName(names[i]);
        statusBitmaps_[i]->SetTransparent(true);
    }
}

// An index out of range throws from at. The slot must also have been filled by LoadStatusBitmaps,
// since the pointer is dereferenced here; ShowStatusPicture avoids that by passing the pointer on
// as it is.
const platform::TBitmap& TfrmDouble::StatusBitmap(TStatusPicture picture) const {
    return *statusBitmaps_.at(static_cast<std::size_t>(picture));
}

void TfrmDouble::LoadUserRights() {
    TfrmSingle::LoadUserRights();
    BodyUDFRules = LoadUDFRules(GetProgramID(), "Z01D", "ALL");
}

// --- Page layout -----------------------------------------------------------------------------

void TfrmDouble::pgHeadChange(TObject* Sender) {
    TfrmSingle::pgHeadChange(Sender);
    // Before FormCreate has stored a height there is nothing to lay out with, and
    // LayOutHeadAndBody would set the head pages to a height of zero.
    if (HeadPageHeight == 0)
        return;
    if (pgHead->ActivePage() == tbsBrowse)
        LayOutBrowsePage();
    else
        LayOutHeadAndBody();
}

// Gives the browse list the whole form. pgBody is client-aligned as well and would compete for the
// same space, so it is hidden together with the splitter.
void TfrmDouble::LayOutBrowsePage() {
    sprBody->SetVisible(false);
    pgHead->SetAlign(platform::alClient);
    pgBody->SetVisible(false);
    SetPanelText(*Status, 2, GetLangText("TfrmDouble", "sHeadRecCount", "单头笔数"));
    const TdmBase* const dataModule = BaseDataModule();
    const TClientDataSet* const head = MainDataSet();
    // The total comes from the data module's RecordTotal and not from the data set's own count. On
    // record 3 with a total of 120 the panel shows "3/120"; without a current record, or with the
    // head closed, it shows just "120".
    const String total = platform::IntToStr(dataModule != nullptr ? dataModule->RecordTotal : 0);
    const int recordNumber = head != nullptr && head->Active() ? head->RecNo() : 0;
    SetPanelText(*Status, 3,
                 recordNumber > 0 ? platform::IntToStr(recordNumber) + "/" + total : total);
}

// Undoes LayOutBrowsePage. The height has to come from HeadPageHeight, because while browsing the
// head pages filled the form and their present height says nothing about the split.
void TfrmDouble::LayOutHeadAndBody() {
    pgHead->SetAlign(platform::alTop);
    sprBody->SetVisible(true);
    // Bottom, then top: the splitter comes to lie right under the head pages.
    sprBody->SetAlign(platform::alBottom);
    sprBody->SetAlign(platform::alTop);
    pgHead->SetHeight(HeadPageHeight);
    pgBody->SetVisible(true);
    SetPanelText(*Status, 2, GetLangText("TfrmDouble", "sBodyRecCount", "单身笔数"));
    // Remains for a body that is closed or empty or has no current row. On the second of five rows
    // the text becomes "2/5".
    String counts = "0/0";
    if (const TdmDouble* const dataModule = DoubleDataModule();
        dataModule != nullptr && dataModule->cdsBody1->Active()) {
        const int recordNumber = dataModule->cdsBody1->RecNo();
        const int recordCount = dataModule->cdsBody1->RecordCount();
        if (recordNumber > 0 && recordCount > 0)
            counts = platform::IntToStr(recordNumber) + "/" + platform::IntToStr(recordCount);
    }
    SetPanelText(*Status, 3, platform::VarToStr(ConvertUIText(platform::Variant(counts))));
}

// The browse page is left out because the head fills the form there; storing that height would
// leave the body no room at the next layout.
void TfrmDouble::pgHeadResize(TObject* /*sender*/) {
    // Without the user's settings (start mode 10) the head keeps the height it is given.
    if (StartMode == 10 && pgHead->ActivePage() != tbsBrowse)
        HeadPageHeight = pgHead->Height();
}

void TfrmDouble::pnlHeadResize(TObject* /*sender*/) {
    PlaceStatusImage();
}

// Moves the image from the page where FormCreate put it onto pnlHead, five pixels from the top and
// from the right edge. While the panel is hidden the image stays where it is, as it would vanish
// along with the panel.
void TfrmDouble::PlaceStatusImage() {
    if (!pnlHead->Visible())
        return;
    ImgConfirm->SetParent(pnlHead);
    ImgConfirm->SetBounds(pnlHead->ClientWidth() - ImgConfirm->Width() - 5, 5, ImgConfirm->Width(),
                          ImgConfirm->Height());
}

void TfrmDouble::EnterBody(bool selectFirstField) {
    if (pgBody->PageCount() > 0)
        pgBody->SetActivePage(pgBody->Pages(0));
    // The layout comes before the focus, because a grid on a hidden page cannot take it. If the
    // browse page is active, the layout hides the body, CanFocus is false and the focus stays
    // where it was.
    pgHeadChange(pgHead);
    if (gdBody1->CanFocus())
        gdBody1->SetFocus();
    // Set when Enter leaves the last head control, so entry begins at the data set's first field.
    // Ctrl+Down passes false and keeps the column the grid was on.
    if (selectFirstField) {
        platform::TDataSet* const body = gdBody1->DataSet();
        if (body != nullptr && body->FieldCount() > 0)
            gdBody1->SetSelectedField(body->Fields()[0]);
    }
}

void TfrmDouble::SetStatus(int Kind) {
    TfrmSingle::SetStatus(Kind);
    // Kind 1 is the state without editing; every other value opens the body. The grid's read-only
    // flag set from it is what FormKeyDown, gdBody1Enter and the Ctrl+Delete branch test later.
    const bool editing = Kind != 1;
    gdBody1->SetReadOnly(!editing);
    pnlFoot->SetEnabled(editing);
    // Disabling the panel blocks its buttons but leaves them drawn as usable, so they are switched
    // one by one too. Only direct children are reached, not buttons on a panel nested inside it.
    for (int i = 0; i < pnlFoot->ControlCount(); ++i) {
        platform::TControl* const control = pnlFoot->Controls(i);
        if (dynamic_cast<platform::TBitBtn*>(control) != nullptr ||
            dynamic_cast<platform::TSpeedButton*>(control) != nullptr)
            control->SetEnabled(editing);
    }
}

// --- Keyboard --------------------------------------------------------------------------------

namespace {

// While a cell is being edited the active control can be the cell's editor, a child of the grid,
// so the parent is checked as well, one level up. The control must not be null.
bool IsInGrid(const platform::TWinControl* control) {
    return dynamic_cast<const platform::TwwDBGrid*>(control) != nullptr ||
           (control->Parent() != nullptr &&
            dynamic_cast<const platform::TwwDBGrid*>(control->Parent()) != nullptr);
}

} // namespace

void TfrmDouble::FormKeyPress(TObject* sender, char& Key) {
    platform::TWinControl* const active = ActiveControl();
    if (active == nullptr)
        return;
    // Enter in the control named by LastEntryControl goes on to the body while the head is not in
    // browse state. A memo is excepted, because Enter starts a new line there. Key is cleared
    // before the base handler is called, so that handler does not act on the same Enter again.
    if (Key == '\r') {
        const TClientDataSet* const head = MainDataSet();
        if (IsInGrid(active)) {
            Key = 0;
        } else if (head != nullptr && head->State() != TDataSetState::dsBrowse &&
                   !LastEntryControl.empty() && active->Name() == LastEntryControl &&
                   dynamic_cast<platform::TCustomMemo*>(active) == nullptr) {
            Key = 0;
            EnterBody(true);
        }
    }
    TfrmSingle::FormKeyPress(sender, Key);
}

void TfrmDouble::FormKeyDown(TObject* sender, Word& Key, TShiftState Shift) {
    const bool lookupKey =
        Key == platform::VK_F2 || Key == platform::VK_F3 || Key == platform::VK_F4;
    // A read-only body has no field for a lookup to fill, so the key is dropped here before the
    // base handler sees it.
    if (lookupKey && ActiveControl() == gdBody1 && gdBody1->ReadOnly()) {
        Key = 0;
        return;
    }
    // Matches Ctrl alone: Ctrl+Shift+Down goes on to the base handler. Clearing the key keeps the
    // focused control from also moving on it.
    if (Key == platform::VK_DOWN && Shift == TShiftState{platform::ssCtrl}) {
        Key = 0;
        EnterBody(false);
        return;
    }
    TfrmSingle::FormKeyDown(sender, Key, Shift);
}

void TfrmDouble::gdBody1KeyDown(TObject* /*Sender*/, Word& Key, TShiftState Shift) {
    const bool ctrl = Shift.Contains(platform::ssCtrl);
    // A hint that is not empty is the mark SetBodyLinkHint leaves while the mouse is over a link.
    // It lets Ctrl arm the link at once, without waiting for the mouse to move.
    if (Mode() == DocumentMode::Browse && ctrl) {
        const bool linkShown = !gdBody1->Hint().empty();
        gdBody1->SetCursor(linkShown ? platform::crHandPoint : platform::crDefault);
        bodyLinkArmed_ = linkShown;
    }
    if (Key != platform::VK_DELETE || !ctrl)
        return;
    // The grid's own Ctrl+Delete never runs: the body row goes only as below.
    Key = 0;
    TdmDouble* const dataModule = DoubleDataModule();
    if (Mode() == DocumentMode::Browse || dataModule == nullptr)
        return;
    // All conditions are checked before the question is asked, so the user is asked only when the
    // current row can really be deleted.
    TClientDataSet* const body = dataModule->cdsBody1;
    if (!body->Active() || !body->CanModify() || body->IsEmpty() || gdBody1->ReadOnly())
        return;
    if (Brokers().ShowMsg("C", "000005") == platform::mrOk)
        DeleteRecordCascade(body, false, false);
}

// The release of any key disarms the link, not just that of Ctrl. If Ctrl is still down, the next
// mouse move over the link arms it again.
void TfrmDouble::gdBody1KeyUp(TObject* /*Sender*/, Word& /*Key*/, TShiftState /*Shift*/) {
    bodyLinkArmed_ = false;
    gdBody1->SetCursor(platform::crDefault);
}

void TfrmDouble::gdBody1Enter(TObject* /*Sender*/) {
    TdmDouble* const dataModule = DoubleDataModule();
    if (Mode() == DocumentMode::Browse || dataModule == nullptr || gdBody1->ReadOnly())
        return;
    TClientDataSet* const body = dataModule->cdsBody1;
    TClientDataSet* const head = dataModule->cdsMain;
    // A row already being edited is left alone, since posting the head at this point would disturb
    // the pending row.
    if (!body->Active() || Editing(*body))
        return;
    // Posting and reopening the head can move the body's cursor, so the row number is noted first
    // and set again afterwards, provided that row still exists.
    const int bodyRow = body->RecNo();
    // A head being edited or inserted is stored before its body rows are touched, and Edit then
    // keeps the document open for changes. If Post throws, neither Edit nor the first body row
    // follows.
    if (Editing(*head))
        head->Post();
    head->Edit();
    if (bodyRow > 0 && bodyRow <= body->RecordCount())
        body->SetRecNo(bodyRow);
    // A document without rows gets a first blank one, so the user can type at once.
    if (body->IsEmpty() && body->Bof() && body->Eof())
        body->Insert();
}

// Stores the pending row when the focus leaves the grid. It also matters for the way back:
// gdBody1Enter does nothing while the body is in edit or insert state, so a row left open would
// keep it from preparing the head again.
void TfrmDouble::gdBody1Exit(TObject* /*Sender*/) {
    if (const TdmDouble* const dataModule = DoubleDataModule();
        dataModule != nullptr && Editing(*dataModule->cdsBody1))
        dataModule->cdsBody1->Post();
}

// --- Body grid appearance and links ------------------------------------------------------------

void TfrmDouble::gdBody1CalcTitleAttributes(TObject* /*Sender*/, const String& FieldName,
                                            platform::TFont* /*AFont*/, platform::TBrush* ABrush,
                                            platform::TAlignment& /*FTitleAlignment*/) {
    // Entries match by name even when they carry a sort word, so "B1 DESC" still colours the title
    // of B1. Other titles keep the brush they came with.
    if (const TdmDouble* const dataModule = DoubleDataModule();
        dataModule != nullptr && FieldListNames(dataModule->BodyKeyFields, FieldName))
        ABrush->SetColor(KeyTitleColor);
}

void TfrmDouble::gdBody1TitleButtonClick(TObject* /*Sender*/, const String& AFieldName) {
    if (TdmDouble* const dataModule = DoubleDataModule())
        dataModule->SortBodyByColumn(AFieldName);
}

void TfrmDouble::gdBody1CalcTitleImage(TObject* /*Sender*/, platform::TField* Field,
                                       platform::TTitleImageAttributes& Attributes) {
    const TdmDouble* const dataModule = DoubleDataModule();
    // Fields are compared by address, so BodySortField has to be the field object the grid itself
    // shows; a field of the same name from a clone would not match. Titles of other columns keep
    // no sort picture from here.
    if (dataModule == nullptr || Field == nullptr || Field != dataModule->BodySortField)
        return;
    Attributes.ImageIndex = TdmSingle::IsAscendingOrder(dataModule->cdsBody1) ? AscendingSortImage
                                                                              : DescendingSortImage;
}

void TfrmDouble::gdBody1CalcCellColors(TObject* /*Sender*/, platform::TField* Field,
                                       platform::TGridDrawState /*State*/, bool /*Highlight*/,
                                       platform::TFont* AFont, platform::TBrush* /*ABrush*/) {
    // Every cell starts from plain black, so the blue underline given to a link cell cannot carry
    // over to the next one. Links are marked in browse mode only, the mode in which the mouse
    // handlers can arm them.
    AFont->SetColor(platform::clBlack);
    AFont->SetStyle({});
    if (Mode() == DocumentMode::Browse && Field != nullptr && IsLinkField(Field->FieldName())) {
        AFont->SetColor(platform::clBlue);
        AFont->SetStyle({platform::fsUnderline});
    }
}

// Keeps the hint, the cursor and bodyLinkArmed_ in step. Over a link without Ctrl only the hint is
// set; with Ctrl the hand cursor and the arming come together. Switching off clears all three, so
// no stale hint can arm a link on the next Ctrl.
void TfrmDouble::SetBodyLinkHint(bool on, bool ctrlHeld) {
    if (!on) {
        gdBody1->SetHint(String());
        gdBody1->SetCursor(platform::crDefault);
        bodyLinkArmed_ = false;
        return;
    }
    gdBody1->SetHint(GetLangText("TfrmSingle", "sGridHint", "按住CTRL并单击鼠标以跟踪链接"));
    gdBody1->SetShowHint(true);
    gdBody1->SetCursor(ctrlHeld ? platform::crHandPoint : platform::crDefault);
    bodyLinkArmed_ = ctrlHeld;
}

void TfrmDouble::gdBody1MouseMove(TObject* /*Sender*/, TShiftState Shift, int X, int Y) {
    if (Mode() != DocumentMode::Browse)
        return;
    const bool ctrl = Shift.Contains(platform::ssCtrl);
    if (!ctrl)
        gdBody1->SetCursor(platform::crDefault);
    try {
        platform::TField* field = nullptr;
        String text;
        // The order of the conditions matters: DataCellAt fills field and text, and field is still
        // null if it fails, so it may be used only after that call has succeeded. An empty cell
        // does not count as a link.
        SetBodyLinkHint(gdBody1->DataCellAt(X, Y, field, text) && !text.empty() &&
                            IsLinkField(field->FieldName()),
                        ctrl);
    } catch (const std::exception&) {
        // An error while testing a cell counts as not being over a link, so merely moving the
        // mouse does not raise a message.
        SetBodyLinkHint(false, false);
    }
}

void TfrmDouble::gdBody1MouseDown(TObject* /*Sender*/, platform::TMouseButton Button,
                                  TShiftState /*Shift*/, int /*X*/, int /*Y*/) {
    if (Button != platform::mbLeft || !bodyLinkArmed_)
        return;
    // Disarmed before the link is followed, so one arming serves one click even if FollowLink
    // throws or the button is released over another window.
    bodyLinkArmed_ = false;
    if (TdmDouble* const dataModule = DoubleDataModule())
        FollowLink(gdBody1, dataModule->cdsBody1);
}

void TfrmDouble::gdBody1MouseUp(TObject* /*Sender*/, platform::TMouseButton /*Button*/,
                                TShiftState /*Shift*/, int /*X*/, int /*Y*/) {
    bodyLinkArmed_ = false;
    gdBody1->SetCursor(platform::crDefault);
}

// Recognises date columns by their edit mask: an editor whose field has the data module's date
// mask gets the common leave handler, replacing any it had. Only editors that are already children
// of the grid are found, so this has to run after they are created.
void TfrmDouble::HookBodyDateEditors() {
    const TdmRadical* const dataModule = DocumentDataModule();
    if (dataModule == nullptr)
        return;
    for (int i = 0; i < gdBody1->ControlCount(); ++i) {
        auto* const editor = dynamic_cast<platform::TwwDBComboDlg*>(gdBody1->Controls(i));
        if (editor == nullptr || editor->DataSource() == nullptr ||
            editor->DataSource()->DataSet() == nullptr)
            continue;
        const platform::TField* const field =
            editor->DataSource()->DataSet()->FindField(editor->DataField());
        if (field != nullptr && field->EditMask() == dataModule->DateFieldEditMask())
            editor->OnExit = platform::TNotifyEvent(this, &TfrmDouble::DateFieldDBComboDlgExit);
    }
}

// Compares the table name, ignoring case, with the server data's names for the head and the body.
// The result is null for any other table and also for a field the matching data set lacks, so the
// caller has to test it.
platform::TField* TfrmDouble::FindMasterField(const String& Table, const String& Field) {
    const TdmDouble* const dataModule = DoubleDataModule();
    if (dataModule == nullptr)
        return nullptr;
    if (platform::SameText(Table, Brokers().GetServerData("M11_TABLE")))
        return dataModule->cdsMain->FindField(Field);
    if (platform::SameText(Table, Brokers().GetServerData("D11_TABLE")))
        return dataModule->cdsBody1->FindField(Field);
    return nullptr;
}

// --- Lookup popup ------------------------------------------------------------------------------

void TfrmDouble::SendLookupToSelf(platform::Cardinal message) {
    // Sends the form the message that belongs to the chosen lookup, with the control the popup was
    // opened on as its parameter, or 0 if that is not a window control. SendMessage returns only
    // when the message has been handled.
    auto* const control = dynamic_cast<platform::TWinControl*>(popOpenF2Window->PopupComponent);
    platform::SendMessage(Handle(), message, 0, control != nullptr ? ControlParam(*control) : 0);
}

void TfrmDouble::miOpenF2WindowClick(TObject* /*Sender*/) {
    SendLookupToSelf(WM_F2ACTION);
}

void TfrmDouble::miOpenF3WindowClick(TObject* /*Sender*/) {
    SendLookupToSelf(WM_F3ACTION);
}

void TfrmDouble::miOpenF4WindowClick(TObject* /*Sender*/) {
    SendLookupToSelf(WM_F4ACTION);
}

void TfrmDouble::BodyCustomDlg(TObject* Sender) {
    auto* const control = dynamic_cast<platform::TWinControl*>(Sender);
    LookupCaptureState = 0;
    const TClientDataSet* const head = MainDataSet();
    // F2 is passed on only while the head is being edited or inserted. Otherwise the key is 0, and
    // F2Action is still called with the control.
    Word key = head != nullptr && Editing(*head) ? platform::VK_F2 : 0;
    F2Action(key, control);
}

// --- Document status -----------------------------------------------------------------------------

bool TfrmDouble::IsDocumentLocked() const {
    if (ConfirmField == nullptr || ConfirmField->IsNull())
        return false;
    const String status = ConfirmField->AsString();
    return status == DocumentStatus::Confirmed || status == DocumentStatus::NoGood ||
           status == DocumentStatus::Invalid;
}

void TfrmDouble::EnableStatusCommands(int Kind, bool On) {
    // A command needs three things at once: On from the caller, the user's right and its bit in
    // FunctionMask. With ConfirmRight granted but the Confirm bit clear, btnConfirm stays off. The
    // sign-off items test SignOffRight in place of the command's own right but need the same bit.
    const auto allowed = [this](bool right, std::uint16_t bit) {
        return right && (FunctionMask & bit) != 0;
    };
    switch (Kind) {
    case StatusCommandKind::Confirm: {
        const bool enabled = On && allowed(ConfirmRight, FunctionBit::Confirm);
        btnConfirm->SetEnabled(enabled);
        miConfirm->SetEnabled(enabled);
        miGoConfirm->SetEnabled(On && allowed(SignOffRight, FunctionBit::Confirm));
        break;
    }
    case StatusCommandKind::Unconfirm: {
        const bool enabled = On && allowed(UnconfirmRight, FunctionBit::Unconfirm);
        btnUnConfirm->SetEnabled(enabled);
        miUnConfirm->SetEnabled(enabled);
        miGoUnConfirm->SetEnabled(On && allowed(SignOffRight, FunctionBit::Unconfirm));
        break;
    }
    case StatusCommandKind::InvalidateOff:
    case StatusCommandKind::InvalidateByRights: {
        // InvalidateOff ends with the commands disabled whatever On says; only InvalidateByRights
        // can enable them. Both also clear the pressed and checked marks, so the mark of one
        // document does not stay for the next.
        const bool byRights = Kind == StatusCommandKind::InvalidateByRights && On;
        const bool enabled = byRights && allowed(InvalidateRight, FunctionBit::Invalidate);
        btnInvalid->SetEnabled(enabled);
        miInvalid->SetEnabled(enabled);
        miGoInvalid->SetEnabled(byRights && allowed(SignOffRight, FunctionBit::Invalidate));
        btnInvalid->SetDown(false);
        miInvalid->SetChecked(false);
        miGoInvalid->SetChecked(false);
        break;
    }
    // Unlike the two kinds above, this one leaves the pressed and checked marks as they are.
    case StatusCommandKind::InvalidateDisabled:
        btnInvalid->SetEnabled(false);
        miInvalid->SetEnabled(false);
        miGoInvalid->SetEnabled(false);
        break;
    default:
        break;
    }
}

// An empty optional clears the image. Otherwise the image gets a pointer to the stored bitmap,
// which stays owned by statusBitmaps_.
void TfrmDouble::ShowStatusPicture(std::optional<TStatusPicture> picture) {
    // Before the form is created there are no pictures yet, and none shows.
    ImgConfirm->SetPicture(picture ? statusBitmaps_.at(static_cast<std::size_t>(*picture)).get()
                                   : nullptr);
}

void TfrmDouble::ShowDocumentStatus() {
    // Everything is switched off first and then opened by status, so the early return below cannot
    // leave commands or a picture from the previous record.
    EnableStatusCommands(StatusCommandKind::Confirm, false);
    EnableStatusCommands(StatusCommandKind::Unconfirm, false);
    EnableStatusCommands(StatusCommandKind::InvalidateOff, false);
    ShowStatusPicture(std::nullopt);
    const TClientDataSet* const head = MainDataSet();
    platform::TField* const statusField =
        head != nullptr && !ConfirmFieldName.empty() ? head->FindField(ConfirmFieldName) : nullptr;
    // Status commands belong to a stored document, so they stay off while the head is closed,
    // empty or being edited.
    if (statusField == nullptr || !head->Active() || head->State() != TDataSetState::dsBrowse ||
        head->IsEmpty()) {
        ImgConfirm->Repaint();
        return;
    }
    const String status = statusField->IsNull() ? String() : statusField->AsString();
    const platform::TField* const signOffField =
        SignOffFieldName.empty() ? nullptr : head->FindField(SignOffFieldName);
    const String signOff = signOffField != nullptr ? signOffField->AsString() : String();
    if (signOffField != nullptr) {
        // Reached only when the head really has the named sign-off field; without one, these two
        // items are left as they are. mConfirmErp serves both directions, so its caption changes
        // to the cancelling text for a confirmed document.
        mConfirmErp->SetEnabled(false);
        mUpdateConfirm->SetEnabled(false);
        const char* const caption =
            status == DocumentStatus::Confirmed ? "取消审核'未处理'单据" : "审核'已核准'单据";
        mConfirmErp->SetCaption(
            platform::VarToStr(ConvertUIText(platform::Variant(String(caption)))));
    }
    // A status that is null or empty counts as unconfirmed: the document may be confirmed or
    // invalidated, but there is no confirmation to take back.
    if (status.empty() || status == DocumentStatus::Unconfirmed) {
        EnableStatusCommands(StatusCommandKind::Confirm, true);
        EnableStatusCommands(StatusCommandKind::Unconfirm, false);
        EnableStatusCommands(StatusCommandKind::InvalidateByRights, true);
        if (signOffField != nullptr) {
            // Sign-off value "3" opens both items. Confirming also needs the user's right and the
            // function bit, while changing the document depends on the value alone.
            const bool approved = signOff == "3";
            mConfirmErp->SetEnabled(approved && ConfirmRight &&
                                    (FunctionMask & FunctionBit::Confirm) != 0);
            mUpdateConfirm->SetEnabled(approved);
        }
    } else if (status == DocumentStatus::NoGood) {
        // A document with this status can be confirmed or set back, but not invalidated.
        ShowStatusPicture(TStatusPicture::NoGood);
        EnableStatusCommands(StatusCommandKind::Confirm, true);
        EnableStatusCommands(StatusCommandKind::Unconfirm, true);
        EnableStatusCommands(StatusCommandKind::InvalidateOff, false);
        if (signOffField != nullptr) {
            mConfirmErp->SetEnabled(signOff == "0");
            mUpdateConfirm->SetEnabled(signOff != "0");
            mConfirmErp->SetEnabled(btnConfirm->Enabled());
        }
    } else if (status == DocumentStatus::Confirmed) {
        ShowStatusPicture(TStatusPicture::Confirmed);
        EnableStatusCommands(StatusCommandKind::Confirm, false);
        EnableStatusCommands(StatusCommandKind::Unconfirm, true);
        EnableStatusCommands(StatusCommandKind::InvalidateOff, false);
        if (signOffField != nullptr) {
            // On a confirmed document this item takes the confirmation back, and it is open only
            // while the sign-off value is "0".
            mConfirmErp->SetEnabled(signOff == "0");
            mUpdateConfirm->SetEnabled(false);
        }
    } else if (status == DocumentStatus::Invalid) {
        ShowStatusPicture(TStatusPicture::Invalid);
        EnableStatusCommands(StatusCommandKind::Confirm, false);
        EnableStatusCommands(StatusCommandKind::Unconfirm, false);
        EnableStatusCommands(StatusCommandKind::InvalidateDisabled, false);
    }
    ImgConfirm->Repaint();
}

void TfrmDouble::UpdateControls() {
    TfrmSingle::UpdateControls();
    TdmDouble* const dataModule = DoubleDataModule();
    if (dataModule == nullptr)
        return;
    // The lock only takes away: a command the base class has disabled stays disabled. The base
    // update must therefore run first, as it sets the enabled state afresh before this narrows it.
    const bool locked = IsDocumentLocked();
    for (platform::TControl* const control :
         {static_cast<platform::TControl*>(btnEdit), static_cast<platform::TControl*>(btnDelete)})
        control->SetEnabled(control->Enabled() && !locked);
    for (platform::TMenuItem* const item : {miEdit, miDelete})
        item->SetEnabled(item->Enabled() && !locked);
    mnuCopy->SetVisible(false);
    mnuCopy->SetEnabled(btnFirst->Enabled());
    ShowDocumentStatus();
    btnAttach->SetEnabled(AttachmentsOn && (miLast->Enabled() || Mode() == DocumentMode::Edit));
    ShowAttachmentState();
    miBodyToExcel->SetEnabled(miTable2Excel->Enabled());
    miBodyToExcel2->SetEnabled(miTable2Excel->Enabled());
    UpdateSignOffMenus();
}

void TfrmDouble::UpdateBatchMenu() {
    TfrmSingle::UpdateBatchMenu();
    if (DoubleDataModule() == nullptr)
        return;
    const bool browse = Mode() == DocumentMode::Browse;
    miBBConfirm->SetEnabled(ConfirmRight && browse && !ConfirmFieldName.empty());
    miBBCancelConfirm->SetEnabled(UnconfirmRight && browse && !ConfirmFieldName.empty());
    // Worked out before the selection is looked at. In browse mode with ConfirmRight, a status
    // field and nothing selected, select-all is on while batch confirm ends up off. If the
    // selection were counted here, select-all would be off too and no selection could be started
    // from it.
    const bool anyBatch =
        miBBConfirm->Enabled() || miBBCancelConfirm->Enabled() || miBBPrint->Enabled();
    miBBSelectAll->SetEnabled(anyBatch);
    miBBUnSelectAll->SetEnabled(anyBatch);
    DoubleDataModule()->SetMultiSelectVisible(anyBatch);
    // The batch commands act on selected head rows, so from here on they also need at least one.
    const bool selected = !gdHead->SelectedList().empty();
    for (platform::TMenuItem* const item : {miBBConfirm, miBBCancelConfirm, miBBPrint})
        item->SetEnabled(item->Enabled() && selected);
}

void TfrmDouble::miBBSelectAllClick(TObject* /*Sender*/) {
    TdmBase* const dataModule = BaseDataModule();
    if (dataModule == nullptr)
        return;
    // The page is changed from code, so the browse layout is applied directly and does not depend
    // on the page control's change event.
    pgHead->SetActivePage(tbsBrowse);
    LayOutBrowsePage();
    // Selecting every record fetches no further packets on the way.
    const bool fetching = dataModule->FetchOnScroll;
    dataModule->FetchOnScroll = false;
    // The fetch setting is restored on both ways out. If an exception left it off, later scrolling
    // would go on without fetching further records.
    try {
        gdHead->SelectAll();
    } catch (...) {
        dataModule->FetchOnScroll = fetching;
        throw;
    }
    dataModule->FetchOnScroll = fetching;
    UpdateControls();
}

void TfrmDouble::btnAttachClick(TObject* /*Sender*/) {
    ShowAttachmentState();
}

bool TfrmDouble::HasAttachments() const {
    const TdmBase* const dataModule = BaseDataModule();
    const TClientDataSet* const head = MainDataSet();
    if (dataModule == nullptr || head == nullptr || !head->Active() || head->IsEmpty())
        return false;
    String keyText;
    // Joins the head's key values in the order of KeyFields: values "310" and "A07" give
    // "310||A07". The order and the "||" must agree with the entries in AttachmentKeys, or the
    // search finds nothing. A key field the head lacks is skipped.
    for (const String& key : platform::SplitText(dataModule->KeyFields, ',')) {
        const platform::TField* const field = head->FindField(EntryFieldName(key));
        if (field == nullptr)
            continue;
        keyText += (keyText.empty() ? "" : "||") + field->AsString();
    }
    // Only whether the key is found matters; the position Find reports is not used. A key text
    // that came out empty counts as having no attachments.
    int index = 0;
    return !keyText.empty() && AttachmentKeys().Find(keyText, index);
}

void TfrmDouble::ShowAttachmentState() {
    // Picture 16 is the one btnAttach was created with; 17 marks a document that has attachments.
    btnAttach->SetImageIndex(HasAttachments() ? 17 : 16);
}

// The click handlers pass 3 to confirm and 2 to unconfirm. For invalidating they pass 1, or 0 when
// miInvalid is already checked. Confirming is the one call that sets AskDate. At this level the
// document is left unchanged and the answer is false.
bool TfrmDouble::ChangeStatus(int /*Kind*/, bool /*AskDate*/) {
    return false;
}

void TfrmDouble::miConfirmClick(TObject* /*Sender*/) {
    ChangeStatus(3, true);
}

void TfrmDouble::miUnConfirmClick(TObject* /*Sender*/) {
    ChangeStatus(2, false);
}

void TfrmDouble::miInvalidClick(TObject* /*Sender*/) {
    ChangeStatus(miInvalid->Checked() ? 0 : 1, false);
}

// --- Body summary ------------------------------------------------------------------------------

void TfrmDouble::SetupBodySummary() {
    // Cleared before anything else, so control pointers from an earlier setup do not stay behind
    // when there are fewer fields or no data module.
    bodySummaryEntries_ = {};
    const TdmDouble* const dataModule = DoubleDataModule();
    if (dataModule == nullptr)
        return;
    // Counts filled slots, not list positions: "A,,B" fills slots 0 and 1. Entries beyond the
    // fixed number of slots are dropped.
    std::size_t index = 0;
    for (const String& entry : platform::SplitText(BodySummaryFields, ',')) {
        const String name = platform::Trim(entry);
        if (name.empty())
            continue;
        if (index == bodySummaryEntries_.size())
            break;
        TBodySummaryEntry& summary = bodySummaryEntries_[index++];
        // For a field edited through a custom control, the summary takes that control's text. The
        // control's name is the first part of the parameters, so "cboUnit;F" looks for cboUnit. If
        // the form has no such component, both members stay empty and the slot adds nothing to the
        // summary.
        platform::TwwControlType type;
        if (dataModule->cdsBody1->FindControlType(name, type) &&
            platform::SameText(type.Kind, "CustomEdit")) {
            const String component = platform::Trim(platform::SplitText(type.Parameters, ';')[0]);
            summary.Control = dynamic_cast<platform::TControl*>(FindComponent(component));
        } else {
            summary.FieldName = name;
        }
    }
}

void TfrmDouble::ShowBodySummary() {
    const TdmDouble* const dataModule = DoubleDataModule();
    String summary;
    // Field texts are those of the body's current row, so this has to run again whenever the row
    // changes.
    for (const TBodySummaryEntry& entry : bodySummaryEntries_) {
        if (entry.Control != nullptr) {
            summary += platform::Trim(entry.Control->Text()) + " ";
        } else if (!entry.FieldName.empty() && dataModule != nullptr &&
                   dataModule->cdsBody1->Active()) {
            if (const platform::TField* const field =
                    dataModule->cdsBody1->FindField(entry.FieldName))
                summary += platform::Trim(field->Text()) + " ";
        }
    }
    // Each part ends with a blank, so one is taken off at the end: "A1 " and "Box " show as "A1
    // Box". The check is needed because pop_back must not be called on an empty string.
    if (!summary.empty())
        summary.pop_back();
    SetPanelText(*Status, 1, summary);
}

// --- Opening and the data module's questions ---------------------------------------------------

bool TfrmDouble::OpenMain(TClientDataSet* DataSet, const String& Where, const String& Order,
                          String* FailureText) {
    const bool opened = TfrmSingle::OpenMain(DataSet, Where, Order, FailureText);
    TdmDouble* const dataModule = DoubleDataModule();
    // Opening any other data set does not concern the body, so the base result is passed straight
    // back.
    if (dataModule == nullptr || DataSet != dataModule->cdsMain)
        return opened;
    TClientDataSet* const body = dataModule->cdsBody1;
    // The body reads its rows from a field of the head, so it can be opened only once the head is
    // open. Without that link it is left closed.
    if (opened && !body->Active() && body->DataSetField() != nullptr)
        body->Open();
    // An order already set is kept, so opening the head again does not undo a sort chosen earlier.
    if (body->IndexFieldNames().empty() && body->IndexName().empty()) {
        // The body's own key: the body key entry that follows the head's keys.
        const std::vector<String> bodyKeys = platform::SplitText(dataModule->BodyKeyFields, ',');
        // With head keys "A,B" and body keys "A,B,C" the count is 2, and entry 2, "C", becomes the
        // order. All rows of one document share A and B, so only the next key tells them apart. If
        // the body has no key beyond the head's, no order is set.
        const std::size_t headKeys = platform::SplitText(dataModule->KeyFields, ',').size();
        if (!dataModule->KeyFields.empty() && headKeys < bodyKeys.size()) {
            const String order = EntryFieldName(bodyKeys[headKeys]);
            body->SetIndexFieldNames(order);
            // The clone gets the same order, so that rows stand at the same positions in both.
            if (dataModule->BodyClone != nullptr && dataModule->BodyClone->Active())
                dataModule->BodyClone->SetIndexFieldNames(order);
        }
    }
    // Takes whatever order is in force by now, whether set above or earlier, and does so even when
    // opening failed.
    dataModule->BodyDefaultOrder = body->IndexFieldNames();
    return opened;
}

platform::TwwDBGrid* TfrmDouble::BodyGrid() const {
    return gdBody1;
}

// Head pages that do not exist yet count as not showing the browse page.
bool TfrmDouble::HeadBrowsePageShown() const {
    return pgHead != nullptr && pgHead->ActivePage() == tbsBrowse;
}

bool TfrmDouble::BodyPageVisible() const {
    return pgBody->Visible();
}

// --- Colour rules --------------------------------------------------------------------------------

void TfrmDouble::AfterColorSetOpened() {
    TfrmSingle::AfterColorSetOpened();
    TdmDouble* const dataModule = DoubleDataModule();
    if (!IsColorManage || dataModule == nullptr)
        return;
    try {
        // The body's colour rows come as a nested data set inside the head's colour set, so they
        // are reached through a field and not by a query of their own. If that field is missing,
        // the body keeps its colours.
        auto* const nested = dynamic_cast<platform::TDataSetField*>(
            dataModule->cdsMainColor->FindField("qryBodyColor"));
        if (nested == nullptr)
            return;
        // The source field of a data set can be changed only while it is closed. Closing also
        // drops the rows of the colour set used before.
        dataModule->cdsBodyColor->Close();
        dataModule->cdsBodyColor->SetDataSetField(nested);
        dataModule->cdsBodyColor->Open();
    } catch (const std::exception& error) {
        // The body keeps its normal colours when its colour rows cannot be opened.
        WriteAlertLog("DoubleCF", "AfterColorSetOpened: " + String(error.what()), "D");
    }
}

} // namespace kovi
