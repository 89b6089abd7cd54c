// The client shell window.
#include "host/ShellWindow.h"

#include "HostFixture.h"
#include "platform/ui/Messages.h"

#include <gmock/gmock.h>

namespace kovi::host {
namespace {

using testing::HostFixture;

TEST_F(HostFixture, TheShellWindowShowsTheMessageCentreTextItReceives) {
    TShellWindow shell(nullptr);
    // The result is not used here. The call stands before the search by class name, which has to
    // find this same window.
    shell.Handle();
    const platform::HWND window = platform::FindWindow(ShellWindowClassName);
    ASSERT_EQ(window, shell.Handle());
    const String text = "报表格式 BS01 待签核";
    const String withZero = text + '\0';
    platform::COPYDATASTRUCT data;
    data.cbData = static_cast<platform::Cardinal>(withZero.size());
    // The structure merely points into withZero, so that string must live until SendMessage has
    // returned.
    data.lpData = withZero.data();
    EXPECT_EQ(platform::SendMessage(window, platform::WM_COPYDATA, 0,
                                    reinterpret_cast<platform::LPARAM>(&data)),
              1);
    EXPECT_EQ(shell.MessageCentreText(), text);
    // Answered with 0 where real data gets 1, and the last text received stays as it was.
    EXPECT_EQ(platform::SendMessage(window, platform::WM_COPYDATA, 0, 0), 0);
    EXPECT_EQ(shell.MessageCentreText(), text);
}

} // namespace
} // namespace kovi::host
