/*
 * Checks combo boxes, list boxes, check boxes and radio buttons from two sides: calls on the
 * control, and signals or input on the Qt widget beneath it. After either, the control's index,
 * text and state must agree with the widget's, and the events must come as often and in the order
 * expected. A combo box stays silent when code sets its index, while a check box raises OnClick
 * for a change made by code too, so the tests attach their counters at different points.
 */
#include "platform/ui/ListCtrls.h"

#include "platform/core/Rtti.h"
#include "platform/ui/CheckCtrls.h"
#include "platform/ui/InputSimulation.h"
#include "tests/platform/ui/UiFixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

using namespace platform;
using platform::testing_ui::OnForm;

namespace {

using ComboBoxes = OnForm;

TEST_F(ComboBoxes, ItemIndexFollowsItsItemWhenItemsChange) {
    // Both styles go through the same steps, since an editable combo has a text of its own beside
    // the index and a list-only one does not. They differ just once, after the selected item is
    // deleted.
    for (TComboBoxStyle style : {csDropDown, csDropDownList}) {
        SCOPED_TRACE(style);
        auto* combo = Add<TComboBox>();
        combo->SetStyle(style);
        combo->Items()->SetCommaText("一,二,三");
        combo->SetItemIndex(1);
        EXPECT_EQ(combo->Text(), "二");
        // The selected item was at 1; an insertion in front of it moves it to 2, and the index
        // must move along.
        combo->Items()->Insert(0, "零");
        EXPECT_EQ(combo->ItemIndex(), 2);
        // This removes the last item, behind the selection, so the index stays at 2.
        combo->Items()->Delete(3);
        EXPECT_EQ(combo->ItemIndex(), 2);
        EXPECT_EQ(static_cast<QComboBox*>(combo->Widget())->currentIndex(), 2);
        // Replacing the selected item's string changes the text shown, not the selection.
        combo->Items()->Put(2, "贰");
        EXPECT_EQ(combo->Text(), "贰");
        // A batch keeps the index on an item of the same text.
        combo->Items()->SetCommaText("贰,壹");
        EXPECT_EQ(combo->ItemIndex(), 0);
        combo->Items()->Delete(0);
        EXPECT_EQ(combo->ItemIndex(), -1);
        // With its item gone, the list style has nothing to show, while the editable style keeps
        // the text as if it had been typed.
        EXPECT_EQ(combo->Text(), style == csDropDownList ? "" : "贰");
        combo->Items()->Clear();
        EXPECT_EQ(combo->Text(), "");
    }
}

TEST_F(ComboBoxes, TextSelectsTheItemByStyle) {
    auto* list = Add<TComboBox>();
    list->SetStyle(csDropDownList);
    list->Items()->SetCommaText("Debit,Credit");
    list->SetText("credit"); // items are found ignoring case
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->Text(), "Credit");
    list->SetText("Neither");
    EXPECT_EQ(list->ItemIndex(), 1) << "a list style shows only its items";
    // An index past the end, 5 with two items, clears the selection and does not throw.
    list->SetItemIndex(5);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->Text(), "");

    auto* edit = Add<TComboBox>();
    edit->Items()->SetCommaText("Debit,Credit");
    edit->SetText("Credit");
    EXPECT_EQ(edit->ItemIndex(), 1);
    // "Cred" begins "Credit", but a partial match selects nothing: the index drops to -1 and the
    // text stays as it was given.
    edit->SetText("Cred");
    EXPECT_EQ(edit->ItemIndex(), -1);
    EXPECT_EQ(edit->Text(), "Cred");
    EXPECT_EQ(static_cast<QComboBox*>(edit->Widget())->currentText().toStdString(), "Cred");
}

TEST_F(ComboBoxes, UserPickRaisesClickChangeAndSelect) {
    auto* combo = Add<TComboBox>();
    combo->SetStyle(csDropDownList);
    combo->Items()->SetCommaText("a,b");
    std::vector<String> events;
    combo->OnClick = [&](TObject*) {
        events.push_back("click");
    };
    combo->OnChange = [&](TObject*) {
        events.push_back("change " + combo->Text());
    };
    combo->OnSelect = [&](TObject*) {
        events.push_back("select");
    };
    combo->SetItemIndex(0); // by code: no event
    EXPECT_TRUE(events.empty());
    // Emitting the signal does not move the widget's own current index, so the control has to take
    // the new index from the signal's argument.
    emit static_cast<QComboBox*>(combo->Widget())->activated(1);
    // "change b" shows that the new text is already in place when OnChange runs.
    EXPECT_EQ(events, (std::vector<String>{"click", "change b", "select"}));
    EXPECT_EQ(combo->ItemIndex(), 1);
}

TEST_F(ComboBoxes, PublishedPropertiesSetByName) {
    auto* combo = Add<TComboBox>();
    SetEnumProp(*combo, "Style", "csDropDownList");
    // This is the combo's live list, not a copy: filling it fills the combo. It comes before
    // ItemIndex, because index 1 needs an item to refer to.
    auto* items = static_cast<TStrings*>(GetObjectProp(*combo, "Items"));
    items->SetCommaText("x,y");
    SetOrdProp(*combo, "ItemIndex", 1);
    EXPECT_EQ(combo->Style(), csDropDownList);
    EXPECT_EQ(GetStrProp(*combo, "Text"), "y");
    for (const char* name : {"Caption", "Hint", "Font", "Color", "Enabled", "Visible", "TabStop",
                             "TabOrder", "Left", "Width", "Sorted", "OnDrawItem"})
        EXPECT_TRUE(IsPublishedProp(combo, name)) << name;
}

TEST_F(ComboBoxes, TypingReportsOnceWhateverTheStylesWere) {
    auto* combo = Add<TComboBox>();
    combo->Items()->SetCommaText("Debit,Credit");
    combo->SetItemIndex(0);
    combo->SetStyle(csOwnerDrawFixed);
    EXPECT_EQ(combo->ItemIndex(), 0) << "a list style keeps the selected item";
    combo->SetStyle(csDropDown);
    // If each change of style connected the edit's signals anew, one typed text would be reported
    // several times; the count of 1 below rules that out.
    combo->SetStyle(csSimple); // the same edit, synced again
    int changes = 0;
    combo->OnChange = [&](TObject*) {
        ++changes;
    };
    // QComboBox has a line edit only while it is editable, so the pointer is fetched after the
    // last change of style.
    QLineEdit* edit = static_cast<QComboBox*>(combo->Widget())->lineEdit();
    ASSERT_NE(edit, nullptr);
    // Qt emits textEdited for the user's typing and not for setText, so the signal is raised by
    // hand.
    emit edit->textEdited("Credit");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(combo->ItemIndex(), 1) << "typed text that is an item selects it";
}

TEST_F(ComboBoxes, AListComboBuildsItsListWhenItFirstOpens) {
    form->Font()->SetName("宋体");
    form->Font()->SetHeight(-20);
    auto* combo = NewComponent<TComboBox>(form.get());
    combo->SetStyle(csDropDownList); // made list-only: never editable
    combo->Items()->SetCommaText("借方,贷方余额");
    auto* widget = static_cast<QComboBox*>(combo->Widget());
    // The size hint before the combo has a parent; it must differ later, which proves that the
    // form's font was taken into account.
    const QSize alone = widget->sizeHint();
    combo->SetParent(form.get()); // the form's font reaches the combo
    // Looks for a child because QComboBox::view() would itself create the list and spoil the
    // check.
    EXPECT_EQ(widget->findChild<QAbstractItemView*>(), nullptr) << "no list before it opens";
    // The size the combo asks for is that of its font and items all the same.
    QComboBox plain;
    // An ordinary combo box with the same font and items gives the expected sizes, so no pixel
    // numbers depend on the machine's fonts.
    plain.setFont(widget->font());
    plain.addItems({"借方", "贷方余额"});
    EXPECT_NE(widget->sizeHint(), alone);
    EXPECT_EQ(widget->sizeHint(), plain.sizeHint());
    EXPECT_EQ(widget->minimumSizeHint(), plain.minimumSizeHint());

    int dropDowns = 0;
    combo->OnDropDown = [&](TObject*) {
        ++dropDowns;
    };
    combo->SetDroppedDown(true);
    EXPECT_EQ(dropDowns, 1);
    ASSERT_NE(widget->findChild<QAbstractItemView*>(), nullptr);
    EXPECT_EQ(widget->view()->font(), widget->font()) << "the list shows the combo's font";
    EXPECT_EQ(widget->view()->model()->rowCount(), 2);
    combo->SetDroppedDown(false);

    // A font changed once the list exists reaches the list.
    combo->Font()->SetHeight(-14);
    EXPECT_EQ(widget->view()->font(), widget->font());
    // A negative height gives the font's size in pixels: -14 becomes 14.
    EXPECT_EQ(widget->view()->font().pixelSize(), 14);
}

using ListBoxes = OnForm;

TEST_F(ListBoxes, OwnerDrawnItemsPaintThroughTheCanvas) {
    auto* list = Add<TListBox>();
    list->SetStyle(lbOwnerDrawFixed);
    list->SetItemHeight(20);
    list->Items()->SetCommaText("甲,乙");
    list->SetItemIndex(1);
    std::vector<std::pair<int, bool>> drawn;
    list->OnDrawItem = [&](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
        drawn.emplace_back(index, state.Contains(odSelected));
        EXPECT_EQ(rect.Height(), 20);
        static_cast<TListBox*>(control)->Items()->Get(index); // the control is the sender
    };
    form->Show();
    // Grabbing renders the widget at once, which calls OnDrawItem without waiting for the event
    // loop.
    list->Widget()->grab();
    // The list may have been painted more than once, so at least two calls are expected and the
    // first two compared: row 0 unselected, then row 1 selected.
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], std::make_pair(0, false));
    EXPECT_EQ(drawn[1], std::make_pair(1, true));
}

TEST_F(ListBoxes, MultiSelectKeepsItsSelectionAndIndex) {
    auto* list = Add<TListBox>();
    list->Items()->SetCommaText("a,b,c");
    EXPECT_EQ(list->SelCount(), -1) << "single selection has no count";
    list->SetMultiSelect(true);
    list->SetSelected(0, true);
    list->SetSelected(2, true);
    EXPECT_EQ(list->SelCount(), 2);
    EXPECT_TRUE(list->Selected(2));
    EXPECT_FALSE(list->Selected(1));
    EXPECT_THROW(list->Selected(3), EListError);
    int clicks = 0;
    list->OnClick = [&](TObject*) {
        ++clicks;
    };
    // The call goes past the control to the widget, so the new index and the click can only arrive
    // through Qt's notification.
    static_cast<QListWidget*>(list->Widget())->setCurrentRow(1); // the user moves to another item
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
}

using StateButtons = OnForm;

TEST_F(StateButtons, CheckBoxClicksOncePerChange) {
    auto* box = Add<TCheckBox>();
    box->SetCaption("含未记账");
    int clicks = 0;
    box->OnClick = [&](TObject*) {
        ++clicks;
    };
    box->SetChecked(true);
    // Setting the same state again is no change and raises no second click.
    box->SetChecked(true);
    EXPECT_EQ(clicks, 1);
    form->Show();
    SimulateClick(*box, 5, 8);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(clicks, 2) << "the user's click changes the state once";
    EXPECT_FALSE(static_cast<QAbstractButton*>(box->Widget())->isChecked());
    box->SetAllowGrayed(true);
    // With the grayed state allowed, Toggle goes round three states, here from unchecked to
    // grayed, checked and back to unchecked.
    box->Toggle();
    EXPECT_EQ(box->State(), cbGrayed);
    box->Toggle();
    EXPECT_EQ(box->State(), cbChecked);
    box->Toggle();
    EXPECT_EQ(box->State(), cbUnchecked);
}

TEST_F(StateButtons, RadioButtonsOfOneParentExcludeEachOther) {
    auto* group = Add<TGroupBox>();
    auto* a = Add<TRadioButton>(10, 20, group);
    auto* b = Add<TRadioButton>(10, 40, group);
    // Without a group given, this button does not share a parent with the other two, so checking
    // one of them must not clear it.
    auto* other = Add<TRadioButton>(10, 200);
    other->SetChecked(true);
    a->SetChecked(true);
    int clicks = 0;
    b->OnClick = [&](TObject*) {
        ++clicks;
    };
    form->Show();
    SimulateClick(*b, 5, 8);
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(other->Checked()) << "another parent is another group";
    EXPECT_EQ(clicks, 1);
    // The tab stop moves with the check mark from the first button to the second.
    EXPECT_TRUE(b->TabStop());
    EXPECT_FALSE(a->TabStop());
    SimulateClick(*b, 5, 8); // clicking the checked one keeps it checked
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(static_cast<QAbstractButton*>(b->Widget())->isChecked());
}

} // namespace
