// Calls a client makes on the application server's automation object, with arguments as they
// arrive from the socket. Every call answers or raises an exception of the platform, and the
// database stays sound.
#include "ServerSupport.h"
#include "appserver/KoviServerObject.h"
#include "platform/remote/VariantWire.h"

using namespace kovi::appserver;
using namespace platform;

namespace {

const char* const Methods[] = {
    "Connect",        "SvrData",
    "Whatis",         "GetFormat",
    "GetRecCount",    "GetBaseLimitedRecs",
    "LoadTable",      "InsertConTable",
    "DeleteConTable", "ChangeConName",
    "SetTopRow",      "SetIsSeq",
    "AS_GetRecords",  "AS_ApplyUpdates",
    "AS_DataRequest", "AS_GetProviderNames",
};
constexpr std::size_t MethodCount = sizeof Methods / sizeof Methods[0];

// Objects are not passed to the server by its clients; a handle reads as nil.
class NoObjects : public IObjectMarshaller {
public:
    std::uint32_t HandleFor(const std::shared_ptr<IDispatch>&) override { return 1; }
    std::shared_ptr<IDispatch> ObjectFor(std::uint32_t) override { return {}; }
};

} // namespace

// Input: calls, each a byte (method, invoke kind, argument count) and that many variants.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const String& database = kovi::fuzz::FreshServerDatabase();
    {
        auto server = std::make_shared<TKoviServerObject>(kovi::fuzz::FuzzServerOptions(database));
        // Most calls need a session; the first byte chooses whether to log in first.
        if (size > 0 && (data[0] & 1)) {
            std::vector<Variant> login{kovi::fuzz::ServerLogin()};
            server->Invoke("Connect", InvokeKind::Method, login);
        }
        NoObjects objects;
        WireReader in(std::span<const Byte>(data, size));
        if (size > 0)
            in.Get<Byte>();
        for (int calls = 0; calls < 8 && !in.AtEnd(); ++calls) {
            std::vector<Variant> args;
            const Byte call = in.Get<Byte>();
            const char* method = Methods[(call & 0x0F) % MethodCount];
            const auto kind = (call & 0x10) ? InvokeKind::PropertyGet : InvokeKind::Method;
            try {
                for (int count = call >> 5; count > 0; --count)
                    args.push_back(ReadVariant(in, objects));
            } catch (const EFrameError&) {
                break;
            }
            try {
                (void)server->Invoke(method, kind, args);
            } catch (const Exception&) {
            }
        }
    }
    kovi::fuzz::CheckServerDatabase(database);
    return 0;
}
