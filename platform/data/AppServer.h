// The calls a client data set makes on its application server, and the local provider side
// that answers them in process over rows the application server supplies.
//
// The calls (every packet is a byte string in the format of Packet.h):
//   AS_GetRecords(ProviderName, Count, out RecsOut, Options) -> records packet
//       The next Count rows (-1: all the rest) of the provider's current result; Options
//       grReset starts the result over (and re-reads it with the last data request),
//       grMetaData asks for the schema (always included). RecsOut: rows in the packet.
//   AS_ApplyUpdates(ProviderName, Delta, MaxErrors, out ErrorCount) -> apply-result packet
//       Applies a change packet in one transaction; MaxErrors -1 tolerates any number of
//       errors. When more than MaxErrors rows fail, the transaction is rolled back and the
//       result says so (Committed false); otherwise it is committed and the rows not named in
//       the result were applied.
//   AS_DataRequest(ProviderName, Data) -> answer
//       Hands a request to the provider; the module sends a TDataRequest (ToVariant) before
//       opening.
//   AS_GetProviderNames() -> names
//
// Through an automation object (AppServerDispatch.h) the same calls are made by name with
// positional arguments; packets are Variant byte arrays, out arguments are written back:
//   AS_GetRecords     [0] ProviderName text, [1] Count int, [2] RecsOut (out) int,
//                     [3] Options int, [4] CommandText text, [5] Params, [6] OwnerData
//                     -> records packet
//   AS_ApplyUpdates   [0] ProviderName text, [1] Delta packet, [2] MaxErrors int,
//                     [3] ErrorCount (out) int, [4] OwnerData -> apply-result packet
//   AS_DataRequest    [0] ProviderName text, [1] Data -> the provider's answer
//   AS_GetProviderNames (no arguments) -> array of texts
// CommandText, Params and OwnerData are passed on as empty and ignored by the providers here.
#pragma once

#include "platform/core/Variant.h"
#include "platform/data/Packet.h"

#include <functional>
#include <map>
#include <vector>

namespace platform {

enum TGetRecordOption : int { grMetaData = 1, grReset = 2 };

// What a client data set opens its provider's rows with: a condition (a WHERE text without its
// keyword; empty for every row) and an order (an ORDER BY text without its keyword). It travels
// as the zero-based array [condition as an OLE text, order].
struct TDataRequest {
    String Where;
    String OrderBy;

    bool operator==(const TDataRequest&) const = default;

    Variant ToVariant() const;
    // Reads [condition, order] (a missing or null item is empty), a plain text (a condition
    // alone), or nothing (empty or null: no condition). Any other shape raises EDatabaseError.
    static TDataRequest FromVariant(const Variant& data);
};

// A row the provider refused, with the server's context and error codes.
class EUpdateError : public EDatabaseError {
public:
    EUpdateError(String message, String context = {}, int errorCode = 0, int previousError = 0)
        : EDatabaseError(std::move(message)), Context(std::move(context)), ErrorCode(errorCode),
          PreviousError(previousError) {}
    const char* ClassName() const noexcept override { return "EUpdateError"; }
    String Context;
    int ErrorCode;
    int PreviousError;
};

class IAppServer {
public:
    virtual ~IAppServer() = default;
    virtual AnsiBytes AS_GetRecords(const String& ProviderName, int Count, int& RecsOut,
                                    int Options) = 0;
    virtual AnsiBytes AS_ApplyUpdates(const String& ProviderName, const AnsiBytes& Delta,
                                      int MaxErrors, int& ErrorCount) = 0;
    virtual Variant AS_DataRequest(const String& ProviderName, const Variant& Data) = 0;
    virtual std::vector<String> AS_GetProviderNames() = 0;
};

// One change as the provider hands it to its source.
struct TApplyChange {
    TUpdateKind Kind = TUpdateKind::ukModify;
    const TTableSchema* Schema = nullptr;
    const TDeltaRow* Row = nullptr;
    // The master rows above a nested change, outermost first, with the data-set column each
    // nested level hangs under.
    std::vector<const TDeltaRow*> Masters;
    std::vector<int> MasterColumns;
};

// What the application server supplies to a provider: rows to serve and a store for changes.
class TProviderSource {
public:
    virtual ~TProviderSource() = default;
    virtual std::shared_ptr<const TTableSchema> Schema() = 0;
    // Starts a result for the request last handed over (empty when none).
    virtual void Open(const TDataRequest& request) = 0;
    // The next row of the result; false at its end.
    virtual bool Next(TRow& row) = 0;
    // Writes the next row of the result to the packet; false at its end. A source that reads
    // its rows from a store overrides it to write the values straight from there.
    virtual bool WriteNext(TRowsPacketWriter& packet);
    virtual void StartTransaction() {}
    virtual void Commit() {}
    virtual void Rollback() {}
    // Stores one change; raises (EUpdateError for context and codes) to refuse it.
    virtual void Apply(const TApplyChange& change) = 0;
    // The stored row a refused change of a modified or deleted row was about, as it stands now
    // (the values of its columns, data-set columns null), so that the client can show it;
    // nothing when it is gone or the source cannot tell.
    virtual std::optional<TRow> CurrentRow(const TApplyChange& /*change*/) { return {}; }
};

class TLocalProvider {
public:
    TLocalProvider(String name, TProviderSource& source);

    const String& Name() const { return name_; }
    AnsiBytes GetRecords(int count, int& recsOut, int options);
    AnsiBytes ApplyUpdates(const AnsiBytes& delta, int maxErrors, int& errorCount);
    Variant DataRequest(const Variant& data);

    // Answers a data request; by default it is read as a TDataRequest and kept for the next
    // result.
    std::function<Variant(TLocalProvider* Sender, const Variant& Data)> OnDataRequest;

private:
    // The stored row a refused change was about, when the source can give one that fits.
    std::optional<TRow> CurrentRow(const TApplyChange& change);
    void ApplyRows(const TTableSchema& schema, const std::vector<TDeltaRow>& rows,
                   TApplyChange& context, int maxErrors, TApplyResult& result, bool& stop);

    String name_;
    TProviderSource& source_;
    TDataRequest request_;
    bool open_ = false;
    bool atEnd_ = false;
};

// An application server in process: providers by name.
class TLocalAppServer : public IAppServer {
public:
    void AddProvider(TLocalProvider& provider);

    AnsiBytes AS_GetRecords(const String& ProviderName, int Count, int& RecsOut,
                            int Options) override;
    AnsiBytes AS_ApplyUpdates(const String& ProviderName, const AnsiBytes& Delta, int MaxErrors,
                              int& ErrorCount) override;
    Variant AS_DataRequest(const String& ProviderName, const Variant& Data) override;
    std::vector<String> AS_GetProviderNames() override;

private:
    TLocalProvider& Find(const String& name) const;
    std::vector<TLocalProvider*> providers_;
};

} // namespace platform
