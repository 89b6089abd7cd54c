/*
 * Tests controls that are bound to one field of a data set through a data source, in both
 * directions. Moving to another record changes what the control shows, and a user's change travels
 * back to the field. The fixture puts a filled data set, a source on it and a plain edit on one
 * form. Tests that write bind a control, show the form, focus the control, change it, then focus
 * the plain edit, because the field is written when the bound control is left. Until then the data
 * set is in dsEdit while the field keeps its old value.
 */
#include "platform/ui/DBCtrls.h"

#include "platform/core/Rtti.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/InputSimulation.h"
#include "tests/platform/data/TestSupport.h"
#include "tests/platform/ui/UiFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

using namespace platform;
using platform::testing_ui::OnForm;

namespace {

// The data set, the source and the controls are created on the form, so the fixture keeps plain
// pointers and deletes nothing itself.
class DataAware : public OnForm {
protected:
    DataAware() {
        people = NewComponent<TClientDataSet>(form.get());
        platform::testing::CreatePeople(*people);
        // The source has its data set before a control is bound, so a control shows the current
        // record as soon as it knows its field.
        source = NewComponent<TDataSource>(form.get());
        source->SetDataSet(people);
        // Takes the focus away from a bound control, which is what makes that control write its
        // field.
        other = Add<TEdit>(10, 250);
    }
    template <class T> T* Bound(const String& field) {
        T* control = Add<T>(10, 10);
        control->SetDataSource(source);
        control->SetDataField(field);
        return control;
    }
    TField* Field(const String& name) const { return people->FieldByName(name); }
    TClientDataSet* people;
    TDataSource* source;
    TEdit* other;
};

TEST_F(DataAware, EditFollowsTheRecordAndPostsThroughTheFieldOnExit) {
    auto* edit = Bound<TDBEdit>("NAME");
    EXPECT_EQ(edit->Text(), "Li");
    people->Next();
    EXPECT_EQ(edit->Text(), "Wang");
    // Rebinding must fetch the new field of the current record at once: the second record holds
    // "Wang" and "Shanghai".
    SetStrProp(*edit, "DataField", "CITY"); // the data dictionary binds by name
    EXPECT_EQ(edit->Text(), "Shanghai");
    EXPECT_EQ(GetObjectProp(*edit, "DataSource"), source);
    SetStrProp(*edit, "DataField", "NAME");
    std::vector<String> setTexts;
    // With a handler set, the field stores what the handler assigns. "Wang" plus the typed "X"
    // arrives as "WangX" and is stored as "WangX!". SetAsString does not call the handler again,
    // so the list ends with one entry.
    Field("NAME")->OnSetText = [&](TField* field, const String& text) {
        setTexts.push_back(text);
        field->SetAsString(text + "!");
    };
    form->Show();
    edit->SetFocus();
    EXPECT_EQ(people->State(), TDataSetState::dsBrowse);
    SimulateTyping(*edit, "X");
    EXPECT_EQ(people->State(), TDataSetState::dsEdit) << "typing puts the data set in edit state";
    EXPECT_EQ(Field("NAME")->AsString(), "Wang") << "nothing is written before the exit";
    other->SetFocus();
    EXPECT_EQ(setTexts, std::vector<String>{"WangX"})
        << "the text goes through the field's handler";
    EXPECT_EQ(Field("NAME")->AsString(), "WangX!");
    EXPECT_EQ(edit->Text(), "WangX!") << "the edit shows what the field made of it";
}

TEST_F(DataAware, ReadOnlyFollowsTheFieldAndChangesAreUndone) {
    Field("CITY")->SetReadOnly(true);
    auto* edit = Bound<TDBEdit>("CITY");
    auto* line = static_cast<QLineEdit*>(edit->Widget());
    EXPECT_TRUE(line->isReadOnly());
    EXPECT_FALSE(edit->ReadOnly()) << "the edit's own setting is unchanged";
    // Setting the text from code gets past QLineEdit's read-only mode. The control has to put the
    // field's text back without starting an edit.
    line->setText("Tianjin"); // a change that reached the widget anyway
    EXPECT_EQ(edit->Text(), "Beijing");
    EXPECT_EQ(people->State(), TDataSetState::dsBrowse);

    auto* name = Bound<TDBEdit>("NAME");
    EXPECT_FALSE(static_cast<QLineEdit*>(name->Widget())->isReadOnly());
    name->SetReadOnly(true);
    EXPECT_TRUE(static_cast<QLineEdit*>(name->Widget())->isReadOnly());
}

TEST_F(DataAware, EscapeDropsThePendingChange) {
    auto* edit = Bound<TDBEdit>("NAME");
    form->Show();
    edit->SetFocus();
    SimulateTyping(*edit, "zz");
    SimulateKey(*edit, VK_ESCAPE);
    EXPECT_EQ(edit->Text(), "Li");
    // Leaving after Escape must write nothing, since the typed text is no longer pending.
    other->SetFocus();
    EXPECT_EQ(Field("NAME")->AsString(), "Li");
}

TEST_F(DataAware, ComboBoxRoundTripInAListStyle) {
    auto* combo = Bound<TDBComboBox>("CITY");
    combo->SetStyle(csDropDownList);
    combo->Items()->SetCommaText("Beijing,Shanghai,Xian");
    people->First();
    EXPECT_EQ(combo->ItemIndex(), 0);
    people->Last();
    EXPECT_EQ(combo->Text(), "Xian");
    form->Show();
    combo->SetFocus();
    // Qt emits activated only for a choice by the user, so a signal sent by hand stands for the
    // pick. The data set is on its last record, and "Xian" becomes "Shanghai" there.
    emit static_cast<QComboBox*>(combo->Widget())->activated(1); // the user picks Shanghai
    EXPECT_EQ(people->State(), TDataSetState::dsEdit);
    other->SetFocus();
    EXPECT_EQ(Field("CITY")->AsString(), "Shanghai");
    people->Post();
    people->First();
    EXPECT_EQ(combo->Text(), "Beijing");
    // QComboBox has no read-only mode, so in the list style a read-only field shows as a disabled
    // widget.
    Field("CITY")->SetReadOnly(true);
    people->Next();
    EXPECT_FALSE(combo->Widget()->isEnabled());
}

TEST_F(DataAware, CheckBoxAndRadioGroupWriteTheirValues) {
    auto* box = Bound<TDBCheckBox>("CITY");
    // Each part between semicolons counts as checked, and the first one is what a check writes.
    // "Shanghai" matches neither setting and shows as grayed.
    box->SetValueChecked("Beijing;Peking");
    box->SetValueUnchecked("Elsewhere");
    EXPECT_TRUE(box->Checked());
    people->Next();
    EXPECT_EQ(box->State(), cbGrayed) << "a value that is neither";
    form->Show();
    box->SetFocus();
    static_cast<QAbstractButton*>(box->Widget())->click();
    EXPECT_EQ(people->State(), TDataSetState::dsEdit);
    other->SetFocus();
    EXPECT_EQ(Field("CITY")->AsString(), "Beijing") << "grayed goes to checked";
    people->Cancel();

    auto* group = Bound<TDBRadioGroup>("ID");
    group->Items()->SetCommaText("一,二,三");
    // Values pairs with Items by index: ID 1 selects button 0, and choosing button 2 writes "3".
    group->Values()->SetCommaText("1,2,3");
    people->First();
    EXPECT_EQ(group->ItemIndex(), 0);
    group->SetFocus();
    group->Buttons(2)->SetChecked(true); // as the user's click does
    EXPECT_EQ(group->ItemIndex(), 2);
    other->SetFocus();
    EXPECT_EQ(Field("ID")->AsString(), "3");
    // Cancel brings back ID 1, so the read-only check below can expect index 0.
    people->Cancel();
    group->SetReadOnly(true);
    group->Buttons(1)->SetChecked(true);
    EXPECT_EQ(group->ItemIndex(), 0) << "a read-only group keeps the field's value";
}

TEST_F(DataAware, TextAndMemoShowTheField) {
    auto* text = Bound<TDBText>("AMOUNT");
    auto* memo = Bound<TDBMemo>("NAME");
    EXPECT_EQ(text->Caption(), Field("AMOUNT")->DisplayText());
    EXPECT_EQ(memo->Text(), "Li");
    people->Next();
    EXPECT_EQ(memo->Text(), "Wang");
    form->Show();
    memo->SetFocus();
    // Adding a line from code counts as an edit, just as typing does. The field receives the lines
    // joined by CR LF, with no break at the end.
    memo->Lines()->Add("second line");
    EXPECT_EQ(people->State(), TDataSetState::dsEdit);
    other->SetFocus();
    EXPECT_EQ(Field("NAME")->AsString(), "Wang\r\nsecond line");
    delete source; // the controls let go of a source that goes
    EXPECT_EQ(memo->DataSource(), nullptr);
}

} // namespace
