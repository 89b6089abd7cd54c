// The module as a host sees it: KOVI27C.so loaded at run time, the controller reached through
// GetController and the shared declaration only.
#include "FakeHost.h"
#include "forms/DLLBaseCtrller.h"
#include "platform/sys/DynamicLibrary.h"
#include "platform/ui/Dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kovi {
namespace {

using platform::Variant;
using ::testing::ElementsAre;

// Registered while static objects are set up, before the tests run, so the application is
// initialized before a controller makes a form. GoogleTest takes ownership of the environment, so
// nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const qt =
    ::testing::AddGlobalTestEnvironment(new testing::TQtEnvironment);

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getController_, nullptr);
        controller_.reset(getController_());
        controller_->Manager = Variant(manager_);
        controller_->OnNotify = [this](std::int32_t code, TDLLBaseController*) {
            codes_.push_back(code);
        };
    }

    static Variant Params() {
        return platform::VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, "start data"});
    }

    // Declared first and therefore destroyed last. The controller's code lives in this library,
    // which has to stay loaded until the controller is gone.
    platform::TDynamicLibrary module_{KOVI_MODULE_FILE};
    TGetControllerFunction getController_ =
        module_.FunctionNamed<TGetControllerFunction>(GetControllerExportName);
    platform::TScriptedDialogService dialogs_;
    platform::TDialogServiceScope dialogScope_{dialogs_};
    std::shared_ptr<testing::TFakeManager> manager_ = std::make_shared<testing::TFakeManager>();
    std::unique_ptr<TDLLBaseController> controller_;
    std::vector<std::int32_t> codes_;
};

TEST_F(ModuleTest, AnOldHostIsToldAcrossTheModuleBoundary) {
    // One below the 8000 that the fake manager reports by default, so this is the nearest version
    // that is refused.
    manager_->Version = 7999;
    dialogs_.Answer(platform::mrOk);
    EXPECT_THROW(controller_->Open(Params()), platform::Exception);
    EXPECT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_FALSE(controller_->IsEmpty());
    // The controller still holds its form after the failed Open. It is freed before the codes are
    // checked, so a notification sent during destruction would be caught too.
    controller_.reset();
    EXPECT_THAT(codes_, ElementsAre()) << "a form that never passed its check notifies nothing";
}

} // namespace
} // namespace kovi
