// A document form's test over the seeded server: the scripted dialogs that answer the form's
// questions, the messages it showed, and what the server holds.
#pragma once

#include "ServerFixture.h"
#include "platform/core/StringUtils.h"
#include "platform/ui/Dialogs.h"

#include <memory>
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

// The same with a document form of class FormClass, opened as the host opens it on the seeded
// company's three report formats.
template <typename FormClass> class DocumentFormTest : public DocumentFormFixture {
protected:
    void OpenForm() {
        form_ = OpenDocumentForm<FormClass>();
        ASSERT_NE(form_, nullptr);
        ASSERT_TRUE(Head().Active());
        ASSERT_EQ(Head().RecordCount(), 3);
    }
    void TearDown() override {
        form_.reset();
        ServerFixture::TearDown();
    }

    FormClass& Form() { return *form_; }
    platform::TClientDataSet& Head() { return *form_->MainDataSet(); }

    std::unique_ptr<FormClass> form_;
};

} // namespace kovi::testing
