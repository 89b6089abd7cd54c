/*
 * Checks how database edits and combo boxes carry a separate label, and in one case a button,
 * around a shown form. A control built by Placed has a known place and a label of known size, so
 * expected positions are plain sums over left, width and gap. Clicks that ask the form for help
 * arrive as WM_F2ACTION and are collected in a list, while message boxes go to a scripted service
 * that has to be given its answers beforehand. A second fixture adds a data set and source, for
 * labels that are attached to a control from outside and take their caption from its field.
 */
#include "controls/DBLabel.h"
#include "controls/LookupRequest.h"
#include "controls/QmBtnDBCombo.h"
#include "controls/QmcEdit.h"
#include "platform/core/Rtti.h"
#include "platform/data/WwDataSets.h"
#include "platform/ui/Dialogs.h"
#include "tests/platform/ui/UiFixture.h"

#include <functional>
#include <vector>

using namespace platform;
using namespace kovi;
using platform::testing_ui::OnForm;

namespace {

class LabelledEdits : public OnForm {
protected:
    LabelledEdits() {
        form->Show();
        // The message carries its control in LParam, and ControlOfParam turns that back into a
        // pointer. Only the pointer is stored, so a test may compare it but should not use it
        // after the control is deleted.
        form->SetMessageHandler(WM_F2ACTION, [this](TMessage& message) {
            requests.push_back(ControlOfParam(*form, message.LParam));
        });
    }
    // A control of the class at (100, 50), 120 x 21, its label 48 x 13.
    template <class T> T* Placed() {
        T* control = Add<T>();
        control->SetBounds(100, 50, 120, 21);
        // Auto-sizing goes off before the bounds are set; otherwise the label could fit itself to
        // its caption, and the positions expected below would depend on the font.
        control->EditLabel()->SetAutoSize(false);
        control->EditLabel()->SetBounds(0, 0, 48, 13);
        return control;
    }
    static TPoint At(const TControl& control) { return {control.Left(), control.Top()}; }

    TScriptedDialogService dialogs;
    // Has to stay below dialogs: members are built in order and destroyed in reverse, so the scope
    // ends while the service it refers to still exists.
    TDialogServiceScope dialogScope{dialogs};
    std::vector<TWinControl*> requests;
};

TEST_F(LabelledEdits, LabelStandsWhereLabelPositionSaysForEveryClass) {
    struct TCase {
        TLabelPosition Position;
        TPoint Expected;
    };
    // The control covers 100 to 220 across and 50 to 71 down, and the default gap is 4. Left gives
    // 100 - 48 - 4 = 48 and right 220 + 4 = 224, both centred at 50 + 21 / 2 - 13 / 2 = 54 with
    // integer division. Above gives 50 - 13 - 4 = 33 and below 71 + 4 = 75.
    const std::vector<TCase> cases = {
        {lpLeft, {48, 54}}, {lpAbove, {100, 33}}, {lpBelow, {100, 75}}, {lpRight, {224, 54}}};
    // Each entry calls the setter on the concrete class and hands back its label as a plain
    // TControl, so one loop can compare them all. Every call places a new control, so no position
    // is left over from the case before.
    const std::vector<std::function<TControl*(TLabelPosition)>> classes = {
        [this](TLabelPosition p) {
            auto* c = Placed<TQmDBEdit>();
            c->SetLabelPosition(p);
            return c->EditLabel();
        },
        [this](TLabelPosition p) {
            auto* c = Placed<TQmDBComboBox>();
            c->SetLabelPosition(p);
            return c->EditLabel();
        },
        [this](TLabelPosition p) {
            auto* c = Placed<TQmComboBox>();
            c->SetLabelPosition(p);
            return c->EditLabel();
        },
    };
    for (std::size_t k = 0; k < classes.size(); ++k)
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::to_string(k) + " " + std::to_string(int(c.Position)));
            const TControl* label = classes[k](c.Position);
            EXPECT_EQ(label->Left(), c.Expected.X);
            EXPECT_EQ(label->Top(), c.Expected.Y);
        }
}

TEST_F(LabelledEdits, LabelFollowsMovesSpacingAndCaption) {
    auto* edit = Placed<TQmDBEdit>();
    EXPECT_EQ(edit->EditLabel()->Name(), "EditLabel");
    EXPECT_EQ(edit->EditLabel()->FocusControl(), edit);
    EXPECT_EQ(edit->EditLabel()->Parent(), form.get());
    // Moving the edit alone has to move the label: 200 - 48 - 4 = 148, with the top unchanged.
    edit->SetLeft(200);
    EXPECT_EQ(At(*edit->EditLabel()), (TPoint{148, 54}));
    // A negative spacing is refused as a whole: the old 4 stays, and the label does not move.
    edit->SetLabelSpacing(-1);
    EXPECT_EQ(edit->LabelSpacing(), 4);
    EXPECT_EQ(At(*edit->EditLabel()), (TPoint{148, 54}));
    edit->SetLabelSpacing(10);
    EXPECT_EQ(edit->EditLabel()->Left(), 142);

    // An auto-sized label grows with its caption and is placed again.
    edit->EditLabel()->SetAutoSize(true);
    // Sets the caption by property name, so this also shows that the edit publishes Caption and
    // passes it on to its label.
    SetStrProp(*edit, "Caption", "报表名称很长");
    EXPECT_EQ(edit->EditLabel()->Caption(), "报表名称很长");
    // The label's width now depends on the font, so the test checks its right edge: left plus
    // width plus the spacing of 10 must meet the edit at 200.
    EXPECT_EQ(edit->EditLabel()->Left() + edit->EditLabel()->Width() + 10, 200);
}

TEST_F(LabelledEdits, ControlWhoseLabelWasFreedSkipsIt) {
    auto* edit = Placed<TQmDBEdit>();
    edit->SetCaption("名称");
    // The label can be deleted apart from its edit, which then has to drop its pointer. The calls
    // that follow each lead to code that would otherwise touch the freed label.
    delete edit->EditLabel();
    EXPECT_EQ(edit->EditLabel(), nullptr);
    EXPECT_EQ(edit->Caption(), "");
    edit->SetLabelPosition(lpAbove);
    EXPECT_EQ(edit->LabelPosition(), lpLeft) << "ignored while the label is gone";
    edit->SetBounds(1, 2, 3, 4);
    edit->SetCaption("x");
    edit->Hide();
}

TEST_F(LabelledEdits, ButtonEditCarriesItsLabelAndButtonAlong) {
    auto* edit = Placed<TQmBtnDBEdit>();
    TGSpeedButton* button = edit->Button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Name(), "F2Button");
    EXPECT_TRUE(button->Flat());
    EXPECT_EQ(button->GlyphIndex(), 8);
    // The button starts 2 pixels after the edit's right edge, at 222, and is a square with the
    // edit's height of 21 as its side.
    EXPECT_EQ(button->BoundsRect(), Bounds(100 + 120 + 2, 50, 21, 21));
    edit->SetButtonSpacing(6);
    // The new spacing takes effect at once: 100 + 120 + 6 = 226.
    EXPECT_EQ(button->Left(), 226);
    edit->SetButtonHint("常用语查询");
    EXPECT_EQ(button->Hint(), "常用语查询");
    edit->SetGlyphIndex(11);
    EXPECT_EQ(button->GlyphIndex(), 11);

    edit->Hide();
    EXPECT_FALSE(edit->EditLabel()->Visible());
    EXPECT_FALSE(button->Visible());
    edit->Show();
    edit->SetEnabled(false);
    EXPECT_FALSE(edit->EditLabel()->Enabled());
    EXPECT_FALSE(button->Enabled());

    auto* panel = Add<TPanel>();
    // Label and button are siblings of the edit, not its children, so a new parent for the edit
    // has to be handed on to both.
    edit->SetParent(panel);
    EXPECT_EQ(edit->EditLabel()->Parent(), panel);
    EXPECT_EQ(button->Parent(), panel);

    delete button;
    EXPECT_EQ(edit->Button(), nullptr);
    // With the button gone the setter changes nothing, yet the last index, 11, can still be read.
    // The hint is not kept in that way and reads as empty.
    edit->SetGlyphIndex(9);
    EXPECT_EQ(edit->GlyphIndex(), 11) << "kept only while the button exists";
    EXPECT_EQ(edit->ButtonHint(), "");
}

TEST_F(LabelledEdits, ButtonAsksTheFormOrRunsOnDialog) {
    auto* edit = Placed<TQmBtnDBEdit>();
    // No OnDialog is set yet, so the click goes to the form as a message. It is handled before
    // Click returns, which is why requests can be checked straight away.
    edit->Button()->Click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], edit);
    EXPECT_TRUE(edit->Focused());

    requests.clear();
    TObject* dialogSender = nullptr;
    // Once OnDialog is set it replaces the message to the form, so requests must stay empty after
    // the next click.
    edit->OnDialog = [&](TObject* sender) {
        dialogSender = sender;
    };
    edit->SetEnabled(false);
    edit->Button()->Click();
    EXPECT_EQ(dialogSender, edit) << "OnDialog runs even when the edit cannot take the focus";
    EXPECT_TRUE(requests.empty());
}

// --- Anchored labels --------------------------------------------------------------------------

class AnchoredLabels : public LabelledEdits {
protected:
    // The order matters: the field is defined before CreateDataSet, and FieldByName can find it
    // only afterwards. The edit is left unbound so that each test decides when to link it to the
    // data.
    AnchoredLabels() {
        data = NewComponent<TwwClientDataSet>(form.get());
        data->FieldDefs().Add("TE002", TFieldType::ftString, 20);
        data->CreateDataSet();
        data->FieldByName("TE002")->SetDisplayLabel("报表名称");
        source = NewComponent<TwwDataSource>(form.get());
        source->SetDataSet(data);
        edit = Add<TQmDBEdit>();
        // A top of 5 leaves too little room above the edit for a label of 13 and a gap of 4, which
        // the psTop case relies on.
        edit->SetBounds(100, 5, 120, 21);
    }
    TDBLabel* NewLabel() {
        auto* label = Add<TDBLabel>();
        label->SetAutoSize(false);
        label->SetBounds(0, 0, 48, 13);
        return label;
    }
    TwwClientDataSet* data = nullptr;
    TwwDataSource* source = nullptr;
    TQmDBEdit* edit = nullptr;
};

TEST_F(AnchoredLabels, LabelTakesTheFieldsDisplayLabelAndStaysOnTheScreen) {
    TDBLabel* label = NewLabel();
    EXPECT_EQ(label->Caption(), "挂靠标签");
    edit->SetDataSource(source);
    edit->SetDataField("TE002");
    // Linking the label does two things at once: it fetches the caption through the edit's source
    // and field, and it places the label beside the edit.
    label->SetFocusControl(edit);
    EXPECT_EQ(label->Caption(), "报表名称");
    EXPECT_EQ(label->Left(), 100 - 48 - 4);
    EXPECT_EQ(label->Top(), 5 + 21 / 2 - 13 / 2);

    label->SetPos(psTop);
    EXPECT_EQ(label->Top(), 0) << "5 - 13 - 4 is kept on the parent";
    label->SetPos(psBottom);
    EXPECT_EQ(label->Top(), 30);
    label->SetGap(10);
    // The gap applies to the position in force, here below the edit: 5 + 21 + 10 = 36. It is kept
    // for the next position too, giving 100 + 120 + 10 = 230 on the right.
    EXPECT_EQ(label->Top(), 36);
    label->SetPos(psRight);
    EXPECT_EQ(label->Left(), 230);
}

TEST_F(AnchoredLabels, CaptionStaysWhenThereIsNoFieldToTakeItFrom) {
    struct TCase {
        const char* Name;
        std::function<TWinControl*()> Control;
    };
    // Each case breaks the chain from control to source to field at a different link. In all three
    // the label must keep the caption it had, without a message box.
    const std::vector<TCase> cases = {
        {"no DataSource property",
         [this] {
             return Add<TEdit>();
         }},
        {"no data source",
         [this] {
             return Add<TQmDBEdit>();
         }},
        {"unknown field",
         [this] {
             auto* e = Add<TQmDBEdit>();
             e->SetDataSource(source);
             e->SetDataField("NOPE");
             return e;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDBLabel* label = NewLabel();
        label->SetCaption("方案名");
        label->SetFocusControl(c.Control());
        EXPECT_EQ(label->Caption(), "方案名");
    }
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(AnchoredLabels, SecondLabelOnTheSameControlIsRefused) {
    TDBLabel* first = NewLabel();
    TDBLabel* second = NewLabel();
    first->SetFocusControl(edit);
    // The answer is queued first because the message box opens inside the SetFocusControl call
    // below.
    dialogs.Answer(mrOk);
    second->SetFocusControl(edit);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Message, "不能同时有两个 DBLabel 指到同一个 Control.");
    EXPECT_EQ(second->FocusControl(), nullptr);
    // Deleting the edit also tests the first label, which held on to it through the refusal of the
    // second.
    delete edit;
    EXPECT_EQ(first->FocusControl(), nullptr) << "a freed control is forgotten";
}

TEST_F(LabelledEdits, LookupComboWithoutAFormThatAnswersDoesNothing) {
    auto* combo = Add<TQmBtnDBCombo>();
    bool windowOpened = false;
    combo->OnLookupWindow = [&](TObject*, const TInteraParam&, Variant&) {
        windowOpened = true;
    };
    TInteraParam param;
    EXPECT_FALSE(combo->PrepareLookup(param)) << "a plain form has no GetBaseClassParam";
    EXPECT_FALSE(combo->ReturnChosen(Variant("x")));
    // The click needs the same parameters that PrepareLookup could not get, so it ends before
    // OnLookupWindow is called.
    combo->ButtonClick();
    EXPECT_FALSE(windowOpened);
}

} // namespace
