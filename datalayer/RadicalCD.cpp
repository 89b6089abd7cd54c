/*
 * Sets up a data module's connections, logs it in to the application server and turns a record's
 * key fields into an SQL condition. Login drives the sequence: the first configured server goes
 * into MIDAS, the server object is created in this process or fetched through the socket and kept
 * in AppServer, and the identity held by the brokers is sent. The lookup connection, the document
 * and its nested data sets are then opened in that order. SetBrokers must come before Login, which
 * raises without brokers. LoadServerToday later works through the same AppServer, while
 * BuildKeyCondition is static and uses no module state.
 */
#include "datalayer/RadicalCD.h"

#include "datalayer/AuditFields.h"
#include "foundation/TarvixIni.h"
#include "platform/com/OleFactory.h"
#include "platform/com/OleObject.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringUtils.h"
#include "platform/data/SqlText.h"

namespace kovi {

using platform::String;
using platform::TDataSet;
using platform::TField;
using platform::Variant;

KOVI_REGISTER_CLASS(TdmRadical);

TdmRadical::TdmRadical(platform::TComponent* owner)
    : platform::TDataModule(owner),
      SOB(platform::NewComponent<platform::TSimpleObjectBroker>(this)),
      MIDAS(platform::NewComponent<platform::TSocketConnection>(this)),
      cdsSaveCondition(platform::NewComponent<platform::TwwClientDataSet>(this)),
      scLookUpData(platform::NewComponent<platform::TSocketConnection>(this)),
      ownerForm_(dynamic_cast<IDataModuleOwner*>(owner)) {
    // The cast gives null for a missing owner or one without the interface; the built-in default
    // keeps OwnerForm from dereferencing null.
    if (!ownerForm_)
        ownerForm_ = &defaultOwner_;
    SOB->SetName("SOB");
    MIDAS->SetName("MIDAS");
    MIDAS->SetSupportCallbacks(false);
    cdsSaveCondition->SetName("cdsSaveCondition");
    cdsSaveCondition->SetRemoteServer(MIDAS);
    cdsSaveCondition->SetProviderName("pvdConSave");
    cdsSaveCondition->AddIndex("Index1", "NCONDITION;CREATOR;PROGRAMME");
    cdsSaveCondition->SetIndexName("Index1");
    cdsSaveCondition->SetValidateWithMask(true);
    scLookUpData->SetName("scLookUpData");
    scLookUpData->SetServerGUID(LookupDataServerGUID);
    scLookUpData->SetServerName(LookupDataServerClassName);
    // A starting value only: ConnectLookupServer replaces address and port with those of MIDAS.
    scLookUpData->SetAddress("127.0.0.1");
    scLookUpData->SetSupportCallbacks(false);
    OnCreate = platform::TNotifyEvent(this, &TdmRadical::DataModuleCreate);
    OnDestroy = platform::TNotifyEvent(this, &TdmRadical::DataModuleDestroy);
}

TdmRadical::~TdmRadical() = default;

// Fields find their handlers by these strings, so renaming a method must leave its string as it is
// or change every binding with it.
void TdmRadical::DescribeClass(platform::TClassBuilder<TdmRadical>& c) {
    c.Method("DataModuleCreate", &TdmRadical::DataModuleCreate);
    c.Method("DataModuleDestroy", &TdmRadical::DataModuleDestroy);
    c.Method("TimeFieldGetText", &TdmRadical::TimeFieldGetText);
    c.Method("DateFieldGetText", &TdmRadical::DateFieldGetText);
    c.Method("MDFieldGetText", &TdmRadical::MDFieldGetText);
    c.Method("YMFieldGetText", &TdmRadical::YMFieldGetText);
    c.Method("YearFieldGetText", &TdmRadical::YearFieldGetText);
    c.Method("SecondFldGetText", &TdmRadical::SecondFldGetText);
    c.Method("PercentFieldGetText", &TdmRadical::PercentFieldGetText);
    c.Method("DateTimeFieldGetText", &TdmRadical::DateTimeFieldGetText);
    c.Method("DOGetText", &TdmRadical::DOGetText);
    c.Method("TimeFieldSetText", &TdmRadical::TimeFieldSetText);
    c.Method("DayFieldSetText", &TdmRadical::DayFieldSetText);
    c.Method("MonthFieldSetText", &TdmRadical::MonthFieldSetText);
    c.Method("DateFieldSetText", &TdmRadical::DateFieldSetText);
    c.Method("MDFieldSetText", &TdmRadical::MDFieldSetText);
    c.Method("YMFieldSetText", &TdmRadical::YMFieldSetText);
    c.Method("YearFieldSetText", &TdmRadical::YearFieldSetText);
    c.Method("SecondFldSetText", &TdmRadical::SecondFldSetText);
    c.Method("PercentFieldSetText", &TdmRadical::PercentFieldSetText);
    c.Method("DOSetText", &TdmRadical::DOSetText);
    c.Method("TimeFieldValidate", &TdmRadical::TimeFieldValidate);
    c.Method("DayFieldValidate", &TdmRadical::DayFieldValidate);
    c.Method("MonthFieldValidate", &TdmRadical::MonthFieldValidate);
    c.Method("DateFieldValidate", &TdmRadical::DateFieldValidate);
    c.Method("MDFieldValidate", &TdmRadical::MDFieldValidate);
    c.Method("YMFieldValidate", &TdmRadical::YMFieldValidate);
}

void TdmRadical::DataModuleCreate(platform::TObject* /*sender*/) {
    // Runs through OnCreate, so a caller that wants another value in the login request must set it
    // after this handler.
    LoginFlag = true;
}

void TdmRadical::DataModuleDestroy(platform::TObject* /*sender*/) {
}

void TdmRadical::SetBrokers(TBrokers* brokers) {
    // Setting the same brokers again must not drop and renew the notification; a change gives up
    // the old registration before taking the new one.
    if (brokers_ == brokers)
        return;
    if (brokers_)
        brokers_->RemoveFreeNotification(this);
    brokers_ = brokers;
    if (brokers_)
        brokers_->FreeNotification(this);
}

void TdmRadical::Notification(platform::TComponent* component, platform::TOperation operation) {
    inherited::Notification(component, operation);
    // The brokers are not owned and may be destroyed first. Clearing the pointer makes a later
    // Login raise instead of using a dead object.
    if (operation == platform::opRemove && component == brokers_)
        brokers_ = nullptr;
}

// ---- Connection and login --------------------------------------------------------------------

void TdmRadical::ConfigureConnection() {
    String address;
    int port = platform::TSocketConnection::DefaultPort;
    {
        const TTarvixIniC ini;
        // A configuration that cannot be read names no server; connecting then fails with the
        // connection's own error.
        if (ini.ErrorCode.empty() && ini.Servers.IsArray()) {
            // The first index picks address (0) or port (1), the second the server, so both reads
            // take server 0. Without a readable list the address stays empty and the port keeps
            // its default.
            address = ini.Servers.At({0, 0}).AsString();
            port = ini.Servers.At({1, 0}).AsInteger();
        }
    }
    // Closing first makes the Connected test in Login fail, so a repeated login connects to the
    // address read now instead of keeping the earlier connection.
    MIDAS->Close();
    // The object of a closed connection is no server of the module any more.
    AppServer = Variant();
    MIDAS->SetAddress(address);
    MIDAS->SetObjectBroker(nullptr);
    MIDAS->SetPort(port);
}

Variant TdmRadical::ConnectServer(platform::TSocketConnection& connection,
                                  const String& className) {
    // Only this branch uses className; a remote connection opens with the settings it already
    // holds.
    if (IsLocalHostAddr(connection.Address())) {
        Variant server = platform::CreateOleObject(className);
        connection.InstallAppServer(server);
        return server;
    }
    connection.Open();
    return connection.AppServer();
}

bool TdmRadical::Login() {
    // Reset before anything can raise, so a failed attempt never leaves the acceptance of an
    // earlier login standing.
    loginAccepted_ = false;
    if (!brokers_)
        throw platform::EInvalidOperation("The data module logs in with the form's brokers");
    ConfigureConnection();
    if (!MIDAS->Connected())
        AppServer = ConnectServer(*MIDAS, LocalAppServerClassName);
    // Without a server object nothing is opened and the server data in the brokers stays
    // unchanged, unlike after a refused login.
    if (!platform::IsOleObject(AppServer))
        return false;

    const platform::OleObject server(AppServer);
    const Variant request = platform::VarArrayOf(
        {Variant::FromOleStr(brokers_->ProgramID), Variant::FromOleStr(brokers_->UserID),
         Variant::FromOleStr(brokers_->CompanyID), Variant::FromOleStr(brokers_->DataBase),
         Variant::FromOleStr(Variant(LoginFlag).AsString()),
         Variant::FromOleStr(Variant(brokers_->SignOffEnabled()).AsString())});
    // Zero means accepted. Any other answer is only recorded, and the steps below still run.
    loginAccepted_ = server.Call("Connect", {request}).AsInteger() == 0;
    brokers_->ServerData().SetText(server.Call("SvrData").AsString());
    ConnectLookupServer();
    OpenDocument();
    // Comes after OpenDocument because a nested data set takes its rows from a field of its
    // master.
    OpenNestedDataSets();
    return loginAccepted_;
}

bool TdmRadical::ConnectLookupServer() {
    scLookUpData->Close();
    // Copied from MIDAS, so ConfigureConnection must have run before this.
    scLookUpData->SetAddress(MIDAS->Address());
    scLookUpData->SetPort(MIDAS->Port());
    scLookUpData->SetObjectBroker(nullptr);
    if (!scLookUpData->Connected())
        ConnectServer(*scLookUpData, scLookUpData->ServerName());
    return true;
}

void TdmRadical::OpenNestedDataSets() {
    for (int i = 0; i < ComponentCount(); ++i) {
        // Walks the components the module owns; a data set without a DataSetField is passed over
        // and has to be opened elsewhere.
        auto* dataSet = dynamic_cast<platform::TClientDataSet*>(Components(i));
        if (dataSet && dataSet->DataSetField() && !dataSet->Active())
            dataSet->Open();
    }
}

bool TdmRadical::ApplyDataSet(platform::TClientDataSet* dataSet) {
    return ApplyDataSetUpdates(brokers_, dataSet);
}

void TdmRadical::LoadServerToday() {
    if (!platform::IsOleObject(AppServer))
        return;
    try {
        Today = platform::OleObject(AppServer).Call("Whatis", {"TODAY"}).AsString();
    } catch (const platform::Exception&) {
        // Gives the same eight-digit form, so 5 March 2024 becomes "20240305".
        Today = platform::FormatDateTime("yyyymmdd", platform::Date());
    }
}

// ---- Key conditions --------------------------------------------------------------------------

namespace {

std::vector<String> CommaList(const String& text) {
    std::vector<String> entries;
    String rest = text;
    // Ends because SplitFirst takes each entry off rest. An empty entry between two commas is
    // kept, which preserves the positions BuildKeyCondition counts by.
    while (!rest.empty())
        entries.push_back(platform::Trim(SplitFirst(rest, ",")));
    return entries;
}

// A name that goes into the condition as it is must be a plain name.
const String& CheckedName(const String& name) {
    if (!platform::IsIdentifier(name))
        throw platform::EDatabaseError("\"" + name + "\" is no field or alias name of a key");
    return name;
}

} // namespace

void TdmRadical::BuildKeyCondition(const TDataSet* dataSet, const String& fields, String& condition,
                                   const String& defaultAlias, const String& names,
                                   const String& equals) {
    // Cleared before the other arguments are read, so none of them may be the same string as
    // condition. A null data set, or one with none of the fields, leaves it empty, which restricts
    // nothing.
    condition.clear();
    if (!dataSet)
        return;
    // The names are taken in turn by the fields the data set has: a missing field takes none.
    // Without names each field is named by its own entry, so a missing one lends its name to
    // no other field.
    const std::vector<String> nameEntries = CommaList(names);
    std::size_t nextName = 0;
    // For example, fields "TA001,XX,TA002" with names "B.TB001,TB002" and default alias "A", where
    // the data set has no XX: TA001 takes B.TB001, XX is skipped without using a name, and TA002
    // takes TB002, giving B.TB001=... and A.TB002=....
    for (const String& entry : CommaList(fields)) {
        String fieldName = entry;
        // The lookup needs the bare field name; entry keeps its prefix, which serves as the alias
        // when no names are given.
        if (const auto dot = fieldName.find('.'); dot != String::npos)
            fieldName = fieldName.substr(dot + 1);
        const TField* field = dataSet->FindField(fieldName);
        if (!field)
            continue;
        String name = names.empty()                   ? entry
                      : nextName < nameEntries.size() ? nameEntries[nextName]
                                                      : String();
        ++nextName;
        // Reached for an empty entry or when names has run out. The bare field name is used, so
        // the default alias qualifies it even if the field's entry had its own prefix.
        if (name.empty())
            name = fieldName;
        String alias = defaultAlias;
        if (const auto dot = name.find('.'); dot != String::npos) {
            alias = name.substr(0, dot);
            name = name.substr(dot + 1);
        }
        // Names go into the SQL text unquoted, hence the check on both parts. When it raises,
        // condition still holds the pairs built so far.
        const String qualified =
            alias.empty() ? CheckedName(name) : CheckedName(alias) + "." + CheckedName(name);
        // No spaces are put around equals, so an operator that is a word must bring its own.
        condition +=
            (condition.empty() ? "" : " and ") + qualified + equals + platform::SqlLiteral(*field);
    }
}

} // namespace kovi
