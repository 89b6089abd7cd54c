// The report-format data module on the stand-in application server and the host's services over
// one seeded company: the declared fields, the defaults of new reports and lines, the numbering
// by tens, and every check of a report's head and lines with its refusal.
#include "foundation/LibVCLs.h"
#include "platform/grids/DBCombos.h"
#include "program/Kovi27CD.h"
#include "tests/datalayer/DataModuleFixture.h"
#include "tests/host/HostFixture.h"

#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>

using namespace kovi;
using namespace kovi::test;
using platform::TDataSetState;
using ::testing::HasSubstr;

namespace {

// The report-format form as its data module sees it: the form's interfaces, and the grid's
// in-place editors of the amount source and the department range.
class TFakeReportForm : public TFakeDocumentForm,
                        public ISingleDocumentOwner,
                        public IReportFormatOwner {
    KOVI_CLASS(TFakeReportForm, TFakeDocumentForm)

public:
    explicit TFakeReportForm(platform::TComponent* owner = nullptr) : TFakeDocumentForm(owner) {}

    bool ByTens = true;

    bool NumbersLinesByTens() const override { return ByTens; }
    String GetProgramID() const override { return "KOVI27"; }

    static void DescribeClass(platform::TClassBuilder<TFakeReportForm>&) {}
};

class Kovi27DataModuleTest : public DataModuleFixture<TdmKovi27, TFakeReportForm> {
protected:
    Kovi27DataModuleTest() {
        platform::Application->Initialize();
        sources = platform::NewComponent<platform::TwwDBComboBox>(&form);
        rangeStart = platform::NewComponent<platform::TwwDBComboDlg>(&form);
        rangeEnd = platform::NewComponent<platform::TwwDBComboDlg>(&form);
        sources->SetName("cboTF010G");
        sources->SetMapList(true);
        // As the form lists them: display text, TAB, stored code.
        for (const char* item :
             {"0:无\t0", "2:期末余额\t2", "3:当期异动额\t3", "4:期初余额变号\t4",
              "8: 当期贷方发生额\t8", "11:期初借方余额\t11", "31:当期异动额(含结转)\t31"})
            sources->Items()->Add(item);
        rangeStart->SetName("cboTF021G");
        rangeEnd->SetName("cboTF022G");

        host::THostServicesOptions options;
        options.DatabaseFile = DatabaseFile();
        options.MessageTableFile = SourceFile("host/messages.txt");
        auto dialogs = std::make_unique<host::testing::TFakeDialogs>();
        hostDialogs = dialogs.get();
        options.Dialogs = std::move(dialogs);
        hostServices = std::make_shared<host::THostServices>(std::move(options));
        brokers->WorkManager = Variant(std::make_shared<host::TWorkManager>(hostServices));
        EXPECT_TRUE(brokers->AttachServices());
        brokers->LoadSysParams();
        LogIn();
    }
    ~Kovi27DataModuleTest() override { brokers->WorkManager.Clear(); }

    TDataSet* Heads() const { return module->cdsMain; }
    TDataSet* Lines() const { return module->cdsBody1; }
    TField* HeadField(const char* name) const { return Heads()->FieldByName(name); }
    TField* LineField(const char* name) const { return Lines()->FieldByName(name); }

    static String SourceFile(const char* path) {
        const char* root = std::getenv("KOVI_SOURCE_ROOT");
        return (std::filesystem::path(root != nullptr ? root : ".") / path).string();
    }

    // Opens the report for editing on its line of that number.
    void EditLine(const String& report, const String& line) {
        DataModuleFixture::Head(report);
        module->cdsMain->Edit();
        ASSERT_TRUE(module->cdsBody1->Locate("TF002", Variant(line)));
        module->cdsBody1->Edit();
    }

    // An entry refused with the host's message: the message shown.
    String Refused(const std::function<void()>& entry) {
        dialogs_.Answer(platform::mrOk);
        const std::size_t shown = dialogs_.Shown().size();
        EXPECT_THROW(entry(), platform::EAbort);
        EXPECT_EQ(dialogs_.Shown().size(), shown + 1);
        return dialogs_.Shown().size() > shown ? dialogs_.Shown().back().Message : String();
    }
    // An entry accepted without any message.
    void Accepted(const std::function<void()>& entry) {
        const std::size_t shown = dialogs_.Shown().size();
        EXPECT_NO_THROW(entry());
        EXPECT_EQ(dialogs_.Shown().size(), shown);
    }
    static void Enter(TField* field, const String& text) { SetFieldText(field, text); }

    bool RangeReadOnly() const { return rangeStart->ReadOnly() && rangeEnd->ReadOnly(); }
    bool RangeEditable() const { return !rangeStart->ReadOnly() && !rangeEnd->ReadOnly(); }

    // Made once the application exists.
    platform::TwwDBComboBox* sources = nullptr;
    platform::TwwDBComboDlg* rangeStart = nullptr;
    platform::TwwDBComboDlg* rangeEnd = nullptr;
    host::testing::TFakeDialogs* hostDialogs = nullptr;
    std::shared_ptr<host::THostServices> hostServices;
};

// ---- Fields ----------------------------------------------------------------------------------

TEST_F(Kovi27DataModuleTest, ReportsOpenWithTheirLinesInLineOrderAndTheDeclaredFields) {
    Head("IS01");
    EXPECT_EQ(Lines()->RecordCount(), 21);
    Lines()->First();
    EXPECT_EQ(Text(Lines(), "TF002"), "0010");
    Lines()->Last();
    EXPECT_EQ(Text(Lines(), "TF002"), "0210");
    EXPECT_EQ(HeadField("TE001")->DisplayLabel(), "报表编号");
    EXPECT_EQ(HeadField("TE003")->DisplayLabel(), "报表性质");
    EXPECT_EQ(LineField("TF010")->DisplayLabel(), "来源码");
    EXPECT_EQ(LineField("TF011")->DisplayLabel(), " 1 ");
    // Names come with the lines; the grids hide the keys, the audit and user-defined fields.
    Head("DP01");
    ASSERT_TRUE(Lines()->Locate("TF002", Variant("0020")));
    EXPECT_EQ(Text(Lines(), "TF021C"), "销售部");
    EXPECT_EQ(Text(Lines(), "TF007C"), "Y");
    EXPECT_TRUE(LineField("TF021C")->ReadOnly());
    for (const char* hidden : {"TF001", "TF007C", "FLAG", "UDF01", "UDF62"})
        EXPECT_FALSE(LineField(hidden)->Visible()) << hidden;
    EXPECT_FALSE(HeadField("CREATOR")->Visible());
    EXPECT_TRUE(LineField("TF022C")->Visible());
}

// ---- The head --------------------------------------------------------------------------------

TEST_F(Kovi27DataModuleTest, ANewReportIsAPointInTimeReportWithANumberNotYetTaken) {
    Head("IS01");
    Heads()->Append();
    EXPECT_EQ(Text(Heads(), "TE003"), PointInTimeNature);
    EXPECT_EQ(module->RememberedNature(), PointInTimeNature);
    EXPECT_THAT(Refused([&] { Enter(HeadField("TE001"), "BS01"); }),
                HasSubstr("[报表编号]资料已存在"));
    EXPECT_EQ(Text(Heads(), "TE001"), "");
    Accepted([&] { Enter(HeadField("TE001"), "NEW01"); });
    EXPECT_EQ(Text(Heads(), "TE001"), "NEW01");
}

TEST_F(Kovi27DataModuleTest,
       ThePeriodReportOpenedCannotTurnPointInTimeWhileALineTakesAPeriodAmount) {
    // The nature of the report opened counts, though TE003 was never entered before.
    EXPECT_EQ(module->RememberedNature(), Text(Heads(), "TE003"));
    Head("IS01");
    EXPECT_EQ(module->RememberedNature(), PeriodNature);
    Heads()->Edit();
    ASSERT_TRUE(Lines()->Locate("TF002", Variant("0100")));
    EXPECT_THAT(Refused([&] { Enter(HeadField("TE003"), PointInTimeNature); }),
                HasSubstr("报表已有需要期间的金额来源"));
    // The lines were read without moving the body.
    EXPECT_EQ(Text(Lines(), "TF002"), "0100");
    EXPECT_EQ(Text(Heads(), "TE003"), PeriodNature);
    EXPECT_EQ(module->RememberedNature(), PeriodNature);
    Heads()->Cancel();
    Head("BS01");
    EXPECT_EQ(module->RememberedNature(), PointInTimeNature);
}

TEST_F(Kovi27DataModuleTest, OpeningBalancesDoNotKeepAReportAPeriodReport) {
    Heads()->Append();
    Enter(HeadField("TE001"), "NEW01");
    Enter(HeadField("TE003"), PeriodNature);
    Lines()->Append();
    Enter(LineField("TF002"), "0010");
    Enter(LineField("TF010"), "4");
    Lines()->Post();
    Accepted([&] { Enter(HeadField("TE003"), PointInTimeNature); });
    Accepted([&] { Enter(HeadField("TE003"), PeriodNature); });

    // A period amount on a line, posted or still being entered, keeps it a period report.
    Lines()->Append();
    Enter(LineField("TF002"), "0020");
    Enter(LineField("TF010"), "31");
    EXPECT_THAT(Refused([&] { Enter(HeadField("TE003"), PointInTimeNature); }),
                HasSubstr("报表已有需要期间的金额来源"));
    Lines()->Post();
    EXPECT_THAT(Refused([&] { Enter(HeadField("TE003"), PointInTimeNature); }),
                HasSubstr("报表已有需要期间的金额来源"));
}

TEST_F(Kovi27DataModuleTest, ACancelledEditTakesTheNatureOfTheRecordBack) {
    Heads()->Append();
    Enter(HeadField("TE001"), "NEW01");
    Enter(HeadField("TE003"), PeriodNature);
    Heads()->Post();
    Heads()->Edit();
    // Accepted: no line yet; the edit is given up, so the report stays a period report.
    Enter(HeadField("TE003"), PointInTimeNature);
    Heads()->Cancel();
    EXPECT_EQ(module->RememberedNature(), PeriodNature);
    Heads()->Edit();
    Lines()->Append();
    Enter(LineField("TF002"), "0010");
    Enter(LineField("TF010"), "3");
    Lines()->Post();
    EXPECT_THAT(Refused([&] { Enter(HeadField("TE003"), PointInTimeNature); }),
                HasSubstr("报表已有需要期间的金额来源"));
}

// ---- New lines -------------------------------------------------------------------------------

TEST_F(Kovi27DataModuleTest, ANewLineIsPrintedNormallyWithoutAnAmountAndNumberedByTens) {
    Head("BS01");
    Heads()->Edit();
    Lines()->Append();
    EXPECT_EQ(Text(Lines(), "TF001"), "BS01");
    EXPECT_EQ(Text(Lines(), "TF002"), "0450");
    EXPECT_EQ(Text(Lines(), "TF003"), "1");
    EXPECT_EQ(Text(Lines(), "TF004"), "N");
    EXPECT_EQ(Text(Lines(), "TF005"), "L");
    EXPECT_EQ(LineField("TF006")->AsFloat(), 0.0);
    EXPECT_EQ(Text(Lines(), "TF010"), "0");
    Lines()->Post();
    Lines()->Append();
    EXPECT_EQ(Text(Lines(), "TF002"), "0460");
}

TEST_F(Kovi27DataModuleTest, ALineAfterANumberOffTheTensTakesTheTenBelowTheNextNumberPlusNine) {
    Heads()->Append();
    Enter(HeadField("TE001"), "NEW01");
    Lines()->Append();
    EXPECT_EQ(Text(Lines(), "TF002"), "0010");
    Enter(LineField("TF002"), "0015");
    Lines()->Post();
    Lines()->Append();
    EXPECT_EQ(Text(Lines(), "TF002"), "0020"); // 16 + 9 = 25
    Lines()->Cancel();
    // Numbered one by one, the next number is the chain's own.
    form.ByTens = false;
    Lines()->Append();
    EXPECT_EQ(Text(Lines(), "TF002"), "0016");
}

TEST_F(Kovi27DataModuleTest, NoLineFollowsTheLastNumberFourDigitsHold) {
    Heads()->Append();
    Enter(HeadField("TE001"), "NEW01");
    Lines()->Append();
    Enter(LineField("TF002"), "9980");
    Lines()->Post();
    Lines()->Append();
    EXPECT_EQ(Text(Lines(), "TF002"), "9990");
    Lines()->Post();
    EXPECT_THAT(Refused([&] { Lines()->Append(); }), HasSubstr("单身序号已到最大值"));
    EXPECT_EQ(Lines()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Lines()->RecordCount(), 2);
}

TEST_F(Kovi27DataModuleTest, ALineNumberOfAnotherLineIsRefused) {
    EditLine("BS01", "0020");
    EXPECT_THAT(Refused([&] { Enter(LineField("TF002"), "0030"); }), HasSubstr("[序号]资料已存在"));
    EXPECT_EQ(Text(Lines(), "TF002"), "0020");
    Accepted([&] { Enter(LineField("TF002"), "0025"); });
    // A line may keep its own number.
    Accepted([&] { Enter(LineField("TF002"), "0025"); });
    Lines()->Post();
    Lines()->Append();
    EXPECT_THAT(Refused([&] { Enter(LineField("TF002"), "0025"); }), HasSubstr("[序号]资料已存在"));
}

// ---- Amount sources ----------------------------------------------------------------------------

TEST_F(Kovi27DataModuleTest, APointInTimeReportTakesBalancesAndTotalsOnly) {
    EditLine("BS01", "0020");
    for (const char* source : {"2", "21", "22", "5", "91", "0"})
        Accepted([&] { Enter(LineField("TF010"), source); });
    struct TCase {
        const char* Source;
        const char* Named;
    };
    // The message names the form's entry of the value entered, whatever the combo shows.
    sources->SetItemIndex(1);
    for (const TCase& refused : {TCase{"3", "[3:当期异动额]"}, TCase{"11", "[11:期初借方余额]"},
                                 TCase{"8", "[8: 当期贷方发生额]"},
                                 TCase{"31", "[31:当期异动额(含结转)]"}, TCase{"61", "[61]"}}) {
        EXPECT_THAT(Refused([&] { Enter(LineField("TF010"), refused.Source); }),
                    HasSubstr(String("时点报表不可使用金额来源") + refused.Named))
            << refused.Source;
        EXPECT_EQ(Text(Lines(), "TF010"), "0");
    }
    // A period report takes every source.
    Lines()->Cancel();
    Heads()->Cancel();
    EditLine("IS01", "0010");
    Accepted([&] { Enter(LineField("TF010"), "11"); });
}

// ---- Accounts --------------------------------------------------------------------------------

TEST_F(Kovi27DataModuleTest, AnAccountFillsTheLineAndOpensTheRangeOnlyWhenKeptByDepartment) {
    EditLine("BS01", "0010");
    // Typed, it opens the host's account lookup; given up there, the typed code is checked.
    Accepted([&] { LineField("TF007")->SetText("660101"); });
    EXPECT_EQ(hostDialogs->RowPickers, 1);
    EXPECT_EQ(hostDialogs->ShownTable.Caption, "会计科目");
    EXPECT_EQ(Text(Lines(), "TF007"), "660101");
    EXPECT_EQ(Text(Lines(), "TF008"), "广告费");
    EXPECT_EQ(Text(Lines(), "TF009"), "广告费");
    EXPECT_EQ(Text(Lines(), "TF007C"), "Y");
    EXPECT_TRUE(RangeEditable());
    Enter(LineField("TF021"), "03");
    Enter(LineField("TF022"), "0302");

    // An account not kept by department closes the range and empties it.
    Accepted([&] { Enter(LineField("TF007"), "1001"); });
    EXPECT_EQ(Text(Lines(), "TF007C"), "N");
    EXPECT_TRUE(RangeReadOnly());
    for (const char* cleared : {"TF021", "TF022", "TF021C", "TF022C"})
        EXPECT_EQ(Text(Lines(), cleared), "") << cleared;

    EXPECT_THAT(Refused([&] { Enter(LineField("TF007"), "9999"); }),
                HasSubstr("[科目编号]资料不存在"));
    EXPECT_EQ(Text(Lines(), "TF007"), "1001");
}

TEST_F(Kovi27DataModuleTest, ClearingTheAccountClearsItsNamesItsDepartmentFlagAndTheRange) {
    EditLine("DP01", "0020");
    EXPECT_TRUE(RangeEditable());
    Accepted([&] { Enter(LineField("TF007"), ""); });
    for (const char* cleared : {"TF008", "TF009", "TF007C", "TF021", "TF021C", "TF022", "TF022C"})
        EXPECT_EQ(Text(Lines(), cleared), "") << cleared;
    EXPECT_TRUE(RangeReadOnly());
    // Scrolling follows the account of the line scrolled to.
    Lines()->Post();
    ASSERT_TRUE(Lines()->Locate("TF002", Variant("0030")));
    EXPECT_TRUE(RangeEditable());
    ASSERT_TRUE(Lines()->Locate("TF002", Variant("0010")));
    EXPECT_TRUE(RangeReadOnly());
}

TEST_F(Kovi27DataModuleTest, TheNameIsTheAliasOnlyWhileTheLineHasNone) {
    EditLine("BS01", "0010");
    Enter(LineField("TF009"), "");
    Enter(LineField("TF008"), "资产合计");
    EXPECT_EQ(Text(Lines(), "TF009"), "资产合计");
    Enter(LineField("TF008"), "资产总计");
    EXPECT_EQ(Text(Lines(), "TF009"), "资产合计");
}

// ---- Department ranges -------------------------------------------------------------------------

TEST_F(Kovi27DataModuleTest, TheDepartmentRangeIsCheckedFromBothEnds) {
    EditLine("DP01", "0020"); // 03 to 0302
    Accepted([&] { Enter(LineField("TF022"), "03"); });
    EXPECT_EQ(Text(Lines(), "TF022C"), "销售部");
    EXPECT_THAT(Refused([&] { Enter(LineField("TF022"), "02"); }),
                HasSubstr("[截止部门]不可小于[起始部门]"));
    // A refused end keeps its value and its name.
    EXPECT_EQ(Text(Lines(), "TF022"), "03");
    EXPECT_EQ(Text(Lines(), "TF022C"), "销售部");
    // A start after the end is refused as well.
    EXPECT_THAT(Refused([&] { Enter(LineField("TF021"), "0301"); }),
                HasSubstr("[截止部门]不可小于[起始部门]"));
    EXPECT_EQ(Text(Lines(), "TF021"), "03");
    Accepted([&] { Enter(LineField("TF021"), "02"); });
    EXPECT_EQ(Text(Lines(), "TF021C"), "财务部");
    EXPECT_THAT(Refused([&] { Enter(LineField("TF021"), "00"); }),
                HasSubstr("[起始部门]资料不存在"));
    EXPECT_THAT(Refused([&] { Enter(LineField("TF022"), "98"); }),
                HasSubstr("[截止部门]资料不存在"));
    // An empty end leaves the range open and takes its name away.
    Accepted([&] { Enter(LineField("TF022"), ""); });
    EXPECT_EQ(Text(Lines(), "TF022C"), "");
    Accepted([&] { Enter(LineField("TF021"), "07"); });
}

TEST_F(Kovi27DataModuleTest, TheRangeOfANewLineStartsEmptyAndARefusedEndStaysEmpty) {
    EditLine("DP01", "0020");
    Lines()->Cancel();
    Lines()->Append();
    Enter(LineField("TF007"), "660101");
    Enter(LineField("TF021"), "05");
    EXPECT_THAT(Refused([&] { Enter(LineField("TF022"), "03"); }), HasSubstr("不可小于"));
    EXPECT_EQ(Text(Lines(), "TF022"), "");
    EXPECT_EQ(Text(Lines(), "TF022C"), "");
}

} // namespace
