// Menus: items in a tree, the main menu of a form and pop-up menus, shown through Qt's menus.
//
// The items are the truth; a Qt menu is built from them each time one opens, so items added,
// hidden or disabled at run time show as they are. A form takes its menus' shortcuts before
// the focused control sees the key; a disabled or hidden item (or one inside a disabled
// submenu) takes none. Checking a radio item unchecks the radio items of the same group index
// among its siblings. Main menus merge by group index: a merged menu's top items replace the
// host's items of the same group index and go between the others in group-index order.
#pragma once

#include "platform/ui/Forms.h"

#include <memory>
#include <vector>

class QMenu;
class QMenuBar;
class QAction;

namespace platform {

class TMenu;
class TImageList;

// A key with its modifiers, as menus and actions store it: the virtual key in the low byte.
using TShortCut = Word;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;

TShortCut ShortCut(Word key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift);
// "Ctrl+S", "F5", "Shift+Del"; empty for none.
String ShortCutToText(TShortCut shortCut);
// The reverse; 0 for a text that names no key.
TShortCut TextToShortCut(const String& text);

using TMenuDrawItemEvent =
    TEvent<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected),
           "TMenuDrawItemEvent">;

class TMenuItem : public TComponent {
    KOVI_CLASS(TMenuItem, TComponent)

public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    // "-" makes a separator.
    const String& Caption() const { return caption_; }
    void SetCaption(const String& v) { caption_ = v; }
    bool IsLine() const { return caption_ == "-"; }
    // The item and every submenu above it are enabled and visible.
    bool IsActive() const;
    std::weak_ptr<TMenuItem*> Liveness() const { return self_; }
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool v);
    Byte GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(Byte v);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut v) { shortCut_ = v; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }
    bool Default() const { return default_; }
    void SetDefault(bool v) { default_ = v; }
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool v) { autoCheck_ = v; }
    const String& Hint() const { return hint_; }
    void SetHint(const String& v) { hint_ = v; }

    // The submenu. Items added here are owned by this item unless they have an owner.
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* operator[](int index) const { return Items(index); }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the item out of this submenu; the caller then frees it (or adds it elsewhere).
    void Remove(TMenuItem* item);
    // Frees the item at Index.
    void Delete(int index);
    void Clear();
    int IndexOf(const TMenuItem* item) const;
    // The item of this submenu with that caption (accelerator marks ignored, case ignored).
    TMenuItem* Find(const String& caption) const;
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
    void SetMenuIndex(int index);
    // The menu the item belongs to, or null.
    TMenu* GetParentMenu() const;

    // Runs the item as a user's choice does: AutoCheck toggles it, then OnClick.
    virtual void Click();

    TNotifyEvent OnClick;
    TMenuDrawItemEvent OnDrawItem;

    static void DescribeClass(TClassBuilder<TMenuItem>& c);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TMenu;
    void UncheckRadioSiblings();

    String caption_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    bool radioItem_ = false;
    bool default_ = false;
    bool autoCheck_ = false;
    Byte groupIndex_ = 0;
    TShortCut shortCut_ = 0;
    int imageIndex_ = -1;
    String hint_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr; // set on the root item
    // Lets a Qt action built from the item tell whether the item still exists.
    std::shared_ptr<TMenuItem*> self_;
    std::vector<TMenuItem*> items_;
};

class TMenu : public TComponent, public TShortCutHandler {
    KOVI_CLASS(TMenu, TComponent)

public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;

    // The root, whose submenu is the menu.
    TMenuItem* Items() const { return items_; }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images) { images_ = images; }
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool v) { ownerDraw_ = v; }

    // The enabled, visible item with that shortcut (searching submenus that are enabled and
    // visible), or null.
    TMenuItem* FindItem(TShortCut shortCut) const;
    // Clicks the item with that shortcut; false when none takes it.
    bool IsShortCut(Word key, TShiftState shift) override;

    // A Qt menu of the items under Parent, for showing; its actions click the items.
    std::unique_ptr<QMenu> BuildQMenu(const TMenuItem& parent) const;

    static void DescribeClass(TClassBuilder<TMenu>& c);

private:
    friend class TMainMenu;
    void FillQMenu(QMenu& menu, const TMenuItem& parent) const;
    // Clicks Item when Sub opens, then fills Sub with its items as they are then.
    void FillOnOpening(QMenu& sub, const TMenuItem& item) const;

    TMenuItem* items_;
    TImageList* images_ = nullptr;
    bool ownerDraw_ = false;
};

class TMainMenu : public TMenu {
    KOVI_CLASS(TMainMenu, TMenu)

public:
    explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
    ~TMainMenu() override;

    // Shows the top items of Menu among ours by group index (see the header comment); one
    // menu is merged at a time, a second merge replaces the first.
    void Merge(TMainMenu* menu);
    void Unmerge(TMainMenu* menu);
    // The top items as they show: ours and the merged menu's, by group index.
    std::vector<TMenuItem*> VisibleTopItems() const;
    bool IsShortCut(Word key, TShiftState shift) override;
    // Fills a menu bar with the visible top items: one with a submenu opens it (clicking the
    // item first, whose handler may change the items), one without is clicked.
    void FillMenuBar(QMenuBar& bar) const;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    // The form that shows this menu redraws its menu bar.
    void MenuChanged();

    TMainMenu* merged_ = nullptr;
};

KOVI_ENUM(TPopupAlignment, paLeft, paRight, paCenter)

class TPopupMenu : public TCustomPopupMenu, public TShortCutHandler {
    KOVI_CLASS(TPopupMenu, TCustomPopupMenu)

public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;

    TMenuItem* Items() const { return menu_->Items(); }
    TImageList* Images() const { return menu_->Images(); }
    void SetImages(TImageList* images) { menu_->SetImages(images); }
    bool OwnerDraw() const { return menu_->OwnerDraw(); }
    void SetOwnerDraw(bool v) { menu_->SetOwnerDraw(v); }
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool v) { autoPopup_ = v; }
    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment v) { alignment_ = v; }
    TMenuItem* FindItem(TShortCut shortCut) const { return menu_->FindItem(shortCut); }
    bool IsShortCut(Word key, TShiftState shift) override { return menu_->IsShortCut(key, shift); }

    // OnPopup, then the menu opens at a screen point (it does not wait for a choice).
    void Popup(int x, int y) override;
    // The Qt menu last opened, while it is open.
    QMenu* OpenMenu() const { return open_.get(); }

    // Runs just before the menu opens: items may be added, checked or hidden here.
    TNotifyEvent OnPopup;

    static void DescribeClass(TClassBuilder<TPopupMenu>& c);

private:
    TMenu* menu_;
    std::unique_ptr<QMenu> open_;
    bool autoPopup_ = true;
    TPopupAlignment alignment_ = paLeft;
};

} // namespace platform
