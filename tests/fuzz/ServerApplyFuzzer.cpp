// Change packets a client sends the application server. Whatever a packet holds, the server
// answers with an error or with a well-formed apply result, and the database stays sound.
#include "FuzzSupport.h"
#include "appserver/KoviServerObject.h"
#include "appserver/Seed.h"
#include "platform/data/AppServerDispatch.h"
#include "platform/data/Packet.h"

#include <filesystem>

using namespace kovi::appserver;
using namespace platform;
using kovi::fuzz::Check;

namespace {

Variant Login() {
    std::vector<Variant> items;
    for (const char* text : {"KOVI27", "ADMIN", "DEMO", "DEMO", "True", "False"})
        items.push_back(Variant::FromOleStr(text));
    return VarArrayOf(std::move(items));
}

// A seeded database made once; every input starts from a copy of it.
const String& Template() {
    static const kovi::fuzz::ScratchFile file("-template.db");
    static const bool made = [] {
        CreateSeededDatabase(file.Path(), SeedOptions{DefaultSeedDirectory(), "ADMIN", "20240105"});
        return true;
    }();
    (void)made;
    return file.Path();
}

const char* const Providers[] = {"pvdMain", "pvdColor", "pvdConSave"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static const kovi::fuzz::ScratchFile work("-work.db");
    std::filesystem::copy_file(Template(), work.Path(),
                               std::filesystem::copy_options::overwrite_existing);
    const char* provider = Providers[(data[0] & 3) % 3];
    const int maxErrors = (data[0] >> 2) - 1;
    const AnsiBytes delta(reinterpret_cast<const char*>(data + 1), size - 1);
    {
        auto server = std::make_shared<TKoviServerObject>(ServerOptions{work.Path()});
        std::vector<Variant> login{Login()};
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
    Database check(work.Path());
    Check(ValueText(check.QueryValue("PRAGMA integrity_check")) == "ok",
          "the database is damaged");
    Check(check.Query("PRAGMA foreign_key_check").Rows.empty(),
          "the database breaks its foreign keys");
    return 0;
}
