// The call a server thread is answering, so that long work below it (a database statement, a
// wait for a lock) can stop once nobody wants the answer: the client hung up or the server is
// stopping. Work on a thread that serves no call is never abandoned.
#pragma once

#include <functional>

namespace platform {

class ServedCall {
public:
    // Marks the current thread as answering a call for the scope's lifetime; `abandoned` tells
    // whether the caller still waits. Scopes nest; the innermost one counts.
    explicit ServedCall(std::function<bool()> abandoned);
    ~ServedCall();
    ServedCall(const ServedCall&) = delete;
    ServedCall& operator=(const ServedCall&) = delete;

    // Whether the call the current thread answers is no longer wanted; false outside a call.
    static bool Abandoned();

private:
    std::function<bool()> abandoned_;
    ServedCall* outer_;
};

} // namespace platform
