// Routines on client data sets that the form framework and the data modules share: deleting a
// record with its nested detail records, fetching the next packet at the end of a data set,
// reopening a data set with a condition and an order, and finding the first empty field of a
// required-field list.
#pragma once

#include "foundation/Prelude.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ui/Application.h"

namespace kovi {

// Keeps a data set's controls disabled for the lifetime of the scope.
class TControlsDisabled {
public:
    explicit TControlsDisabled(platform::TDataSet& dataSet) : dataSet_(dataSet) {
        dataSet_.DisableControls();
    }
    ~TControlsDisabled() { dataSet_.EnableControls(); }
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    platform::TDataSet& dataSet_;
};

// Shows the hourglass for the lifetime of the scope.
class THourglass {
public:
    THourglass() : saved_(platform::Screen->Cursor()) {
        platform::Screen->SetCursor(platform::crHourGlass);
    }
    ~THourglass() { platform::Screen->SetCursor(saved_); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;

private:
    platform::TCursor saved_;
};

// Deletes the current record after every record of its nested details, last first. With
// WholeSet a nested detail loses all its records. With SuspendEvents the data set's AfterDelete,
// AfterScroll, BeforeDelete and BeforeScroll handlers do not run meanwhile. Errors (a refused
// delete) reach the caller after the handlers and controls are back. Always true.
bool DeleteRecordCascade(platform::TDataSet* dataSet, bool wholeSet, bool suspendEvents);

// At the end of the data set: fetches its next packet; otherwise goes to the last record.
void LastOrNextPacket(platform::TClientDataSet* dataSet);

// When the data set browses at its end: fetches the next packet with its controls disabled and
// Source's state-change handler off (both back afterwards, also after an error).
void FetchPacketAtEnd(platform::TClientDataSet* dataSet, platform::TDataSource* source);

// The start of the message that tells the user a query failed.
inline constexpr const char* QueryFailedText = "查询失败: ";

// Reopens the data set with Condition and Order handed to its provider; a condition "All"
// (any case) asks for every row. True when the data set is open. A failure is written to the
// alert log "knlBase-103" and never looks like an empty result: its message comes back in
// FailureText for a caller that reports it itself, else the user is shown QueryFailedText and
// the message. The data set stays closed.
bool OpenWithCondition(platform::TClientDataSet* dataSet, const String& condition,
                       const String& order, String* failureText = nullptr);

// The first field of the list entry (";"-separated entries "DataSetName:FIELD1,FIELD2") whose
// data-set name is DataSet's name (ignoring case) that is an editable, visible data field with
// an empty trimmed text.
bool FindFirstEmptyField(const platform::TDataSet* dataSet, const String& list,
                         platform::TField*& field);

} // namespace kovi
