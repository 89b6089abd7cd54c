// Answers the host's next account tree dialog as a user does, for tests that see no Qt (the
// module's): it types into the search box and presses a key once the dialog runs.
#pragma once

#include "host/HostPrelude.h"

#include <memory>

namespace kovi::host::testing {

enum class TDialogKey { Enter, Escape };

// What the dialog showed when it opened.
struct TAccountDialogSeen {
    bool Shown = false;
    // The account the dialog opened on (preselected from the text it was given); empty for none.
    String Preselected;
};

// Arms the answer for the next modal dialog; the result is filled when the dialog has run.
std::shared_ptr<TAccountDialogSeen> AnswerNextAccountDialog(const String& typed, TDialogKey key);

} // namespace kovi::host::testing
