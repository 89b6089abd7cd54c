/*
 * Runs a mapped combo box and a button editor against a small data set, both bound to a field on
 * their own and lent to a grid as the editor of a cell. The fixture makes the data, the source and
 * the combo but leaves the combo unbound; a test that needs a grid makes it itself. A bound
 * control writes its value as the record is posted, while one in a grid writes when the cell is
 * left. Display texts and stored values differ, so the combo tests check both.
 */
#include "platform/grids/DBCombos.h"

#include "tests/platform/ui/UiFixture.h"

#include <QComboBox>

using namespace platform;
using platform::testing_ui::OnForm;

namespace {

// Two records with a KIND code and a CODE text, a grid over them and a mapped combo.
class MappedEditors : public OnForm {
protected:
    MappedEditors() {
        form->SetBounds(0, 0, 600, 400);
        data = NewComponent<TwwClientDataSet>(form.get());
        data->FieldDefs().Add("KIND", TFieldType::ftString, 1);
        data->FieldDefs().Add("CODE", TFieldType::ftString, 10);
        data->CreateDataSet();
        // Record 1 gets KIND 2 and record 2 gets KIND 1, so a value mistaken for a record number
        // fails the tests.
        for (const char* kind : {"2", "1"}) {
            data->Append();
            data->FieldByName("KIND")->SetAsString(kind);
            data->FieldByName("CODE")->SetAsString(String("c") + kind);
            data->Post();
        }
        data->First();
        source = NewComponent<TwwDataSource>(form.get());
        source->SetDataSet(data);
        combo = Add<TwwDBComboBox>(10, 250);
        combo->SetName("cboKind");
        combo->SetStyle(csDropDownList);
        combo->SetMapList(true);
        // The tab parts the text shown from the value stored: item 0 shows 1.时点 and stores 1.
        combo->Items()->Add("1.时点\t1");
        combo->Items()->Add("2.期间\t2");
    }
    QComboBox* Widget() const { return static_cast<QComboBox*>(combo->Widget()); }
    TwwDBGrid* MakeGrid() {
        auto* grid = Add<TwwDBGrid>(0, 0);
        grid->SetDefaultRowHeight(20);
        grid->SetBounds(0, 0, 400, 200);
        grid->SetDataSource(source);
        return grid;
    }
    TwwClientDataSet* data = nullptr;
    TwwDataSource* source = nullptr;
    TwwDBComboBox* combo = nullptr;
};

TEST_F(MappedEditors, ComboShowsDisplayTextsAndStoresValues) {
    combo->SetDataSource(source);
    combo->SetDataField("KIND");
    EXPECT_EQ(combo->Text(), "2.期间");
    EXPECT_EQ(combo->Value(), "2");
    EXPECT_EQ(Widget()->currentText().toStdString(), "2.期间");
    EXPECT_EQ(Widget()->itemText(0).toStdString(), "1.时点");

    data->Next();
    EXPECT_EQ(combo->Text(), "1.时点");

    // Emitting the signal does not move the Qt widget's own current index, so the item picked is
    // known from the argument alone.
    emit Widget()->activated(1); // the user picks "2.期间"
    EXPECT_EQ(data->State(), TDataSetState::dsEdit);
    data->Post(); // the control writes its value as the record is posted
    EXPECT_EQ(data->FieldByName("KIND")->AsString(), "2");

    // A stored value without an item shows nothing in the list style.
    data->Edit();
    data->FieldByName("KIND")->SetAsString("9");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Value(), "");
    data->Cancel();
}

TEST_F(MappedEditors, ComboEditsAGridCellInPlace) {
    TwwDBGrid* grid = MakeGrid();
    // The field is KIND; the name given here is matched without regard to case.
    grid->RegisterCustomEditor("kind", combo);
    grid->SetSelectedIndex(0);
    grid->ShowEditor();
    ASSERT_EQ(grid->ActiveCustomEditor(), combo);
    EXPECT_EQ(combo->Parent(), grid);
    EXPECT_EQ(combo->BoundsRect(), grid->CellRect(grid->Col(), grid->Row()));
    EXPECT_EQ(combo->Text(), "2.期间");

    emit Widget()->activated(0);
    EXPECT_EQ(data->FieldByName("KIND")->AsString(), "2") << "nothing is written before leaving";
    Word down = VK_DOWN;
    // Leaving the cell stores the 1 of item 0 in record 1 and then moves to record 2; the other
    // order would put it into the wrong record.
    grid->HandleKeyDown(down, {});
    EXPECT_EQ(data->RecNo(), 2);
    data->First();
    EXPECT_EQ(data->FieldByName("KIND")->AsString(), "1");

    // Shown again on the new record, the editor shows that record's value; leaving without a
    // change writes nothing.
    data->Last();
    grid->ShowEditor();
    EXPECT_EQ(combo->Text(), "1.时点");
    grid->HideEditor();
    EXPECT_EQ(data->State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(combo->Visible());
}

TEST_F(MappedEditors, CustomEditorsAreNamedByTheControlList) {
    auto* dialog = Add<TwwDBComboDlg>(10, 300);
    dialog->SetName("cboCode");
    dialog->SetVisible(false);
    // The entry ties the field to a control by the control's name, so the name set above and the
    // last part here must agree.
    data->ControlType().Add("CODE;CustomEdit;cboCode");
    TwwDBGrid* grid = MakeGrid();
    int asked = 0;
    dialog->OnCustomDlg = [&](TObject* sender) {
        EXPECT_EQ(sender, dialog);
        ++asked;
        dialog->SetText("picked");
    };
    grid->SetSelectedIndex(1);
    grid->ShowEditor();
    ASSERT_EQ(grid->ActiveCustomEditor(), dialog);
    EXPECT_EQ(dialog->Text(), "c2");
    dialog->ButtonClick();
    EXPECT_EQ(asked, 1);
    grid->HideEditor();
    EXPECT_EQ(data->FieldByName("CODE")->AsString(), "picked");
}

TEST_F(MappedEditors, ComboDlgStandaloneWritesOnExit) {
    auto* dialog = Add<TwwDBComboDlg>(10, 300);
    dialog->SetDataSource(source);
    dialog->SetDataField("CODE");
    EXPECT_EQ(dialog->Text(), "c2");
    dialog->SetShowButton(false);
    EXPECT_FALSE(dialog->ShowButton());
    data->Edit();
    dialog->SetText("typed"); // as a user's change, it marks the field modified
    data->Post();
    EXPECT_EQ(data->FieldByName("CODE")->AsString(), "typed");
}

} // namespace

namespace {

TEST_F(MappedEditors, AFreedCustomEditorIsForgotten) {
    TwwDBGrid* grid = MakeGrid();
    grid->RegisterCustomEditor("KIND", combo);
    grid->SetSelectedIndex(0);
    grid->ShowEditor();
    ASSERT_EQ(grid->ActiveCustomEditor(), combo);
    // The combo is on show inside the grid when it is freed. The grid must drop both the active
    // editor and the KIND registration, or the next ShowEditor would use a dead object.
    delete combo;
    EXPECT_EQ(grid->ActiveCustomEditor(), nullptr);
    grid->ShowEditor(); // the grid's own editor now
    EXPECT_TRUE(grid->EditorMode());
    // The grid's own editor does not know the combo's items and shows the stored 2, not 2.期间.
    EXPECT_EQ(grid->InplaceEditor()->Text(), "2");
}

} // namespace
