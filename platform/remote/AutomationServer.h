// The serving end: every connection gets its own root automation object, made by the server's
// root factory when the client opens the connection, and its own table of the objects sent to
// the client. Calls run on the connection's thread; a failing call is answered with the error
// and the connection goes on. The server listens on the loopback address unless configured
// otherwise (FrameServerSettings::Address).
#pragma once

#include "platform/core/Dispatch.h"
#include "platform/remote/FrameServer.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Makes the root object a client asked for by name (or GUID); raises to refuse.
using RootObjectFactory =
    std::function<std::shared_ptr<IDispatch>(const String& serverName, const String& serverGuid)>;

// A root factory that serves exactly the listed automation classes of the factory registry
// (matched ignoring case), so a client can never create any other registered class.
RootObjectFactory ServeRegisteredClasses(std::vector<String> progIds);

// The session of one connection; exposed so tests can drive it frame by frame.
std::unique_ptr<IFrameSession> MakeAutomationSession(RootObjectFactory roots);

class TAutomationServer {
public:
    explicit TAutomationServer(RootObjectFactory roots);

    void Start(const FrameServerSettings& settings = {}) { frames_.Start(settings); }
    void Stop() { frames_.Stop(); }
    bool Running() const noexcept { return frames_.Running(); }
    int Port() const noexcept { return frames_.Port(); }
    std::size_t ConnectionCount() const { return frames_.ConnectionCount(); }

private:
    FrameServer frames_;
};

} // namespace platform
