// Runs change statements whose text comes from outside the server.
//
// The module sends single INSERT, UPDATE and DELETE texts for the host to run in one transaction
// (its attachments, its sign-off records, the rows of its own tables). Each text is prepared
// under SQLite's authorizer before anything runs: it may change rows of the tables it is allowed
// to change only, read the main database and call the functions a condition may call; any other
// table, schema change, ATTACH, PRAGMA or transaction control refuses the whole batch. A row a
// text changes without assigning its FLAG gets FLAG advanced, as every save of a row does.
#pragma once

#include "appserver/ConditionRunner.h"

#include <vector>

namespace kovi::appserver {

// Prepares and runs the texts one after another in one transaction, each under the rule above:
// either all take effect or, when one is refused or fails, none does and the error is raised
// (EQueryRefused for a refusal, a text of more than one statement, a text that changes nothing
// or one that carries parameters). Returns the number of rows changed.
Int64 RunClientChanges(Database& db, const std::vector<String>& texts, const TableSet& changeable);

} // namespace kovi::appserver
