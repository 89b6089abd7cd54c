// The audit fields every table of the suite carries, and applying a client data set's changes.
//
// COMPANY, CREATOR, USR_GROUP and CREATE_DATE are stamped when a record is inserted, MODIFIER and
// MODI_DATE when it is edited. FLAG counts the stored saves of a record modulo 1000: 1, 2, ...,
// 999, 0, 1, ... While a record is changed it holds the negative of its next value, which marks
// it as stamped; just before the changes are applied every negative FLAG is made positive.
//
// A record is stamped once per stored save. Besides a negative FLAG, a record that already
// holds a change the server has not accepted counts as stamped: the edit from 999 writes 0,
// which is no negative mark, and a save the server refused has already made its FLAG positive.
// In both cases a further edit before the next successful save must not count again.
#pragma once

#include "foundation/AlertLog.h"
#include "foundation/LibStrs.h"
#include "platform/data/ClientDataSet.h"

namespace kovi {

class TBrokers;

inline constexpr const char* AuditFieldNames[] = {
    "COMPANY", "CREATOR", "USR_GROUP", "CREATE_DATE", "MODIFIER", "MODI_DATE", "FLAG"};

// True when Name is one of the seven audit field names, ignoring case.
bool IsAuditField(const platform::String& name);

// The integer value of FLAG's text; 0 for a text that is no whole number.
int FlagValue(const platform::TField& flag);
// The working value an edit writes for a stored FLAG: -((flag + 1) mod 1000), the remainder
// taking the sign of the dividend (so 999 gives 0).
int EditedFlag(int flag);

// Whether the current record of DataSet was already stamped in the change now pending: its FLAG
// is negative, or it holds a change the server has not accepted yet.
bool IsStampedForPendingChange(const platform::TDataSet& dataSet);

// Makes every negative FLAG positive: of the current record and the records of its nested
// detail sets, and, for a head whose change log is not empty and that is browsing, of every
// other record and its details as well. Detail sets are walked from their last record to their
// first. The data sets' controls are disabled and their ten data-set events cleared during the
// walk; both are restored however it ends, and a head walk comes back to its record. A data
// set without a FLAG field keeps its records. Nested: whether DataSet is walked as a detail when
// it is one. Always true.
bool NormaliseFlags(platform::TDataSet* dataSet, bool nested);

// Normalises the flags, posts a record being edited and applies the changes with at most 0
// errors; true when the server refused none. A refused save keeps the change log and the
// normalised flags, so that the next save sends the same values. An exception of the apply is
// written to the alert log "Class knlRadical-311" (daily) and raised again.
bool ApplyDataSetUpdates(TBrokers* brokers, platform::TClientDataSet* dataSet,
                         const TAlertLogWriter& log = WriteAlertLog);

} // namespace kovi
