// A document form's test over the seeded server: the scripted dialogs that answer the form's
// questions, the messages it showed, and what the server holds.
#pragma once

#include "ServerFixture.h"
#include "platform/core/StringUtils.h"
#include "platform/ui/Dialogs.h"

#include <vector>

namespace kovi::testing {

class DocumentFormFixture : public ServerFixture {
protected:
    // The messages shown since the last call.
    std::vector<String> TakeMessages() {
        std::vector<String> texts;
        for (std::size_t i = seen_; i < dialogs_.Shown().size(); ++i)
            texts.push_back(platform::Trim(dialogs_.Shown()[i].Message));
        seen_ = dialogs_.Shown().size();
        return texts;
    }
    // The rows of Table on the server that meet Condition.
    int ServerRows(const String& table, const String& condition = "1=1") {
        return static_cast<int>(appserver::ValueInt(services_->Database().Connection().QueryValue(
            "SELECT COUNT(*) FROM " + table + " WHERE " + condition)));
    }

    platform::TScriptedDialogService dialogs_;
    platform::TDialogServiceScope dialogScope_{dialogs_};

private:
    std::size_t seen_ = 0;
};

} // namespace kovi::testing
