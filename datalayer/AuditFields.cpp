#include "datalayer/AuditFields.h"

#include "datalayer/Brokers.h"
#include "foundation/LibVCLs.h"
#include "platform/core/StringUtils.h"
#include "platform/data/ClientDataSet.h"

#include <memory>
#include <vector>

namespace kovi {

using platform::TClientDataSet;
using platform::TDataSet;
using platform::TDataSetState;
using platform::TField;

namespace {

// Disables a data set's controls and clears its ten data-set events for the lifetime of the
// scope; both come back however the scope ends.
class TQuietDataSet {
public:
    explicit TQuietDataSet(TDataSet& dataSet) : dataSet_(dataSet) {
        dataSet_.DisableControls();
        SaveAndClearDataSetEvents(&dataSet_, saved_);
    }
    ~TQuietDataSet() {
        RestoreDataSetEvents(&dataSet_, saved_);
        dataSet_.EnableControls();
    }
    TQuietDataSet(const TQuietDataSet&) = delete;
    TQuietDataSet& operator=(const TQuietDataSet&) = delete;

private:
    TDataSet& dataSet_;
    TSavedDataSetEvents saved_;
};

// The detail sets bound to the data set's data-set fields, and theirs, depth first.
void CollectDetails(const TDataSet& dataSet, std::vector<TDataSet*>& details) {
    for (const platform::TDataSetField* field : dataSet.DataSetFields()) {
        if (TDataSet* detail = field->NestedDataSet()) {
            details.push_back(detail);
            CollectDetails(*detail, details);
        }
    }
}

bool HasPendingChanges(const TDataSet& dataSet) {
    const auto* clientDataSet = dynamic_cast<const TClientDataSet*>(&dataSet);
    return clientDataSet && clientDataSet->ChangeCount() > 0;
}

// The details of the current record, then its own FLAG. The caller has quieted the data set.
void NormaliseRecord(TDataSet& dataSet) {
    for (const platform::TDataSetField* field : dataSet.DataSetFields())
        NormaliseFlags(field->NestedDataSet(), true);
    TField* flag = dataSet.FindField("FLAG");
    if (!flag)
        return;
    const int value = FlagValue(*flag);
    if (value >= 0)
        return;
    dataSet.Edit();
    SetFieldText(flag, std::to_string(-value));
    dataSet.Post();
}

// A detail set from its last record to its first.
void NormaliseDetail(TDataSet& detail) {
    const TQuietDataSet quiet(detail);
    if (detail.IsEmpty())
        return;
    detail.Last();
    do {
        NormaliseRecord(detail);
    } while (detail.MoveBy(-1) != 0);
}

// The current head record as it stands (it may be in insert or edit state): its details first,
// then its FLAG with the head quieted.
void NormaliseCurrentRecord(TDataSet& head) {
    for (const platform::TDataSetField* field : head.DataSetFields())
        NormaliseFlags(field->NestedDataSet(), true);
    TField* flag = head.FindField("FLAG");
    if (!flag || FlagValue(*flag) >= 0)
        return;
    const TQuietDataSet quiet(head);
    NormaliseRecord(head);
}

// Every fetched head record with its details, coming back to the current one. The details are
// quieted for the whole walk, since they follow every move of the head; nothing is fetched.
void NormaliseEveryRecord(TDataSet& head) {
    std::vector<TDataSet*> details;
    CollectDetails(head, details);
    std::vector<std::unique_ptr<TQuietDataSet>> quiet;
    quiet.push_back(std::make_unique<TQuietDataSet>(head));
    for (TDataSet* detail : details)
        quiet.push_back(std::make_unique<TQuietDataSet>(*detail));

    auto* clientDataSet = dynamic_cast<TClientDataSet*>(&head);
    const bool fetchOnDemand = clientDataSet && clientDataSet->FetchOnDemand();
    if (clientDataSet)
        clientDataSet->SetFetchOnDemand(false);
    struct TRestoreFetch {
        TClientDataSet* DataSet;
        bool Fetch;
        ~TRestoreFetch() {
            if (DataSet)
                DataSet->SetFetchOnDemand(Fetch);
        }
    } restoreFetch{clientDataSet, fetchOnDemand};

    const platform::TBookmark current = head.GetBookmark();
    for (head.First(); !head.Eof(); head.Next())
        NormaliseRecord(head);
    if (current && head.BookmarkValid(current))
        head.GotoBookmark(current);
}

} // namespace

bool IsAuditField(const platform::String& name) {
    for (const char* auditName : AuditFieldNames)
        if (platform::SameText(name, auditName))
            return true;
    return false;
}

int FlagValue(const TField& flag) {
    return platform::StrToIntDef(flag.AsString(), 0);
}

int EditedFlag(int flag) {
    return -(flag + 1) % 1000;
}

bool IsStampedForPendingChange(const TDataSet& dataSet) {
    if (const TField* flag = dataSet.FindField("FLAG"); flag && FlagValue(*flag) < 0)
        return true;
    const auto* clientDataSet = dynamic_cast<const TClientDataSet*>(&dataSet);
    return clientDataSet && dataSet.State() != TDataSetState::dsInsert &&
           clientDataSet->UpdateStatus() != platform::TUpdateStatus::usUnmodified;
}

bool NormaliseFlags(TDataSet* dataSet, bool nested) {
    if (!dataSet || !dataSet->Active())
        return true;
    if (nested && dataSet->DataSetField()) {
        NormaliseDetail(*dataSet);
        return true;
    }
    if (dataSet->State() != TDataSetState::dsBrowse)
        NormaliseCurrentRecord(*dataSet);
    // Rejected changes of an earlier save may wait under other records than the current one;
    // none of them may reach the server with its working value.
    if (dataSet->State() == TDataSetState::dsBrowse) {
        if (HasPendingChanges(*dataSet))
            NormaliseEveryRecord(*dataSet);
        else
            NormaliseCurrentRecord(*dataSet);
    }
    return true;
}

bool ApplyDataSetUpdates(TBrokers* /*brokers*/, TClientDataSet* dataSet,
                         const TAlertLogWriter& log) {
    if (!dataSet)
        throw platform::EInvalidOperation("ApplyDataSetUpdates needs a data set");
    // The record being edited is posted with its events first, so its checks before posting
    // (required fields among them) still refuse the save; the FLAGs are normalised once the head
    // is browsing.
    if (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert)
        dataSet->Post();
    NormaliseFlags(dataSet, true);
    try {
        return dataSet->ApplyUpdates(0) == 0;
    } catch (const platform::Exception& e) {
        log("Class knlRadical-311", e.Message, "D");
        throw;
    }
}

} // namespace kovi
