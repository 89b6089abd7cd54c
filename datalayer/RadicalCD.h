// TdmRadical: the root of the data-module chain (TdmRadical, TdmBase, TdmSingle, TdmDouble, the
// program's data module). It connects the module to the application server, logs in with the
// identity the form's brokers hold, keeps the server data in the brokers, connects the
// lookup-data connection and lets the levels above open their data sets. It holds the
// application server object through which the module calls the server late-bound, today's date
// of the server for the audit fields, and the audit-field services every document table needs.
//
// Each document form owns one data module; the form hands it the brokers before the login.
#pragma once

#include "datalayer/Brokers.h"
#include "datalayer/DataModuleOwner.h"
#include "foundation/LibStrs.h"
#include "platform/data/WwDataSets.h"
#include "platform/remote/ObjectBroker.h"
#include "platform/remote/SocketConnection.h"
#include "platform/ui/Forms.h"

namespace kovi {

// The class of the application server object created in this process when the configured
// server is this machine.
inline constexpr const char* LocalAppServerClassName = "MXLT52S.Class1";
// Deployment setting: the class name of the lookup-data server (its connection's ServerName).
inline constexpr const char* LookupDataServerClassName = "LookupData.Class1";
inline constexpr const char* LookupDataServerGUID = "{BB19C8CE-93C6-11D2-B924-0080C8938389}";

class TdmRadical : public platform::TDataModule {
    KOVI_CLASS(TdmRadical, platform::TDataModule)

public:
    explicit TdmRadical(platform::TComponent* owner);
    ~TdmRadical() override;

    // --- Components -------------------------------------------------------------------------
    // Detached from the connection at every login, so it never chooses a server.
    platform::TSimpleObjectBroker* SOB;
    // The application server connection; address and port are replaced at login.
    platform::TSocketConnection* MIDAS;
    // The saved query schemes (provider "pvdConSave").
    platform::TwwClientDataSet* cdsSaveCondition;
    // The lookup-data server, opened beside the application server; nothing is called on it.
    platform::TSocketConnection* scLookUpData;

    // --- Fields -----------------------------------------------------------------------------
    // The company's date layout code (SYS001, 1 to 5) and date separator (SYS002), copied from
    // the form after the login.
    int DateLayout = 0;
    platform::String DateSeparator;
    // Sent as item 4 of the login; set when the module is created.
    bool LoginFlag = false;
    // The server's date "YYYYMMDD" for the audit fields; empty until LoadServerToday.
    platform::String Today;
    // The application server object; empty until the login.
    platform::Variant AppServer;

    // The form's brokers (not owned); the form sets them before the login.
    TBrokers* Brokers() const { return brokers_; }
    void SetBrokers(TBrokers* brokers);
    // The owner form's call-backs; the interface's defaults when the owner is no such form.
    IDataModuleOwner& OwnerForm() const { return *ownerForm_; }

    // --- Virtual operations, in slot order ---------------------------------------------------
    // Defaults of a new head record; empty here.
    virtual void NewRecordDefaults() {}
    // Stamps the audit fields of the record being inserted or edited (see AuditFields.h).
    virtual void StampAuditFields(platform::TDataSet* dataSet);
    // Whether the application server is the in-process one of this machine.
    virtual bool IsLocalServer() = 0;

    // --- Dynamic operations, in dispatch order -----------------------------------------------
    // Opens the document's data sets; there are none at this level.
    virtual bool OpenDocument() { return false; }
    // Connects to the application server of the client configuration's first server, logs in,
    // keeps the server data in the brokers and opens the data sets. True when the server
    // accepted the login. A refused login still loads the server data (empty for a session
    // without a login) and opens the data sets, whose providers then deliver no rows; the form
    // takes its no-rights state. Exceptions pass to the caller.
    virtual bool Login();
    // Connects scLookUpData at the address and port of MIDAS. Always true when it returns.
    virtual bool ConnectLookupServer();
    // Applies the data set's changes to the server (ApplyDataSetUpdates with the brokers).
    virtual bool ApplyDataSet(platform::TClientDataSet* dataSet);
    // Opens every closed client data set of the module that is nested in a master.
    virtual void OpenNestedDataSets();

    // --- Services -----------------------------------------------------------------------------
    // Whether the last login was accepted; false before any login, and already decided when a
    // step after the server's answer raises.
    bool LoginAccepted() const { return loginAccepted_; }
    // Refreshes Today from the server ("TODAY"), the local date when the call fails; without an
    // application server Today is left as it was.
    void LoadServerToday();
    // "name=value" joined by " and " for the comma-separated Fields of the current record. The
    // fields the data set has take the entries of Names in turn (an empty entry, or no Names,
    // names a field by its own entry); a name "alias.name" brings its alias, else DefaultAlias
    // qualifies it. Values are SQL literals (SqlLiteral); a name or alias that is no plain
    // identifier raises EDatabaseError. Equals stands between each name and its value.
    static void BuildKeyCondition(const platform::TDataSet* dataSet, const platform::String& fields,
                                  platform::String& condition, const platform::String& defaultAlias,
                                  const platform::String& names,
                                  const platform::String& equals = "=");

    // Audit fields (AuditFields.cpp).
    static void ShowAuditFields(platform::TDataSet* dataSet, bool show);
    void LabelAuditFields(platform::TDataSet* dataSet);
    static void FillNullFields(platform::TDataSet* dataSet);

    // Published handlers.
    void DataModuleCreate(platform::TObject* sender);
    void DataModuleDestroy(platform::TObject* sender);
    // Shows a date-time (a date field, or the stored text "YYYYMMDDhhnnsszzz", of which "YYYYMMDD"
    // is the day at midnight) in the company's date layout with its time; a text that reads as
    // no date-time is shown as stored. LabelAuditFields installs it on CREATE_DATE and MODI_DATE.
    void DateTimeFieldGetText(platform::TField* sender, platform::String& text, bool displayText);

    // --- Field text handlers (RadicalCDFields.cpp) --------------------------------------------
    // Bound to fields by name. EditMask operations answer the mask of the company's layout;
    // GetText handlers show the stored form, SetText handlers store the typed text, Validate
    // handlers check a non-empty field while its data set is edited or inserted. A refused entry
    // shows the host's message and ends silently (EAbort), so the field keeps the focus and
    // keeps its value: nothing typed is stored as 0, null or nothing by mistake.
    platform::String TimeFieldEditMask() const;
    void TimeFieldGetText(platform::TField* sender, platform::String& text, bool displayText);
    void TimeFieldSetText(platform::TField* sender, const platform::String& text);
    void TimeFieldValidate(platform::TField* sender);
    platform::String DayFieldEditMask() const;
    void DayFieldSetText(platform::TField* sender, const platform::String& text);
    void DayFieldValidate(platform::TField* sender);
    platform::String MonthFieldEditMask() const;
    void MonthFieldSetText(platform::TField* sender, const platform::String& text);
    void MonthFieldValidate(platform::TField* sender);
    // Text fields keep "YYYYMMDD", date fields a date.
    platform::String DateFieldEditMask() const;
    void DateFieldGetText(platform::TField* sender, platform::String& text, bool displayText);
    void DateFieldSetText(platform::TField* sender, const platform::String& text);
    void DateFieldValidate(platform::TField* sender);
    platform::String MDFieldEditMask() const;
    void MDFieldGetText(platform::TField* sender, platform::String& text, bool displayText);
    void MDFieldSetText(platform::TField* sender, const platform::String& text);
    void MDFieldValidate(platform::TField* sender);
    platform::String YMFieldEditMask() const;
    void YMFieldGetText(platform::TField* sender, platform::String& text, bool displayText);
    void YMFieldSetText(platform::TField* sender, const platform::String& text);
    void YMFieldValidate(platform::TField* sender);
    platform::String YearFieldEditMask() const;
    void YearFieldGetText(platform::TField* sender, platform::String& text, bool displayText);
    void YearFieldSetText(platform::TField* sender, const platform::String& text);
    // Durations: a number of seconds shown as "hhhh:mm:ss".
    platform::String SecondFieldEditMask() const;
    void SecondFldGetText(platform::TField* sender, platform::String& text, bool displayText);
    void SecondFldSetText(platform::TField* sender, const platform::String& text);
    // Percentages: a fraction shown as "12.50%".
    platform::String PercentFieldEditMask() const;
    void PercentFieldGetText(platform::TField* sender, platform::String& text, bool displayText);
    void PercentFieldSetText(platform::TField* sender, const platform::String& text);
    // DateTimeFieldGetText (audit dates) is declared with the audit-field services.
    // A text field's value converted for display by the owner form, and back.
    void DOGetText(platform::TField* sender, platform::String& text, bool displayText);
    void DOSetText(platform::TField* sender, const platform::String& text);
    static void NumberFieldDisplayFormat(int decimals, platform::String& format);
    static void NumberFieldEditFormat(platform::String& format);

    // Code entry: the typed code, or the code chosen in the host's lookup window that the code
    // opens (see the source for the system parameter of each kind). Typed texts reach the host
    // only as parameter values.
    void CostFieldSetText(platform::TField* field, const platform::String& text,
                          const platform::Variant& params = {},
                          const platform::String& queryCode = {},
                          const platform::String& table = {});
    void CustomerFieldSetText(platform::TField* field, const platform::String& text);
    void ProviderFieldSetText(platform::TField* field, const platform::String& text,
                              const platform::String& queryCode);
    void BarCodeFieldSetText(platform::TField* field, const platform::String& text,
                             const platform::Variant& params = {},
                             const platform::String& queryCode = {},
                             const platform::String& table = {});

    // Value checks against the host's validation service. Kind "E" refuses the entry with the
    // message; "W" warns and refuses unless the user answers OK; other kinds answer silently.
    bool CheckFieldValue(platform::TField* field, const platform::String& table,
                         const platform::String& kind, platform::Variant& result,
                         const platform::Variant& params, const platform::String& checkCode);
    // CheckFieldValue, then the i-th of the comma-separated ResultFields takes column i of the
    // found row (all of them are cleared for an empty field).
    bool CheckFieldExists(platform::TField* field, const platform::String& table,
                          const platform::String& kind, const platform::String& resultFields,
                          const platform::String& checkCode, const platform::Variant& params = {});
    // True when no record holds the values of the comma-separated KeyFields (the field itself
    // by default).
    bool CheckFieldUnique(platform::TField* field, const platform::String& table,
                          const platform::String& kind, const platform::String& keyFields,
                          const platform::String& checkCode);

    // Converts the labels of the fields of every client data set of the module for display and
    // gives text fields without handlers DOGetText and DOSetText.
    void ConvertFieldTexts();

    static void DescribeClass(platform::TClassBuilder<TdmRadical>& c);

protected:
    void Notification(platform::TComponent* component, platform::TOperation operation) override;
    // Shows the host's message and ends the entry silently, so that the field keeps its focus
    // and its value.
    [[noreturn]] void RefuseEntry(const platform::String& kind, const platform::String& code,
                                  std::initializer_list<platform::Variant> args = {});

private:
    // Reads the first server of the client configuration into MIDAS.
    void ConfigureConnection();
    // Whether the validation handlers check the field now.
    static bool ChecksField(const platform::TField& field);
    // The code entry shared by the four kinds.
    struct TCodeEntry;
    void EnterCode(platform::TField* field, const platform::String& text, const TCodeEntry& entry);
    // Installs the in-process object of ClassName on Connection, or opens its socket.
    static platform::Variant ConnectServer(platform::TSocketConnection& connection,
                                           const platform::String& className);

    IDataModuleOwner defaultOwner_;
    IDataModuleOwner* ownerForm_;
    TBrokers* brokers_ = nullptr;
    bool loginAccepted_ = false;
};

} // namespace kovi
