/*
 * Checks menu items, shortcuts, popup menus, merging and the form's menu bar. The fixture's Item
 * helper builds the item trees, and each item's OnClick adds its caption to the shared clicked
 * list, which the tests read to see what was chosen. Qt menus are made from the items: a popup's
 * when it opens, a submenu's contents on aboutToShow, so changes made by handlers just before must
 * appear. Two relations run side by side: an item's owner frees it, while its parent item holds
 * its place in the menu, and leaving one must not leave a stale entry in the other.
 */
#include "platform/ui/Menus.h"

#include "platform/core/Rtti.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/InputSimulation.h"
#include "platform/ui/StdCtrls.h"
#include "tests/platform/ui/UiFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace platform;
using platform::testing_ui::OnForm;

namespace {

class Menus : public OnForm {
protected:
    // The form owns the item, whichever menu it is put in. A shortcut of 0 means none. The handler
    // keeps its own copy of the caption, so clicked shows the caption given here even if the item
    // is renamed later.
    TMenuItem* Item(TMenuItem* parent, const String& caption, TShortCut shortCut = 0) {
        auto* item = NewComponent<TMenuItem>(form.get());
        item->SetCaption(caption);
        item->SetShortCut(shortCut);
        item->OnClick = [this, caption](TObject*) {
            clicked.push_back(caption);
        };
        parent->Add(item);
        return item;
    }
    std::vector<String> clicked;
};

TEST_F(Menus, ShortCutsReachTheFormWhereverTheFocusIsAndNotWhenDisabled) {
    auto* menu = NewComponent<TMainMenu>(form.get());
    TMenuItem* file = Item(menu->Items(), "&File");
    TMenuItem* save = Item(file, "&Save", ShortCut('S', {ssCtrl}));
    Item(file, "Print", ShortCut(VK_F9, {}));
    auto* edit = Add<TEdit>();
    int keyDowns = 0;
    edit->OnKeyDown = [&](TObject*, Word&, TShiftState) {
        ++keyDowns;
    };
    form->Show();
    edit->SetFocus();

    // The edit has the focus, so the key goes to it first; the form's menu must take the key
    // before OnKeyDown is raised.
    SimulateKey(*edit, 'S', {ssCtrl});
    SimulateKey(*edit, VK_F9);
    EXPECT_EQ(clicked, (std::vector<String>{"&Save", "Print"}));
    EXPECT_EQ(keyDowns, 0) << "a shortcut does not reach the control";

    clicked.clear();
    save->SetEnabled(false);
    // With Save disabled the key is no longer a shortcut and goes on to the edit. The same happens
    // with F9 below, although Print itself is enabled, which makes two key presses.
    SimulateKey(*edit, 'S', {ssCtrl});
    file->SetEnabled(false); // a disabled submenu takes none of its items' shortcuts
    SimulateKey(*edit, VK_F9);
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(keyDowns, 2);
}

TEST_F(Menus, AnItemTakenFromItsOwnerLeavesItsParentItem) {
    auto* menu = NewComponent<TMainMenu>(form.get());
    TMenuItem* file = Item(menu->Items(), "&File");
    TMenuItem* save = Item(file, "&Save");
    TMenuItem* print = Item(file, "Print");
    TMenuItem* help = Item(menu->Items(), "Help"); // a leaf: it hears the removal too
    // This ends the form's ownership but does not free the item, so the test has to delete it
    // below. The parent item must drop it now, or it would keep a pointer to freed memory after
    // that.
    form->RemoveComponent(save);
    EXPECT_EQ(file->Count(), 1);
    EXPECT_EQ(file->Items(0), print);
    EXPECT_EQ(save->Parent(), nullptr);
    EXPECT_EQ(help->Count(), 0);
    EXPECT_EQ(menu->Items()->Count(), 2);
    delete save;
    // The form still owns this one, so its destruction must take it off both the form's list and
    // the parent's.
    delete print; // freed by its owner: it leaves its parent itself
    EXPECT_EQ(file->Count(), 0);
}

TEST_F(Menus, RadioItemsOfAGroupExcludeEachOther) {
    auto* menu = NewComponent<TPopupMenu>(form.get());
    TMenuItem* a = Item(menu->Items(), "A");
    TMenuItem* b = Item(menu->Items(), "B");
    TMenuItem* other = Item(menu->Items(), "C");
    for (TMenuItem* item : {a, b, other})
        item->SetRadioItem(true);
    // Moved to group 1 before anything is checked; a and b stay together in the default group.
    other->SetGroupIndex(1);
    a->SetChecked(true);
    other->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(other->Checked()) << "another group index is another group";
    b->SetAutoCheck(true);
    // AutoCheck turns the mark over on a click, so the checked item ends up unchecked, radio item
    // or not.
    b->Click();
    EXPECT_FALSE(b->Checked());
}

TEST_F(Menus, PopupRunsOnPopupAndShowsTheItemsAsTheyAreThen) {
    auto* menu = NewComponent<TPopupMenu>(form.get());
    TMenuItem* copy = Item(menu->Items(), "Copy", ShortCut('C', {ssCtrl}));
    Item(menu->Items(), "-");
    // Runs before the Qt menu is put together: the disabled Copy and the third item must both be
    // in what is displayed.
    menu->OnPopup = [&](TObject*) {
        copy->SetEnabled(false);
        Item(menu->Items(), "Added")->SetChecked(true);
    };
    auto* edit = Add<TEdit>();
    edit->SetPopupMenu(menu);
    form->Show();
    edit->ContextMenuAt(3, 3);
    EXPECT_EQ(menu->PopupComponent, edit);
    QMenu* shown = menu->OpenMenu();
    ASSERT_NE(shown, nullptr);
    const auto actions = shown->actions();
    ASSERT_EQ(actions.size(), 3);
    // Qt shows what follows the tab in a menu text as the shortcut column.
    EXPECT_EQ(actions[0]->text().toStdString(), "Copy\tCtrl+C");
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[2]->isChecked());
    actions[2]->trigger();
    EXPECT_EQ(clicked, (std::vector<String>{"Added"}));
    // The list of actions was copied before, so its third action can still be triggered after the
    // item is gone. It must then do nothing: the count of clicks stays at 1.
    menu->Items()->Delete(2);
    actions[2]->trigger(); // the item went while its menu was open
    EXPECT_EQ(clicked.size(), 1u);
    shown->close();
}

TEST_F(Menus, OpeningASubmenuClicksItsItemFirst) {
    auto* menu = NewComponent<TPopupMenu>(form.get());
    TMenuItem* recent = Item(menu->Items(), "Recent");
    Item(recent, "old.rpt");
    // Replaces the handler that Item installed, so opening the submenu rebuilds its items and
    // records no click.
    recent->OnClick = [&](TObject*) {
        recent->Clear();
        Item(recent, "new.rpt"); // built when it opens
    };
    menu->Popup(0, 0);
    QMenu* sub = menu->OpenMenu()->actions().at(0)->menu();
    ASSERT_NE(sub, nullptr);
    // Qt emits this just before it shows a submenu. The item's click has to come first and the
    // actions be read afterwards, otherwise "old.rpt" would still be listed.
    emit sub->aboutToShow();
    ASSERT_EQ(sub->actions().size(), 1);
    EXPECT_EQ(sub->actions()[0]->text().toStdString(), "new.rpt");
    menu->OpenMenu()->close();
}

TEST_F(Menus, MergingReplacesTopItemsOfTheSameGroupIndex) {
    auto* host = NewComponent<TMainMenu>(form.get());
    // The second form has no owner, so the unique_ptr alone frees it, together with the guest menu
    // it owns.
    auto other = std::unique_ptr<TForm>(NewComponent<TForm>(nullptr));
    auto* guest = NewComponent<TMainMenu>(other.get());
    const auto top = [&](TMainMenu* menu, const String& caption, Byte group) {
        TMenuItem* item = Item(menu->Items(), caption);
        item->SetGroupIndex(group);
        return item;
    };
    top(host, "File", 0);
    top(host, "Edit", 1);
    top(host, "Help", 9);
    top(guest, "Document", 1);
    TMenuItem* report = top(guest, "Report", 5);
    Item(report, "Run", ShortCut(VK_F5, {}));
    // The guest brings groups 1 and 5. Its Document takes the place of the host's Edit, also in
    // group 1, and Report, in group 5, goes between that and Help in group 9.
    host->Merge(guest);
    std::vector<String> captions;
    for (TMenuItem* item : host->VisibleTopItems())
        captions.push_back(item->Caption());
    EXPECT_EQ(captions, (std::vector<String>{"File", "Document", "Report", "Help"}));
    // IsShortCut does more than ask: when it finds an item it also clicks it, as the next line
    // shows.
    EXPECT_TRUE(host->IsShortCut(VK_F5, {}));
    EXPECT_EQ(clicked.back(), "Run");
    other.reset(); // the merged menu goes with its form
    // Edit is visible again, so the host is back to File, Edit and Help. Had it kept the guest,
    // this call would read a destroyed menu.
    EXPECT_EQ(host->VisibleTopItems().size(), 3u);
    EXPECT_FALSE(host->IsShortCut(VK_F5, {}));
}

TEST_F(Menus, TheFormShowsItsMenuInABarAboveTheClientAreaMergedAsItIs) {
    auto* menu = NewComponent<TMainMenu>(form.get());
    TMenuItem* file = Item(menu->Items(), "&File");
    TMenuItem* help = Item(menu->Items(), "&Help");
    help->SetGroupIndex(9);
    Item(file, "&Open");
    auto* panel = Add<TPanel>();
    panel->SetAlign(alTop);
    EXPECT_EQ(form->MenuBar(), nullptr);
    form->SetMenu(menu);
    ASSERT_NE(form->MenuBar(), nullptr);
    // Reads the bar afresh at each call, since merging and unmerging change its actions.
    const auto captions = [this] {
        std::vector<String> texts;
        for (const QAction* action : form->MenuBar()->actions())
            texts.push_back(action->text().toStdString());
        return texts;
    };
    EXPECT_EQ(captions(), (std::vector<String>{"&File", "&Help"}));
    // The client area and what is aligned in it start below the bar.
    const int barHeight = form->MenuBar()->height();
    EXPECT_GT(barHeight, 0);
    EXPECT_EQ(form->ClientRect().Top, barHeight);
    // The panel is aligned to the top, so its position shows whether the form laid out its
    // controls again when the bar appeared.
    EXPECT_EQ(panel->Top(), barHeight);

    // A submenu is read when it opens; a top item without one is clicked.
    QMenu* fileMenu = form->MenuBar()->actions().at(0)->menu();
    ASSERT_NE(fileMenu, nullptr);
    Item(file, "&Close");
    // Stands in for opening the submenu; Close was added after the bar was built and must now be
    // listed beside Open.
    emit fileMenu->aboutToShow();
    EXPECT_EQ(fileMenu->actions().size(), 2);
    form->MenuBar()->actions().at(1)->trigger();
    EXPECT_EQ(clicked.back(), "&Help");

    // A merged menu shows in the bar by group index, and leaves it with its form.
    auto other = std::unique_ptr<TForm>(NewComponent<TForm>(nullptr));
    auto* guest = NewComponent<TMainMenu>(other.get());
    Item(guest->Items(), "&Window")->SetGroupIndex(5);
    menu->Merge(guest);
    EXPECT_EQ(captions(), (std::vector<String>{"&File", "&Window", "&Help"}));
    // Destroying the other form must update the visible bar by itself, with no call on the host
    // menu.
    other.reset();
    EXPECT_EQ(captions(), (std::vector<String>{"&File", "&Help"}));

    // Without a menu the bar goes and the client area starts at the top again.
    form->SetMenu(nullptr);
    EXPECT_EQ(form->MenuBar(), nullptr);
    EXPECT_EQ(form->ClientRect().Top, 0);
    EXPECT_EQ(panel->Top(), 0);
}

TEST(ShortCutText, RoundTrips) {
    const std::pair<TShortCut, const char*> cases[] = {
        {ShortCut('S', {ssCtrl}), "Ctrl+S"},
        {ShortCut(VK_F5, {}), "F5"},
        {ShortCut(VK_DELETE, {ssShift}), "Shift+Del"},
        {ShortCut('1', {ssCtrl, ssAlt}), "Ctrl+Alt+1"},
    };
    // Each pair is checked in both directions, which also fixes the order of the modifiers in the
    // text, Ctrl before Alt.
    for (const auto& [shortCut, text] : cases) {
        EXPECT_EQ(ShortCutToText(shortCut), text);
        EXPECT_EQ(TextToShortCut(text), shortCut) << text;
    }
    // Modifiers without a key make no shortcut: the result is 0, the value whose text is empty.
    EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
    EXPECT_EQ(ShortCutToText(0), "");
}

TEST_F(Menus, ItemsArePublished) {
    auto* item = NewComponent<TMenuItem>(form.get());
    SetOrdProp(*item, "ShortCut", ShortCut('P', {ssCtrl}));
    SetStrProp(*item, "Caption", "打印");
    SetOrdProp(*item, "GroupIndex", 3);
    // Boolean properties are set by the names of their values, like enumerations.
    SetEnumProp(*item, "RadioItem", "True");
    EXPECT_EQ(item->ShortCut(), ShortCut('P', {ssCtrl}));
    EXPECT_EQ(item->Caption(), "打印");
    EXPECT_EQ(item->GroupIndex(), 3);
    EXPECT_TRUE(item->RadioItem());
    auto* popup = NewComponent<TPopupMenu>(form.get());
    SetEnumProp(*popup, "OwnerDraw", "True");
    EXPECT_TRUE(popup->OwnerDraw());
}

} // namespace
