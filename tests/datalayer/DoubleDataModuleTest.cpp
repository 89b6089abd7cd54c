// The master-detail data module on the stand-in application server, with the report formats
// (ACTTE) and their lines (ACTTF) of the seed: opening the body, numbering new lines and giving
// them the head's keys, the duplicate-key test across lines, writing the keys of a new head
// into its lines before a save, the head marked by body changes, body sorts, record counts and
// body rows the server refused.
#include "DataModuleFixture.h"
#include "datalayer/BodyRows.h"
#include "datalayer/DoubleCD.h"
#include "platform/grids/DBGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/StatusBar.h"

using namespace kovi;
using namespace kovi::test;
using platform::TDataSetState;

namespace {

// The master-detail form as its data module sees it.
class TFakeDoubleForm : public TFakeDocumentForm,
                        public ISingleDocumentOwner,
                        public IDoubleDocumentOwner {
    KOVI_CLASS(TFakeDoubleForm, TFakeDocumentForm)

public:
    explicit TFakeDoubleForm(platform::TComponent* owner = nullptr) : TFakeDocumentForm(owner) {}

    // Both controls stay null until a test creates them. Only the record-count test does, so the
    // module has to work without a status bar or grid everywhere else.
    platform::TStatusBar* Status = nullptr;
    platform::TwwDBGrid* Grid = nullptr;
    // The last request for user-defined field rules: program, table code and scope.
    std::vector<String> RulesAsked;
    bool BrowsePageShown = false;
    bool BodyVisible = false;
    // On by default; switched off, a title sort must leave the body's order alone.
    bool BodySort = true;
    int Summaries = 0;
    int BodyUDFRefreshes = 0;

    String GetProgramID() const override { return "KOVI27"; }
    std::unique_ptr<TUDFFields> LoadUDFRules(const String& programID, const String& tableCode,
                                             const String& scope) override {
        // Each request replaces the one before, and the null result means that no user-defined
        // rules come back.
        RulesAsked = {programID, tableCode, scope};
        return nullptr;
    }
    platform::TStatusBar* StatusBar() const override { return Status; }
    platform::TwwDBGrid* BodyGrid() const override { return Grid; }
    bool HeadBrowsePageShown() const override { return BrowsePageShown; }
    bool BodyPageVisible() const override { return BodyVisible; }
    bool BodyTitleSortEnabled() const override { return BodySort; }
    void ShowBodySummary() override { ++Summaries; }
    void RefreshBodyUDFValues() override { ++BodyUDFRefreshes; }

    static void DescribeClass(platform::TClassBuilder<TFakeDoubleForm>&) {}
};

// As the report-format program's data module declares the head and nests the lines in it.
class TdmDoubleDocument : public TdmDouble {
    KOVI_CLASS(TdmDoubleDocument, TdmDouble)

public:
    explicit TdmDoubleDocument(platform::TComponent* owner) : TdmDouble(owner) {
        MIDAS->SetServerName("MxlT52S.Class1");
        cdsMain->SetProviderName("pvdMain");
        // The first entry fixes the pair's type for the braced ones after it. The size of TE001
        // shows up in later results: placeholder keys are cut to six characters, and DP01 is
        // padded to six in the key texts of the rights check.
        for (const auto& [name, size] : {std::pair{"TE001", 6},
                                         {"TE002", 60},
                                         {"TE003", 1},
                                         {"TE004", 255},
                                         {"COMPANY", 10},
                                         {"CREATOR", 10},
                                         {"USR_GROUP", 10},
                                         {"CREATE_DATE", 17},
                                         {"MODIFIER", 10},
                                         {"MODI_DATE", 17}})
            cdsMain->CreateField<platform::TStringField>(name, size);
        cdsMain->CreateField<platform::TFloatField>("FLAG");
        // The body has no provider of its own here: its rows come through the head's nested field,
        // so they change whenever the head moves.
        cdsBody1->SetDataSetField(cdsMain->CreateField<platform::TDataSetField>("qryBody"));
        // The module remembers this order as BodyInitialOrder, in the form
        // "IndexFieldNames=TF002", and RestoreBodyOrder goes back to it.
        cdsBody1->SetIndexFieldNames("TF002");
    }
    static void DescribeClass(platform::TClassBuilder<TdmDoubleDocument>&) {}
};

class DoubleDataModuleTest : public DataModuleFixture<TdmDoubleDocument, TFakeDoubleForm> {
protected:
    // A member called Head would hide the fixture's Head(key), which moves the cursor and is used
    // by OpenAt.
    TDataSet* Header() const { return module->cdsMain; }
    TDataSet* Lines() const { return module->cdsBody1; }

    // Logs in and goes to the report of that key.
    void OpenAt(const String& key) {
        LogIn();
        Head(key);
    }
    // Adds a report (in insert mode) of that key and nature.
    void AddHead(const String& key, const String& nature) {
        form.Mode = 2;
        // The head is left unposted, so callers can fill more fields and add lines while it is
        // still being inserted.
        Header()->Append();
        Header()->FieldByName("TE001")->SetAsString(key);
        Header()->FieldByName("TE003")->SetAsString(nature);
    }
    // Appends a body row and posts it.
    void AddLine(const std::vector<std::pair<const char*, String>>& values = {}) {
        // Append runs the new-record event first, which sets the keys, the number and the stamps.
        // The values given here are written afterwards and so replace them, which lets a test
        // force a line number.
        Lines()->Append();
        for (const auto& [name, text] : values)
            Lines()->FieldByName(name)->SetAsString(text);
        Lines()->Post();
    }
    String StoredLines(const String& key) {
        return Stored("SELECT COUNT(*) FROM ACTTF WHERE TF001 = ?1", key);
    }
};

// ---- Opening ---------------------------------------------------------------------------------

TEST_F(DoubleDataModuleTest, OpeningTheDocumentOpensTheBodyWithItsKeysNumberFieldAndClone) {
    EXPECT_EQ(module->BodyInitialOrder, "IndexFieldNames=TF002");
    EXPECT_TRUE(module->BodyAutoNumber);
    EXPECT_TRUE(module->BodyNumberField.empty()) << "no body keys are known before the login";
    OpenAt("BS01");
    // The body's keys are known only after the login. The last of them, TF002, then becomes the
    // number field, since BodyAutoNumber is on.
    EXPECT_EQ(module->BodyKeyFields, "TF001,TF002");
    EXPECT_EQ(module->BodyNumberField, "TF002");
    ASSERT_TRUE(Lines()->Active());
    EXPECT_EQ(Lines()->RecordCount(), 44);
    EXPECT_EQ(Lines()->FieldByName("CREATOR")->DisplayLabel(), "录入者");
    // The clone shows the lines of the current head, and follows the head.
    ASSERT_TRUE(module->BodyClone->Active());
    EXPECT_EQ(module->BodyClone->RecordCount(), 44);
    Head("IS01");
    // Moving the head changes the rows of both data sets without a call to the module. RecloneBody
    // below must then give the same picture for IS01, with its 21 lines.
    EXPECT_EQ(module->BodyClone->RecordCount(), Lines()->RecordCount());
    EXPECT_TRUE(module->RecloneBody());
    EXPECT_EQ(module->BodyClone->RecordCount(), 21);

    module->ShowAuditColumns(true);
    EXPECT_TRUE(Lines()->FieldByName("MODIFIER")->Visible());
    // The audit columns may be shown, but they stay closed to input.
    EXPECT_TRUE(Lines()->FieldByName("MODIFIER")->ReadOnly());
    EXPECT_TRUE(Header()->FieldByName("MODIFIER")->Visible());
    module->ShowAuditColumns(false);
    EXPECT_FALSE(Lines()->FieldByName("MODIFIER")->Visible());
}

TEST_F(DoubleDataModuleTest, TheBodysColourRowsFollowTheHeadsColourRows) {
    {
        appserver::Database db(DatabaseFile());
        // The definition has to be stored before the login, after which the colour data sets are
        // expected to be open. It is passed as a parameter, so the quotes inside the text need no
        // escaping in the SQL.
        db.Execute("INSERT INTO ADMNH (NH001, NH003) VALUES ('KOVI27', ?1)",
                   {String(R"(<?xml version="1.0" encoding="GB2312"?><root><colormanager>)"
                           R"(<head><component name="gdHead" enable="Y">)"
                           R"(<condition value="1 = 1" bkcolor="255"/></component></head>)"
                           R"(<body><component name="gdBody1" enable="Y">)"
                           R"(<condition value="TF010 = '2'" bkcolor="65535"/></component>)"
                           R"(</body></colormanager></root>)")});
    }
    LogIn();
    ASSERT_TRUE(module->cdsBodyColor->Active());
    EXPECT_EQ(module->cdsBodyColor->DataSetField(),
              module->cdsMainColor->FindField("qryBodyColor"));
    ASSERT_TRUE(module->cdsMainColor->Locate("TE001", Variant("DP01")));
    // The nested colour rows follow the cursor of cdsMainColor: on DP01 there are seven, as many
    // as the report has lines.
    EXPECT_EQ(module->cdsBodyColor->RecordCount(), 7);
}

TEST_F(DoubleDataModuleTest, TheNumberFieldFollowsTheBodyKeysAndTheNumberingSwitch) {
    // The keys are given directly, so no login is needed to see how the number field is derived
    // from them.
    module->SetBodyKeys("TF001,TF002");
    EXPECT_EQ(module->BodyNumberField, "TF002");
    module->SetBodyAutoNumber(false);
    EXPECT_TRUE(module->BodyNumberField.empty());
    // With numbering off, new keys do not bring the number field back. Switching it on again
    // derives it from the keys held by then: the last entry is "TF023 DESC", and its sort
    // direction is dropped, leaving TF023.
    module->SetBodyKeys("TF001,TF023 DESC");
    EXPECT_TRUE(module->BodyNumberField.empty());
    module->SetBodyAutoNumber(true);
    EXPECT_EQ(module->BodyNumberField, "TF023");
}

// ---- Line numbers ----------------------------------------------------------------------------

TEST(NextSequenceNumber, IsTheHighestNumberPlusOnePaddedToTheFieldAndNeverCut) {
    struct Case {
        std::vector<String> Numbers;
        // Null stands for a refusal: no further number fits the field.
        const char* Next;
    };
    // Text that is no number and negative values are ignored: "0012", "A1", "0003" give 12 + 1,
    // padded to "0013", while "" and "-5" give "0001". The highest number decides, not the last
    // one, so 9999 in the middle also refuses, as 10000 needs five characters in a field of four.
    const std::vector<Case> cases = {
        {{}, "0001"},         {{"0012", "A1", "0003"}, "0013"},
        {{"", "-5"}, "0001"}, {{"9998"}, "9999"},
        {{"9999"}, nullptr},  {{"0001", "9999", "0002"}, nullptr},
    };
    for (const Case& c : cases) {
        TClientDataSet lines;
        lines.FieldDefs().Add("TF002", platform::TFieldType::ftString, 4);
        lines.FieldDefs().Add("N", platform::TFieldType::ftSmallint);
        lines.CreateDataSet();
        for (const String& number : c.Numbers) {
            lines.Append();
            lines.FieldByName("TF002")->SetAsString(number);
            lines.Post();
        }
        // The old text must not survive a refusal, or a caller could take it for a number.
        String next = "stale";
        EXPECT_EQ(NextSequenceNumber(&lines, "TF002", next), c.Next != nullptr) << c.Numbers.size();
        EXPECT_EQ(next, c.Next ? c.Next : "");
        // A field the data set does not have is no failure: the call succeeds with an empty
        // number.
        EXPECT_TRUE(NextSequenceNumber(&lines, "NOSUCH", next));
        EXPECT_EQ(next, "");
    }
    // A number field is not padded, and refuses what its type cannot hold.
    TClientDataSet counts;
    counts.FieldDefs().Add("N", platform::TFieldType::ftSmallint);
    counts.CreateDataSet();
    String next;
    EXPECT_TRUE(NextSequenceNumber(&counts, "N", next));
    EXPECT_EQ(next, "1");
    counts.Append();
    // The largest value of a 16-bit signed integer; the next number, 32768, cannot be held by the
    // field.
    counts.FieldByName("N")->SetAsInteger(32767);
    counts.Post();
    EXPECT_FALSE(NextSequenceNumber(&counts, "N", next));
}

TEST_F(DoubleDataModuleTest, ANewLineOfAnEditedHeadGetsItsKeysTheNextNumberAndTheAuditStamps) {
    OpenAt("DP01");
    form.Mode = 1;
    // Lines can be added only while the head is being edited or inserted, so this has to come
    // before the Append.
    Header()->Edit();
    // Each pair copies a head field into a body field. The map is read while the new line is being
    // set up, so it must be set before the Append; the blank after the comma is accepted.
    module->HeadToBodyMap = "TE002->TF008, TE003->TF005";
    Lines()->Append();
    EXPECT_EQ(Lines()->State(), TDataSetState::dsInsert);
    EXPECT_EQ(Text(Lines(), "TF001"), "DP01");
    // The seeded lines run from 0010 to 0070 in steps of ten, but numbering adds one to the
    // highest: 70 + 1 gives "0071".
    EXPECT_EQ(Text(Lines(), "TF002"), "0071");
    EXPECT_EQ(Text(Lines(), "TF008"), Text(Header(), "TE002"));
    EXPECT_EQ(Text(Lines(), "TF005"), Text(Header(), "TE003"));
    EXPECT_EQ(Text(Lines(), "CREATOR"), "ADMIN");
    EXPECT_EQ(Text(Lines(), "FLAG"), "-1");
    EXPECT_EQ(Text(Lines(), "TF006"), "0") << "null numbers are filled";
    EXPECT_EQ(form.RulesAsked, (std::vector<String>{"KOVI27", "Z01D", "ALL"}));
    Lines()->Post();
    // The clone sees the posted line, so the next one counts on.
    Lines()->Append();
    EXPECT_EQ(Text(Lines(), "TF002"), "0072");
    Lines()->Cancel();

    // A map naming a field that does not exist refuses the line.
    module->HeadToBodyMap = "TE002->NOSUCH";
    // The error leaves Append itself, and the half-made line is dropped, so the body is browsing
    // again rather than left in insert state.
    EXPECT_THROW(Lines()->Append(), platform::EDatabaseError);
    EXPECT_EQ(Lines()->State(), TDataSetState::dsBrowse);
}

TEST_F(DoubleDataModuleTest, ALineIsAddedOnlyToAHeadBeingEditedOrInserted) {
    OpenAt("DP01");
    const int lines = Lines()->RecordCount();
    // The refusal is silent: no exception reaches the caller, who can tell it only from the body
    // still browsing with the same number of lines.
    Lines()->Append();
    EXPECT_EQ(Lines()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Lines()->RecordCount(), lines);
    EXPECT_EQ(Header()->State(), TDataSetState::dsBrowse);
}

TEST_F(DoubleDataModuleTest, ALineNumberThatNoLongerFitsIsRefusedWithAMessageAndNeverCut) {
    OpenAt("DP01");
    Header()->Edit();
    Lines()->Last();
    Lines()->Edit();
    // The highest number four characters can hold. It is posted, so that the numbering of the next
    // line finds it.
    Lines()->FieldByName("TF002")->SetAsString("9999");
    Lines()->Post();
    const int lines = Lines()->RecordCount();
    try {
        Lines()->Append();
        FAIL() << "the line was added";
    } catch (const platform::EDatabaseError& error) {
        EXPECT_NE(error.Message.find("单身序号已用尽"), String::npos) << error.Message;
    }
    EXPECT_EQ(Lines()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Lines()->RecordCount(), lines);
    // The next number would be 10000; cut to the size of the field it would be stored as "1000",
    // so a line of that number would betray the cut.
    EXPECT_FALSE(Lines()->Locate("TF002", Variant("1000")));
}

// ---- Duplicate keys --------------------------------------------------------------------------

TEST_F(DoubleDataModuleTest, TheDuplicateKeyTestTellsRowsApartByIdentity) {
    OpenAt("DP01");
    Header()->Edit();
    // The field object belongs to the data set and not to a row, so the same pointer gives the
    // value of whichever line the body stands on.
    TField* number = Lines()->FieldByName("TF002");
    Lines()->First();
    const String first = number->AsString();
    // The row itself is no duplicate, whatever order the body shows.
    EXPECT_FALSE(module->IsDuplicateBodyKey(number, {}));
    // The key list may be given as field names joined by "+", with or without blanks around it. It
    // must lead to the same answer as the empty argument.
    EXPECT_FALSE(module->IsDuplicateBodyKey(number, "TF001+TF002"));
    module->SortBodyByColumn("TF002");
    module->SortBodyByColumn("TF002"); // descending: the first row is now the last
    Lines()->Last();
    EXPECT_EQ(number->AsString(), first);
    EXPECT_FALSE(module->IsDuplicateBodyKey(number, "TF001+TF002"));
    // A row being inserted with a number that exists is one, though it has the record number of
    // the row it stands before.
    Lines()->Insert();
    number->SetAsString(first);
    EXPECT_TRUE(module->IsDuplicateBodyKey(number, {}));
    EXPECT_TRUE(module->IsDuplicateBodyKey(number, "TF001+TF002"));
    // No line of DP01 is numbered below 0010, so 0005 is free and the row can be posted. The body
    // then stands on that row, and the edit below turns its number into a duplicate.
    number->SetAsString("0005");
    EXPECT_FALSE(module->IsDuplicateBodyKey(number, "TF001 + TF002"));
    Lines()->Post();
    // An edited row that takes another row's number is one.
    Lines()->Edit();
    number->SetAsString(first);
    EXPECT_TRUE(module->IsDuplicateBodyKey(number, {}));
    Lines()->Cancel();
}

// ---- Saving ----------------------------------------------------------------------------------

TEST_F(DoubleDataModuleTest, TheLinesOfANewHeadGetItsKeysWhenItIsSaved) {
    LogIn();
    AddHead("NEW1", "1");
    Header()->FieldByName("TE002")->SetAsString("新报表");
    // The head's key is not copied into the line while the head is being inserted; a placeholder
    // stands there until PropagateHeadKeys replaces it.
    AddLine();
    EXPECT_EQ(Text(Lines(), "TF001"), "~~~~~~") << "the placeholder, cut to the key's size";
    EXPECT_EQ(Text(Lines(), "TF002"), "0001");
    AddLine({{"TF008", "second"}});
    EXPECT_EQ(Text(Lines(), "TF002"), "0002");
    // Writes the head's key into the lines. It comes before the head's Post and before
    // ApplyDataSet, so the server receives lines that already carry NEW1.
    module->PropagateHeadKeys();
    EXPECT_EQ(Lines()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Text(Lines(), "TF008"), "second") << "the body is back on its row";
    for (Lines()->First(); !Lines()->Eof(); Lines()->Next())
        EXPECT_EQ(Text(Lines(), "TF001"), "NEW1");
    Header()->Post();
    EXPECT_TRUE(module->ApplyDataSet(module->cdsMain));
    EXPECT_EQ(StoredLines("NEW1"), "2");
    // Searches the whole table and not just this report, because a line sent with its placeholder
    // would not be found under NEW1.
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM ACTTF WHERE TF001 LIKE ?1", "~%"), "0");
}

TEST_F(DoubleDataModuleTest, ASaveWhoseKeysCannotBeWrittenIntoALineFailsAndSendsNothing) {
    LogIn();
    AddHead("NEW2", "2");
    AddLine();
    AddLine();
    // The second line refuses the head's key.
    Lines()->FieldByName("TF001")->OnValidate = [this](TField* field) {
        // Only the combination of the new key and the second line is refused. The first line can
        // therefore take its key, which shows that one failing line does not stop the others.
        if (field->AsString() == "NEW2" && Text(Lines(), "TF002") == "0002")
            throw platform::EDatabaseError("line 2 is locked");
    };
    try {
        module->PropagateHeadKeys();
        FAIL() << "the keys were written";
    } catch (const platform::EDatabaseError& error) {
        // The message must name the line that failed as well as the reason, so the user can find
        // it.
        EXPECT_NE(error.Message.find("0002"), String::npos) << error.Message;
        EXPECT_NE(error.Message.find("line 2 is locked"), String::npos) << error.Message;
    }
    EXPECT_EQ(Lines()->State(), TDataSetState::dsBrowse);
    ASSERT_TRUE(Lines()->Locate("TF002", Variant("0001")));
    EXPECT_EQ(Text(Lines(), "TF001"), "NEW2") << "the other lines got their keys";
    ASSERT_TRUE(Lines()->Locate("TF002", Variant("0002")));
    EXPECT_EQ(Text(Lines(), "TF001"), "~~~~~~");
    // Even a save that goes on regardless sends no line with placeholder keys.
    Header()->Post();
    // Here the save throws rather than returning false, and the head is not stored either: a
    // document goes to the server whole or not at all.
    EXPECT_THROW(module->ApplyDataSet(module->cdsMain), platform::EDatabaseError);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM ACTTE WHERE TE001 = ?1", "NEW2"), "0");
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM ACTTF WHERE TF001 LIKE ?1", "~%"), "0");
    EXPECT_GT(module->cdsMain->ChangeCount(), 0) << "the change stays for the next save";
    // Once the keys go in, the document is saved.
    Lines()->FieldByName("TF001")->OnValidate = nullptr;
    // The head was posted above, so the second attempt goes through the full order again: edit,
    // write the keys, post, apply.
    Header()->Edit();
    module->PropagateHeadKeys();
    Header()->Post();
    EXPECT_TRUE(module->ApplyDataSet(module->cdsMain));
    EXPECT_EQ(StoredLines("NEW2"), "2");
}

TEST_F(DoubleDataModuleTest, ABodyRowTheServerRefusesReachesTheBodysHandler) {
    OpenAt("DP01");
    Header()->Edit();
    Lines()->First();
    // The number and the stored line count are read before the change; the count shows afterwards
    // that the server kept nothing of the refused save.
    const String taken = Text(Lines(), "TF002");
    const String lines = StoredLines("DP01");
    // A line under a number the head has already; the server refuses it.
    AddLine({{"TF002", taken}});
    // The client posts the duplicate line without complaint; it is refused only when the changes
    // reach the database.
    Header()->Post();
    dialogs_.Answer(platform::mrOk);
    // A row refused by the server is reported by a false result and one message box. This differs
    // from lines with placeholder keys, where the save throws.
    EXPECT_FALSE(module->ApplyDataSet(module->cdsMain));
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    const platform::TDialogRequest& shown = dialogs_.Shown()[0];
    EXPECT_EQ(shown.Kind, platform::TDialogRequest::TKind::MessageBox);
    EXPECT_EQ(shown.Caption, "保存错误");
    EXPECT_EQ(shown.DialogType, platform::TMsgDlgType::mtError);
    EXPECT_FALSE(shown.Message.empty());
    EXPECT_EQ(StoredLines("DP01"), lines);
    // The save was rolled back: the head's change and the refused line stay for the next one.
    EXPECT_EQ(module->cdsMain->ChangeCount(), 2);
    // The text given here is the part of the log's file name after "Alert_".
    const String log = AlertLogText("保存失败");
    EXPECT_NE(log.find("Context :"), String::npos) << log;
    EXPECT_NE(log.find("PreviousError :"), String::npos) << log;
}

// ---- The head follows the body ---------------------------------------------------------------

TEST_F(DoubleDataModuleTest, PostingOrDeletingALineMarksABrowsingHead) {
    OpenAt("DP01");
    // Read before the edit, because stamping overwrites it. An edited line gets the old value plus
    // one with a minus sign, so a flag of 1 becomes -2.
    const String flag = Text(Lines(), "FLAG");
    Lines()->Edit();
    Lines()->FieldByName("TF008")->SetAsString("changed");
    Lines()->Post();
    EXPECT_EQ(Header()->State(), TDataSetState::dsEdit);
    // An edited line is stamped in any mode of the form.
    EXPECT_EQ(Text(Lines(), "MODIFIER"), "ADMIN");
    EXPECT_EQ(Text(Lines(), "FLAG"), "-" + std::to_string(std::stoi(flag) + 1));
    // Brings the head back to browsing, so that the edit state seen after the delete can only come
    // from the delete.
    Header()->Cancel();
    Lines()->Delete();
    EXPECT_EQ(Header()->State(), TDataSetState::dsEdit);
    Header()->Cancel();
    // With the switch off, a posted line no longer puts the head into edit state.
    module->MarkHeadOnBodyChange = false;
    Lines()->Edit();
    Lines()->Post();
    EXPECT_EQ(Header()->State(), TDataSetState::dsBrowse);
    // The form's required-field check stops a line's post.
    form.RequiredFieldsFilled = false;
    Lines()->Edit();
    // EAbort is the VCL's silent exception: the post stops without an error box, and the line
    // stays in edit state, so the user's input is not lost.
    EXPECT_THROW(Lines()->Post(), platform::EAbort);
    EXPECT_EQ(Lines()->State(), TDataSetState::dsEdit);
    Lines()->Cancel();
    // A posted head tells the form to renew the body's user-defined values.
    form.RequiredFieldsFilled = true;
    Header()->Edit();
    Header()->Post();
    // Exactly one, because the earlier edits of the head in this test were cancelled and not
    // posted.
    EXPECT_EQ(form.BodyUDFRefreshes, 1);
}

// ---- Order -----------------------------------------------------------------------------------

TEST_F(DoubleDataModuleTest, TitleSortsOfTheBodyAndTheRestoredOrder) {
    OpenAt("BS01");
    // The order used when no column is chosen and when no initial order is known.
    module->BodyDefaultOrder = "TF002";
    auto* body = module->cdsBody1;
    // The first sort of a column is ascending and uses IndexFieldNames. Sorting by it again turns
    // to descending through an index named after the field, and a third time goes back to
    // ascending.
    module->SortBodyByColumn("TF008");
    EXPECT_EQ(body->IndexFieldNames(), "TF008");
    EXPECT_EQ(module->BodySortField, body->FieldByName("TF008"));
    module->SortBodyByColumn("TF008");
    EXPECT_EQ(body->IndexName(), "TF008");
    EXPECT_FALSE(TdmSingle::IsAscendingOrder(body));
    module->SortBodyByColumn("TF008");
    EXPECT_EQ(body->IndexFieldNames(), "TF008");
    // An empty column name gives up the title sort: the default order returns and the remembered
    // sort field is cleared.
    module->SortBodyByColumn({});
    EXPECT_EQ(body->IndexFieldNames(), "TF002");
    EXPECT_EQ(module->BodySortField, nullptr);
    form.BodySort = false;
    module->SortBodyByColumn("TF008");
    EXPECT_EQ(body->IndexFieldNames(), "TF002");

    struct Case {
        const char* Initial;
        const char* IndexName;
        const char* IndexFieldNames;
    };
    // The index has to exist before the first case below restores the order by its name.
    body->AddIndex("byAccount", "TF007");
    // The text before "=" decides which property is set, and the other one must be empty
    // afterwards. An initial order of "" falls back to BodyDefaultOrder, here TF002.
    for (const Case& c :
         {Case{"IndexName=byAccount", "byAccount", ""},
          Case{"IndexFieldNames=TF003;TF002", "", "TF003;TF002"}, Case{"", "", "TF002"}}) {
        module->BodyInitialOrder = c.Initial;
        // Set anew for each case, so that the null below shows the restore clearing it.
        module->BodySortField = body->FieldByName("TF008");
        EXPECT_TRUE(module->RestoreBodyOrder());
        EXPECT_EQ(body->IndexName(), c.IndexName) << c.Initial;
        EXPECT_EQ(body->IndexFieldNames(), c.IndexFieldNames) << c.Initial;
        EXPECT_EQ(module->BodySortField, nullptr);
    }
}

// ---- Base-data rights of the body ------------------------------------------------------------

class DoubleDataModuleRightsTest : public DoubleDataModuleTest {
protected:
    DoubleDataModuleRightsTest() {
        // The host's message table answers with the code and the place of the argument.
        manager->On("GetMessage", [](std::vector<Variant>& args) {
            // The second argument is the message code. The reply "200572|%s" makes the code and
            // the inserted text both visible in the message shown, for example "200572| " when the
            // text is empty.
            return Variant(platform::VarToStr(args[1]) + "|%s");
        });
        brokers->WorkManager = AsVariant(manager);
    }
    ~DoubleDataModuleRightsTest() override {
        // This destructor runs before the fixture's own, so the recorded calls and the brokers'
        // reference are let go while the brokers still exist.
        manager->ClearCalls();
        limits->ClearCalls();
        brokers->WorkManager.Clear();
    }
    // The application server answers the base-data check with Answer.
    void ServerPermits(const Variant& answer) {
        // The answer is captured by value, so it stays valid after the caller's Variant is gone.
        limits->On("GetBaseLimitedRecs", [answer](std::vector<Variant>&) { return answer; });
        // Replaces the seeded server the module logged in to. The tests therefore call this after
        // OpenAt, which still needs the real login and data.
        module->AppServer = AsVariant(limits);
    }
    static Variant Permitted(int count, const std::vector<String>& keys) {
        // The reply is a pair: the number of permitted lines, and an array with their key texts. A
        // negative number stands for a server that sets no limits.
        std::vector<Variant> texts(keys.begin(), keys.end());
        return platform::VarArrayOf({Variant(count), platform::VarArrayOf(texts)});
    }

    std::shared_ptr<TRecordingService> manager = std::make_shared<TRecordingService>();
    std::shared_ptr<TRecordingService> limits = std::make_shared<TRecordingService>();
};

TEST_F(DoubleDataModuleRightsTest, TheServerOfTheSeedPermitsEveryLine) {
    OpenAt("DP01");
    EXPECT_TRUE(module->CanModify());
    EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(DoubleDataModuleRightsTest, LinesTheServerDoesNotPermitRefuseTheChange) {
    // A key text joins the body's keys with "-", the report's key being padded to the six
    // characters of its field.
    const std::vector<String> all = {"DP01  -0010", "DP01  -0020", "DP01  -0030", "DP01  -0040",
                                     "DP01  -0050", "DP01  -0060", "DP01  -0070"};
    struct Case {
        const char* Name;
        Variant Answer;
        bool Allowed;
        const char* Message;  // the message shown, empty for none
        const char* StandsOn; // the line the body stands on afterwards
    };
    // Seven permitted of seven lines pass. With two permitted, five are refused: the message lists
    // four of them and "..." for the rest, and the body moves to the first refused line, 0030.
    // With none permitted there is no list and the body stays where it was. The lower-case "dp01"
    // still counts as a match, and a count of -1 or an empty answer allows the change.
    const std::vector<Case> cases = {
        {"every line", Permitted(7, all), true, "", "0020"},
        {"no line", Permitted(0, {}), false, "200572| ", "0020"},
        {"two lines", Permitted(2, {"dp01  -0010", "DP01  -0020"}), false,
         "200573|\r\n\r\nDP01  -0030\r\nDP01  -0040\r\nDP01  -0050\r\nDP01  -0060\r\n... ", "0030"},
        {"six lines",
         Permitted(6, {"DP01  -0010", "DP01  -0020", "DP01  -0030", "DP01  -0040", "DP01  -0050",
                       "DP01  -0070"}),
         false, "200573|\r\n\r\nDP01  -0060 ", "0060"},
        {"a server without limits", Permitted(-1, {}), true, "", "0020"},
        {"no answer", Variant(), true, "", "0020"},
    };
    OpenAt("DP01");
    for (const Case& c : cases) {
        ServerPermits(c.Answer);
        // Each case starts on 0020, a line that is never the first one listed as refused, so
        // staying put and moving to a refused line can be told apart.
        ASSERT_TRUE(Lines()->Locate("TF002", Variant("0020")));
        const std::size_t shown = dialogs_.Shown().size();
        // An answer is queued only for the cases that show a message, one for each box.
        if (*c.Message)
            dialogs_.Answer(platform::mrOk);
        EXPECT_EQ(module->CanModify(), c.Allowed) << c.Name;
        ASSERT_EQ(dialogs_.Shown().size(), shown + (*c.Message ? 1 : 0)) << c.Name;
        if (*c.Message) {
            EXPECT_EQ(dialogs_.Shown().back().Message, c.Message) << c.Name;
        }
        EXPECT_EQ(Text(Lines(), "TF002"), c.StandsOn) << c.Name;
    }
    // The server is asked for the lines under the head, with their number.
    const auto calls = limits->CallsOf("GetBaseLimitedRecs");
    ASSERT_FALSE(calls.empty());
    // The arguments are the prefix of the definition, the condition that selects the head's lines,
    // and the number of lines on the client, seven for DP01.
    EXPECT_EQ(Shape(platform::VarArrayOf(calls[0].Args)), R"(["D11_", "ACTTF.TF001='DP01'", 7])");
}

TEST_F(DoubleDataModuleRightsTest, AServerThatCannotAnswerDoesNotStopTheUser) {
    OpenAt("DP01");
    // The call itself fails, unlike the empty answer above. The change is still allowed, and the
    // failure leaves its trace in the alert log named after the program.
    limits->Fails("GetBaseLimitedRecs");
    module->AppServer = AsVariant(limits);
    EXPECT_TRUE(module->CanModify());
    EXPECT_NE(AlertLogText("KOVI27").find("BaseCD-876("), String::npos);
    // A head without lines asks nothing.
    limits->ClearCalls();
    form.Mode = 2;
    // The new head has no lines, so the check must finish without a call to the server; the
    // recorded calls were cleared just before to show it.
    Header()->Append();
    EXPECT_TRUE(module->CanModify());
    EXPECT_TRUE(limits->Calls().empty());
}

// A document of three levels in memory: heads, their lines, and the lines' own details.
class TdmThreeLevels : public TdmDouble {
    KOVI_CLASS(TdmThreeLevels, TdmDouble)

public:
    explicit TdmThreeLevels(platform::TComponent* owner) : TdmDouble(owner) {
        cdsMain->CreateField<platform::TStringField>("TE001", 6);
        cdsBody1->SetDataSetField(cdsMain->CreateField<platform::TDataSetField>("qryBody"));
        cdsBody1->CreateField<platform::TStringField>("TF001", 6);
        cdsBody1->CreateField<platform::TStringField>("TF002", 4);
        // The details are nested in the lines as the lines are in the head, so the cursor of
        // cdsBody1 decides which details are seen. The check has to walk the lines to reach them
        // all.
        cdsDetail->SetDataSetField(cdsBody1->CreateField<platform::TDataSetField>("qryDetail"));
        cdsDetail->CreateField<platform::TStringField>("TG001", 6);
        cdsDetail->CreateField<platform::TStringField>("TG002", 4);
        cdsDetail->CreateField<platform::TStringField>("TG003", 4);
        // In memory: no audit stamps and no numbering by the server's definitions.
        cdsBody1->OnNewRecord = nullptr;
    }
    platform::TClientDataSet* cdsDetail = platform::NewComponent<platform::TClientDataSet>(this);
    static void DescribeClass(platform::TClassBuilder<TdmThreeLevels>&) {}
};

TEST_F(DoubleDataModuleRightsTest, TheBodysOwnDetailIsCheckedUnderEveryLine) {
    // This document never logs in, so the key and table definitions that the check builds its
    // conditions from are put into the server data by hand.
    brokers->SetServerData("D11_KEY", "TF001,TF002");
    brokers->SetServerData("D11_TABLE", "ACTTF");
    brokers->SetServerData("F11_KEY", "TG001,TG002,TG003");
    auto* document = platform::NewComponent<TdmThreeLevels>(&form);
    document->SetBrokers(brokers);
    document->SetKeyFields("TE001");
    limits->Returns("GetRecCount", 1);
    document->AppServer = AsVariant(limits);
    // Creating the head's data set in memory comes first; the two nested sets are opened on top of
    // it, from the outside in.
    document->cdsMain->CreateDataSet();
    document->cdsBody1->Open();
    document->cdsDetail->Open();
    document->cdsMain->Append();
    document->cdsMain->FieldByName("TE001")->SetAsString("R1");
    for (const char* line : {"0010", "0020", "0030"}) {
        document->cdsBody1->Append();
        document->cdsBody1->FieldByName("TF001")->SetAsString("R1");
        document->cdsBody1->FieldByName("TF002")->SetAsString(line);
        // The line is posted before its details are appended. The body still stands on it, so the
        // details land under this line.
        document->cdsBody1->Post();
        for (const char* detail : {"1", "2"}) {
            document->cdsDetail->Append();
            document->cdsDetail->FieldByName("TG001")->SetAsString("R1");
            document->cdsDetail->FieldByName("TG002")->SetAsString(line);
            document->cdsDetail->FieldByName("TG003")->SetAsString(detail);
            document->cdsDetail->Post();
        }
    }
    document->cdsMain->Post();
    // Every line is permitted; the details of line 0020 are not.
    limits->On("GetBaseLimitedRecs", [](std::vector<Variant>& args) {
        const String condition = platform::VarToStr(args[1]);
        if (platform::VarToStr(args[0]) == "F11_" && condition.find("'0020'") != String::npos)
            return Permitted(0, {});
        return Variant(platform::VarArrayOf({Variant(-1)}));
    });
    // The check moves through the lines and stops at 0020; starting on 0030 shows that it returns
    // to the line the user was on.
    ASSERT_TRUE(document->cdsBody1->Locate("TF002", Variant("0030")));
    dialogs_.Answer(platform::mrOk);
    EXPECT_FALSE(document->CanModify());
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(dialogs_.Shown()[0].Message, "200574| ");
    EXPECT_EQ(document->cdsBody1->FieldByName("TF002")->AsString(), "0030")
        << "the body is back on its line";
    // The lines, then the details under each line up to the refused one.
    std::vector<String> asked;
    for (const auto& call : limits->CallsOf("GetBaseLimitedRecs"))
        asked.push_back(platform::VarToStr(call.Args[0]) + " " + platform::VarToStr(call.Args[1]));
    EXPECT_EQ(asked, (std::vector<String>{"D11_ ACTTF.TF001='R1'",
                                          "F11_ ACTTF.TG001='R1' and ACTTF.TG002='0010'",
                                          "F11_ ACTTF.TG001='R1' and ACTTF.TG002='0020'"}));
    // Without an F11 definition the details are not asked about.
    brokers->SetServerData("F11_KEY", "");
    limits->ClearCalls();
    EXPECT_TRUE(document->CanModify());
    // The one call left is the request for the lines themselves.
    EXPECT_EQ(limits->CallsOf("GetBaseLimitedRecs").size(), 1u);
}

// ---- Record counts ---------------------------------------------------------------------------

TEST_F(DoubleDataModuleTest, TheStatusBarShowsTheCountsOfThePagesTheUserSees) {
    platform::Application->Initialize();
    form.Status = platform::NewComponent<platform::TStatusBar>(&form);
    // The module writes its caption into panel 2 and the position into panel 3, so four panels
    // must exist.
    for (int i = 0; i < 4; ++i)
        form.Status->Panels()->Add();
    auto panel = [this](int index) {
        return form.Status->Panels()->ItemAs<platform::TStatusPanel>(index)->Text();
    };
    LogIn();
    form.BrowsePageShown = true;
    // The panels are renewed when the cursor moves, so the flag set above shows only after this
    // step. The first report becomes the second: "2/" and the module's total.
    Header()->Next();
    EXPECT_EQ(panel(2), "单头笔数");
    EXPECT_EQ(panel(3), "2/" + std::to_string(module->RecordTotal));
    form.BrowsePageShown = false;
    form.BodyVisible = true;
    // The text is looked up under "class/key". Without such an entry the module's built-in caption
    // is used, as for the head's count above.
    form.LanguageTexts["TdmDouble/sBodyRecCount"] = "Lines";
    // Moving the head puts the body on its first line, so the position starts again at 1.
    Header()->Locate("TE001", Variant("DP01"));
    EXPECT_EQ(panel(2), "Lines");
    EXPECT_EQ(panel(3), "1/" + std::to_string(Lines()->RecordCount()));
    Lines()->Next();
    EXPECT_EQ(panel(3), "2/" + std::to_string(Lines()->RecordCount()));
    // A head without lines shows none.
    form.Mode = 2;
    Header()->Append();
    EXPECT_EQ(panel(3), "0/0");
    Header()->Cancel();
    // A new line puts the body grid on its first column after the fixed ones.
    form.Grid = platform::NewComponent<platform::TwwDBGrid>(&form);
    form.Grid->SetDataSource(module->dsBody1);
    // Columns count from zero: with one fixed column, index 1 is the first the user can enter, and
    // the selection must jump there from 3.
    form.Grid->SetFixedCols(1);
    form.Grid->SetSelectedIndex(3);
    ASSERT_EQ(form.Grid->SelectedIndex(), 3);
    // Without this the Append below would be refused and the grid's selection would stay at 3.
    Header()->Edit();
    Lines()->Append();
    EXPECT_EQ(form.Grid->SelectedIndex(), 1);
    Lines()->Cancel();
    Header()->Cancel();
    // Every change of the body data shows the form's summary.
    const int summaries = form.Summaries;
    // Moving to another line is enough to renew the summary; no value has to change.
    Lines()->Next();
    EXPECT_GT(form.Summaries, summaries);
}

} // namespace
