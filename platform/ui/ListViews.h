// The list view in report style: columns, items with sub-items, single or multiple selection,
// sorting by caption or by the program's comparison, column clicks. The items are ours; the Qt
// tree widget shows them, one row per item.
#pragma once

#include "platform/core/IndexedItems.h"
#include "platform/core/Strings.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ControlCollection.h"
#include "platform/ui/StdCtrls.h"

#include <functional>
#include <memory>
#include <vector>

// Declares a list control whose contents live in objects of its own. The view owns a column
// collection and a TListItems, which owns the items; raw pointers lead back from an item to its
// list and from the list to the view. Friendship lets items and list reach the view's private
// members, so a change made on an item can be passed on to the view. Pointers handed out to
// callers are borrowed and last no longer than the owner keeps the object.
class QTreeWidget;

namespace platform {

// Item, list and view refer to one another, so two of the names are needed before their
// definitions.
class TCustomListView;
class TListItems;

KOVI_ENUM(TViewStyle, vsIcon, vsSmallIcon, vsList, vsReport)
KOVI_ENUM(TSortType, stNone, stData, stText, stBoth)
KOVI_ENUM(TItemChange, ctText, ctImage, ctState)

class TListColumn : public TCollectionItem {
    KOVI_CLASS(TListColumn, TCollectionItem)

public:
    explicit TListColumn(TCollection* collection = nullptr) : TCollectionItem(collection) {}

    const String& Caption() const { return caption_; }
    // Reports a change even when the new caption equals the old one; the width and alignment
    // setters do the same.
    void SetCaption(const String& v) {
        caption_ = v;
        Changed(false);
    }
    int Width() const { return width_; }
    // A negative width is stored as 0: SetWidth(-5) makes Width() return 0.
    void SetWidth(int v) {
        width_ = std::max(0, v);
        Changed(false);
    }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) {
        alignment_ = v;
        Changed(false);
    }
    // A column without a caption falls back to the inherited name.
    String DisplayName() const override {
        return caption_.empty() ? inherited::DisplayName() : caption_;
    }
    void TransformTexts(const TTextTransform& transform) override;

    void Assign(const TPersistent* source) override;
    static void DescribeClass(TClassBuilder<TListColumn>& c);

private:
    String caption_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
};

// One row's data. The TListItems that holds it owns it, so a pointer to an item dies with its
// entry there.
class TListItem : public TPersistent {
    KOVI_CLASS(TListItem, TPersistent)

public:
    explicit TListItem(TListItems* owner);
    ~TListItem() override;

    TListItems* Owner() const { return owner_; }
    // The item keeps no pointer to the view; the way there is through its list's Owner().
    TCustomListView* ListView() const;
    // No field holds the position, so it has to come from the owning list. A remembered index can
    // go stale after an insert, a delete or a sort, while the item pointer stays good.
    int Index() const;

    const String& Caption() const { return caption_; }
    void SetCaption(const String& v);
    // The texts of the columns after the first.
    TStrings* SubItems() const { return subItems_.get(); }
    // Fills the item's own list from v instead of taking the pointer over: v stays the caller's,
    // and a pointer got earlier from SubItems() stays valid.
    void SetSubItems(TStrings* v) { subItems_->Assign(v); }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    void* Data() const { return data_; }
    // Only stores the pointer. The view is not told, so an order that depends on this value does
    // not follow a change made here.
    void SetData(void* v) { data_ = v; }
    bool Selected() const { return selected_; }
    void SetSelected(bool v);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    void Delete();
    void MakeVisible();

    void Assign(const TPersistent* source) override;
    static void DescribeClass(TClassBuilder<TListItem>& c);

private:
    // The view and the list can write the private fields directly, past the public setters.
    friend class TCustomListView;
    friend class TListItems;
    void Changed(TItemChange change);

    // Back pointer to the list that owns this item; not owned here.
    TListItems* owner_;
    String caption_;
    std::unique_ptr<TStringList> subItems_;
    int imageIndex_ = -1;
    void* data_ = nullptr;
    // Selected() answers from this field, not from the widget, so a selection made in the widget
    // has to be copied here before callers can see it.
    bool selected_ = false;
    bool checked_ = false;
};

// The owning container of the rows. It also presents them by position through IIndexedItems.
class TListItems : public TPersistent, public IIndexedItems {
    KOVI_CLASS(TListItems, TPersistent)

public:
    explicit TListItems(TCustomListView* owner) : owner_(owner) {}
    ~TListItems() override;

    TCustomListView* Owner() const { return owner_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TListItem* Item(int index) const;
    // Goes through Item(), so both forms treat an index alike.
    TListItem* operator[](int index) const { return Item(index); }
    // A new item at the end (a sorted list view places it by its sort).
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    int IndexOf(const TListItem* item) const;
    void BeginUpdate();
    void EndUpdate();

    void Assign(const TPersistent* source) override;

    // The items by position; their texts are the captions and sub-items.
    int IndexedItemCount() const override { return Count(); }
    TPersistent* IndexedItem(int index) const override;
    void TransformItemTexts(const TTextTransform& transform) override;

private:
    friend class TCustomListView;
    friend class TListItem;
    // The view owns this list, so the pointer back is a plain one.
    TCustomListView* owner_;
    // The place in the vector is the item's index. Each item is allocated on its own, so its
    // address stays the same when the vector grows or is reordered; erasing an entry destroys the
    // item.
    std::vector<std::unique_ptr<TListItem>> items_;
};

using TLVColumnClickEvent =
    TEvent<void(TObject* Sender, TListColumn* Column), "TLVColumnClickEvent">;
using TLVCompareEvent =
    TEvent<void(TObject* Sender, TListItem* Item1, TListItem* Item2, int Data, int& Compare),
           "TLVCompareEvent">;
using TLVSelectItemEvent =
    TEvent<void(TObject* Sender, TListItem* Item, bool Selected), "TLVSelectItemEvent">;
using TLVChangeEvent =
    TEvent<void(TObject* Sender, TListItem* Item, TItemChange Change), "TLVChangeEvent">;

// The control itself: it holds the settings, owns columns and items, and raises the events.
class TCustomListView : public TWinControl {
    KOVI_CLASS(TCustomListView, TWinControl)

public:
    // <0 when Item1 sorts first; Data is CustomSort's.
    using TCompareFunction = std::function<int(TListItem* item1, TListItem* item2, int data)>;

    explicit TCustomListView(TComponent* owner);
    ~TCustomListView() override;

    TCollection* Columns() const { return columns_.get(); }
    void SetColumns(TCollection* v) { columns_->Assign(v); }
    TListColumn* Column(int index) const { return columns_->ItemAs<TListColumn>(index); }
    TListColumn* AddColumn() { return columns_->AddItem<TListColumn>(); }
    TListItems* Items() const { return items_.get(); }
    void SetItems(TListItems* v) { items_->Assign(v); }

    TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle v);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool RowSelect() const { return rowSelect_; }
    // Records the flag and does nothing more, as do the setters of ReadOnly, HideSelection and
    // ColumnClick; the value counts only where the field is read.
    void SetRowSelect(bool v) { rowSelect_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool ShowColumnHeaders() const { return showColumnHeaders_; }
    void SetShowColumnHeaders(bool v);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v) { hideSelection_ = v; }
    bool ColumnClick() const { return columnClick_; }
    void SetColumnClick(bool v) { columnClick_ = v; }
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool v);
    TSortType SortType() const { return sortType_; }
    // A sort by text keeps the items in order of their captions from then on.
    void SetSortType(TSortType v);
    TImageList* SmallImages() const { return smallImages_; }
    // Rebuilds the rows at once, also for null or the same list again. The image list is not
    // owned, and SetLargeImages stores its pointer without a rebuild.
    void SetSmallImages(TImageList* v) {
        smallImages_ = v;
        RebuildRows();
    }
    TImageList* LargeImages() const { return largeImages_; }
    void SetLargeImages(TImageList* v) { largeImages_ = v; }

    // The first selected item, or null; setting it selects that one alone.
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    int SelCount() const;
    TListItem* ItemFocused() const { return focused_; }
    void SetItemFocused(TListItem* item);
    // The next item after Start (null: from the first) that is selected.
    TListItem* GetNextSelected(TListItem* start) const;
    void ClearSelection();
    void SelectAll();
    // The item with that caption (from Start on, ignoring case), or null.
    TListItem* FindCaption(int start, const String& caption) const;

    // Sorts by caption, or through OnCompare when assigned.
    bool AlphaSort();
    bool CustomSort(const TCompareFunction& compare, int data);

    TLVColumnClickEvent OnColumnClick;
    TLVCompareEvent OnCompare;
    TLVSelectItemEvent OnSelectItem;
    TLVChangeEvent OnChange;

    static void DescribeClass(TClassBuilder<TCustomListView>& c);

protected:
    QWidget* CreateWidget() override;
    void SyncWidget() override;
    QTreeWidget* Tree() const;
    // OnColumnClick is raised from here, so an override that leaves out the inherited call
    // silences the event. ItemChanged and OnChange work the same way.
    virtual void ColumnClicked(TListColumn* column) { OnColumnClick(this, column); }
    virtual void ItemChanged(TListItem* item, TItemChange change) { OnChange(this, item, change); }

private:
    // Lets an item and its list call the private notifications below, which are no part of the
    // public interface.
    friend class TListItem;
    friend class TListItems;
    void ItemInserted(int index);
    void ItemRemoving(TListItem* item);
    void ItemUpdated(TListItem* item, TItemChange change);
    void ItemSelectionSet(TListItem* item, bool selected);
    void ApplyColumns();
    void RebuildRows();
    void FillRow(int index);
    void SelectionFromWidget();
    // The comparison takes two items and nothing else, so anything more it needs, such as
    // CustomSort's data, has to be captured in the function passed in.
    void SortItems(const std::function<int(TListItem*, TListItem*)>& compare);
    void SortIfSorted();
    int CompareForSort(TListItem* a, TListItem* b);

    // Declared before items_, and members are destroyed in reverse: unless the destructor releases
    // them sooner, the items go first, then the columns, both before the TWinControl part.
    std::unique_ptr<TControlCollection> columns_;
    std::unique_ptr<TListItems> items_;
    TViewStyle viewStyle_ = vsIcon;
    bool multiSelect_ = false;
    bool rowSelect_ = false;
    bool readOnly_ = false;
    bool showColumnHeaders_ = true;
    bool hideSelection_ = true;
    bool columnClick_ = true;
    bool checkboxes_ = false;
    TSortType sortType_ = stNone;
    TImageList* smallImages_ = nullptr;
    TImageList* largeImages_ = nullptr;
    // Points at an item that items_ owns. It has to be reset before that item is destroyed, or
    // ItemFocused() would return a dangling pointer.
    TListItem* focused_ = nullptr;
    int updateCount_ = 0;
};

// Adds no behaviour to TCustomListView, only a class name of its own.
class TListView : public TCustomListView {
    KOVI_CLASS(TListView, TCustomListView)

public:
    explicit TListView(TComponent* owner) : TCustomListView(owner) {}
};

} // namespace platform
