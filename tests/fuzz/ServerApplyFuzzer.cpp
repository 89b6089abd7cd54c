// Change packets a client sends the application server. Whatever a packet holds, the server
// answers with an error or with a well-formed apply result, and the database stays sound.
#include "ServerSupport.h"
#include "appserver/KoviServerObject.h"
#include "platform/data/AppServerDispatch.h"
#include "platform/data/Packet.h"

using namespace kovi::appserver;
using namespace platform;
using kovi::fuzz::Check;

namespace {

const char* const Providers[] = {"pvdMain", "pvdColor", "pvdConSave"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const String& database = kovi::fuzz::FreshServerDatabase();
    const char* provider = Providers[(data[0] & 3) % 3];
    const int maxErrors = (data[0] >> 2) - 1;
    const AnsiBytes delta(reinterpret_cast<const char*>(data + 1), size - 1);
    {
        auto server = std::make_shared<TKoviServerObject>(kovi::fuzz::FuzzServerOptions(database));
        std::vector<Variant> login{kovi::fuzz::ServerLogin()};
        Check(server->Invoke("Connect", InvokeKind::Method, login).AsInteger() == 0,
              "the fixed login was refused");
        TDispatchAppServer calls(server);
        try {
            calls.AS_DataRequest("pvdMain",
                                 VarArrayOf({Variant::FromOleStr("ACTTE.TE001='IS01'"), ""}));
            int errors = -1;
            const AnsiBytes answer = calls.AS_ApplyUpdates(provider, delta, maxErrors, errors);
            const TApplyResult result = DecodeApplyResult(answer);
            Check(errors == static_cast<int>(result.Errors.size()),
                  "the error count differs from the apply result");
        } catch (const Exception&) {
            // refused with a clear error of the server
        }
    }
    kovi::fuzz::CheckServerDatabase(database);
    return 0;
}
