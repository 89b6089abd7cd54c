// Window handles and window messages. Every windowed control has an integer handle under which
// it receives messages: SendMessage delivers at once (and may be nested: a modal dialog can run
// inside a handler), PostMessage queues, and the queue is drained in order by the event loop and
// by ProcessPostedMessages (which Application->ProcessMessages calls).
#pragma once

#include "platform/core/Types.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>

namespace platform {

using HWND = std::uintptr_t; // 0: no window
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr Cardinal WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
                   WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007,
                   WM_KILLFOCUS = 0x0008, WM_ENABLE = 0x000A, WM_SETTEXT = 0x000C,
                   WM_GETTEXT = 0x000D, WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012,
                   WM_SHOWWINDOW = 0x0018, WM_COPYDATA = 0x004A, WM_KEYDOWN = 0x0100,
                   WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104,
                   WM_SYSKEYUP = 0x0105, WM_COMMAND = 0x0111, WM_TIMER = 0x0113,
                   WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
                   WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
                   WM_USER = 0x0400;

struct TMessage {
    Cardinal Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// The record WM_COPYDATA carries by address in its LParam; the sender's window is the WParam.
struct COPYDATASTRUCT {
    std::uintptr_t dwData = 0;
    Cardinal cbData = 0;
    const void* lpData = nullptr;
};

// What a window handle stands for.
class TMessageTarget {
public:
    virtual ~TMessageTarget() = default;
    virtual void DispatchWindowMessage(TMessage& message) = 0;
    virtual String WindowClassName() const = 0;
    virtual String WindowText() const { return {}; }
    // Top-level windows are the ones FindWindow looks at.
    virtual bool IsTopLevelWindow() const = 0;
};

// Gives the target a new handle, never reused in the process's lifetime.
HWND AllocateWindowHandle(TMessageTarget& target);
// The handle stops answering; messages still queued for it are dropped.
void ReleaseWindowHandle(HWND handle);
bool IsWindow(HWND handle);
TMessageTarget* WindowFromHandle(HWND handle);

// Delivers at once and returns the handler's result; 0 for a handle that is not a window.
// An exception of the handler reaches the caller.
LRESULT SendMessage(HWND handle, Cardinal msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues; false for a handle that is not a window.
bool PostMessage(HWND handle, Cardinal msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Delivers the queued messages in the order they were posted, also those posted meanwhile;
// true when it delivered any.
bool ProcessPostedMessages();
std::size_t PostedMessageCount();

// Where exceptions of posted messages go, since nothing called their handler to catch them.
// Without a handler they are dropped. Returns the previous handler.
using TPostedExceptionHandler = std::function<void(std::exception_ptr)>;
TPostedExceptionHandler SetPostedMessageExceptionHandler(TPostedExceptionHandler handler);

// The first top-level window of the class (ignoring case) and, when given, the caption; empty
// class name: any class. 0 when there is none.
HWND FindWindow(std::string_view className,
                std::optional<std::string_view> windowName = std::nullopt);

} // namespace platform
