// The base document data module on the stand-in application server: the head opened from the
// program definitions, the select texts, and the head's events.
#include "DataModuleFixture.h"
#include "datalayer/BaseCD.h"

using namespace kovi;
using namespace kovi::test;

namespace {

// As the program's data module names the head's provider.
class TdmBaseDocument : public TdmBase {
    KOVI_CLASS(TdmBaseDocument, TdmBase)

public:
    explicit TdmBaseDocument(platform::TComponent* owner) : TdmBase(owner) {
        MIDAS->SetServerName("MxlT52S.Class1");
        cdsMain->SetProviderName("pvdMain");
    }
    static void DescribeClass(platform::TClassBuilder<TdmBaseDocument>&) {}
};

using BaseDataModuleTest = DataModuleFixture<TdmBaseDocument>;

TEST_F(BaseDataModuleTest, TheLoginOpensTheHeadAndItsColourRowsFromTheProgramDefinitions) {
    brokers->SetSysParam("SYS150", "Y");
    LogIn();
    EXPECT_TRUE(module->cdsMain->Active());
    EXPECT_TRUE(module->cdsMainColor->Active());
    EXPECT_EQ(module->cdsMainColor->ProviderName(), "pvdColor");
    EXPECT_EQ(module->TableName, "ACTTE");
    EXPECT_EQ(module->KeyFields, "TE001");
    EXPECT_EQ(module->cdsMain->PacketRecords(), 20);
    EXPECT_EQ(module->RecordTotal, 3);
    EXPECT_EQ(module->MainSelectList, "");
    EXPECT_EQ(module->DetailSelectList, " ACTMA.MA007 TF007C, D1.ME002 TF021C, D2.ME002 TF022C");
    EXPECT_EQ(module->DetailJoinText,
              " LEFT JOIN ACTMA ON ACTMA.MA001 = ACTTF.TF007 LEFT JOIN CMSME D1 ON D1.ME001 = "
              "ACTTF.TF021 LEFT JOIN CMSME D2 ON D2.ME001 = ACTTF.TF022");
    EXPECT_EQ(module->cdsMain->FieldByName("CREATOR")->DisplayLabel(), "录入者");
    // Reopened with a condition, the count follows.
    module->cdsMain->Close();
    module->cdsMain->DataRequest(platform::TDataRequest{"TE001 = 'BS01'", ""});
    module->cdsMain->Open();
    EXPECT_EQ(module->RecordTotal, 1);
}

TEST_F(BaseDataModuleTest, SelectTextsAreReadOnlyWithACapitalY) {
    for (const char* flag : {"y", "N", ""}) {
        brokers->SetSysParam("SYS150", flag);
        LogIn();
        EXPECT_EQ(module->DetailSelectList, "") << flag;
        EXPECT_EQ(module->DetailJoinText, "") << flag;
    }
}

struct SelectCase {
    const char* select;
    const char* list;
    const char* join;
};

TEST(BaseSelectTexts, KeywordsAreWholeWordsOutsideLiteralsAndParentheses) {
    const SelectCase cases[] = {
        {"SELECT A.*, B.NAME AS BNAME, C.X FROM A", " B.NAME BNAME, C.X", ""},
        {"select d.*, e.name as ename from d left join e on e.k = d.k where d.x = 1",
         " E.NAME ENAME", " left join e on e.k = d.k "},
        // A sub-query in the columns: the top-level FROM follows it.
        {"SELECT D.*, (SELECT MAX(X) FROM U) AS M FROM D", " (SELECT MAX(X) FROM U) M", ""},
        {"SELECT D.*, E.N FROM D INNER JOIN E ON 1=1 LEFT JOIN F ON 2=2", " E.N",
         " INNER JOIN E ON 1=1 LEFT JOIN F ON 2=2"},
        {"SELECT D.*, E.N FROM D, E WHERE D.K = E.K", " E.N", ""},
        // Names that hold the keywords, and keywords inside literals, cut nothing.
        {"SELECT D.*, D.FROM_DATE, D.BRIGHT FROM D WHERE D.NOWHERE = 1", " D.FROM_DATE, D.BRIGHT",
         ""},
        {"SELECT D.*, 'x AS y' AS T, 'a FROM b' AS U FROM D LEFT JOIN E ON E.N = 'LEFT' WHERE 1=1",
         " 'x AS y' T, 'a FROM b' U", " LEFT JOIN E ON E.N = 'LEFT' "},
        {"SELECT D.* FROM D", "", ""},
    };
    TdmBase module(nullptr);
    for (const SelectCase& c : cases) {
        module.SetDetailSelect(c.select);
        EXPECT_EQ(module.DetailSelectList, c.list) << c.select;
        EXPECT_EQ(module.DetailJoinText, c.join) << c.select;
    }
    module.SetMainSelect("SELECT A.*, B.NAME AS BNAME, C.X FROM A LEFT JOIN B, C");
    EXPECT_EQ(module.MainSelectList, "B.NAME BNAME, C.X");
    module.SetMainSelect("SELECT T.FROM_DATE FROM T, U");
    EXPECT_EQ(module.MainSelectList, "");
    module.SetMainSelect("SELECT A.*, (SELECT 1 FROM X) AS Y, 'from' AS Z FROM A");
    EXPECT_EQ(module.MainSelectList, "(SELECT 1 FROM X) Y, 'from' Z");

    module.SetKeyFields("TE001,TE002");
    module.SetKeyFields("te001,te002");
    EXPECT_EQ(module.KeyFields, "TE001,TE002");
}

TEST_F(BaseDataModuleTest, HeadEventsStampAskTheFormAndSurviveItsFailures) {
    LogIn();
    TDataSet* head = module->cdsMain;
    // Adding stamps the new record.
    head->Append();
    EXPECT_EQ(Text(head, "FLAG"), "-1");
    EXPECT_EQ(Text(head, "CREATOR"), "ADMIN");
    head->Cancel();

    // An edit from code stamps only in the form's edit mode.
    Head("BS01");
    form.Mode = 0;
    head->Edit();
    EXPECT_EQ(Text(head, "MODIFIER"), "");
    head->Cancel();
    form.Mode = 1;
    head->Edit();
    EXPECT_EQ(Text(head, "MODIFIER"), "ADMIN");

    // The form's refusal keeps the record in edit.
    form.RequiredFieldsFilled = false;
    EXPECT_THROW(head->Post(), platform::EAbort);
    EXPECT_EQ(head->State(), platform::TDataSetState::dsEdit);
    form.RequiredFieldsFilled = true;
    head->Post();
    EXPECT_EQ(head->State(), platform::TDataSetState::dsBrowse);

    // Scrolling tells the form; what it raises does not stop the scroll.
    const int before = form.RecordChanges;
    form.RecordChangedFails = true;
    head->First();
    EXPECT_NO_THROW(head->Next());
    EXPECT_GT(form.RecordChanges, before);
    EXPECT_EQ(head->RecNo(), 2);
}

} // namespace
