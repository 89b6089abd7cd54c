/*
 * Shows a list of items in a Qt combo box or list widget and keeps the item index in step. The
 * items are the master copy: their notices update the widget through the Widget... methods, then
 * StoreItemIndex records the index and lets ItemIndexChanged show it. User input comes the other
 * way, from Qt signals into UserPicked, UserTyped or SelectionFromWidget. A TSyncGuard marks
 * widget changes made by the program, and the signal handlers check WidgetSyncing so that these
 * don't pass for user input. Item drawing runs from DrawItemOn through Paint to DrawItem.
 */
#include "platform/ui/ListCtrls.h"

#include "platform/ui/detail/Guarded.h"
#include "platform/ui/detail/OwnerDrawDelegate.h"
#include "platform/ui/detail/QtText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>

namespace platform {

using ui_detail::ToQString;

KOVI_REGISTER_CLASS(TCustomListControl);
KOVI_REGISTER_CLASS(TCustomComboBox);
KOVI_REGISTER_CLASS(TComboBox);
KOVI_REGISTER_CLASS(TCustomListBox);
KOVI_REGISTER_CLASS(TListBox);

namespace {

// A combo box that reports its list opening and closing. Its list, with the delegate that
// paints owner-drawn items, is made when it first opens, not with the combo.
class TPopupReportingCombo : public QComboBox {
public:
    explicit TPopupReportingCombo(TOwnerDrawItems& items) : items_(items) {}

    std::function<void()> OnShowPopup;
    std::function<void()> OnHidePopup;

    // The flag is tested first because view() would itself build the list.
    bool PopupShowing() const { return listMade_ && view()->isVisible(); }

    void showPopup() override {
        // Called before the list appears, so a handler can still fill the items it is going to
        // show.
        if (OnShowPopup)
            OnShowPopup();
        if (!listMade_) {
            listMade_ = true;
            TakePendingFontChange();
            setItemDelegate(new ui_detail::TOwnerDrawDelegate(items_, this));
        }
        QComboBox::showPopup();
    }
    void hidePopup() override {
        // The list is closed first, so the handler finds it already gone.
        QComboBox::hidePopup();
        if (OnHidePopup)
            OnHidePopup();
    }

    QSize sizeHint() const override {
        // The size depends on the font, so a postponed font change must reach QComboBox before it
        // measures.
        TakePendingFontChange();
        return QComboBox::sizeHint();
    }
    QSize minimumSizeHint() const override {
        TakePendingFontChange();
        return QComboBox::minimumSizeHint();
    }

protected:
    // Qt's combo builds its list on a font change, to pass the font on. A combo without edit
    // and yet without list (most are never opened) takes the change once the list or its size
    // is asked for; a list made then gets the combo's font as it is made.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange && !lineEdit() &&
            !findChild<QAbstractItemView*>()) {
            fontChangePending_ = true;
            QWidget::changeEvent(event);
            return;
        }
        QComboBox::changeEvent(event);
    }

private:
    void TakePendingFontChange() const {
        if (!fontChangePending_)
            return;
        // Cleared before the event is passed on, so a size request made while it is handled
        // doesn't deliver it again. The call below names QComboBox explicitly, because this
        // class's own changeEvent could postpone the change once more. The size hints are const,
        // hence the mutable flag and the const_cast.
        fontChangePending_ = false;
        QEvent change(QEvent::FontChange);
        const_cast<TPopupReportingCombo*>(this)->QComboBox::changeEvent(&change);
    }

    TOwnerDrawItems& items_;
    bool listMade_ = false;
    mutable bool fontChangePending_ = false;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TCustomListControl

TCustomListControl::TCustomListControl(TComponent* owner)
    : TWinControl(owner), items_(MakeObject<TItemStrings>(static_cast<TItemListOwner*>(this))) {
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomListControl::~TCustomListControl() = default;

void TCustomListControl::DescribeClass(TClassBuilder<TCustomListControl>& c) {
    c.Property("ItemHeight", &TCustomListControl::ItemHeight, &TCustomListControl::SetItemHeight);
    c.Property("ItemIndex", &TCustomListControl::ItemIndex, &TCustomListControl::SetItemIndex)
        .Default(-1);
    c.Property("Items", &TCustomListControl::Items, &TCustomListControl::SetItems);
    c.Property("Sorted", &TCustomListControl::Sorted, &TCustomListControl::SetSorted)
        .Default(false);
    c.Property("OnDrawItem", &TCustomListControl::OnDrawItem);
    c.Property("OnMeasureItem", &TCustomListControl::OnMeasureItem);
}

// An index out of range means no item and raises no error.
void TCustomListControl::SetItemIndex(int index) {
    if (index < -1 || index >= items_->Count())
        index = -1;
    StoreItemIndex(index);
}

// The single place where the index is stored. It expects -1 or a valid index. The text is kept
// beside the index because ItemsReset needs it when the old list is already gone. ItemIndexChanged
// runs even for an unchanged index, which puts right a selection that Qt moved by itself.
void TCustomListControl::StoreItemIndex(int index) {
    itemIndex_ = index;
    selectedText_ = index >= 0 ? items_->Get(index) : String();
    ItemIndexChanged();
}

void TCustomListControl::SetItemHeight(int v) {
    itemHeight_ = std::max(1, v);
    if (QWidget* w = Widget())
        w->update();
}

// Rebuilds the widget's rows from the items and leaves the selection to the caller, which must
// show the index again afterwards.
void TCustomListControl::FillWidget() {
    TSyncGuard guard(*this);
    WidgetClear();
    for (int i = 0; i < items_->Count(); ++i)
        WidgetInsert(i, items_->Get(i));
}

void TCustomListControl::ItemInserted(int index) {
    {
        // Qt may select a row on its own when rows come or go, for instance the first one put into
        // an empty combo. The guard hides that from the signal handlers, and StoreItemIndex then
        // restores the proper selection. With index 2, an insert at 0 makes it 3.
        TSyncGuard guard(*this);
        WidgetInsert(index, items_->Get(index));
    }
    StoreItemIndex(ItemIndexAfterInsert(itemIndex_, index));
}

void TCustomListControl::ItemDeleted(int index) {
    {
        TSyncGuard guard(*this);
        WidgetRemove(index);
    }
    // Deleting the chosen item leaves -1; deleting one before it moves the index down by one.
    StoreItemIndex(ItemIndexAfterDelete(itemIndex_, index));
}

void TCustomListControl::ItemChanged(int index) {
    {
        TSyncGuard guard(*this);
        WidgetSetText(index, items_->Get(index));
    }
    // A new text for the chosen item must be remembered as well, or the next ItemsReset would
    // search for the old one.
    if (index == itemIndex_) {
        selectedText_ = items_->Get(index);
        ItemIndexChanged();
    }
}

void TCustomListControl::ItemsCleared() {
    {
        TSyncGuard guard(*this);
        WidgetClear();
    }
    StoreItemIndex(-1);
}

void TCustomListControl::ItemsReset() {
    // A batch may have changed everything: the index stays on an item of the same text.
    const bool hadItem = itemIndex_ >= 0;
    const String selected = selectedText_;
    FillWidget();
    // The first equal text wins: in A, B, B with index 2, a reset leaves index 1. If no item was
    // chosen the search is skipped, so that -1 can't turn into the index of an empty line.
    int index = -1;
    for (int i = 0; hadItem && i < items_->Count() && index < 0; ++i)
        if (items_->Get(i) == selected)
            index = i;
    StoreItemIndex(index);
}

void TCustomListControl::DrawItem(int index, TRect rect, TOwnerDrawState state) {
    // A handler takes over the whole drawing, background included. Without one, an index outside
    // the list gets just the background.
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    TCanvas& canvas = CurrentCanvas();
    canvas.FillRect(rect);
    if (index >= 0 && index < items_->Count())
        canvas.TextOut(rect.Left + 2, rect.Top, items_->Get(index));
}

void TCustomListControl::DrawItemOn(TCanvas& canvas, int index, const TRect& rect,
                                    TOwnerDrawState state) {
    // The item paints through Paint's canvas, with the control's font and colours.
    pendingItem_ = TPendingItem{index, rect, state};
    // Clears the pending item even if a drawing handler throws; otherwise a later Paint would draw
    // that item again.
    struct TReset {
        std::optional<TPendingItem>& item;
        ~TReset() { item.reset(); }
    } reset{pendingItem_};
    PaintTo(canvas);
}

void TCustomListControl::Paint() {
    // Without a pending item there is nothing to draw here, as the Qt widget paints the control
    // itself.
    if (!pendingItem_)
        return;
    TCanvas& canvas = CurrentCanvas();
    // Set before DrawItem, so that a handler and the default drawing both start with the highlight
    // colours.
    if (pendingItem_->State.Contains(odSelected)) {
        canvas.Brush().SetColor(clHighlight);
        canvas.Font().SetColor(clHighlightText);
    }
    DrawItem(pendingItem_->Index, pendingItem_->Rect, pendingItem_->State);
}

int TCustomListControl::MeasureItem(int index) {
    // The handler gets the common item height as its starting value; if it leaves that alone, the
    // common height stands.
    int height = itemHeight_;
    if (OnMeasureItem)
        OnMeasureItem(this, index, height);
    return height;
}

// ---------------------------------------------------------------------------------------------
// TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomListControl(owner) {
    SetBounds(0, 0, 145, 21);
}

void TCustomComboBox::DescribeClass(TClassBuilder<TCustomComboBox>& c) {
    c.Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount)
        .Default(8);
    c.Property("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0);
    c.Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
    c.Property("Text", &TCustomComboBox::Text, &TCustomComboBox::SetText).TypeName("TCaption");
    c.Property("OnChange", &TCustomComboBox::OnChange);
    c.Property("OnCloseUp", &TCustomComboBox::OnCloseUp);
    c.Property("OnDropDown", &TCustomComboBox::OnDropDown);
    c.Property("OnSelect", &TCustomComboBox::OnSelect);
}

QWidget* TCustomComboBox::CreateWidget() {
    auto* combo = new TPopupReportingCombo(*this);
    // Qt would otherwise add typed text to its own list on Enter, and its rows would no longer
    // match the items.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->OnShowPopup = [this] {
        ui_detail::RunGuarded(this, [this] { DropDown(); });
    };
    combo->OnHidePopup = [this] {
        ui_detail::RunGuarded(this, [this] { CloseUp(); });
    };
    // Qt emits activated for a choice by the user, also when the same item is picked again;
    // UserPicked sorts out whether anything changed.
    ui_detail::ConnectGuarded(combo, QOverload<int>::of(&QComboBox::activated), this,
                              [this](int index) {
                                  if (!WidgetSyncing())
                                      UserPicked(index);
                              });
    return combo;
}

QComboBox* TCustomComboBox::Combo() const {
    return static_cast<QComboBox*>(Widget());
}

void TCustomComboBox::SyncWidget() {
    inherited::SyncWidget();
    QComboBox* combo = Combo();
    // The edit is settled before the rows are filled, and the text is shown last because filling
    // can change Qt's current row and its text.
    SyncEdit();
    combo->setMaxVisibleItems(dropDownCount_);
    FillWidget();
    ShowText();
}

void TCustomComboBox::SyncEdit() {
    QComboBox* combo = Combo();
    // The edit (and its completer) is made once the combo sits on a parent and is read whole,
    // so that a combo made and then set up list-only never builds one to drop it.
    const bool editable = HasEdit() && Parent() && !ComponentState().Contains(csLoading);
    // Going on with the same state would connect the signal to an existing edit a second time. A
    // newly made edit, in turn, needs both its limit and its connection set.
    if (combo->isEditable() == editable)
        return;
    combo->setEditable(editable);
    if (QLineEdit* edit = combo->lineEdit()) {
        // A MaxLength of 0 means no limit of our own, so Qt's default limit applies.
        edit->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
        ui_detail::ConnectGuarded(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (!WidgetSyncing())
                UserTyped(text.toStdString());
        });
    }
}

void TCustomComboBox::SetParent(TWinControl* parent) {
    inherited::SetParent(parent);
    // SyncEdit waits for a parent and for the end of loading, so it is tried again here and in
    // Loaded. The text is shown afterwards, as a new edit doesn't know it yet.
    if (Combo() && HasEdit()) {
        TSyncGuard guard(*this);
        SyncEdit();
        ShowText();
    }
}

void TCustomComboBox::Loaded() {
    inherited::Loaded();
    if (Combo() && HasEdit()) {
        TSyncGuard guard(*this);
        SyncEdit();
        ShowText();
    }
}

void TCustomComboBox::SetStyle(TComboBoxStyle style) {
    if (style == style_)
        return;
    style_ = style;
    // Without an edit the combo can show just the text of an item, so typed text that belongs to
    // none is dropped.
    if (!HasEdit() && ItemIndex() < 0 && !Text().empty())
        TControl::SetText({});
    if (Combo()) {
        TSyncGuard guard(*this);
        SyncWidget();
    }
}

void TCustomComboBox::ShowText() {
    QComboBox* combo = Combo();
    if (!combo)
        return;
    TSyncGuard guard(*this);
    // Setting the row makes Qt overwrite the edit with that row's text, so the edit's text has to
    // be set after it.
    combo->setCurrentIndex(ItemIndex());
    if (HasEdit())
        combo->setEditText(ToQString(Text()));
}

void TCustomComboBox::SetText(const String& text) {
    const int found = Items()->IndexOf(text);
    // A list-only combo takes a text that is among its items and ignores others.
    if (!HasEdit()) {
        if (found >= 0)
            SetItemIndex(found);
        return;
    }
    // The match must be exact: "abc" against an item "ABC" selects nothing and keeps its own
    // spelling. The text is set after the index because an index of -1 leaves the old text in the
    // edit.
    StoreItemIndex(found >= 0 && Items()->Get(found) == text ? found : -1);
    TControl::SetText(text);
}

void TCustomComboBox::ItemIndexChanged() {
    const int index = ItemIndex();
    if (index >= 0)
        TControl::SetText(Items()->Get(index));
    else if (!HasEdit())
        TControl::SetText({});
    ShowText();
}

void TCustomComboBox::ItemsCleared() {
    inherited::ItemsCleared();
    // The inherited call stores -1, which by itself would leave the old text in an edit.
    TControl::SetText({});
}

void TCustomComboBox::TextChanged() {
    ShowText();
    Invalidate();
}

void TCustomComboBox::UserPicked(int index) {
    if (index < 0 || index >= Items()->Count())
        return;
    // Compared before StoreItemIndex overwrites both index and text. Picking the current item
    // again still raises Click and Select, but not Change.
    const bool changed = index != ItemIndex() || Text() != Items()->Get(index);
    StoreItemIndex(index);
    clickGate_.Through([this] { Click(); });
    if (changed)
        Change();
    Select();
}

// Typing the exact text of an item selects that item; other text sets the index to -1. The index
// goes first, as in SetText, and Change comes last so that its handler finds index and text up to
// date.
void TCustomComboBox::UserTyped(const String& text) {
    const int found = Items()->IndexOf(text);
    StoreItemIndex(found >= 0 && Items()->Get(found) == text ? found : -1);
    {
        TSyncGuard guard(*this);
        TControl::SetText(text);
    }
    Change();
}

// Passes a click on while the gate is open, as it is for a pick by the user; other calls raise
// nothing.
void TCustomComboBox::Click() {
    if (clickGate_.IsOpen())
        inherited::Click();
}

bool TCustomComboBox::WantsKey(Word key, TShiftState) const {
    // An open list takes Enter and Escape itself.
    return (key == VK_RETURN || key == VK_ESCAPE) && DroppedDown();
}

void TCustomComboBox::SetDropDownCount(int v) {
    dropDownCount_ = std::max(1, v);
    if (QComboBox* combo = Combo())
        combo->setMaxVisibleItems(dropDownCount_);
}

void TCustomComboBox::SetMaxLength(int v) {
    maxLength_ = std::max(0, v);
    if (QComboBox* combo = Combo(); combo && combo->lineEdit())
        combo->lineEdit()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

bool TCustomComboBox::DroppedDown() const {
    // The cast holds because CreateWidget makes this very class. Before there is a widget the list
    // counts as closed.
    const auto* combo = static_cast<const TPopupReportingCombo*>(Combo());
    return combo && combo->PopupShowing();
}

void TCustomComboBox::SetDroppedDown(bool v) {
    if (QComboBox* combo = Combo()) {
        if (v)
            combo->showPopup();
        else
            combo->hidePopup();
    }
}

void TCustomComboBox::WidgetInsert(int index, const String& text) {
    Combo()->insertItem(index, ToQString(text));
}
void TCustomComboBox::WidgetRemove(int index) {
    Combo()->removeItem(index);
}
void TCustomComboBox::WidgetSetText(int index, const String& text) {
    Combo()->setItemText(index, ToQString(text));
}
void TCustomComboBox::WidgetClear() {
    Combo()->clear();
}

// ---------------------------------------------------------------------------------------------
// TCustomListBox

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomListControl(owner) {
    SetBounds(0, 0, 121, 97);
}

void TCustomListBox::DescribeClass(TClassBuilder<TCustomListBox>& c) {
    c.Property("ExtendedSelect", &TCustomListBox::ExtendedSelect,
               &TCustomListBox::SetExtendedSelect)
        .Default(true);
    c.Property("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect)
        .Default(false);
    c.Property("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard);
}

QWidget* TCustomListBox::CreateWidget() {
    auto* list = new QListWidget;
    list->setItemDelegate(new ui_detail::TOwnerDrawDelegate(*this, list));
    // OnMeasureItem may give items different heights, so Qt must not take the first item's size
    // for all.
    list->setUniformItemSizes(false);
    ui_detail::ConnectGuarded(list, &QListWidget::itemSelectionChanged, this, [this] {
        if (!WidgetSyncing())
            SelectionFromWidget();
    });
    return list;
}

QListWidget* TCustomListBox::List() const {
    return static_cast<QListWidget*>(Widget());
}

void TCustomListBox::SyncWidget() {
    inherited::SyncWidget();
    // The selection mode is set before the rows, and the chosen row is shown when the rows exist.
    ApplySelectionMode();
    FillWidget();
    ItemIndexChanged();
}

void TCustomListBox::ApplySelectionMode() {
    if (QListWidget* list = List())
        list->setSelectionMode(!multiSelect_     ? QAbstractItemView::SingleSelection
                               : extendedSelect_ ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::MultiSelection);
}

void TCustomListBox::SetStyle(TListBoxStyle style) {
    style_ = style;
    if (QListWidget* list = List())
        list->doItemsLayout();
}

void TCustomListBox::SetMultiSelect(bool v) {
    multiSelect_ = v;
    ApplySelectionMode();
}

void TCustomListBox::SetExtendedSelect(bool v) {
    extendedSelect_ = v;
    ApplySelectionMode();
}

void TCustomListBox::ItemIndexChanged() {
    QListWidget* list = List();
    if (!list)
        return;
    TSyncGuard guard(*this);
    const int index = ItemIndex();
    // In a multi-select list the index is just the current row, so the selected rows stay as they
    // are. In a single-select list it is the selection itself, and -1 clears it.
    if (multiSelect_)
        list->setCurrentRow(index, QItemSelectionModel::Current);
    else
        list->setCurrentRow(index, index < 0 ? QItemSelectionModel::Clear
                                             : QItemSelectionModel::ClearAndSelect);
}

void TCustomListBox::SelectionFromWidget() {
    // Stored before Click, so that its handler reads the new index.
    StoreItemIndex(List()->currentRow());
    clickGate_.Through([this] { Click(); });
}

void TCustomListBox::Click() {
    if (clickGate_.IsOpen())
        inherited::Click();
}

bool TCustomListBox::Selected(int index) const {
    Items()->Get(index); // raises for an index out of range
    const QListWidgetItem* item = List()->item(index);
    return item && item->isSelected();
}

void TCustomListBox::SetSelected(int index, bool selected) {
    Items()->Get(index);
    // A selection made by the program raises no Click, since the signal handler skips changes made
    // under the guard.
    TSyncGuard guard(*this);
    if (!multiSelect_) {
        // Deselecting a row other than the chosen one changes nothing; deselecting the chosen one
        // leaves -1.
        SetItemIndex(selected ? index : (ItemIndex() == index ? -1 : ItemIndex()));
        return;
    }
    List()->item(index)->setSelected(selected);
}

int TCustomListBox::SelCount() const {
    // -1 tells that the list is not multi-select; a multi-select list with nothing selected gives
    // 0.
    if (!multiSelect_)
        return -1;
    return static_cast<int>(List()->selectedItems().size());
}

void TCustomListBox::ClearSelection() {
    TSyncGuard guard(*this);
    List()->clearSelection();
    // In a multi-select list the index stays, as it marks the current row and not the selection.
    if (!multiSelect_)
        SetItemIndex(-1);
}

void TCustomListBox::SelectAll() {
    if (!multiSelect_)
        return;
    TSyncGuard guard(*this);
    List()->selectAll();
}

int TCustomListBox::TopIndex() const {
    // The item at the viewport's top left corner is the first visible one; an empty list gives 0.
    const QListWidgetItem* item = List()->itemAt(0, 0);
    return item ? List()->row(item) : 0;
}

void TCustomListBox::SetTopIndex(int index) {
    if (QListWidgetItem* item = List()->item(index))
        List()->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

int TCustomListBox::ItemAtPos(TPoint p, bool existing) const {
    const QListWidgetItem* item = List()->itemAt(p.X, p.Y);
    if (item)
        return List()->row(item);
    // For a point below the last item the caller chooses between -1 and the position just past the
    // end.
    return existing ? -1 : Items()->Count();
}

TRect TCustomListBox::ItemRect(int index) const {
    const QListWidgetItem* item = List()->item(index);
    if (!item)
        return {};
    const QRect r = List()->visualItemRect(item);
    // QRect's right and bottom are the last pixels inside, while TRect's lie just outside: left 0
    // and width 100 give 99 in Qt and 100 here.
    return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

void TCustomListBox::WidgetInsert(int index, const String& text) {
    List()->insertItem(index, ToQString(text));
}
void TCustomListBox::WidgetRemove(int index) {
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete List()->takeItem(index);
}
void TCustomListBox::WidgetSetText(int index, const String& text) {
    List()->item(index)->setText(ToQString(text));
}
void TCustomListBox::WidgetClear() {
    List()->clear();
}

} // namespace platform
