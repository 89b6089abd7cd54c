// The client shell window, and the module driven by the host's real services.
#include "HostFixture.h"

#include "forms/DLLBaseCtrller.h"
#include "host/ShellWindow.h"
#include "platform/sys/DynamicLibrary.h"
#include "platform/ui/Messages.h"

#include <gmock/gmock.h>

namespace kovi::host {
namespace {

using platform::VarArrayOf;
using testing::HostFixture;

// Sends the window a text the way another program would, by finding it through its class name and
// passing WM_COPYDATA.
TEST_F(HostFixture, TheShellWindowShowsTheMessageCentreTextItReceives) {
    TShellWindow shell(nullptr);
    shell.Handle();
    const platform::HWND window = platform::FindWindow(ShellWindowClassName);
    ASSERT_EQ(window, shell.Handle());
    const String text = "报表格式 BS01 待签核";
    // The size sent includes the closing zero byte, yet the text read back must equal the one
    // without it.
    const String withZero = text + '\0';
    platform::COPYDATASTRUCT data;
    data.cbData = static_cast<platform::Cardinal>(withZero.size());
    data.lpData = withZero.data();
    EXPECT_EQ(platform::SendMessage(window, platform::WM_COPYDATA, 0,
                                    reinterpret_cast<platform::LPARAM>(&data)),
              1);
    EXPECT_EQ(shell.MessageCentreText(), text);
    // A message that carries no data is answered with 0 and leaves the text shown before in place.
    EXPECT_EQ(platform::SendMessage(window, platform::WM_COPYDATA, 0, 0), 0);
    EXPECT_EQ(shell.MessageCentreText(), text);
}

TEST_F(HostFixture, TheModuleReadsItsProgramEntryThroughTheHostsServices) {
    // Declared before the controller so that it is destroyed after it: the controller's code lives
    // in this module.
    const platform::TDynamicLibrary module(KOVI_MODULE_FILE);
    const auto getController = module.FunctionNamed<TGetControllerFunction>(GetControllerExportName);
    ASSERT_NE(getController, nullptr);
    // The exported function hands over a raw pointer, and from here the test has to delete the
    // object.
    std::unique_ptr<TDLLBaseController> controller(getController());
    // The manager is handed over before Open, since the calls that follow depend on the host's
    // services.
    controller->Manager = manager_.AsVariant();
    ASSERT_EQ(controller->Open(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, "start"})), 0);
    platform::Variant info;
    ASSERT_EQ(controller->GetConnectionInfo(info), 0);
    EXPECT_EQ(info[2], platform::Variant("KOVI27"));
    EXPECT_EQ(info[3], platform::Variant("财务报表格式"));
    controller.reset();
}

} // namespace
} // namespace kovi::host
