// The dialogs behind the host's lookup-window service and its account picker: a row picker with
// a search box, a date picker, a phrase picker, a character picker, a calculator and the
// account tree. The host shows Qt dialogs;
// tests answer with a fake.
#pragma once

#include "host/AccountTree.h"
#include "host/HostPrelude.h"
#include "platform/core/Types.h"

#include <memory>
#include <optional>
#include <vector>

namespace kovi::host {

struct TLookupTable {
    String Caption;
    std::vector<String> ColumnTitles;
    std::vector<std::vector<String>> Rows;
};

struct TCalendarDay {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

class THostDialogs {
public:
    virtual ~THostDialogs() = default;

    // The indices of the rows the user chose, or none when cancelled. The search box starts
    // with `searchText` and filters the rows by their text.
    virtual std::optional<std::vector<std::size_t>> ChooseRows(const TLookupTable& table,
                                                               const String& searchText) = 0;
    virtual std::optional<TCalendarDay> ChooseDate(const TCalendarDay& initial) = 0;
    virtual std::optional<String> ChoosePhrase(const std::vector<String>& phrases,
                                               const String& text) = 0;
    virtual std::optional<String> ChooseCharacter(const std::vector<String>& characters) = 0;
    // The value the calculator ended with, as text; none when cancelled.
    virtual std::optional<String> Calculate(const String& initial) = 0;
    // The number of the account chosen in the tree, which opens at the account `text` names;
    // none when cancelled.
    virtual std::optional<String> ChooseAccount(const TAccountTree& tree, const String& text) = 0;
};

// The dialogs over Qt widgets, modal on the host's thread.
std::unique_ptr<THostDialogs> CreateQtHostDialogs();

} // namespace kovi::host
