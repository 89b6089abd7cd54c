// A document data module on the stand-in application server: a seeded database in a temporary
// folder, a machine whose client configuration names the server, and a module with a head and
// its nested body wired as the document levels wire them.
#pragma once

#include "HostFakes.h"
#include "appserver/Database.h"
#include "appserver/KoviServerObject.h"
#include "appserver/Seed.h"
#include "datalayer/AuditFields.h"
#include "datalayer/RadicalCD.h"
#include "foundation/LibStrs.h"
#include "platform/com/OleObject.h"
#include "platform/remote/AutomationServer.h"
#include "platform/sys/Registry.h"
#include "tests/platform/sys/TemporaryFolder.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace kovi::test {

using platform::TClientDataSet;
using platform::TDataSet;
using platform::TField;

// The document form as the data module sees it: the brokers' owner and the module's owner, with
// language texts a test may set ("class/key").
class TFakeDocumentForm : public TFakeForm, public IDataModuleOwner {
    KOVI_CLASS(TFakeDocumentForm, TFakeForm)

public:
    explicit TFakeDocumentForm(platform::TComponent* owner = nullptr) : TFakeForm(owner) {}

    std::map<String, String> LanguageTexts;
    // What the document form answers its data module.
    int Mode = 0;
    bool RequiredFieldsFilled = true;
    int RecordChanges = 0;
    bool RecordChangedFails = false;

    int DocumentMode() const override { return Mode; }
    bool ValidateRequired(TDataSet* /*dataSet*/) override { return RequiredFieldsFilled; }
    void RecordChanged(TDataSet* /*dataSet*/) override {
        ++RecordChanges;
        if (RecordChangedFails)
            throw platform::EInvalidOperation("the form failed");
    }

    String GetLangText(const String& className, const String& key,
                       const String& defaultText) const override {
        const auto found = LanguageTexts.find(className + "/" + key);
        return found == LanguageTexts.end() ? defaultText : found->second;
    }
};

// The document levels in miniature: the head of "pvdMain" with its body nested in qryBody; new
// and edited records are stamped by the head's and the body's events.
class TdmTestDocument : public TdmRadical {
    KOVI_CLASS(TdmTestDocument, TdmRadical)

public:
    explicit TdmTestDocument(platform::TComponent* owner) : TdmRadical(owner) {
        // As the program's data module names its server.
        MIDAS->SetServerName("MxlT52S.Class1");
        cdsMain->SetName("cdsMain");
        cdsMain->SetRemoteServer(MIDAS);
        cdsMain->SetProviderName("pvdMain");
        cdsBody1->SetName("cdsBody1");
        cdsMain->OnNewRecord = [this](TDataSet* dataSet) {
            StampAuditFields(dataSet);
            NewRecordDefaults();
            FillNullFields(dataSet);
        };
        cdsMain->AfterEdit = [this](TDataSet* dataSet) {
            StampAuditFields(dataSet);
        };
        cdsBody1->OnNewRecord = [this](TDataSet* dataSet) {
            StampAuditFields(dataSet);
            FillNullFields(dataSet);
        };
        cdsBody1->AfterEdit = [this](TDataSet* dataSet) {
            StampAuditFields(dataSet);
        };
    }

    platform::TwwClientDataSet* cdsMain = platform::NewComponent<platform::TwwClientDataSet>(this);
    platform::TwwClientDataSet* cdsBody1 = platform::NewComponent<platform::TwwClientDataSet>(this);
    String HeadCondition = "1=1";

    bool IsLocalServer() override { return IsLocalHostAddr(MIDAS->Address()); }

    // Opens the head with its condition; the body is bound to the head's nested rows and left
    // for the login to open.
    bool OpenDocument() override {
        cdsMain->Close();
        cdsMain->DataRequest(platform::TDataRequest{HeadCondition, ""});
        cdsMain->Open();
        LabelAuditFields(cdsMain);
        if (!cdsBody1->DataSetField())
            cdsBody1->SetDataSetField(
                dynamic_cast<platform::TDataSetField*>(cdsMain->FieldByName("qryBody")));
        return true;
    }
};

// The server's clock stands at noon of this day.
inline constexpr int ServerYear = 2024, ServerMonth = 3, ServerDay = 15;
inline constexpr const char* ServerToday = "20240315";

inline std::chrono::system_clock::time_point ServerNoon() {
    std::tm day{};
    day.tm_year = ServerYear - 1900;
    day.tm_mon = ServerMonth - 1;
    day.tm_mday = ServerDay;
    day.tm_hour = 12;
    day.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&day));
}

// A data module of class Module, owned by a form of class Form, logged in to the stand-in
// application server of a machine.
template <class Module, class Form = TFakeDocumentForm>
class DataModuleFixture : public ::testing::Test {
protected:
    DataModuleFixture() {
        appserver::CreateSeededDatabase(DatabaseFile(),
                                        {appserver::DefaultSeedDirectory(), "ADMIN", "20240105"});
        appserver::ServerOptions options{DatabaseFile()};
        options.Now = [] {
            return ServerNoon();
        };
        serverRegistration_ = appserver::RegisterAppServer(options);
        folder_.Write("registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\QMC\\Tarvix]\nClientPath=" +
                                          folder_.Path() + "client\nProfileType=0\n");
        Servers("127.0.0.1", 1);
        brokers->ProgramID = "KOVI27";
        brokers->UserID = "ADMIN";
        brokers->CompanyID = "DEMO";
        brokers->DataBase = "DEMO";
        module->SetBrokers(brokers);
    }
    ~DataModuleFixture() override {
        module->MIDAS->Close();
        module->scLookUpData->Close();
        server_.Stop();
    }

    String DatabaseFile() const { return folder_ / "server.db"; }
    String ClientFolder() const { return folder_ / "client/"; }

    // The client configuration's server list and port.
    void Servers(const String& computerName, int port) {
        folder_.Write("client/TarvixC.ini", "[Server Information]\nComputerName=" + computerName +
                                                "\nServerPort=" + std::to_string(port) + "\n");
    }

    // Serves the application server and the lookup-data server on loopback, and points the
    // configuration there by a name other than the local address.
    void ServeOnLoopback() {
        server_.Start();
        Servers("localhost", server_.Port());
    }

    // Logs in and takes the user group from the server data, as the form does after a login.
    void LogIn() {
        ASSERT_TRUE(module->Login());
        brokers->UserGroup = brokers->GetServerData("USER_GROUP");
        module->LoadServerToday();
    }

    // The session behind the module's in-process application server.
    appserver::KoviServerSession& Session() const {
        auto* object = dynamic_cast<appserver::TKoviServerObject*>(
            platform::OleObject(module->AppServer).Dispatch().get());
        EXPECT_NE(object, nullptr);
        return object->Session();
    }

    // Stored values of the server's database.
    String Stored(const String& sql, const String& key) {
        appserver::Database db(DatabaseFile());
        return appserver::ValueText(db.QueryValue(sql, {key}));
    }
    String StoredHeadFlag(const String& key) {
        return Stored("SELECT CAST(FLAG AS INTEGER) FROM ACTTE WHERE TE001 = ?1", key);
    }
    void StoreHeadFlag(const String& key, int flag) {
        appserver::Database db(DatabaseFile());
        db.Execute("UPDATE ACTTE SET FLAG = ?1 WHERE TE001 = ?2", {platform::Int64{flag}, key});
    }

    // What the alert logs of Name hold, one file after the other.
    String AlertLogText(const String& name) const {
        const std::filesystem::path folder = ClientFolder() + "Log";
        std::ostringstream text;
        if (std::filesystem::exists(folder)) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                if (entry.path().filename().string().starts_with("Alert_" + name + "_"))
                    text << std::ifstream(entry.path()).rdbuf();
            }
        }
        return text.str();
    }

    String Text(const TDataSet* dataSet, const char* field) const {
        return dataSet->FieldByName(field)->AsString();
    }
    // Goes to the head of that key.
    void Head(const String& key) const {
        ASSERT_TRUE(module->cdsMain->Locate("TE001", Variant(key)));
    }

    platform::testing::TemporaryFolder folder_;
    platform::TRegistryLocationOverride registry_{folder_ / "registry.ini"};
    platform::ScopedSystemCodePage machineCodePage_{936};
    platform::TScriptedDialogService dialogs_;
    platform::TDialogServiceScope dialogScope_{dialogs_};
    platform::OleFactoryRegistration serverRegistration_;
    platform::OleFactoryRegistration lookupRegistration_ =
        appserver::RegisterLookupDataServer(LookupDataServerClassName);
    platform::TAutomationServer server_{
        platform::ServeRegisteredClasses({appserver::AppServerProgID, LookupDataServerClassName})};
    Form form;
    TBrokers* brokers = platform::NewComponent<TBrokers>(&form);
    Module* module = platform::NewComponent<Module>(&form);
};

using DataModuleTest = DataModuleFixture<TdmTestDocument>;

} // namespace kovi::test
