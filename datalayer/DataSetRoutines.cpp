/*
 * Deletes records together with their nested details, fetches further packets, reopens a data set
 * with a condition, and searches a required-field list. The deletion is a mutual recursion:
 * DeleteRecordCascade picks the records and DeleteCurrentRecord empties the nested sets of one
 * record before deleting it. Handlers, controls and the cursor are switched by scope objects, so
 * they come back on an early return as well as on an exception.
 */
#include "datalayer/DataSetRoutines.h"

#include "foundation/AlertLog.h"
#include "foundation/LibStrs.h"
#include "foundation/LibVCLs.h"
#include "platform/core/StringUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <utility>

namespace kovi {

using platform::TClientDataSet;
using platform::TDataSet;
using platform::TField;

namespace {

// Takes the named handlers of a data set off for the lifetime of the scope.
class TEventsSuspended {
public:
    // The constructor both saves and clears the handlers, and the destructor puts the saved list
    // back. Copying is deleted because a second copy would restore the same list again.
    TEventsSuspended(TDataSet* dataSet, const std::vector<String>& names)
        : dataSet_(dataSet), saved_(SaveAndClearEvents(dataSet, names)) {}
    ~TEventsSuspended() { RestoreEvents(dataSet_, saved_); }
    TEventsSuspended(const TEventsSuspended&) = delete;
    TEventsSuspended& operator=(const TEventsSuspended&) = delete;

private:
    TDataSet* dataSet_;
    TMethodList saved_;
};

// Details go first, while their master record is still current. Nested sets are passed with
// wholeSet true, so each level below is emptied before its own master record is deleted.
void DeleteCurrentRecord(TDataSet& dataSet, bool suspendEvents) {
    for (platform::TDataSetField* nested : dataSet.DataSetFields())
        DeleteRecordCascade(nested->NestedDataSet(), true, suspendEvents);
    dataSet.Delete();
}

} // namespace

bool DeleteRecordCascade(TDataSet* dataSet, bool wholeSet, bool suspendEvents) {
    if (!dataSet)
        return true;
    // Declared before the controls guard, so on leaving the controls are enabled first and the
    // handlers return last.
    std::optional<TEventsSuspended> suspended;
    if (suspendEvents)
        suspended.emplace(dataSet, std::vector<String>{"AfterDelete", "AfterScroll", "BeforeDelete",
                                                       "BeforeScroll"});
    // wholeSet counts only for a data set fed by a nested field; for a top-level set it is ignored
    // and just the current record goes. An empty set is left as it is.
    if (dataSet->DataSetField() && wholeSet) {
        const TControlsDisabled disabled(*dataSet);
        // Until the set is empty: a set reduced to one record is at its beginning after Last.
        for (dataSet->Last(); !dataSet->IsEmpty(); dataSet->Last())
            DeleteCurrentRecord(*dataSet, suspendEvents);
    } else if (!dataSet->IsEmpty()) {
        DeleteCurrentRecord(*dataSet, suspendEvents);
    }
    return true;
}

void LastOrNextPacket(TClientDataSet* dataSet) {
    if (!dataSet)
        return;
    if (dataSet->Eof())
        dataSet->GetNextPacket();
    else
        dataSet->Last();
}

void FetchPacketAtEnd(TClientDataSet* dataSet, platform::TDataSource* source) {
    // A data set being edited or inserted into is left alone, as is one that is not yet at its
    // end.
    if (!dataSet || !dataSet->Eof() || dataSet->State() != platform::TDataSetState::dsBrowse)
        return;
    const TControlsDisabled disabled(*dataSet);
    platform::TDataSourceNotifyEvent onStateChange;
    // exchange empties the handler and keeps the old one in a single step. Without a source there
    // is nothing to put back, hence the same test on both ways out.
    if (source)
        onStateChange = std::exchange(source->OnStateChange, nullptr);
    try {
        dataSet->GetNextPacket();
    } catch (...) {
        if (source)
            source->OnStateChange = onStateChange;
        throw;
    }
    if (source)
        source->OnStateChange = onStateChange;
}

bool OpenWithCondition(TClientDataSet* dataSet, const String& condition, const String& order,
                       String* failureText) {
    // Cleared before the null test, so false with an empty text means that no error was caught,
    // for example because there was no data set.
    if (failureText)
        failureText->clear();
    if (!dataSet)
        return false;
    dataSet->Close();
    // "All", "ALL" or "all" becomes an empty condition; other text is passed on unchanged.
    const String where = platform::SameText(condition, "All") ? String() : condition;
    const THourglass hourglass;
    try {
        dataSet->DataRequest(platform::TDataRequest{where, order});
        dataSet->Open();
    } catch (const platform::Exception& error) {
        WriteAlertLog("knlBase-103", error.Message, "D");
        if (failureText)
            *failureText = error.Message;
        else
            platform::MessageDlg(QueryFailedText + error.Message, platform::TMsgDlgType::mtError,
                                 {platform::TMsgDlgBtn::mbOK}, 0);
        return false;
    }
    return dataSet->Active();
}

bool FindFirstEmptyField(const TDataSet* dataSet, const String& list, TField*& field) {
    // Reset first, so the caller never keeps a field from an earlier call when the result is
    // false.
    field = nullptr;
    if (!dataSet || list.empty())
        return false;
    String entries = list;
    while (!entries.empty()) {
        // SplitFirst shortens the text it is given. With "M:A,B;D:C" the first pass takes "M:A,B",
        // leaves "D:C" for the next, and then splits off the name "M" so that "A,B" remains.
        String fields = SplitFirst(entries, ";");
        const String name = platform::Trim(SplitFirst(fields, ":"));
        if (!platform::SameText(name, dataSet->Name()))
            continue;
        while (!fields.empty()) {
            TField* candidate = dataSet->FindField(platform::Trim(SplitFirst(fields, ",")));
            // Unknown, read-only, hidden and non-data fields are passed over, and a text of blanks
            // alone counts as empty.
            if (candidate && !candidate->ReadOnly() && candidate->Visible() &&
                candidate->FieldKind() == platform::TFieldKind::fkData &&
                platform::Trim(candidate->AsString()).empty()) {
                field = candidate;
                return true;
            }
        }
        // The first entry with the data set's name decides; a later entry with the same name is
        // not looked at.
        return false;
    }
    return false;
}

} // namespace kovi
