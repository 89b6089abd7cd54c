/*
 * Maps integer handles to message targets and carries messages to them, either at once or through
 * a queue. SendMessage looks the target up and calls it directly; PostMessage appends to the queue
 * and has ScheduleDrain post one Qt event, whose arrival runs ProcessPostedMessages. The handle
 * table, the queue and the exception handler sit in one process-wide registry that all these
 * functions share.
 */
#include "platform/ui/Messages.h"

#include "platform/core/StringUtils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <deque>
#include <map>
#include <utility>

namespace platform {
namespace {

struct TPostedMessage {
    HWND Handle;
    TMessage Message;
};

// Wakes the Qt event loop so that it drains the queue; one wake-up is pending at most.
class TQueuePump : public QObject {
public:
    static constexpr QEvent::Type DrainEvent = static_cast<QEvent::Type>(QEvent::User + 0x4B0);

    bool event(QEvent* e) override {
        if (e->type() != DrainEvent)
            return QObject::event(e);
        // Cleared before the drain: a handler may run a nested event loop, and a message posted
        // there needs a new wake-up, which ScheduleDrain would refuse while the flag is set.
        scheduled = false;
        ProcessPostedMessages();
        return true;
    }

    bool scheduled = false;
};

struct TWindowRegistry {
    std::map<HWND, TMessageTarget*> Windows; // ordered by creation, as handles only grow
    HWND NextHandle = 0x10000;
    std::deque<TPostedMessage> Queue;
    TPostedExceptionHandler ExceptionHandler;
    // Turns null when the application object deletes the pump, so ScheduleDrain then makes a new
    // one.
    QPointer<TQueuePump> Pump; // a child of the application object
};

TWindowRegistry& Registry() {
    static TWindowRegistry registry;
    return registry;
}

void ScheduleDrain() {
    TWindowRegistry& r = Registry();
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object the message just stays queued until someone calls
    // ProcessPostedMessages or a later post schedules a drain.
    if (!app)
        return;
    if (!r.Pump) {
        r.Pump = new TQueuePump;
        r.Pump->setParent(app);
    }
    if (r.Pump->scheduled)
        return;
    r.Pump->scheduled = true;
    QCoreApplication::postEvent(r.Pump.data(), new QEvent(TQueuePump::DrainEvent));
}

} // namespace

HWND AllocateWindowHandle(TMessageTarget& target) {
    TWindowRegistry& r = Registry();
    const HWND handle = r.NextHandle;
    r.NextHandle += 4;
    r.Windows[handle] = &target;
    return handle;
}

void ReleaseWindowHandle(HWND handle) {
    TWindowRegistry& r = Registry();
    r.Windows.erase(handle);
    std::erase_if(r.Queue, [handle](const TPostedMessage& m) { return m.Handle == handle; });
}

bool IsWindow(HWND handle) {
    return Registry().Windows.contains(handle);
}

TMessageTarget* WindowFromHandle(HWND handle) {
    const auto& windows = Registry().Windows;
    const auto it = windows.find(handle);
    return it == windows.end() ? nullptr : it->second;
}

LRESULT SendMessage(HWND handle, Cardinal msg, WPARAM wParam, LPARAM lParam) {
    TMessageTarget* target = WindowFromHandle(handle);
    if (!target)
        return 0;
    TMessage message{msg, wParam, lParam, 0};
    target->DispatchWindowMessage(message);
    return message.Result;
}

bool PostMessage(HWND handle, Cardinal msg, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(handle))
        return false;
    Registry().Queue.push_back({handle, {msg, wParam, lParam, 0}});
    ScheduleDrain();
    return true;
}

bool ProcessPostedMessages() {
    TWindowRegistry& r = Registry();
    bool delivered = false;
    while (!r.Queue.empty()) {
        // Copied and removed before the dispatch, because the handler may post, release handles or
        // drain the queue itself; a message left at the front would be delivered twice.
        TPostedMessage posted = r.Queue.front();
        r.Queue.pop_front();
        TMessageTarget* target = WindowFromHandle(posted.Handle);
        if (!target)
            continue;
        // Set before the call, so a handler that throws still counts as a delivery.
        delivered = true;
        try {
            target->DispatchWindowMessage(posted.Message);
        } catch (...) {
            if (r.ExceptionHandler)
                r.ExceptionHandler(std::current_exception());
        }
    }
    return delivered;
}

std::size_t PostedMessageCount() {
    return Registry().Queue.size();
}

TPostedExceptionHandler SetPostedMessageExceptionHandler(TPostedExceptionHandler handler) {
    return std::exchange(Registry().ExceptionHandler, std::move(handler));
}

// Walks the map in handle order, so the oldest match wins. An absent windowName accepts any
// caption, while a given but empty one matches only windows without a caption.
HWND FindWindow(std::string_view className, std::optional<std::string_view> windowName) {
    for (const auto& [handle, target] : Registry().Windows) {
        if (!target->IsTopLevelWindow())
            continue;
        if (!className.empty() && !SameText(target->WindowClassName(), className))
            continue;
        if (windowName && target->WindowText() != *windowName)
            continue;
        return handle;
    }
    return 0;
}

} // namespace platform
