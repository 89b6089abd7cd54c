// The application server calls as automation calls: the object a server hands out for its
// providers, and the client side that makes the calls on any automation object.
#pragma once

#include "platform/core/Dispatch.h"
#include "platform/data/AppServer.h"

#include <memory>

namespace platform {

// Answers AS_GetRecords, AS_ApplyUpdates, AS_DataRequest and AS_GetProviderNames by name
// (argument layouts in AppServer.h) from an application server in process.
class TAppServerDispatch : public IDispatch {
public:
    explicit TAppServerDispatch(IAppServer& server) : server_(server) {}
    Variant Invoke(const String& name, InvokeKind kind, std::vector<Variant>& args) override;

private:
    IAppServer& server_;
};

// Makes the calls on an automation object (the one a remote server connection hands out).
class TDispatchAppServer : public IAppServer {
public:
    explicit TDispatchAppServer(std::shared_ptr<IDispatch> server);

    AnsiBytes AS_GetRecords(const String& ProviderName, int Count, int& RecsOut,
                            int Options) override;
    AnsiBytes AS_ApplyUpdates(const String& ProviderName, const AnsiBytes& Delta, int MaxErrors,
                              int& ErrorCount) override;
    Variant AS_DataRequest(const String& ProviderName, const Variant& Data) override;
    std::vector<String> AS_GetProviderNames() override;

private:
    std::shared_ptr<IDispatch> server_;
};

} // namespace platform
