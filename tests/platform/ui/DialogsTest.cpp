/*
 * Tests the dialog functions without a user. A scripted service is installed for the life of a
 * scope object, hands out prepared answers in order and records every request it gets. A test
 * therefore queues its answers first, calls the dialog function, and then reads the recorded
 * request. The last tests cover nested scopes, the clipboard's text and the beep counter.
 */
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class ScriptedDialogs : public testing::Test {
protected:
    TScriptedDialogService script;
    // Declared after the script so that it is destroyed first; the service is put back while the
    // script still exists.
    TDialogServiceScope scope{script};
};

TEST_F(ScriptedDialogs, MessageDlgShowsTypeButtonsAndAnswersFromTheScript) {
    script.Answer(mrNo);
    EXPECT_EQ(MessageDlg("保存吗？", TMsgDlgType::mtConfirmation, mbYesNoCancel), mrNo);
    const TDialogRequest& shown = script.Shown().at(0);
    EXPECT_EQ(shown.Message, "保存吗？");
    EXPECT_EQ(shown.Caption, "Confirm");
    EXPECT_EQ(shown.Buttons,
              (std::vector<TMsgDlgBtn>{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}));
    EXPECT_EQ(shown.DefaultButton, TMsgDlgBtn::mbYes);
    EXPECT_EQ(shown.CancelButton, TMsgDlgBtn::mbCancel);
}

TEST_F(ScriptedDialogs, CreatedDialogTakesChangedCaptionFontAndButtonCaptions) {
    script.Answer(mrOk);
    auto dialog = CreateMessageDialog("错误", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    dialog->SetCaption("凭证录入");
    dialog->Font().SetName("SimSun");
    dialog->Font().SetCharset(GB2312_CHARSET);
    dialog->SetButtonCaption(TMsgDlgBtn::mbOK, "确定");
    dialog->SetButtonCaption(TMsgDlgBtn::mbNo, "否"); // not on the dialog: ignored
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    const TDialogRequest& shown = script.Shown().at(0);
    EXPECT_EQ(shown.Caption, "凭证录入");
    EXPECT_EQ(shown.Font.Name, "SimSun");
    EXPECT_EQ(shown.Font.Charset, GB2312_CHARSET);
    EXPECT_EQ(shown.ButtonCaptions.at(TMsgDlgBtn::mbOK), "确定");
    EXPECT_FALSE(shown.ButtonCaptions.contains(TMsgDlgBtn::mbNo));
}

TEST_F(ScriptedDialogs, MessageBoxFlagsChooseButtonsIconAndDefault) {
    script.Answer(IDNO);
    // MB_DEFBUTTON2 counts within the buttons shown: of Yes and No the second is No. The question
    // icon is recorded as mtConfirmation.
    EXPECT_EQ(MessageBox(0, "text", "cap", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    const TDialogRequest& shown = script.Shown().at(0);
    EXPECT_EQ(shown.Kind, TDialogRequest::TKind::MessageBox);
    EXPECT_EQ(shown.Caption, "cap");
    EXPECT_EQ(shown.DialogType, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(shown.DefaultButton, TMsgDlgBtn::mbNo);
}

TEST_F(ScriptedDialogs, InputQueryChangesTheValueOnlyWhenAccepted) {
    // The first query is accepted with a new text and the second is cancelled. The second request
    // starts from "新值", which shows that the first result reached the variable.
    script.AnswerInput("新值").Answer(mrCancel);
    String value = "old";
    EXPECT_TRUE(InputQuery("c", "p", value));
    EXPECT_EQ(value, "新值");
    EXPECT_FALSE(InputQuery("c", "p", value));
    EXPECT_EQ(value, "新值");
    EXPECT_EQ(script.Shown().at(1).Value, "新值");
}

TEST_F(ScriptedDialogs, ScriptMayActOnTheRequestAndUnexpectedDialogsRaise) {
    // The function answers one dialog only. The next one finds the script empty and raises, yet
    // its request is still recorded and counted as unanswered.
    script.AnswerWith([](const TDialogRequest& r) {
        return TDialogAnswer{r.Message == "yes?" ? mrYes : mrNo, {}};
    });
    EXPECT_EQ(MessageDlg("yes?", TMsgDlgType::mtConfirmation, mbYesNo), mrYes);
    EXPECT_THROW(ShowMessage("nobody expects this"), EScriptedDialog);
    EXPECT_EQ(script.Unanswered(), 1u);
    EXPECT_EQ(script.Shown().back().Kind, TDialogRequest::TKind::ShowMessage);
}

TEST(DialogService, ScopeRestoresThePreviousService) {
    TScriptedDialogService outer;
    TScriptedDialogService inner;
    TDialogServiceScope a(outer);
    {
        // Scopes nest like a stack: the end of this block puts back the outer service, not the
        // default one.
        TDialogServiceScope b(inner);
        EXPECT_EQ(&DialogService(), &inner);
    }
    EXPECT_EQ(&DialogService(), &outer);
}

} // namespace

#include "platform/ui/Clipboard.h"

namespace {

TEST(Clipboard, KeepsTextAndCountsBeeps) {
    Clipboard().SetAsText("科目\t金额");
    EXPECT_TRUE(Clipboard().HasText());
    EXPECT_EQ(Clipboard().AsText(), "科目\t金额");
    Clipboard().Clear();
    EXPECT_FALSE(Clipboard().HasText());
    // The counter is shared by the whole process, so only the difference is checked.
    const std::size_t before = MessageBeepCount();
    MessageBeep();
    EXPECT_EQ(MessageBeepCount(), before + 1);
}

} // namespace
