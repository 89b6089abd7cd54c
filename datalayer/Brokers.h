// The per-form gateway to the host's services.
//
// Every document form owns one TBrokers and hands it to its data module. It holds the running
// program's identity, the host's manager object and the three services obtained from it
// (validation, lookup windows, counter), the company's system parameters, the application
// server's server data and the program's entry in the program table. Every late-bound call the
// module makes on the host goes through one of its operations, which fix the argument layouts
// the host expects.
//
// A service that is not held makes its calls return their empty result silently.
#pragma once

#include "datalayer/BrokersOwner.h"
#include "foundation/LibStrs.h"
#include "platform/core/Component.h"
#include "platform/core/Strings.h"
#include "platform/core/Variant.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Dialogs.h"

#include <initializer_list>
#include <span>

namespace kovi {

// Flags of TBrokers::ComList: which services AttachServices obtains.
inline constexpr platform::Byte bsValidator = 2, bsF2Window = 4, bsCounter = 8;

class TBrokers : public platform::TComponent {
    KOVI_CLASS(TBrokers, platform::TComponent)

public:
    // The owner is the form; when it implements IBrokersOwner the brokers ask it for its
    // window, code pages and rights, else they use the interface's defaults.
    explicit TBrokers(platform::TComponent* owner);
    ~TBrokers() override;

    // Identity of the running program.
    platform::String ProgramID;
    platform::String UserID;
    platform::String UserGroup;
    platform::String CompanyID;
    platform::String DataBase;
    // The sign-off product's database, server address and site text (program entry).
    platform::String QuarvelDataBase;
    platform::String QuarvelIP;
    platform::String QuarvelSite;
    // Which services to obtain (bsValidator | bsF2Window | bsCounter); all of them at first.
    platform::Byte ComList = 15;
    // The host's manager object.
    platform::Variant WorkManager;
    // The file name of the host's lookup-window client library, named when the calculator
    // cannot be reached.
    platform::String LookupClientLibrary = "F2WindowC.so";

    // --- Identity and lists ---------------------------------------------------------------
    void SetSysParam(const platform::String& name, const platform::String& value);
    platform::String GetSysParam(const platform::String& name) const;
    void SetServerData(const platform::String& name, const platform::String& value);
    platform::String GetServerData(const platform::String& name) const;
    // The server data as the login left it, for whole-list readers.
    const platform::TStringList& ServerData() const { return *serverData_; }
    platform::TStringList& ServerData() { return *serverData_; }

    platform::String GetProgramCaption() const { return programCaption_; }
    platform::String GetPrintFormatID() const { return printFormatID_; }
    // The transaction server parts of the program entry, joined by ";".
    platform::String GetTransServer() const;
    // Whether the program's documents go through electronic sign-off.
    bool SignOffEnabled() const { return signOffEnabled_; }
    // Whether a document needs body rows: "W" 1, "E" 2, "Z" 3, else 0.
    platform::Byte BodyRequiredMode() const { return bodyRequiredMode_; }
    // The packet size of the head data set: server data MAX_RECORD, at most 40.
    int MaxRecord() const;

    // --- Connection to the host -------------------------------------------------------------
    bool AttachServices();
    // Raises when the manager object is missing or the call fails.
    int HostProductID() const;
    bool LoadSysParams();
    void LoadProgramInfo();

    // --- Validation service -----------------------------------------------------------------
    bool CheckRecord(const platform::String& table, const platform::String& code,
                     platform::Variant& result, const platform::Variant& params);
    bool QueryRecord(const platform::String& table, const platform::String& code,
                     platform::Variant& result, const platform::Variant& params);
    // The next document number. True with the new number; false, with Number "unKnow", when
    // the service is missing, refuses or fails, so that callers never store the placeholder.
    // The key values are read from the current record of DataSet.
    bool QueryNextNo(const platform::TDataSet& dataSet, const platform::String& table,
                     platform::String& number, const platform::String& dateText,
                     const platform::String& keyFields);

    // --- Lookup-window service --------------------------------------------------------------
    void LookupData(const platform::String& table, const platform::String& queryCode,
                    platform::Variant& result, const platform::Variant& params,
                    const platform::String& currentText = {}, platform::HWND handle = 0,
                    bool byCodeEntry = false, const platform::String& refFieldID = {},
                    const platform::String& f2FieldID = {}, const platform::String& f2Field = {});
    platform::String InputDay(bool rocYear, const platform::String& text);
    platform::String GetPhrase(const platform::String& text);
    void ShowCharWindow(int kind, bool flag, platform::Variant& result, platform::HWND handle = 0,
                        const platform::String& company = {}, const platform::String& user = {});
    platform::String Calculator(const platform::String& text);

    // --- Counter service --------------------------------------------------------------------
    // Runs a named counter operation. The operation names and their parameter layouts belong
    // to the callers; the host runs SQL texts of "SimpleSQL" as they come.
    void CallCounter(const platform::String& name, const platform::Variant& params,
                     platform::Variant& result);
    // The program's name from the program table; the identifier itself when not found.
    platform::String LookupProgramName(const platform::String& programID);

    // --- Manager object ---------------------------------------------------------------------
    platform::String MessageText(const platform::String& kind, const platform::String& code);
    int StartProgram(const platform::String& programID, const platform::Variant& condition,
                     const platform::Variant& options, platform::Variant& result, bool showErrors);
    // True when the print request reached the host.
    bool ExecPrint(const platform::Variant& who, const platform::Variant& value);
    // Kind 1 queues a sign-off job, 2 opens the sign-off sender window, 3 posts a
    // message-centre link.
    bool SendSignOff(int kind, const platform::Variant& data);

    // --- Messages by reference --------------------------------------------------------------
    // Shows the host's message of Kind and Code with Args filled in, and returns the modal
    // result of the chosen button. CodePage is not used. Kind "W" answered with anything but
    // OK ends the operation silently (EAbort) when AbortOnCancel is set.
    platform::TModalResult ShowMsg(const platform::String& kind, const platform::String& code,
                                   std::span<const platform::Variant> args, int codePage = 936,
                                   bool abortOnCancel = true,
                                   platform::TMsgDlgBtn defaultButton = platform::TMsgDlgBtn::mbOK);
    platform::TModalResult
    ShowMsg(const platform::String& kind, const platform::String& code,
            std::initializer_list<platform::Variant> args = {}, int codePage = 936,
            bool abortOnCancel = true,
            platform::TMsgDlgBtn defaultButton = platform::TMsgDlgBtn::mbOK) {
        return ShowMsg(kind, code, std::span(args.begin(), args.size()), codePage, abortOnCancel,
                       defaultButton);
    }

    IBrokersOwner& OwnerForm() const { return *ownerForm_; }

private:
    bool CallValidation(const platform::String& method, const platform::String& table,
                        const platform::String& code, platform::Variant& result,
                        const platform::Variant& params);
    // Writes ProductID and BaseLimited into the validation service; failures are ignored.
    void PrepareValidator();
    // The 19-item request that LookupData hands the lookup-window service.
    platform::Variant LookupRequest(const TLookupCall& call);
    platform::String DisplayText(const platform::String& text) const;
    bool QueueSignOffJob(const platform::Variant& data);
    platform::TModalResult ShowMessageBox(const platform::String& text,
                                          const platform::String& kind,
                                          platform::TMsgDlgBtn defaultButton);

    IBrokersOwner defaultOwner_;
    IBrokersOwner* ownerForm_;
    std::unique_ptr<platform::TStringList> sysParams_;
    std::unique_ptr<platform::TStringList> serverData_;
    platform::Variant validator_;
    platform::Variant f2Window_;
    platform::Variant counter_;
    platform::String programCaption_;
    platform::String printFormatID_;
    platform::String transServer_[2];
    bool signOffEnabled_ = false;
    platform::Byte bodyRequiredMode_ = 0;
};

// The number of fields of Text split at Sep: the separators plus one, 0 for an empty text.
inline int CountTokens(std::string_view text, std::string_view sep) {
    return CountFields(text, sep);
}

} // namespace kovi
