// The module driven as the host drives it: KOVI27C.so loaded at run time, its controller given
// the host's manager object over a seeded company database, with the application server in
// process; the form opened, shown offscreen and closed, and the host's notifications and the
// window's caption checked.
#include "ServerFixture.h"
#include "forms/DLLBaseCtrller.h"
#include "platform/sys/DynamicLibrary.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kovi {
namespace {

using platform::VarArrayOf;
using platform::Variant;
using ::testing::ElementsAre;

class ModuleEndToEndTest : public testing::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        AddSystemParameter("QMC002", "演示公司");
        ASSERT_NE(getController_, nullptr);
        controller_.reset(getController_());
        controller_->Manager = manager_.AsVariant();
        controller_->OnNotify = [this](std::int32_t code, TDLLBaseController*) {
            codes_.push_back(code);
        };
    }
    void TearDown() override {
        controller_.reset();
        ServerFixture::TearDown();
    }

    // The caption of the form's window as the host reads it through the handle.
    String WindowCaption() const {
        const platform::TMessageTarget* window =
            platform::WindowFromHandle(controller_->GetHandle());
        return window != nullptr ? window->WindowText() : String("<no window>");
    }

    platform::TScriptedDialogService dialogs_;
    platform::TDialogServiceScope dialogScope_{dialogs_};
    platform::TDynamicLibrary module_{KOVI_MODULE_FILE};
    TGetControllerFunction getController_ =
        module_.FunctionNamed<TGetControllerFunction>(GetControllerExportName);
    std::unique_ptr<TDLLBaseController> controller_;
    std::vector<std::int32_t> codes_;
};

TEST_F(ModuleEndToEndTest, AHostOpensShowsAndClosesTheForm) {
    ASSERT_EQ(controller_->Open(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, "start data"})), 0);
    EXPECT_THAT(codes_, ElementsAre(256));
    EXPECT_EQ(controller_->GetVisible(), LongFalse) << "the form waits for the host to show it";

    controller_->SetVisible(-1);
    EXPECT_EQ(controller_->GetVisible(), LongTrue);
    EXPECT_EQ(WindowCaption(), "财务报表格式[演示公司]");
    Variant info;
    ASSERT_EQ(controller_->GetConnectionInfo(info), 0);
    EXPECT_EQ(info[0], Variant("ADMIN"));
    EXPECT_EQ(info[1], Variant("DEMO"));
    EXPECT_EQ(info[2], Variant("KOVI27"));
    EXPECT_EQ(info[3], Variant("财务报表格式"));
    platform::WideString version;
    controller_->GetVersion(version);
    EXPECT_EQ(version, u"900102");
    EXPECT_NE(controller_->GetHandle(), 0u);
    EXPECT_EQ(controller_->SetStartMode(10, 0, Variant("param")), 0);
    EXPECT_EQ(controller_->SetCondition(VarArrayOf({0, "TE001='BS01'"})), 0);

    controller_->CloseForm(false);
    EXPECT_TRUE(controller_->IsEmpty());
    EXPECT_THAT(codes_, ElementsAre(256, 272, 320, 288, 304));
    EXPECT_TRUE(dialogs_.Shown().empty()) << "a hosted module starts nothing of its own";
}

TEST_F(ModuleEndToEndTest, ShowModalFormEndsWithCloseThenDestroy) {
    ASSERT_EQ(controller_->Open(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, "start data"})), 0);
    platform::TModalDriverScope driver(
        [](platform::TCustomForm& form) { form.SetModalResult(platform::mrCancel); });
    Variant result;
    controller_->ShowModalForm(result);
    EXPECT_THAT(codes_, ElementsAre(256, 272, 320, 288, 304));
    EXPECT_TRUE(controller_->IsEmpty());
}

TEST_F(ModuleEndToEndTest, AStartWithoutStartDataIsToldAndTheFormClosesItself) {
    dialogs_.Answer(platform::mrOk);
    ASSERT_EQ(controller_->Open(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0})), 0);
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_THAT(dialogs_.Shown()[0].Message, ::testing::HasSubstr("请从主菜单启动这个作业"));
    EXPECT_THAT(codes_, ElementsAre(256)) << "the close waits until Open has returned";
    platform::ProcessPostedMessages();
    // The form frees itself: the host hears of its end and the controller holds no form.
    EXPECT_THAT(codes_, ElementsAre(256, 320, 304));
    EXPECT_TRUE(controller_->IsEmpty());
    EXPECT_EQ(controller_->ResultKind, 2);
}

} // namespace
} // namespace kovi
