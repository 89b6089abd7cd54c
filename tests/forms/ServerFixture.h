// The host's services and the stand-in application server in process over one seeded company
// database, and a machine whose registry and client configuration name the local server, as a
// document form finds them when it logs in.
#pragma once

#include "../host/HostFixture.h"
#include "appserver/KoviServerObject.h"
#include "datalayer/RadicalCD.h"
#include "platform/sys/Registry.h"
#include "platform/text/CodePage.h"

#include <fstream>
#include <memory>

namespace kovi::testing {

class ServerFixture : public host::testing::HostFixture {
protected:
    // The SQL dialect the server tells its clients.
    static constexpr int ServerSqlDialect = 2;

    void SetUp() override {
        HostFixture::SetUp();
        Write("registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\QMC\\Tarvix]\nClientPath=" +
                                  (folder_ / "client").string() + "\nProfileType=0\n");
        Servers("127.0.0.1");
        registry_.emplace((folder_ / "registry.ini").string());
        appserver::ServerOptions options{databaseFile_};
        options.SqlDialect = ServerSqlDialect;
        appServer_ = appserver::RegisterAppServer(options);
        lookupServer_ = appserver::RegisterLookupDataServer(LookupDataServerClassName);
    }
    void TearDown() override {
        appServer_ = {};
        lookupServer_ = {};
        registry_.reset();
        HostFixture::TearDown();
    }

    // A document form of class Form initialized as the host opens it for ADMIN of DEMO; null
    // when it is not ready to be shown.
    template <typename Form> std::unique_ptr<Form> OpenDocumentForm() {
        std::unique_ptr<Form> form(platform::MakeObject<Form>(nullptr).release());
        form->SetModuleFileName("/opt/work/KOVI27C.so");
        form->SetWorkManager(manager_.AsVariant());
        if (!form->Initialize(platform::VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, 0})))
            return nullptr;
        return form;
    }

    // The client configuration's first server.
    void Servers(const String& address, int port = 211) {
        Write("client/TarvixC.ini", "[Server Information]\nComputerName=" + address +
                                        "\nServerPort=" + std::to_string(port) + "\n");
    }
    void AddSystemParameter(const char* name, const char* value) {
        services_->Database().Connection().Execute(
            "INSERT OR REPLACE INTO ADMMS (MS001, MS002, MS003) VALUES ('DEMO', ?1, ?2)",
            {String(name), String(value)});
    }

private:
    void Write(const String& relative, const String& text) const {
        const std::filesystem::path file = folder_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    std::optional<platform::TRegistryLocationOverride> registry_;
    platform::ScopedSystemCodePage machineCodePage_{936};
    platform::OleFactoryRegistration appServer_;
    platform::OleFactoryRegistration lookupServer_;
};

} // namespace kovi::testing
