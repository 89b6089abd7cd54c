/*
 * Keeps a list of captioned items with sub-items, check marks and selection, and mirrors it into a
 * QTreeWidget whose top-level row i stands for item i. The items are the master copy: a change to
 * one goes through its owner list to the view, which then updates the rows, while the user's
 * selecting and checking come back through the handlers connected in CreateWidget. Row writes are
 * made under a TSyncGuard, so those handlers can tell them from user actions. BeginUpdate and
 * EndUpdate share a count in the view; while it is above zero, inserts, removals and item changes
 * leave the tree alone, and the outermost EndUpdate sorts and rebuilds once.
 */
#include "platform/ui/ListViews.h"

#include "platform/core/StringUtils.h"
#include "platform/ui/detail/Guarded.h"
#include "platform/ui/detail/QtText.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

namespace platform {

using ui_detail::ToQString;

KOVI_REGISTER_CLASS(TListColumn);
KOVI_REGISTER_CLASS(TListItem);
KOVI_REGISTER_CLASS(TListItems);
KOVI_REGISTER_CLASS(TCustomListView);
KOVI_REGISTER_CLASS(TListView);

namespace {

Qt::Alignment QtAlignment(TAlignment a) {
    switch (a) {
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TListColumn

void TListColumn::DescribeClass(TClassBuilder<TListColumn>& c) {
    c.Property("Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment)
        .Default(taLeftJustify);
    c.Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption).TypeName("TCaption");
    c.Property("Width", &TListColumn::Width, &TListColumn::SetWidth).Default(50);
}

void TListColumn::TransformTexts(const TTextTransform& transform) {
    if (String caption = transform(caption_); caption != caption_)
        SetCaption(caption);
}

// The three fields are written directly, so the copy is announced by a single Changed call once
// all of them are in place.
void TListColumn::Assign(const TPersistent* source) {
    if (const auto* column = dynamic_cast<const TListColumn*>(source)) {
        caption_ = column->caption_;
        width_ = column->width_;
        alignment_ = column->alignment_;
        Changed(false);
        return;
    }
    inherited::Assign(source);
}

// ---------------------------------------------------------------------------------------------
// TListItem

TListItem::TListItem(TListItems* owner) : owner_(owner), subItems_(MakeObject<TStringList>()) {
    // A sub-item edit counts as a text change: it refreshes the item's row, and in a text-sorted
    // view it also sorts again.
    subItems_->OnChange = [this](TObject*) {
        Changed(ctText);
    };
}

TListItem::~TListItem() {
    // The handler holds this, so it is detached before the members are destroyed; a late notice
    // from the list would otherwise run Changed on a dying item.
    subItems_->OnChange = nullptr;
}

void TListItem::DescribeClass(TClassBuilder<TListItem>& c) {
    c.Property("Caption", &TListItem::Caption, &TListItem::SetCaption).TypeName("TCaption");
    c.Property("Checked", &TListItem::Checked, &TListItem::SetChecked).Default(false);
    c.Property("ImageIndex", &TListItem::ImageIndex, &TListItem::SetImageIndex).Default(-1);
    c.Property("Selected", &TListItem::Selected, &TListItem::SetSelected).Default(false);
    c.Property("SubItems", &TListItem::SubItems, &TListItem::SetSubItems);
}

TCustomListView* TListItem::ListView() const {
    return owner_->Owner();
}

// The position is searched for on each call, not stored, so inserts, deletes and sorts have no
// index to keep up to date. The cost grows with the length of the list.
int TListItem::Index() const {
    return owner_->IndexOf(this);
}

void TListItem::Changed(TItemChange change) {
    // The view is null once its destructor has cut the link; the new value is then just stored.
    if (TCustomListView* view = ListView())
        view->ItemUpdated(this, change);
}

void TListItem::SetCaption(const String& v) {
    // Setting the same caption again stops here, which in a text-sorted view saves a full sort and
    // rebuild.
    if (v == caption_)
        return;
    caption_ = v;
    Changed(ctText);
}

void TListItem::SetImageIndex(int v) {
    imageIndex_ = v;
    Changed(ctImage);
}

// The view has to make this change, because selecting one item in a single-select view deselects
// the others. Without a view only the flag is kept.
void TListItem::SetSelected(bool v) {
    if (TCustomListView* view = ListView())
        view->ItemSelectionSet(this, v);
    else
        selected_ = v;
}

void TListItem::SetChecked(bool v) {
    checked_ = v;
    Changed(ctState);
}

void TListItem::Delete() {
    owner_->Delete(Index());
}

void TListItem::MakeVisible() {
    TCustomListView* view = ListView();
    if (!view)
        return;
    if (QTreeWidgetItem* row = view->Tree()->topLevelItem(Index()))
        view->Tree()->scrollToItem(row);
}

// The plain fields are set before the sub-items, because the refresh that the sub-items' change
// sets off reads them. The selected flag is not copied; the target keeps its own.
void TListItem::Assign(const TPersistent* source) {
    if (const auto* item = dynamic_cast<const TListItem*>(source)) {
        caption_ = item->caption_;
        imageIndex_ = item->imageIndex_;
        data_ = item->data_;
        checked_ = item->checked_;
        subItems_->Assign(item->subItems_.get()); // announces the change
        return;
    }
    inherited::Assign(source);
}

// ---------------------------------------------------------------------------------------------
// TListItems

TListItems::~TListItems() = default;

TListItem* TListItems::Item(int index) const {
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)].get();
}

// Unlike Item, which throws, this gives null for an index out of range.
TPersistent* TListItems::IndexedItem(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)].get() : nullptr;
}

void TListItems::TransformItemTexts(const TTextTransform& transform) {
    for (const std::unique_ptr<TListItem>& item : items_) {
        if (String caption = transform(item->Caption()); caption != item->Caption())
            item->SetCaption(caption);
        TStrings& subItems = *item->SubItems();
        for (int i = 0; i < subItems.Count(); ++i)
            if (String text = transform(subItems.Get(i)); text != subItems.Get(i))
                subItems.Put(i, text);
    }
}

TListItem* TListItems::Add() {
    return Insert(Count());
}

// An index equal to Count() appends: with 2 items, 0 to 2 are accepted and 3 throws. The item is
// stored before the view is told, because the view reads it back by index to fill the new row.
TListItem* TListItems::Insert(int index) {
    if (index < 0 || index > Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    auto item = MakeObject<TListItem>(this);
    TListItem* raw = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    if (owner_)
        owner_->ItemInserted(index);
    return raw;
}

// The view is told while the item is still in the list, since ItemRemoving looks up its index to
// find the row. A bad index throws in Item before anything has changed.
void TListItems::Delete(int index) {
    TListItem* item = Item(index);
    if (owner_)
        owner_->ItemRemoving(item);
    items_.erase(items_.begin() + index);
}

// Deleting from the end means no remaining item has to shift. The update count keeps rows from
// being taken out one at a time; the rebuild in EndUpdate empties the tree.
void TListItems::Clear() {
    BeginUpdate();
    while (!items_.empty())
        Delete(Count() - 1);
    EndUpdate();
}

int TListItems::IndexOf(const TListItem* item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

void TListItems::BeginUpdate() {
    if (owner_)
        ++owner_->updateCount_;
}

// Only the call that brings the count to 0 does the work, and a call without a matching
// BeginUpdate is ignored. Sorting comes first, so that the rows are built in their final order.
void TListItems::EndUpdate() {
    if (owner_ && owner_->updateCount_ > 0 && --owner_->updateCount_ == 0) {
        owner_->SortIfSorted();
        owner_->RebuildRows();
    }
}

void TListItems::Assign(const TPersistent* source) {
    if (const auto* items = dynamic_cast<const TListItems*>(source)) {
        // Clear opens a nested update, so the count goes 1, 2, 1 and reaches 0 only at the
        // EndUpdate below: the whole copy costs one sort and one rebuild.
        BeginUpdate();
        Clear();
        for (const auto& item : items->items_)
            Add()->Assign(item.get());
        EndUpdate();
        return;
    }
    inherited::Assign(source);
}

// ---------------------------------------------------------------------------------------------
// TCustomListView

TCustomListView::TCustomListView(TComponent* owner)
    : TWinControl(owner), columns_(MakeObject<TControlCollection>(TListColumn::StaticClass(), this,
                                                                  [this] { ApplyColumns(); })),
      items_(MakeObject<TListItems>(this)) {
    SetBounds(0, 0, 250, 150);
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomListView::~TCustomListView() {
    items_->owner_ = nullptr; // the items go without telling a half-destroyed view
}

void TCustomListView::DescribeClass(TClassBuilder<TCustomListView>& c) {
    c.Property("Checkboxes", &TCustomListView::Checkboxes, &TCustomListView::SetCheckboxes)
        .Default(false);
    c.Property("ColumnClick", &TCustomListView::ColumnClick, &TCustomListView::SetColumnClick)
        .Default(true);
    c.Property("Columns", &TCustomListView::Columns, &TCustomListView::SetColumns);
    c.Property("HideSelection", &TCustomListView::HideSelection, &TCustomListView::SetHideSelection)
        .Default(true);
    c.Property("Items", &TCustomListView::Items, &TCustomListView::SetItems);
    c.Property("MultiSelect", &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect)
        .Default(false);
    c.Property("ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly)
        .Default(false);
    c.Property("RowSelect", &TCustomListView::RowSelect, &TCustomListView::SetRowSelect)
        .Default(false);
    c.Property("ShowColumnHeaders", &TCustomListView::ShowColumnHeaders,
               &TCustomListView::SetShowColumnHeaders)
        .Default(true);
    c.Property("SortType", &TCustomListView::SortType, &TCustomListView::SetSortType)
        .Default(stNone);
    c.Property("ViewStyle", &TCustomListView::ViewStyle, &TCustomListView::SetViewStyle)
        .Default(vsIcon);
    c.Property("OnChange", &TCustomListView::OnChange);
    c.Property("OnColumnClick", &TCustomListView::OnColumnClick);
    c.Property("OnCompare", &TCustomListView::OnCompare);
    c.Property("OnSelectItem", &TCustomListView::OnSelectItem);
}

QWidget* TCustomListView::CreateWidget() {
    auto* tree = new QTreeWidget;
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_detail::ConnectGuarded(tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!WidgetSyncing())
            SelectionFromWidget();
    });
    ui_detail::ConnectGuarded(
        tree->header(), &QHeaderView::sectionClicked, this, [this](int section) {
            // A tree without columns of ours still has one section, so a click on section 0 may
            // have no TListColumn to report.
            if (WidgetSyncing() || !columnClick_ || section < 0 || section >= columns_->Count())
                return;
            ColumnClicked(Column(section));
        });
    // Qt sends itemChanged for any change to a row's data, not just its check box, so the handler
    // compares the check state with the item's and passes on only a real difference.
    ui_detail::ConnectGuarded(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row) {
        if (WidgetSyncing() || !checkboxes_)
            return;
        const int index = Tree()->indexOfTopLevelItem(row);
        if (index < 0 || index >= items_->Count())
            return;
        TListItem* item = items_->Item(index);
        const bool checked = row->checkState(0) == Qt::Checked;
        if (checked != item->checked_)
            item->SetChecked(checked);
    });
    return tree;
}

QTreeWidget* TCustomListView::Tree() const {
    // The cast holds because CreateWidget makes a QTreeWidget.
    return static_cast<QTreeWidget*>(Widget());
}

// The columns are applied before the rows are rebuilt, because FillRow goes by the tree's column
// count to decide which sub-items to show.
void TCustomListView::SyncWidget() {
    inherited::SyncWidget();
    SetMultiSelect(multiSelect_);
    Tree()->setHeaderHidden(!showColumnHeaders_ || viewStyle_ != vsReport);
    ApplyColumns();
    RebuildRows();
}

void TCustomListView::ApplyColumns() {
    QTreeWidget* tree = Tree();
    if (!tree)
        return;
    TSyncGuard guard(*this);
    // Column 0 carries the captions, so the tree keeps one column even when none is defined.
    const int count = std::max(1, columns_->Count());
    tree->setColumnCount(count);
    QStringList labels;
    for (int i = 0; i < columns_->Count(); ++i)
        labels << ToQString(Column(i)->Caption());
    tree->setHeaderLabels(labels);
    for (int i = 0; i < columns_->Count(); ++i) {
        tree->setColumnWidth(i, Column(i)->Width());
        tree->headerItem()->setTextAlignment(i, QtAlignment(Column(i)->Alignment()));
    }
    // Existing rows are filled again, since a new column may uncover a sub-item and the alignment
    // is set on each row's cells.
    for (int row = 0; row < items_->Count(); ++row)
        FillRow(row);
}

// Column 0 shows the caption and column c shows sub-item c - 1, so with three columns sub-items 0
// and 1 appear and later ones stay hidden. A missing sub-item gives an empty cell. Callers hold a
// TSyncGuard, because these writes raise the same signals as the user's clicks.
void TCustomListView::FillRow(int index) {
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* row = tree ? tree->topLevelItem(index) : nullptr;
    if (!row)
        return;
    const TListItem* item = items_->Item(index);
    row->setText(0, ToQString(item->Caption()));
    for (int c = 1; c < tree->columnCount(); ++c) {
        const int sub = c - 1;
        row->setText(c, sub < item->SubItems()->Count() ? ToQString(item->SubItems()->Get(sub))
                                                        : QString());
        if (c < columns_->Count())
            row->setTextAlignment(c, QtAlignment(Column(c)->Alignment()));
    }
    if (checkboxes_)
        row->setCheckState(0, item->checked_ ? Qt::Checked : Qt::Unchecked);
    if (smallImages_ && item->ImageIndex() >= 0 && item->ImageIndex() < smallImages_->Count()) {
        TBitmap bitmap;
        smallImages_->GetBitmap(item->ImageIndex(), bitmap);
        row->setIcon(0, QIcon(QPixmap::fromImage(bitmap.Image())));
    }
    row->setSelected(item->selected_);
}

// Clearing the tree drops its selection; without the guard that would be read as the user
// deselecting everything. FillRow looks rows up by index and restores the selection from the
// items, so all rows are added before the first is filled. During an update nothing happens here,
// as EndUpdate calls again.
void TCustomListView::RebuildRows() {
    QTreeWidget* tree = Tree();
    if (!tree || updateCount_ > 0)
        return;
    TSyncGuard guard(*this);
    tree->clear();
    for (int i = 0; i < items_->Count(); ++i)
        tree->addTopLevelItem(new QTreeWidgetItem);
    for (int i = 0; i < items_->Count(); ++i)
        FillRow(i);
}

void TCustomListView::ItemInserted(int index) {
    if (updateCount_ > 0)
        return;
    if (sortType_ == stText || sortType_ == stBoth) {
        // A new item has no caption yet: it takes its place once it has one.
        if (QTreeWidget* tree = Tree()) {
            TSyncGuard guard(*this);
            // The blank row keeps rows and items in step until the first text change sorts and
            // rebuilds.
            tree->insertTopLevelItem(index, new QTreeWidgetItem);
        }
        return;
    }
    if (QTreeWidget* tree = Tree()) {
        TSyncGuard guard(*this);
        tree->insertTopLevelItem(index, new QTreeWidgetItem);
        FillRow(index);
    }
}

void TCustomListView::ItemRemoving(TListItem* item) {
    // Focus is dropped even during an update, or focused_ would point to a deleted item.
    if (item == focused_)
        focused_ = nullptr;
    const int index = item->Index();
    if (QTreeWidget* tree = Tree(); tree && updateCount_ == 0) {
        TSyncGuard guard(*this);
        // takeTopLevelItem hands the row over to the caller, so it is deleted here.
        delete tree->takeTopLevelItem(index);
    }
}

// In a text-sorted view a text change can move the item, so everything is sorted and rebuilt;
// otherwise just its own row is filled. ItemChanged comes last, when the rows are current, and is
// not called for changes made during an update.
void TCustomListView::ItemUpdated(TListItem* item, TItemChange change) {
    if (updateCount_ > 0)
        return;
    if (change == ctText && (sortType_ == stText || sortType_ == stBoth)) {
        SortIfSorted();
        RebuildRows();
    } else {
        TSyncGuard guard(*this);
        FillRow(item->Index());
    }
    ItemChanged(item, change);
}

// In a single-select view the other flags are cleared directly, not through SetSelected, and each
// is reported first. With A selected, selecting B reports A as false, then B as true. Setting a
// state the item already has reports nothing for that item.
void TCustomListView::ItemSelectionSet(TListItem* item, bool selected) {
    if (selected && !multiSelect_)
        for (const auto& other : items_->items_)
            if (other.get() != item && other->selected_) {
                other->selected_ = false;
                OnSelectItem(this, other.get(), false);
            }
    if (item->selected_ == selected)
        return;
    item->selected_ = selected;
    if (selected)
        focused_ = item;
    if (QTreeWidget* tree = Tree(); tree && updateCount_ == 0) {
        TSyncGuard guard(*this);
        // All rows are set again from the flags, which also covers the items deselected above.
        for (int i = 0; i < items_->Count(); ++i)
            if (QTreeWidgetItem* row = tree->topLevelItem(i))
                row->setSelected(items_->Item(i)->selected_);
    }
    OnSelectItem(this, item, selected);
}

// Changes are collected first and reported afterwards, so that a handler asking for Selected or
// SelCount sees the finished selection and the new focus, not a half-updated one.
void TCustomListView::SelectionFromWidget() {
    QTreeWidget* tree = Tree();
    std::vector<std::pair<TListItem*, bool>> changed;
    for (int i = 0; i < items_->Count(); ++i) {
        TListItem* item = items_->Item(i);
        const QTreeWidgetItem* row = tree->topLevelItem(i);
        const bool selected = row && row->isSelected();
        if (selected != item->selected_) {
            item->selected_ = selected;
            changed.emplace_back(item, selected);
        }
    }
    if (QTreeWidgetItem* current = tree->currentItem())
        if (const int index = tree->indexOfTopLevelItem(current);
            index >= 0 && index < items_->Count())
            focused_ = items_->Item(index);
    for (const auto& [item, selected] : changed) {
        OnSelectItem(this, item, selected);
        ItemChanged(item, ctState);
    }
}

TListItem* TCustomListView::Selected() const {
    return GetNextSelected(nullptr);
}

// The old selection is cleared first, so null just clears it. An item already selected is reported
// as deselected and then as selected again.
void TCustomListView::SetSelected(TListItem* item) {
    ClearSelection();
    if (item)
        item->SetSelected(true);
}

int TCustomListView::SelCount() const {
    return static_cast<int>(std::count_if(items_->items_.begin(), items_->items_.end(),
                                          [](const auto& item) { return item->selected_; }));
}

void TCustomListView::SetItemFocused(TListItem* item) {
    focused_ = item;
    if (QTreeWidget* tree = Tree(); tree && item) {
        TSyncGuard guard(*this);
        // NoUpdate moves the current row without touching the selection.
        tree->setCurrentItem(tree->topLevelItem(item->Index()), 0, QItemSelectionModel::NoUpdate);
    }
}

// The search begins after start, so passing each result back in walks through the selection. Null
// begins at item 0, and so does an item not in the list, as IndexOf gives -1 and -1 + 1 is 0.
TListItem* TCustomListView::GetNextSelected(TListItem* start) const {
    int i = start ? items_->IndexOf(start) + 1 : 0;
    for (; i < items_->Count(); ++i)
        if (items_->Item(i)->selected_)
            return items_->Item(i);
    return nullptr;
}

void TCustomListView::ClearSelection() {
    for (const auto& item : items_->items_)
        if (item->selected_)
            item->SetSelected(false);
}

void TCustomListView::SelectAll() {
    if (!multiSelect_)
        return;
    for (const auto& item : items_->items_)
        item->SetSelected(true);
}

// A negative start counts as 0, and one past the end finds nothing.
TListItem* TCustomListView::FindCaption(int start, const String& caption) const {
    for (int i = std::max(0, start); i < items_->Count(); ++i)
        if (SameText(items_->Item(i)->Caption(), caption))
            return items_->Item(i);
    return nullptr;
}

// The header shows only in vsReport and only while column headers are on; SetShowColumnHeaders
// calls this again to apply the same rule.
void TCustomListView::SetViewStyle(TViewStyle v) {
    viewStyle_ = v;
    if (QTreeWidget* tree = Tree())
        tree->setHeaderHidden(!showColumnHeaders_ || v != vsReport);
}

void TCustomListView::SetMultiSelect(bool v) {
    multiSelect_ = v;
    if (QTreeWidget* tree = Tree())
        tree->setSelectionMode(v ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
    // Leaving multi-select keeps only the first selected item in list order.
    if (!v)
        if (TListItem* first = Selected())
            SetSelected(first);
}

void TCustomListView::SetShowColumnHeaders(bool v) {
    showColumnHeaders_ = v;
    SetViewStyle(viewStyle_);
}

void TCustomListView::SetCheckboxes(bool v) {
    checkboxes_ = v;
    RebuildRows();
}

// OnCompare takes precedence over the captions. The result starts at 0, so a handler that leaves
// it alone makes the two items equal.
int TCustomListView::CompareForSort(TListItem* a, TListItem* b) {
    if (OnCompare) {
        int result = 0;
        OnCompare(this, a, b, 0, result);
        return result;
    }
    return CompareText(a->Caption(), b->Caption());
}

// Reorders the items only; the caller must rebuild the rows afterwards, or row i no longer shows
// item i. A negative result puts a before b, and equal items keep their order.
void TCustomListView::SortItems(const std::function<int(TListItem*, TListItem*)>& compare) {
    auto& items = items_->items_;
    std::stable_sort(items.begin(), items.end(),
                     [&](const auto& a, const auto& b) { return compare(a.get(), b.get()) < 0; });
}

void TCustomListView::SortIfSorted() {
    if (sortType_ == stText || sortType_ == stBoth)
        SortItems([this](TListItem* a, TListItem* b) { return CompareForSort(a, b); });
}

// Any type but stNone sorts once here, but only stText and stBoth keep the list sorted as texts
// change.
void TCustomListView::SetSortType(TSortType v) {
    sortType_ = v;
    if (v != stNone)
        AlphaSort();
}

bool TCustomListView::AlphaSort() {
    SortItems([this](TListItem* a, TListItem* b) { return CompareForSort(a, b); });
    RebuildRows();
    return true;
}

// The data value is passed unchanged to each comparison. The order is not kept: a later text
// change in a text-sorted view sorts by CompareForSort again.
bool TCustomListView::CustomSort(const TCompareFunction& compare, int data) {
    if (!compare)
        return AlphaSort();
    SortItems([&](TListItem* a, TListItem* b) { return compare(a, b, data); });
    RebuildRows();
    return true;
}

} // namespace platform
