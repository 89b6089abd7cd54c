/*
 * Turns WM_COPYDATA messages into the window's current text. The constructor registers the
 * handler, which checks and copies the sender's data and passes it to the method that local
 * callers use too; that one stores the text, updates the label and then calls the optional
 * callback.
 */
#include "host/ShellWindow.h"

#include "platform/ui/StdCtrls.h"

namespace kovi::host {

TShellWindow::TShellWindow(platform::TComponent* owner)
    : platform::TForm(owner), label_(platform::NewComponent<platform::TLabel>(this)) {
    SetWindowClassName(ShellWindowClassName);
    SetCaption("Vantor 主菜单");
    SetBounds(0, 0, 480, 160);
    label_->SetParent(this);
    label_->SetBounds(12, 12, 456, 136);
    label_->SetWordWrap(true);
    label_->SetCaption("消息中心: 无消息");
    SetMessageHandler(platform::WM_COPYDATA,
                      [this](platform::TMessage& message) { CopyData(message); });
}

void TShellWindow::ShowMessageCentreText(const platform::String& text) {
    text_ = text;
    label_->SetCaption("消息中心: " + text);
    if (OnMessageCentreText)
        OnMessageCentreText(text);
}

void TShellWindow::CopyData(platform::TMessage& message) {
    const auto* data = reinterpret_cast<const platform::COPYDATASTRUCT*>(message.LParam);
    // A null data pointer is accepted only with a length of zero, which stands for an empty text.
    if (data == nullptr || (data->cbData > 0 && data->lpData == nullptr)) {
        message.Result = 0;
        return;
    }
    platform::String text(static_cast<const char*>(data->lpData), data->cbData);
    // Senders may count the terminating zero.
    if (const std::size_t zero = text.find('\0'); zero != platform::String::npos)
        text.resize(zero);
    ShowMessageCentreText(text);
    message.Result = 1;
}

} // namespace kovi::host
