/*
 * Checks how ShowMsg turns a message kind, a number and arguments into a dialog and a result. The
 * kind selects the text to request from the manager, the box type and the buttons; the host's text
 * then gets its arguments, trailing spaces and, where the form asks for it, a conversion. Tests
 * set the host text and queue the dialog answers before calling, because each dialog shown takes
 * the next answer in order. They then inspect the last dialog request, the returned value and the
 * form's count of AfterMessage calls.
 */
#include "HostFakes.h"

#include <gmock/gmock.h>
#include <optional>

namespace kovi::test {
namespace {

using platform::TDialogRequest;
using platform::TMsgDlgBtn;
using platform::TMsgDlgType;
using ::testing::ElementsAre;
using enum TMsgDlgBtn;

// Keeps the order of the buttons in the request, so a comparison checks their sequence as well as
// their captions.
std::vector<String> Captions(const TDialogRequest& request) {
    std::vector<String> captions;
    for (const TMsgDlgBtn button : request.Buttons)
        captions.push_back(request.ButtonCaptions.at(button));
    return captions;
}

class MessageByReferenceTest : public BrokersFixture {
protected:
    // Sets the manager without attaching the three services: showing a message needs only its
    // GetMessage.
    void SetUp() override { brokers->WorkManager = AsVariant(manager); }
};

TEST_F(MessageByReferenceTest, KindsChooseTextKindBoxAndButtons) {
    // Only "T" asks the host for a text of another kind, "E"; the others pass their own letter.
    // The kinds with Yes and No buttons have no default button unless the caller names one.
    const struct {
        const char* kind;
        const char* textKind;
        TMsgDlgType type;
        std::vector<TMsgDlgBtn> buttons;
        std::optional<TMsgDlgBtn> defaultButton;
    } cases[] = {
        {"T", "E", TMsgDlgType::mtError, {mbYes, mbNo, mbCancel, mbYesToAll}, std::nullopt},
        {"C", "C", TMsgDlgType::mtWarning, {mbOK, mbCancel}, mbOK},
        {"D", "D", TMsgDlgType::mtWarning, {mbYes, mbNo, mbCancel}, std::nullopt},
        {"E", "E", TMsgDlgType::mtError, {mbOK}, mbOK},
        {"I", "I", TMsgDlgType::mtInformation, {mbOK}, mbOK},
        {"Q", "Q", TMsgDlgType::mtConfirmation, {mbOK, mbCancel}, mbOK},
        {"W", "W", TMsgDlgType::mtWarning, {mbOK, mbCancel}, mbOK},
        {"X", "X", TMsgDlgType::mtCustom, {mbOK}, mbOK},
    };
    HostMessage("text");
    for (const auto& c : cases) {
        // Drops the previous round's record, so that entry 0 below is the request made for this
        // kind.
        manager->ClearCalls();
        dialogs.Answer(platform::mrOk);
        EXPECT_EQ(brokers->ShowMsg(c.kind, "000001"), platform::mrOk);
        EXPECT_EQ(Shape(VarArrayOf(manager->CallsOf("GetMessage")[0].Args)),
                  String("[\"") + c.textKind + "\", \"000001\"]");
        const TDialogRequest& shown = LastDialog();
        EXPECT_EQ(shown.DialogType, c.type) << c.kind;
        EXPECT_EQ(shown.Buttons, c.buttons) << c.kind;
        EXPECT_EQ(shown.DefaultButton, c.defaultButton) << c.kind;
        EXPECT_EQ(shown.Caption, "报表格式") << c.kind;
    }
    // One call back for each of the eight kinds, as every box here was answered with OK.
    EXPECT_EQ(form.AfterMessageCalls, 8);
}

TEST_F(MessageByReferenceTest, QuestionKindAsksWhetherToGoOn) {
    HostMessage("第%d行有误");
    dialogs.Answer(platform::mrYesToAll);
    EXPECT_EQ(brokers->ShowMsg("T", "000001", {3}), platform::mrYesToAll);
    // The 3 replaces %d, one space follows the host's text, and the question comes after it on its
    // own line.
    EXPECT_EQ(LastDialog().Message, "第3行有误 \r\n是否继续?");
    EXPECT_THAT(Captions(LastDialog()), ElementsAre("是(&Y)", "否(&N)", "取消", "全是(&A)"));
}

TEST_F(MessageByReferenceTest, WarningCancelledEndsTheOperationSilently) {
    HostMessage("确定删除?");
    dialogs.Answer(platform::mrCancel);
    EXPECT_THROW(brokers->ShowMsg("W", "100111"), platform::EAbort);
    // The exception leaves ShowMsg before the form is called back.
    EXPECT_EQ(form.AfterMessageCalls, 0);

    dialogs.Answer(platform::mrOk).Answer(platform::mrCancel).Answer(platform::mrCancel);
    EXPECT_EQ(brokers->ShowMsg("W", "100111"), platform::mrOk);
    // The last argument, false, turns the abort off, so the caller receives mrCancel and has to
    // handle it.
    EXPECT_EQ(brokers->ShowMsg("W", "100111", {}, 936, false), platform::mrCancel);
    // Only "W" aborts: a cancelled confirmation is returned to the caller.
    EXPECT_EQ(brokers->ShowMsg("Q", "100111"), platform::mrCancel);
    // Counts the three calls that returned; the aborted one above added nothing.
    EXPECT_EQ(form.AfterMessageCalls, 3);
}

TEST_F(MessageByReferenceTest, ButtonCaptionsFollowTheInterfaceCodePage) {
    HostMessage("text");
    dialogs.Answer(platform::mrOk).Answer(platform::mrOk).Answer(platform::mrOk);
    brokers->ShowMsg("C", "000002");
    EXPECT_THAT(Captions(LastDialog()), ElementsAre("确定", "取消"));

    // The form's settings are changed between calls and take effect at once, so captions are
    // chosen anew for each message.
    form.UICodePage = "437";
    brokers->ShowMsg("C", "000002");
    EXPECT_THAT(Captions(LastDialog()), ElementsAre("OK", "Cancel"));

    form.UICodePage = "950";
    form.ConvertMode = cmGbToBig5;
    brokers->ShowMsg("C", "000002");
    // The fake form puts the mode number before a converted text, so <2> shows that each caption
    // went through the cmGbToBig5 conversion separately.
    EXPECT_THAT(Captions(LastDialog()), ElementsAre("<2>确定", "<2>取消"));
}

TEST_F(MessageByReferenceTest, DefaultButtonIsTheOneAskedFor) {
    HostMessage("text");
    dialogs.Answer(platform::mrNo).Answer(platform::mrOk);
    // Kind "D" has no default button of its own; the last argument supplies one.
    brokers->ShowMsg("D", "000003", {}, 936, true, mbNo);
    EXPECT_EQ(LastDialog().DefaultButton, mbNo);
    EXPECT_EQ(LastDialog().CancelButton, mbCancel);
    brokers->ShowMsg("E", "000003");
    // A box without a Cancel button uses its only button, OK, as the cancel button.
    EXPECT_EQ(LastDialog().CancelButton, mbOK);
}

TEST_F(MessageByReferenceTest, SpacesConversionAndFontByCodePages) {
    HostMessage("值 %s");
    // The marker <2> appears once, in front, so the message is converted as a whole and the
    // argument x is not converted separately. Mode cmGbOnBig5 leaves the text unmarked, and so
    // unconverted. The charset follows the interface code page: a BIG5 system under a 936
    // interface keeps GB2312.
    const struct {
        const char* uiCodePage;
        const char* systemCodePage;
        TConvertMode mode;
        platform::CodePage machineCodePage;
        const char* message;
        platform::TFontCharset charset;
    } cases[] = {
        {"936", "936", cmNone, 936, "值 x ", platform::GB2312_CHARSET},
        // Four spaces before the arguments are applied, on a BIG5 interface or system.
        {"936", "950", cmGbOnBig5, 936,
         "值 x     "
         "      ",
         platform::GB2312_CHARSET},
        {"950", "950", cmGbToBig5, 950,
         "<2>值 x     "
         "      ",
         platform::CHINESEBIG5_CHARSET},
        // Six more when the machine's code page is not 936.
        {"437", "936", cmNone, 437,
         "值 x "
         "      ",
         platform::GB2312_CHARSET},
    };
    for (const auto& c : cases) {
        form.UICodePage = c.uiCodePage;
        form.SystemCodePage = c.systemCodePage;
        form.ConvertMode = c.mode;
        // Replaces the fixture's 936 for this round only; the scope ends with the loop body.
        const platform::ScopedSystemCodePage machine(c.machineCodePage);
        dialogs.Answer(platform::mrOk);
        brokers->ShowMsg("I", "000004", {"x"});
        EXPECT_EQ(LastDialog().Message, c.message) << c.uiCodePage << "/" << c.systemCodePage;
        EXPECT_EQ(LastDialog().Font.Name, "SimSun");
        EXPECT_EQ(LastDialog().Font.Charset, c.charset) << c.uiCodePage;
    }
}

TEST_F(MessageByReferenceTest, TextsThatDoNotFitTheArgumentsAreShownAsTheyStand) {
    // A placeholder without an argument, a text given for %d and a lone percent sign each leave
    // the host's text as it is, without an exception. The trailing space is added in every case.
    // The last two rows fit their arguments and are formatted: 1.5 under %.2f gives 1.50.
    const struct {
        const char* hostText;
        std::vector<Variant> args;
        const char* shown;
    } cases[] = {
        {"完成 100%", {}, "完成 100% "},     {"第%d行", {}, "第%d行 "},
        {"第%d行", {"三"}, "第%d行 "},       {"%s 与 %s", {"A"}, "%s 与 %s "},
        {"%s 与 %s", {"A", "B"}, "A 与 B "}, {"%.2f", {1.5}, "1.50 "},
    };
    for (const auto& c : cases) {
        HostMessage(c.hostText);
        dialogs.Answer(platform::mrOk);
        EXPECT_EQ(brokers->ShowMsg("E", "000005", std::span<const Variant>(c.args)),
                  platform::mrOk);
        EXPECT_EQ(LastDialog().Message, c.shown) << c.hostText;
    }
}

TEST_F(MessageByReferenceTest, WithoutManagerTheBoxShowsTheArgumentsAlone) {
    // Undoes SetUp. With no host text there is no placeholder for x, so the box shows just the
    // added space, yet it still opens and returns its answer.
    brokers->WorkManager.Clear();
    dialogs.Answer(platform::mrOk);
    EXPECT_EQ(brokers->ShowMsg("E", "000006", {"x"}), platform::mrOk);
    EXPECT_EQ(LastDialog().Message, " ");
}

} // namespace
} // namespace kovi::test
