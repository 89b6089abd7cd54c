// What the single-table form asks of its query-by-example dialog: the row limit, the WHERE and
// ORDER BY texts of a query the user enters or of a saved scheme, and the texts of the last
// query. The dialog itself is a form of its own; the document form holds it through this
// interface, so that a form without one still runs every other command.
#pragma once

#include "platform/core/Types.h"

namespace kovi {

class IQueryDialog {
public:
    virtual ~IQueryDialog() = default;

    // The row limit the dialog offers and the one the user left in it.
    virtual void SetTopRows(int rows) = 0;
    virtual int GetTopRows() const = 0;
    // Shows the dialog; true with the WHERE and ORDER BY texts (without their keywords) when the
    // user ended it with OK.
    virtual bool ExecuteQuery(platform::String& where, platform::String& orderBy) = 0;
    // Puts a saved scheme's page and conditions into the dialog.
    virtual void ApplyScheme(int activePage, const platform::String& conditions) = 0;
    // The WHERE and ORDER BY texts of the conditions in the dialog, without showing it.
    virtual void ComputeQuery(platform::String& where, platform::String& orderBy) = 0;
    // The texts of the last query.
    virtual platform::String GetWhereText() const = 0;
    virtual platform::String OrderByText() const = 0;
};

} // namespace kovi
