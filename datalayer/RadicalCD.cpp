#include "datalayer/RadicalCD.h"

#include "datalayer/AuditFields.h"
#include "foundation/TarvixIni.h"
#include "platform/com/OleFactory.h"
#include "platform/com/OleObject.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringUtils.h"

#include <charconv>
#include <cstdio>

namespace kovi {

using platform::String;
using platform::TDataSet;
using platform::TField;
using platform::TFieldType;
using platform::Variant;

KOVI_REGISTER_CLASS(TdmRadical);

TdmRadical::TdmRadical(platform::TComponent* owner)
    : platform::TDataModule(owner),
      SOB(platform::NewComponent<platform::TSimpleObjectBroker>(this)),
      MIDAS(platform::NewComponent<platform::TSocketConnection>(this)),
      cdsSaveCondition(platform::NewComponent<platform::TwwClientDataSet>(this)),
      scLookUpData(platform::NewComponent<platform::TSocketConnection>(this)),
      ownerForm_(dynamic_cast<IDataModuleOwner*>(owner)) {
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
    scLookUpData->SetAddress("127.0.0.1");
    scLookUpData->SetSupportCallbacks(false);
    OnCreate = platform::TNotifyEvent(this, &TdmRadical::DataModuleCreate);
    OnDestroy = platform::TNotifyEvent(this, &TdmRadical::DataModuleDestroy);
}

TdmRadical::~TdmRadical() = default;

void TdmRadical::DescribeClass(platform::TClassBuilder<TdmRadical>& c) {
    c.Method("DataModuleCreate", &TdmRadical::DataModuleCreate);
    c.Method("DataModuleDestroy", &TdmRadical::DataModuleDestroy);
    c.Method("DateTimeFieldGetText", &TdmRadical::DateTimeFieldGetText);
}

void TdmRadical::DataModuleCreate(platform::TObject* /*sender*/) {
    LoginFlag = true;
}

void TdmRadical::DataModuleDestroy(platform::TObject* /*sender*/) {
}

void TdmRadical::SetBrokers(TBrokers* brokers) {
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
            address = ini.Servers.At({0, 0}).AsString();
            port = ini.Servers.At({1, 0}).AsInteger();
        }
    }
    MIDAS->Close();
    // The object of a closed connection is no server of the module any more.
    AppServer = Variant();
    MIDAS->SetAddress(address);
    MIDAS->SetObjectBroker(nullptr);
    MIDAS->SetPort(port);
}

Variant TdmRadical::ConnectServer(platform::TSocketConnection& connection,
                                  const String& className) {
    if (IsLocalHostAddr(connection.Address())) {
        Variant server = platform::CreateOleObject(className);
        connection.InstallAppServer(server);
        return server;
    }
    connection.Open();
    return connection.AppServer();
}

bool TdmRadical::Login() {
    loginAccepted_ = false;
    if (!brokers_)
        throw platform::EInvalidOperation("The data module logs in with the form's brokers");
    ConfigureConnection();
    if (!MIDAS->Connected())
        AppServer = ConnectServer(*MIDAS, LocalAppServerClassName);
    if (!platform::IsOleObject(AppServer))
        return false;

    const platform::OleObject server(AppServer);
    const Variant request = platform::VarArrayOf(
        {Variant::FromOleStr(brokers_->ProgramID), Variant::FromOleStr(brokers_->UserID),
         Variant::FromOleStr(brokers_->CompanyID), Variant::FromOleStr(brokers_->DataBase),
         Variant::FromOleStr(Variant(LoginFlag).AsString()),
         Variant::FromOleStr(Variant(brokers_->SignOffEnabled()).AsString())});
    loginAccepted_ = server.Call("Connect", {request}).AsInteger() == 0;
    brokers_->ServerData().SetText(server.Call("SvrData").AsString());
    ConnectLookupServer();
    OpenDocument();
    OpenNestedDataSets();
    return loginAccepted_;
}

bool TdmRadical::ConnectLookupServer() {
    scLookUpData->Close();
    scLookUpData->SetAddress(MIDAS->Address());
    scLookUpData->SetPort(MIDAS->Port());
    scLookUpData->SetObjectBroker(nullptr);
    if (!scLookUpData->Connected())
        ConnectServer(*scLookUpData, scLookUpData->ServerName());
    return true;
}

void TdmRadical::OpenNestedDataSets() {
    for (int i = 0; i < ComponentCount(); ++i) {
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
        Today = platform::FormatDateTime("yyyymmdd", platform::Date());
    }
}

// ---- Key conditions --------------------------------------------------------------------------

namespace {

std::vector<String> CommaList(const String& text) {
    std::vector<String> entries;
    String rest = text;
    while (!rest.empty())
        entries.push_back(platform::Trim(SplitFirst(rest, ",")));
    return entries;
}

String DecimalText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return String(buffer, result.ptr);
}

String TwoDigits(int value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

// Dates and times as ISO texts, whatever the regional settings.
String IsoDateTimeText(TFieldType type, platform::TDateTime value) {
    platform::Word year, month, day, hour, minute, second, millisecond;
    platform::DecodeDateTime(value, year, month, day, hour, minute, second, millisecond);
    const String date = std::to_string(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day);
    const String time = TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second);
    switch (type) {
    case TFieldType::ftDate:
        return date;
    case TFieldType::ftTime:
        return time;
    default:
        return date + " " + time;
    }
}

// The value of a key field as an SQL literal: numbers bare and with a decimal point whatever
// the regional settings, everything else quoted.
String KeyLiteral(const TField& field) {
    if (field.IsNull())
        return field.AsString();
    switch (field.DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint:
    case TFieldType::ftAutoInc:
        return std::to_string(field.AsInteger());
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        return DecimalText(field.AsFloat());
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return platform::QuotedStr(IsoDateTimeText(field.DataType(), field.AsDateTime()));
    default:
        return platform::QuotedStr(field.AsString());
    }
}

} // namespace

void TdmRadical::BuildKeyCondition(const TDataSet* dataSet, const String& fields, String& condition,
                                   const String& defaultAlias, const String& names) {
    condition.clear();
    if (!dataSet)
        return;
    const std::vector<String> fieldEntries = CommaList(fields);
    const std::vector<String> nameEntries = CommaList(names.empty() ? fields : names);
    for (std::size_t i = 0; i < fieldEntries.size(); ++i) {
        String fieldName = fieldEntries[i];
        if (const auto dot = fieldName.find('.'); dot != String::npos)
            fieldName = fieldName.substr(dot + 1);
        const TField* field = dataSet->FindField(fieldName);
        // The names go with the fields by position, so a field that is missing takes its
        // name along and the next field keeps its own.
        if (!field)
            continue;
        String name = i < nameEntries.size() ? nameEntries[i] : String();
        if (name.empty())
            name = fieldName;
        String alias = defaultAlias;
        if (const auto dot = name.find('.'); dot != String::npos) {
            alias = name.substr(0, dot);
            name = name.substr(dot + 1);
        }
        const String qualified = alias.empty() ? name : alias + "." + name;
        condition += (condition.empty() ? "" : " and ") + qualified + "=" + KeyLiteral(*field);
    }
}

} // namespace kovi
