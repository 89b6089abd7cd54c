/*
 * Builds throwaway Qt menus from trees of items and sends clicks and key presses back to those
 * items. Both routes end in TMenuItem::Click: a QAction gets there through the item's liveness
 * handle, a key through a packed shortcut and a depth-first search. Items live in two structures
 * at once, the parent_/items_ tree and the component ownership tree, and Insert, Remove,
 * Notification and the destructor keep them in step. Main menus add a merging step,
 * VisibleTopItems, which both the menu bar and the shortcut search go through.
 */
#include "platform/ui/Menus.h"

#include "platform/core/StringUtils.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/detail/Guarded.h"
#include "platform/ui/detail/QtText.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <array>

namespace platform {

using ui_detail::ToQString;

KOVI_REGISTER_CLASS(TMenuItem);
KOVI_REGISTER_CLASS(TMenu);
KOVI_REGISTER_CLASS(TMainMenu);
KOVI_REGISTER_CLASS(TPopupMenu);

// ---------------------------------------------------------------------------------------------
// Shortcuts

namespace {

struct TKeyName {
    Word Key;
    const char* Name;
};

// TextToShortCut searches the same names through KeyName, so a name changed here changes both what
// is shown and what is understood: "Del" is read back, "Delete" is not.
constexpr std::array KeyNames{
    TKeyName{VK_BACK, "BkSp"},    TKeyName{VK_TAB, "Tab"},     TKeyName{VK_ESCAPE, "Esc"},
    TKeyName{VK_RETURN, "Enter"}, TKeyName{VK_SPACE, "Space"}, TKeyName{VK_PRIOR, "PgUp"},
    TKeyName{VK_NEXT, "PgDn"},    TKeyName{VK_END, "End"},     TKeyName{VK_HOME, "Home"},
    TKeyName{VK_LEFT, "Left"},    TKeyName{VK_UP, "Up"},       TKeyName{VK_RIGHT, "Right"},
    TKeyName{VK_DOWN, "Down"},    TKeyName{VK_INSERT, "Ins"},  TKeyName{VK_DELETE, "Del"},
};

String KeyName(Word key) {
    // Virtual key codes for digits and letters equal their upper-case ASCII codes, so the code
    // itself is the name. Lower-case codes must stay out: 'p' is 0x70, which is VK_F1.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return String(1, static_cast<char>(key));
    if (key >= VK_F1 && key <= VK_F12)
        return "F" + std::to_string(key - VK_F1 + 1);
    for (const TKeyName& k : KeyNames)
        if (k.Key == key)
            return k.Name;
    return {};
}

// "&File" and "File" are the same caption.
String WithoutAccelerators(const String& caption) {
    String out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // A single mark is dropped and the letter after it is kept on the next turn. A doubled
        // mark stands for a literal one, so "Save && E&xit" becomes "Save & Exit".
        if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '&')
            continue;
        if (caption[i] == '&')
            ++i;
        out += caption[i];
    }
    return out;
}

} // namespace

// Packs the key into the low byte and the modifiers into the top bits: Ctrl with S (0x53) gives
// 0x4053. Other members of the shift state are ignored, so they cannot spoil a comparison with an
// item's stored shortcut.
TShortCut ShortCut(Word key, TShiftState shift) {
    TShortCut result = key & 0xFF;
    if (shift.Contains(ssShift))
        result |= scShift;
    if (shift.Contains(ssCtrl))
        result |= scCtrl;
    if (shift.Contains(ssAlt))
        result |= scAlt;
    return result;
}

void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift) {
    key = shortCut & 0xFF;
    // Starts from an empty set, so whatever the caller's variable held before does not mix with
    // the decoded modifiers.
    shift = {};
    if (shortCut & scShift)
        shift.Include(ssShift);
    if (shortCut & scCtrl)
        shift.Include(ssCtrl);
    if (shortCut & scAlt)
        shift.Include(ssAlt);
}

String ShortCutToText(TShortCut shortCut) {
    const String name = KeyName(shortCut & 0xFF);
    // A key without a name gives an empty text even when modifiers are set, so a bare "Ctrl+" is
    // not returned.
    if (name.empty())
        return {};
    String text;
    if (shortCut & scShift)
        text += "Shift+";
    if (shortCut & scCtrl)
        text += "Ctrl+";
    if (shortCut & scAlt)
        text += "Alt+";
    return text + name;
}

// Strips modifier prefixes, then tries each key code until its name matches the remainder.
// "ctrl+shift+s" loses "ctrl+" in the first pass and "shift+" in the second; "s" then matches
// 0x53, giving 0x6053.
TShortCut TextToShortCut(const String& text) {
    TShortCut modifiers = 0;
    std::string_view rest = text;
    // Repeats until a whole pass strips nothing, which lets the modifiers come in an order other
    // than the one ShortCutToText writes.
    for (bool found = true; found;) {
        found = false;
        for (auto [prefix, flag] :
             {std::pair{"Shift+", scShift}, std::pair{"Ctrl+", scCtrl}, std::pair{"Alt+", scAlt}}) {
            const std::size_t n = std::char_traits<char>::length(prefix);
            // The strict comparison leaves at least one character for the key. "Ctrl+" alone is
            // therefore not stripped, matches no key name and gives 0.
            if (rest.size() > n && SameText(rest.substr(0, n), prefix)) {
                modifiers |= flag;
                rest.remove_prefix(n);
                found = true;
            }
        }
    }
    for (Word key = 1; key < 0xFF; ++key)
        if (const String name = KeyName(key); !name.empty() && SameText(name, rest))
            return static_cast<TShortCut>(key | modifiers);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* owner)
    : TComponent(owner), self_(std::make_shared<TMenuItem*>(this)) {
}

// The liveness cell is emptied before anything else, so code that locks it from here on sees null.
// Leaving the parent comes next, while this item's own members are still intact.
TMenuItem::~TMenuItem() {
    *self_ = nullptr;
    if (parent_)
        parent_->Remove(this);
    // Children this item owns are freed by the component tree; the others only leave.
    for (TMenuItem* child : std::vector<TMenuItem*>(items_)) {
        child->parent_ = nullptr;
        child->RemoveFreeNotification(this);
    }
    items_.clear();
}

// The defaults given here repeat the member initialisers in the class; a change to one needs the
// same change to the other.
void TMenuItem::DescribeClass(TClassBuilder<TMenuItem>& c) {
    c.Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(false);
    c.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption).TypeName("TCaption");
    c.Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
    c.Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false);
    c.Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
    c.Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
    c.Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
    c.Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
    c.Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
    c.Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut)
        .Default(0)
        .TypeName("TShortCut");
    c.Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
    c.Property("OnClick", &TMenuItem::OnClick);
    c.Property("OnDrawItem", &TMenuItem::OnDrawItem);
}

bool TMenuItem::IsActive() const {
    for (const TMenuItem* item = this; item; item = item->parent_)
        if (!item->enabled_ || !item->visible_)
            return false;
    return true;
}

// This setter, SetRadioItem, SetGroupIndex and Insert each end by restoring one rule: at most one
// checked radio item per group index among siblings. The item changed last wins, and the order in
// which the properties are set does not matter.
void TMenuItem::SetChecked(bool v) {
    checked_ = v;
    if (v && radioItem_)
        UncheckRadioSiblings();
}

void TMenuItem::SetRadioItem(bool v) {
    radioItem_ = v;
    if (v && checked_)
        UncheckRadioSiblings();
}

void TMenuItem::SetGroupIndex(Byte v) {
    groupIndex_ = v;
    if (radioItem_ && checked_)
        UncheckRadioSiblings();
}

void TMenuItem::UncheckRadioSiblings() {
    if (!parent_)
        return;
    for (TMenuItem* sibling : parent_->items_)
        if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_)
            sibling->checked_ = false;
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EListError("Menu index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

// All the checks come before the first change, so an exception leaves both trees as they were. An
// index equal to Count() is valid and appends.
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item)
        return;
    if (item->parent_)
        throw EInvalidOperation("The menu item is already in a menu");
    // The walk starts at this item, so it refuses adding an item to itself as well as adding one
    // of its ancestors. Such a loop would keep IsActive and GetParentMenu climbing forever.
    for (const TMenuItem* p = this; p; p = p->parent_)
        if (p == item)
            throw EInvalidOperation("A menu item cannot hold itself");
    if (index < 0 || index > Count())
        throw EListError("Menu index out of bounds (" + std::to_string(index) + ")");
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    // An item without an owner becomes ours and is freed with us. One owned elsewhere stays there,
    // and we only ask to hear of its removal so that Notification can drop the pointer.
    if (!item->Owner())
        InsertComponent(item);
    else
        item->FreeNotification(this);
    if (item->checked_ && item->radioItem_)
        item->UncheckRadioSiblings();
}

// Undoes what Insert set up: ownership is given up if it is ours, otherwise only the notification
// is. An item that is not in this submenu is left alone.
void TMenuItem::Remove(TMenuItem* item) {
    const auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    items_.erase(it);
    item->parent_ = nullptr;
    if (item->Owner() == this)
        RemoveComponent(item);
    else
        item->RemoveFreeNotification(this);
}

void TMenuItem::Delete(int index) {
    // The item's destructor calls Remove on its parent, so items_ is updated without an erase
    // here. Items throws first if the index is out of range.
    delete Items(index);
}

void TMenuItem::Clear() {
    // The loop ends because each deleted item takes itself out of items_ through its destructor.
    while (!items_.empty())
        delete items_.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(const String& caption) const {
    const String wanted = WithoutAccelerators(caption);
    for (TMenuItem* item : items_)
        if (SameText(WithoutAccelerators(item->caption_), wanted))
            return item;
    return nullptr;
}

void TMenuItem::SetMenuIndex(int index) {
    if (!parent_)
        return;
    auto& siblings = parent_->items_;
    // The item leaves the list before the index is clamped, so the limit is the last position.
    // Among three siblings, index 9 is clamped to 2.
    std::erase(siblings, this);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

// Only the root item carries menu_, so the answer is found at the top of the tree; it is null for
// a tree that hangs under no menu.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* root = this;
    while (root->parent_)
        root = root->parent_;
    return root->menu_;
}

// The check changes first, so the handler sees the new state. Enabled and visible are not tested
// here; the shortcut searches and the Qt actions do that before calling.
void TMenuItem::Click() {
    if (autoCheck_)
        SetChecked(!checked_);
    OnClick(this);
}

void TMenuItem::Notification(TComponent* component, TOperation operation) {
    inherited::Notification(component, operation);
    // Freeing a form tells every item of the removals. The children are exactly the items whose
    // parent is this one, so comparing addresses finds a removed child without asking every
    // removed component for its class.
    if (operation != opRemove || component == nullptr)
        return;
    const auto child =
        std::find_if(items_.begin(), items_.end(),
                     [component](const TMenuItem* item) { return item == component; });
    // An item being destroyed has already left through Remove in its destructor, so this finds
    // nothing for it. It serves removals announced while the child is still listed.
    if (child != items_.end()) {
        (*child)->parent_ = nullptr;
        items_.erase(child);
    }
}

// ---------------------------------------------------------------------------------------------
// TMenu

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(NewComponent<TMenuItem>(this)) {
    // Marks the root, which is how GetParentMenu gets from an item to its menu.
    items_->menu_ = this;
}

TMenu::~TMenu() = default;

void TMenu::DescribeClass(TClassBuilder<TMenu>& c) {
    c.Property("Items", &TMenu::Items);
    c.Property("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw).Default(false);
}

namespace {

// What a menu item's exception is reported for: the item, while it lives.
auto ItemWhile(std::weak_ptr<TMenuItem*> live) {
    return [live = std::move(live)]() -> TObject* {
        const auto self = live.lock();
        return self ? *self : nullptr;
    };
}

// Searches depth first in menu order, and the first match wins. A disabled or hidden item is
// skipped together with its whole submenu. The parent itself is not tested, so callers check it
// where it matters.
TMenuItem* FindShortCutIn(const TMenuItem& parent, TShortCut shortCut) {
    for (int i = 0; i < parent.Count(); ++i) {
        TMenuItem* item = parent.Items(i);
        if (!item->Enabled() || !item->Visible())
            continue;
        if (item->ShortCut() == shortCut && !item->IsLine())
            return item;
        if (TMenuItem* found = FindShortCutIn(*item, shortCut))
            return found;
    }
    return nullptr;
}

bool ClickShortCut(TMenuItem* item) {
    if (!item)
        return false;
    item->Click();
    return true;
}

} // namespace

TMenuItem* TMenu::FindItem(TShortCut shortCut) const {
    // Items without a shortcut store 0, so without this test a search for 0 would return the first
    // such item.
    return shortCut == 0 ? nullptr : FindShortCutIn(*items_, shortCut);
}

bool TMenu::IsShortCut(Word key, TShiftState shift) {
    return ClickShortCut(FindItem(platform::ShortCut(key, shift)));
}

namespace {

// Triggering the action clicks the item unless it went meanwhile; a failure is reported for the
// item at the edge of the user action.
void ConnectClick(QAction* action, const std::weak_ptr<TMenuItem*>& live) {
    // The action holds a weak handle instead of the item's address, because the Qt menu can
    // outlast the item it was built from.
    ui_detail::ConnectGuarded(action, &QAction::triggered, ItemWhile(live), [live] {
        const auto self = live.lock();
        if (self && *self)
            (*self)->Click();
    });
}

} // namespace

std::unique_ptr<QMenu> TMenu::BuildQMenu(const TMenuItem& parent) const {
    auto menu = std::make_unique<QMenu>();
    FillQMenu(*menu, parent);
    return menu;
}

// Recurses through the submenus, and appends without clearing, so a menu being refilled must be
// emptied by the caller. Invisible items are left out, so positions in the Qt menu need not match
// item indexes.
void TMenu::FillQMenu(QMenu& menu, const TMenuItem& parent) const {
    for (int i = 0; i < parent.Count(); ++i) {
        const TMenuItem* item = parent.Items(i);
        if (!item->Visible())
            continue;
        if (item->IsLine()) {
            menu.addSeparator();
            continue;
        }
        // The shortcut is shown after a tab; we dispatch it ourselves, so Qt must not.
        QString text = ToQString(item->Caption());
        if (item->ShortCut())
            text += '\t' + ToQString(ShortCutToText(item->ShortCut()));
        // A submenu is filled now and again each time it opens. Check marks, bold type and images
        // below apply only to items without a submenu.
        if (item->Count() > 0) {
            QMenu* sub = menu.addMenu(text);
            sub->setEnabled(item->Enabled());
            FillQMenu(*sub, *item);
            FillOnOpening(*sub, *item);
            continue;
        }
        QAction* action = menu.addAction(text);
        action->setEnabled(item->Enabled());
        // Checkable is set first because a QAction shows a check mark only when it is checkable.
        // An item that is merely checked needs it too.
        action->setCheckable(item->Checked() || item->RadioItem() || item->AutoCheck());
        action->setChecked(item->Checked());
        if (item->Default()) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        // The default image index is -1, and the index is not checked when it is set, so both ends
        // of the range are tested here.
        if (images_ && item->ImageIndex() >= 0 && item->ImageIndex() < images_->Count()) {
            TBitmap bitmap;
            images_->GetBitmap(item->ImageIndex(), bitmap);
            action->setIcon(QIcon(QPixmap::fromImage(bitmap.Image())));
        }
        ConnectClick(action, item->Liveness());
    }
}

void TMenu::FillOnOpening(QMenu& sub, const TMenuItem& item) const {
    // Opening a submenu clicks its item, whose handler may change the items first.
    ui_detail::ConnectGuarded(&sub, &QMenu::aboutToShow, ItemWhile(item.Liveness()),
                              [this, &sub, live = item.Liveness()] {
                                  // Holding the locked cell across Click is what makes the second
                                  // test possible: if the handler frees the item, the cell
                                  // survives and reads null. The menu itself is captured by
                                  // address, so it must outlive the Qt submenu.
                                  const auto self = live.lock();
                                  if (!self || !*self)
                                      return;
                                  (*self)->Click();
                                  if (*self) {
                                      // The earlier actions go first, or the items would appear
                                      // twice. The submenu's own connection stays, so opening it
                                      // repeatedly does not add further clicks.
                                      sub.clear();
                                      FillQMenu(sub, **self);
                                  }
                              });
}

// ---------------------------------------------------------------------------------------------
// TMainMenu

TMainMenu::~TMainMenu() {
    // Without this the merged menu, when freed later, would notify a host that no longer exists.
    if (merged_)
        merged_->RemoveFreeNotification(this);
}

void TMainMenu::Merge(TMainMenu* menu) {
    if (menu == this)
        return;
    // The old registration is dropped before the new one is made, so only the menu in merged_ is
    // watched. Null is accepted and simply ends the merge.
    if (merged_)
        merged_->RemoveFreeNotification(this);
    merged_ = menu;
    if (menu)
        menu->FreeNotification(this);
    MenuChanged();
}

void TMainMenu::Unmerge(TMainMenu* menu) {
    // A request naming a menu other than the merged one changes nothing, so a late Unmerge cannot
    // undo a newer Merge.
    if (menu && menu == merged_)
        Merge(nullptr);
}

void TMainMenu::Notification(TComponent* component, TOperation operation) {
    inherited::Notification(component, operation);
    if (operation == opRemove && component == merged_) {
        // Cleared before the bar is refreshed, because VisibleTopItems reads items through this
        // pointer.
        merged_ = nullptr;
        MenuChanged();
    }
}

// Called on merging, unmerging and the loss of the merged menu; setters on items do not come
// through here. A menu that is not its form's current one has no bar to redraw.
void TMainMenu::MenuChanged() {
    if (auto* form = dynamic_cast<TCustomForm*>(Owner()); form && form->Menu() == this)
        form->RefreshMenuBar();
}

void TMainMenu::FillMenuBar(QMenuBar& bar) const {
    bar.clear();
    for (TMenuItem* top : VisibleTopItems()) {
        if (!top->Visible() || top->IsLine())
            continue;
        const QString text = ToQString(top->Caption());
        // The choice between a plain action and a submenu is made when the bar is filled. Items
        // added later to an empty top item need another filling to show.
        if (top->Count() == 0) {
            QAction* action = bar.addAction(text);
            action->setEnabled(top->Enabled());
            ConnectClick(action, top->Liveness());
            continue;
        }
        QMenu* sub = bar.addMenu(text);
        sub->setEnabled(top->Enabled());
        // The items are read when the menu opens, so they show as they are then; a merged
        // menu's items are filled by their own menu.
        if (const TMenu* owner = top->GetParentMenu())
            owner->FillOnOpening(*sub, *top);
    }
}

// Hidden items are included, and a hidden guest still replaces the host's group; callers filter by
// visibility. With host groups 0, 1, 5 and guests 1, 3, the host's 1 is dropped, leaving 0, 5, and
// the guests go in to give 0, 1, 3, 5.
std::vector<TMenuItem*> TMainMenu::VisibleTopItems() const {
    std::vector<TMenuItem*> result;
    std::vector<TMenuItem*> guests;
    if (merged_)
        for (int i = 0; i < merged_->Items()->Count(); ++i)
            guests.push_back(merged_->Items()->Items(i));
    const auto replaced = [&](const TMenuItem* item) {
        return std::any_of(guests.begin(), guests.end(), [&](const TMenuItem* g) {
            return g->GroupIndex() == item->GroupIndex();
        });
    };
    for (int i = 0; i < Items()->Count(); ++i)
        if (TMenuItem* item = Items()->Items(i); !replaced(item))
            result.push_back(item);
    // Each guest goes after the last item whose group index is not greater than its own.
    for (TMenuItem* guest : guests) {
        auto at = std::find_if(result.begin(), result.end(), [&](const TMenuItem* item) {
            return item->GroupIndex() > guest->GroupIndex();
        });
        // Inserting before the first greater index keeps guests of equal index in their own order,
        // since a later one lands behind those already placed.
        result.insert(at, guest);
    }
    return result;
}

// Searches the merged view, so a host item that a guest replaced no longer answers to its
// shortcut. FindItem still looks only at this menu's own items.
bool TMainMenu::IsShortCut(Word key, TShiftState shift) {
    const TShortCut shortCut = platform::ShortCut(key, shift);
    if (shortCut == 0)
        return false;
    for (TMenuItem* top : VisibleTopItems()) {
        if (!top->Enabled() || !top->Visible())
            continue;
        // A top item with a submenu is not clicked by its own shortcut; only the items inside it
        // are searched.
        if (top->ShortCut() == shortCut && top->Count() == 0)
            return ClickShortCut(top);
        if (TMenuItem* found = FindShortCutIn(*top, shortCut))
            return ClickShortCut(found);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// TPopupMenu

TPopupMenu::TPopupMenu(TComponent* owner)
    : TCustomPopupMenu(owner), menu_(NewComponent<TMenu>(this)) {
}

// Defined here, where QMenu is a complete type, because destroying open_ has to delete one; the
// header only declares the class.
TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::DescribeClass(TClassBuilder<TPopupMenu>& c) {
    c.Property("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft);
    c.Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
    c.Property("Items", &TPopupMenu::Items);
    c.Property("OwnerDraw", &TPopupMenu::OwnerDraw, &TPopupMenu::SetOwnerDraw).Default(false);
    c.Property("OnPopup", &TPopupMenu::OnPopup);
}

void TPopupMenu::Popup(int x, int y) {
    OnPopup(this);
    // Built after OnPopup so the handler's changes show. The result is kept in a member because
    // popup() returns at once and a local menu would be destroyed while opening; the previous Qt
    // menu is freed by this assignment.
    open_ = menu_->BuildQMenu(*Items());
    QPoint at(x, y);
    if (alignment_ != paLeft) {
        // The menu has not been laid out yet, so its width comes from the size hint. At x = 300
        // with a width of 120, paRight opens it at 180 and paCenter at 240.
        const int width = open_->sizeHint().width();
        at.rx() -= alignment_ == paRight ? width : width / 2;
    }
    open_->popup(at);
}

} // namespace platform
