// The report-format program as an accountant uses it, driven as the host drives it: KOVI27C.so
// loaded at run time, its controller given the host's manager object over a seeded company
// database with the application server in process, and the host's account tree picker
// registered. The test links nothing of the module: it reaches the form's components by name
// and acts through the tool bar, the fields and the lookup request, as a user does.
#include "../forms/ServerFixture.h"
#include "../host/AccountDialogScript.h"
#include "forms/DLLBaseCtrller.h"
#include "platform/core/StringUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/grids/DBCombos.h"
#include "platform/grids/DBGrid.h"
#include "platform/sys/DynamicLibrary.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolBar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kovi {
namespace {

using host::testing::AnswerNextAccountDialog;
using host::testing::TDialogKey;
using platform::String;
using platform::TClientDataSet;
using platform::VarArrayOf;
using platform::Variant;
using ::testing::HasSubstr;

// The request a control sends its form for the F2 lookup (the control as second parameter).
constexpr platform::Cardinal LookupRequest = platform::WM_USER + 10;

class Kovi27EndToEndTest : public testing::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        ASSERT_NE(getController_, nullptr);
        host::THostServicesOptions options;
        options.DatabaseFile = databaseFile_;
        options.MessageTableFile = SourceFile("host/messages.txt");
        options.Dialogs = host::CreateQtHostDialogs();
        pickerServices_ = std::make_shared<host::THostServices>(std::move(options));
        picker_ = host::RegisterAccountTreePicker(pickerServices_);
        OpenProgram();
    }
    void TearDown() override {
        controller_.reset();
        picker_ = {};
        pickerServices_.reset();
        ServerFixture::TearDown();
    }

    // Opens the program as the host does and shows it.
    void OpenProgram() {
        dataModule_ = nullptr;
        controller_.reset(getController_());
        controller_->Manager = manager_.AsVariant();
        ASSERT_EQ(controller_->Open(VarArrayOf({"ADMIN", "DEMO", "DEMO", 0, "start data"})), 0);
        controller_->SetVisible(-1);
        form_ = dynamic_cast<platform::TCustomForm*>(
            platform::WindowFromHandle(controller_->GetHandle()));
        ASSERT_NE(form_, nullptr);
        for (int i = 0; i < form_->ComponentCount() && dataModule_ == nullptr; ++i) {
            dataModule_ = dynamic_cast<platform::TDataModule*>(form_->Components(i));
        }
        ASSERT_NE(dataModule_, nullptr);
    }

    template <class T> T& Component(platform::TComponent& owner, const char* name) {
        auto* const component = dynamic_cast<T*>(owner.FindComponent(name));
        if (component == nullptr)
            throw std::runtime_error(String("no component ") + name);
        return *component;
    }
    TClientDataSet& Head() { return Component<TClientDataSet>(*dataModule_, "cdsMain"); }
    TClientDataSet& Lines() { return Component<TClientDataSet>(*dataModule_, "cdsBody1"); }
    platform::TwwDBGrid& LineGrid() { return Component<platform::TwwDBGrid>(*form_, "gdBody1"); }
    void Click(const char* button) { Component<platform::TToolButton>(*form_, button).Click(); }

    // Types Value into Field; true when the field took it. A refusal shows one message, which
    // is answered and checked to contain Expected.
    bool Enter(TClientDataSet& dataSet, const char* field, const String& value,
               const String& expected = {}) {
        const std::size_t shown = messages_.Shown().size();
        if (!expected.empty())
            messages_.Answer(platform::mrOk);
        bool taken = true;
        try {
            dataSet.FieldByName(field)->SetText(value);
        } catch (const platform::EAbort&) {
            taken = false;
        }
        if (!expected.empty()) {
            EXPECT_FALSE(taken) << field << " took " << value;
            EXPECT_EQ(messages_.Shown().size(), shown + 1) << field << " " << value;
            if (messages_.Shown().size() > shown) {
                EXPECT_THAT(messages_.Shown().back().Message, HasSubstr(expected));
            }
        }
        return taken;
    }
    String Text(TClientDataSet& dataSet, const char* field) {
        return dataSet.FieldByName(field)->AsString();
    }
    // The F2 lookup on the line grid's current cell, as the grid's key or its editor asks it.
    void LookUpInLines(const char* field) {
        platform::TwwDBGrid& grid = LineGrid();
        grid.SetSelectedField(Lines().FieldByName(field));
        try {
            platform::SendMessage(
                form_->Handle(), LookupRequest, 0,
                reinterpret_cast<platform::LPARAM>(static_cast<platform::TObject*>(&grid)));
        } catch (const platform::EAbort&) {
            // A refused action ends silently, as the event loop ends it.
        }
    }
    // The saved lines of a report as the server holds them: line number, account, name, alias,
    // source, departments.
    std::vector<std::vector<String>> ServerLines(const char* report) {
        const appserver::SqlRows rows = services_->Database().Query(
            "SELECT TF002, TF007, TF008, TF009, TF010, TF021, TF022 FROM ACTTF WHERE TF001 = ?1 "
            "ORDER BY TF002",
            {String(report)});
        std::vector<std::vector<String>> lines;
        for (const appserver::SqlRow& row : rows.Rows) {
            std::vector<String> line;
            for (const appserver::SqlValue& value : row)
                line.push_back(platform::TrimRight(appserver::ValueText(value)));
            lines.push_back(std::move(line));
        }
        return lines;
    }
    std::vector<std::vector<String>> ClientLines() {
        std::vector<std::vector<String>> lines;
        TClientDataSet& body = Lines();
        for (body.First(); !body.Eof(); body.Next()) {
            std::vector<String> line;
            for (const char* name : {"TF002", "TF007", "TF008", "TF009", "TF010", "TF021", "TF022"})
                line.push_back(platform::TrimRight(Text(body, name)));
            lines.push_back(std::move(line));
        }
        return lines;
    }

    platform::TScriptedDialogService messages_;
    platform::TDialogServiceScope messageScope_{messages_};
    std::shared_ptr<host::THostServices> pickerServices_;
    platform::OleFactoryRegistration picker_;
    platform::TDynamicLibrary module_{KOVI_MODULE_FILE};
    TGetControllerFunction getController_ =
        module_.FunctionNamed<TGetControllerFunction>(GetControllerExportName);
    std::unique_ptr<TDLLBaseController> controller_;
    platform::TCustomForm* form_ = nullptr;
    platform::TDataModule* dataModule_ = nullptr;
};

TEST_F(Kovi27EndToEndTest, AReportFormatIsAddedWithItsLinesCheckedSavedAndReopened) {
    Click("btnAdd");
    TClientDataSet& head = Head();
    ASSERT_EQ(head.State(), platform::TDataSetState::dsInsert);
    EXPECT_EQ(Text(head, "TE003"), "1") << "a new report is a point-in-time report";
    Enter(head, "TE001", "BS01", "资料已存在");
    ASSERT_TRUE(Enter(head, "TE001", "BS02"));
    ASSERT_TRUE(Enter(head, "TE002", "简明资产负债表"));

    // The first line: numbered by tens, with its defaults; the account check fills the names.
    TClientDataSet& lines = Lines();
    lines.Append();
    EXPECT_EQ(Text(lines, "TF002"), "0010");
    EXPECT_EQ(Text(lines, "TF003") + Text(lines, "TF004") + Text(lines, "TF005") +
                  Text(lines, "TF010"),
              "1NL0");
    Enter(lines, "TF007", "9999", "资料不存在");
    ASSERT_TRUE(Enter(lines, "TF007", "1002"));
    EXPECT_EQ(Text(lines, "TF008"), "银行存款");
    Enter(lines, "TF010", "3", "时点报表不可使用金额来源[3:当期异动额]");
    ASSERT_TRUE(Enter(lines, "TF010", "2"));
    lines.Post();

    // The second line: a number that exists is refused; a department range checked from both
    // ends; a name without an alias becomes the alias.
    lines.Append();
    EXPECT_EQ(Text(lines, "TF002"), "0020");
    Enter(lines, "TF002", "0010", "资料已存在");
    ASSERT_TRUE(Enter(lines, "TF007", "6601"));
    Enter(lines, "TF021", "99", "资料不存在");
    ASSERT_TRUE(Enter(lines, "TF021", "03"));
    Enter(lines, "TF022", "02", "不可小于");
    ASSERT_TRUE(Enter(lines, "TF022", "05"));
    Enter(lines, "TF021", "06", "不可小于");
    EXPECT_EQ(Text(lines, "TF021"), "03");
    ASSERT_TRUE(Enter(lines, "TF009", ""));
    ASSERT_TRUE(Enter(lines, "TF008", "销售费用合计"));
    EXPECT_EQ(Text(lines, "TF009"), "销售费用合计");
    ASSERT_TRUE(Enter(lines, "TF010", "5"));
    lines.Post();

    // A period line makes the report a period report for good.
    ASSERT_TRUE(Enter(head, "TE003", "2"));
    lines.Append();
    ASSERT_TRUE(Enter(lines, "TF010", "3"));
    lines.Post();
    Enter(head, "TE003", "1", "不可改为时点报表");
    EXPECT_EQ(Text(head, "TE003"), "2");

    Click("btnOK");
    EXPECT_EQ(messages_.Unanswered(), 0u);
    const std::vector<std::vector<String>> saved = ServerLines("BS02");
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0], (std::vector<String>{"0010", "1002", "银行存款", "银行存款", "2", "", ""}));
    EXPECT_EQ(saved[1], (std::vector<String>{"0020", "6601", "销售费用合计", "销售费用合计", "5",
                                             "03", "05"}));
    EXPECT_EQ(saved[2][0], "0030");

    // The form goes on with the next new report; closing it gives that one up.
    EXPECT_EQ(Head().State(), platform::TDataSetState::dsInsert);
    messages_.Answer(platform::mrNo);
    // Opened again from the server, the report shows what was entered.
    controller_->CloseForm(false);
    OpenProgram();
    ASSERT_TRUE(Head().Locate("TE001", Variant("BS02")));
    EXPECT_EQ(Text(Head(), "TE002"), "简明资产负债表");
    EXPECT_EQ(Text(Head(), "TE003"), "2");
    EXPECT_EQ(ClientLines(), saved);
}

TEST_F(Kovi27EndToEndTest, F2OnTheAccountColumnTakesTheAccountChosenInTheHostsTree) {
    ASSERT_TRUE(Head().Locate("TE001", Variant("BS01")));
    Click("btnEdit");
    TClientDataSet& lines = Lines();
    ASSERT_TRUE(lines.Locate("TF002", Variant("0010")));
    const auto seen = AnswerNextAccountDialog("银行", TDialogKey::Enter);
    LookUpInLines("TF007");
    ASSERT_TRUE(seen->Shown);
    EXPECT_EQ(Text(lines, "TF007"), "1002");
    EXPECT_EQ(Text(lines, "TF008"), "银行存款") << "the account check filled the name";
    EXPECT_EQ(Text(lines, "TF009"), "银行存款");

    // Escape leaves the account as it was; the tree opened on it.
    const auto left = AnswerNextAccountDialog("", TDialogKey::Escape);
    LookUpInLines("TF007");
    EXPECT_EQ(left->Preselected, "1002");
    EXPECT_EQ(Text(lines, "TF007"), "1002");
    messages_.Answer(platform::mrNo); // the edit is given up when the host closes the form
}

TEST_F(Kovi27EndToEndTest, F2InBrowseModeChangesNothing) {
    ASSERT_TRUE(Head().Locate("TE001", Variant("BS01")));
    TClientDataSet& lines = Lines();
    ASSERT_TRUE(lines.Locate("TF002", Variant("0020")));
    const auto seen = AnswerNextAccountDialog("银行", TDialogKey::Enter);
    LookUpInLines("TF007");
    // The account cell's button asks for the same lookup.
    Component<platform::TwwDBComboDlg>(*form_, "cboTF007G").ButtonClick();
    EXPECT_FALSE(seen->Shown);
    EXPECT_EQ(Text(lines, "TF007"), "1001");
    EXPECT_EQ(lines.State(), platform::TDataSetState::dsBrowse);
    EXPECT_EQ(Head().State(), platform::TDataSetState::dsBrowse);
}

} // namespace
} // namespace kovi
