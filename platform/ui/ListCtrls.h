// Lists of text items: the combo box in its styles and the list box, each over its Qt widget,
// with owner drawing through the canvas. The items and the item index are ours: the index
// follows its item when items are inserted or deleted before it, and goes to -1 with it.
#pragma once

#include "platform/ui/ItemStrings.h"
#include "platform/ui/OwnerDraw.h"
#include "platform/ui/StdCtrls.h"

#include <memory>
#include <optional>

class QComboBox;
class QListWidget;

namespace platform {

KOVI_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed,
          csOwnerDrawVariable)
KOVI_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable)

// What combo and list boxes share: items, the item index, owner drawing.
class TCustomListControl : public TWinControl, protected TItemListOwner, protected TOwnerDrawItems {
    KOVI_CLASS(TCustomListControl, TWinControl)

public:
    explicit TCustomListControl(TComponent* owner);
    ~TCustomListControl() override;

    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* items) { items_->Assign(items); }
    int ItemIndex() const { return itemIndex_; }
    // -1 or the index of an item; other values select nothing.
    virtual void SetItemIndex(int index);
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool v) { items_->SetSorted(v); }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v);
    void Clear() { items_->Clear(); }
    void AddItem(const String& text, TObject* object) { items_->AddObject(text, object); }

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    static void DescribeClass(TClassBuilder<TCustomListControl>& c);

protected:
    // The item index changed (by code, by the user, or because its item moved or went).
    virtual void ItemIndexChanged() = 0;
    // The widget's rows, mirrored from the items.
    virtual void WidgetInsert(int index, const String& text) = 0;
    virtual void WidgetRemove(int index) = 0;
    virtual void WidgetSetText(int index, const String& text) = 0;
    virtual void WidgetClear() = 0;
    void FillWidget();
    // Sets the index without the items' bookkeeping, then tells the widget.
    void StoreItemIndex(int index);

    // Draws an item: OnDrawItem when assigned, else the item's text on the brush.
    virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);
    void DrawItemOn(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) override;
    int MeasureItem(int index) override;

    void ItemInserted(int index) override;
    void ItemDeleted(int index) override;
    void ItemChanged(int index) override;
    void ItemsCleared() override;
    void ItemsReset() override;

    void Paint() override;

    TClickGate clickGate_;

private:
    struct TPendingItem {
        int Index;
        TRect Rect;
        TOwnerDrawState State;
    };

    std::unique_ptr<TItemStrings> items_;
    int itemIndex_ = -1;
    String selectedText_;
    std::optional<TPendingItem> pendingItem_;
    int itemHeight_ = 16;
};

class TCustomComboBox : public TCustomListControl {
    KOVI_CLASS(TCustomComboBox, TCustomListControl)

public:
    explicit TCustomComboBox(TComponent* owner);

    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    // In the list styles the text is the selected item's; setting it selects the item that has
    // it. In the edit styles it is the edit's text, and selects an item that has it exactly.
    void SetText(const String& text) override;
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int v);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v);
    bool DroppedDown() const;
    void SetDroppedDown(bool v);
    // Whether the text can be typed (the edit styles).
    bool HasEdit() const { return style_ == csDropDown || style_ == csSimple; }

    // The user changed the text (typing or picking an item).
    TNotifyEvent OnChange;
    // The user picked an item from the list.
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

    void SetParent(TWinControl* parent) override;

    static void DescribeClass(TClassBuilder<TCustomComboBox>& c);

protected:
    QWidget* CreateWidget() override;
    void SyncWidget() override;
    void Loaded() override;
    void TextChanged() override;
    void ItemIndexChanged() override;
    bool IsOwnerDrawn() const override {
        return style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable;
    }
    bool WantsKey(Word key, TShiftState shift) const override;
    void Click() override;
    virtual void Change() { OnChange(this); }
    virtual void Select() { OnSelect(this); }
    virtual void DropDown() { OnDropDown(this); }
    virtual void CloseUp() { OnCloseUp(this); }

    void WidgetInsert(int index, const String& text) override;
    void WidgetRemove(int index) override;
    void WidgetSetText(int index, const String& text) override;
    void WidgetClear() override;
    void ItemsCleared() override;

private:
    // Gives the combo its edit, or takes it, as the style asks.
    void SyncEdit();
    QComboBox* Combo() const;
    void UserPicked(int index);
    void UserTyped(const String& text);
    void ShowText();

    TComboBoxStyle style_ = csDropDown;
    int dropDownCount_ = 8;
    int maxLength_ = 0;
};

class TComboBox : public TCustomComboBox {
    KOVI_CLASS(TComboBox, TCustomComboBox)

public:
    explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

class TCustomListBox : public TCustomListControl {
    KOVI_CLASS(TCustomListBox, TCustomListControl)

public:
    explicit TCustomListBox(TComponent* owner);

    TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle style);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool ExtendedSelect() const { return extendedSelect_; }
    void SetExtendedSelect(bool v);
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    void ClearSelection();
    void SelectAll();
    int TopIndex() const;
    void SetTopIndex(int index);
    // The item at a client point, or -1.
    int ItemAtPos(TPoint p, bool existing = true) const;
    TRect ItemRect(int index) const;

    static void DescribeClass(TClassBuilder<TCustomListBox>& c);

protected:
    QWidget* CreateWidget() override;
    void SyncWidget() override;
    void ItemIndexChanged() override;
    bool IsOwnerDrawn() const override { return style_ != lbStandard; }
    void Click() override;
    QListWidget* List() const;

    void WidgetInsert(int index, const String& text) override;
    void WidgetRemove(int index) override;
    void WidgetSetText(int index, const String& text) override;
    void WidgetClear() override;

private:
    void ApplySelectionMode();
    void SelectionFromWidget();

    TListBoxStyle style_ = lbStandard;
    bool multiSelect_ = false;
    bool extendedSelect_ = true;
};

class TListBox : public TCustomListBox {
    KOVI_CLASS(TListBox, TCustomListBox)

public:
    explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

} // namespace platform
