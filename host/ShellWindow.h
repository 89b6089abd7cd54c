// The client shell's main-menu window: programs find it by its window class and send it the
// message-centre text with WM_COPYDATA; it shows the latest text.
#pragma once

#include "platform/ui/Forms.h"

#include <functional>

namespace platform {
class TLabel;
}

namespace kovi::host {

inline constexpr const char* ShellWindowClassName = "QMC_Tarvix_MainMenu";

class TShellWindow : public platform::TForm {
public:
    explicit TShellWindow(platform::TComponent* owner);

    const platform::String& MessageCentreText() const { return text_; }
    // Shows a text as the message centre's latest entry.
    void ShowMessageCentreText(const platform::String& text);
    std::function<void(const platform::String&)> OnMessageCentreText;

private:
    void CopyData(platform::TMessage& message);

    platform::TLabel* label_;
    platform::String text_;
};

} // namespace kovi::host
