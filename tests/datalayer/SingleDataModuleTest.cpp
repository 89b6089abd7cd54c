// The single-table data module on the stand-in application server: defaults of new records and
// the audit stamps, key values and conditions, the selection column, title sorts, colours and
// rows the server refused.
#include "DataModuleFixture.h"
#include "datalayer/MT_Doc.h"
#include "datalayer/SingleCD.h"
#include "platform/grids/DBCombos.h"
#include "platform/ui/Application.h"

using namespace kovi;
using namespace kovi::test;

namespace {

// The single-table form as its data module sees it.
class TFakeSingleForm : public TFakeDocumentForm, public ISingleDocumentOwner {
    KOVI_CLASS(TFakeSingleForm, TFakeDocumentForm)

public:
    explicit TFakeSingleForm(platform::TComponent* owner = nullptr) : TFakeDocumentForm(owner) {}

    // Rules as (target, definition, related field names).
    std::vector<std::tuple<String, String, std::vector<String>>> Rules;
    // While this is null, the related fields of the rules keep their names but have no field
    // behind them.
    TDataSet* RulesDataSet = nullptr;
    // Owned here and only lent out by FetchedSettingsDocument; null stands for a form without
    // settings.
    std::unique_ptr<TMT_Doc> Settings;
    String CodePage = "936";
    bool SortEnabled = true;
    bool ConditionPending = false;
    bool Colors = false;
    bool ColorRestoreFails = false;
    int ColorRestores = 0;
    int ColorReopens = 0;
    int ColorRequeries = 0;

    // Ignores its arguments and builds a new set of rules on each call, which then belongs to the
    // caller. Changes to Rules therefore take effect at the next load.
    std::unique_ptr<TUDFFields> LoadUDFRules(const String&, const String&, const String&) override {
        return MakeRules(Rules, RulesDataSet);
    }

    static std::unique_ptr<TUDFFields>
    MakeRules(const std::vector<std::tuple<String, String, std::vector<String>>>& rules,
              const TDataSet* dataSet) {
        // Static, so that a test can also build rules without giving them to the form. The order
        // of the list is kept, both for the rules and for their related names, since the tests
        // check the order of the values sent.
        auto made = std::make_unique<TUDFFields>();
        for (const auto& [target, definition, related] : rules) {
            TUDFField* rule = made->Add();
            rule->FieldName = target;
            rule->DefineID = definition;
            for (const String& name : related) {
                TUDFRelatedField* item = rule->RelatedFields().Add();
                item->FieldName = name;
                // Null in two cases: no data set was given, or the data set has no field of that
                // name.
                item->Field = dataSet ? dataSet->FindField(name) : nullptr;
            }
        }
        return made;
    }
    TMT_Doc* FetchedSettingsDocument() const override { return Settings.get(); }
    String InterfaceCodePage() const override { return CodePage; }
    bool TitleSortEnabled() const override { return SortEnabled; }
    bool HostConditionPending() const override { return ConditionPending; }
    bool ColorManagementOn() const override { return Colors; }
    void RestoreHeadControlColors() override {
        // Counted before the throw, so a failing attempt still shows in the counter.
        ++ColorRestores;
        if (ColorRestoreFails)
            throw platform::EInvalidOperation("no colours");
    }
    void OpenHeadColorSet() override { ++ColorReopens; }
    void RequeryHeadColorForCurrent() override { ++ColorRequeries; }
    String GetProgramID() const override { return "KOVI27"; }

    static void DescribeClass(platform::TClassBuilder<TFakeSingleForm>&) {}
};

// As the program's data module names the head's provider.
class TdmSingleDocument : public TdmSingle {
    KOVI_CLASS(TdmSingleDocument, TdmSingle)

public:
    explicit TdmSingleDocument(platform::TComponent* owner) : TdmSingle(owner) {
        // The server and provider names are set in the constructor, so they are in place before a
        // test logs in and opens the head.
        MIDAS->SetServerName("MxlT52S.Class1");
        cdsMain->SetProviderName("pvdMain");
    }
    static void DescribeClass(platform::TClassBuilder<TdmSingleDocument>&) {}
};

// Runs the data module against a fake form and, where CounterAnswers is called, against recorded
// host services. Tests that need no user-defined values skip that call and work without those
// services. Where it is used, it precedes LogIn, so the services are attached before the head
// opens.
class SingleDataModuleTest : public DataModuleFixture<TdmSingleDocument, TFakeSingleForm> {
protected:
    // Names in row 0, values in row 1, as the host passes them.
    static Variant HostValues(const std::vector<std::pair<String, Variant>>& pairs) {
        return platform::VarNameValueArray(pairs);
    }

    // The host's counter service answers QueryUDFData with the text of each definition.
    void CounterAnswers(std::map<String, String> answers) {
        // The answers are captured by value, because the handler is called long after this method
        // has returned. The first item of the second argument is the definition to look up.
        counter->On("GETCOUNTER", [answers](std::vector<Variant>& args) -> Variant {
            const Variant& params = args[1];
            const auto found = answers.find(platform::VarToStr(params[0]));
            // A definition without an entry gives an empty answer, which is how a test plays a
            // rule without a value; D9 below is one.
            if (found == answers.end())
                return {};
            // A found text is wrapped as a table of one row and one column.
            return platform::VarArrayOf({platform::VarArrayOf({Variant(found->second)})});
        });
        // These answers have to be scripted before AttachServices below, which works through the
        // manager.
        manager->Returns("Com_Validator", AsVariant(validator))
            .Returns("Com_F2Window", AsVariant(f2Window))
            .Returns("Com_Counter", AsVariant(counter))
            .Returns("ProductID", 7)
            .Returns("GetMessage", "UDF: %s");
        validator->Writable("ProductID").Writable("BaseLimited").Returns("CheckValue", false);
        brokers->WorkManager = AsVariant(manager);
        // A failed ASSERT leaves only this helper; the test that called it runs on.
        ASSERT_TRUE(brokers->AttachServices());
    }
    // Runs before the members and the base fixture are destroyed, so the services and the brokers
    // can still be used here. The recorded calls hold their argument values; clearing them and the
    // manager link lets go of these references first.
    ~SingleDataModuleTest() override {
        for (const auto& service : {manager, validator, f2Window, counter})
            service->ClearCalls();
        brokers->WorkManager.Clear();
    }

    std::shared_ptr<TRecordingService> manager = std::make_shared<TRecordingService>();
    std::shared_ptr<TRecordingService> validator = std::make_shared<TRecordingService>();
    std::shared_ptr<TRecordingService> f2Window = std::make_shared<TRecordingService>();
    std::shared_ptr<TRecordingService> counter = std::make_shared<TRecordingService>();
};

// ---- New records -----------------------------------------------------------------------------

TEST_F(SingleDataModuleTest, HostValuesFillANewRecordButNeverItsAuditFields) {
    LogIn();
    // Eight values are passed and two arrive, TE002 and TE004. NOSUCH is no field of the head and
    // is skipped without an error; the others are audit fields. The lower-case creator checks that
    // the spelling of a name gives no way round that rule.
    module->ExternalValues = HostValues({{"TE002", Variant("passed name")},
                                         {"NOSUCH", Variant("x")},
                                         {"TE004", Variant("passed remark")},
                                         {"COMPANY", Variant("OTHER")},
                                         {"creator", Variant("FORGED")},
                                         {"USR_GROUP", Variant("G9")},
                                         {"CREATE_DATE", Variant("19990101")},
                                         {"FLAG", Variant(5)}});
    // The passed values are taken over while the record is created, so they must be set before
    // this.
    module->cdsMain->Append();
    const TDataSet* head = module->cdsMain;
    EXPECT_EQ(Text(head, "TE002"), "passed name");
    EXPECT_EQ(Text(head, "TE004"), "passed remark");
    EXPECT_EQ(Text(head, "COMPANY"), "DEMO");
    EXPECT_EQ(Text(head, "CREATOR"), "ADMIN");
    EXPECT_EQ(Text(head, "USR_GROUP"), brokers->UserGroup);
    EXPECT_EQ(Text(head, "CREATE_DATE"), ServerToday);
    // The host's 5 is dropped and the new record keeps its -1.
    EXPECT_EQ(Text(head, "FLAG"), "-1");
}

TEST_F(SingleDataModuleTest, SettingsDefaultsFillANewRecordButNeverItsAuditFields) {
    // The combo boxes the settings name are controls.
    platform::Application->Initialize();
    LogIn();
    // Each Component ID equals the name of a combo box created below, and the combo's data field
    // is the field to be filled. cboTE004 thus brings its text to TE004, while the text for
    // CREATOR must not arrive.
    form.Settings = TMT_Doc::CreateFromXML(
        "<MT_User><Components><Component ID=\"cboTE004\"><DefaultText>set remark</DefaultText>"
        "</Component><Component ID=\"cboCREATOR\"><DefaultText>FORGED</DefaultText>"
        "</Component></Components></MT_User>");
    for (const char* field : {"TE004", "CREATOR"}) {
        auto* combo = platform::NewComponent<platform::TwwDBComboBox>(&form);
        combo->SetName(String("cbo") + field);
        combo->SetLeft(10);
        // The combo is bound to the module's own data source, which ties its data field to the
        // head.
        combo->SetDataSource(module->dsMain);
        combo->SetDataField(field);
    }
    module->cdsMain->Append();
    EXPECT_EQ(Text(module->cdsMain, "TE004"), "set remark");
    EXPECT_EQ(Text(module->cdsMain, "CREATOR"), "ADMIN");
}

TEST_F(SingleDataModuleTest, HostValuesThatAreNoTableOfNamesAndValuesAreRefused) {
    LogIn();
    // A flat list of two items; the accepted form has the names in row 0 and the values in row 1.
    module->ExternalValues = platform::VarArrayOf({Variant("TE002"), Variant("x")});
    EXPECT_THROW(module->cdsMain->Append(), platform::EDatabaseError);
    // The refused append must not leave a half-made record behind in insert state.
    EXPECT_EQ(module->cdsMain->State(), platform::TDataSetState::dsBrowse);
}

TEST_F(SingleDataModuleTest, UserDefinedValuesReportOnlyTheFirstMismatchAndNeverSetAuditFields) {
    CounterAnswers(
        {{"D1", "from rule"}, {"D2", "not a number"}, {"D3", "nor this"}, {"D4", "FORGED"}});
    LogIn();
    // One rule for each outcome: D1 fits, D2 and D3 answer texts that do not fit their targets, D4
    // aims at an audit field and D9 has no answer.
    const auto rules = TFakeSingleForm::MakeRules({{"UDF01", "D1", {"TE002", "NOSUCH"}},
                                                   {"UDF51", "D2", {}},
                                                   {"UDF52", "D3", {}},
                                                   {"CREATOR", "D4", {}},
                                                   {"UDF02", "D9", {}}},
                                                  module->cdsMain);
    module->cdsMain->Append();
    // Typed before the rules run, because the first rule sends the current text of TE002.
    module->cdsMain->FieldByName("TE002")->SetAsString("typed");
    // Drops what was recorded up to here, so the five calls counted below belong to
    // AssignUDFValues alone.
    counter->ClearCalls();
    dialogs_.Answer(platform::mrOk);
    module->AssignUDFValues(module->cdsMain, *rules);
    const TDataSet* head = module->cdsMain;
    EXPECT_EQ(Text(head, "UDF01"), "from rule");
    EXPECT_EQ(Text(head, "CREATOR"), "ADMIN");
    // The related texts travel in the rule's order; a missing field sends the empty text.
    const auto calls = counter->CallsOf("GETCOUNTER");
    // Five rules make five queries. The one for CREATOR is asked as well, although its value is
    // not written, and a mismatch does not stop the rules after it.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(Shape(calls[0].Args[1]), R"(["D1", "", "DEMO", "N", ["typed", ""]])");
    // UDF51 and UDF52 both fail to take their values, yet only the first of them is reported.
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_NE(dialogs_.Shown()[0].Message.find("UDF51"), String::npos);
}

TEST_F(SingleDataModuleTest, ANewRecordTakesTheFormsUserDefinedValues) {
    CounterAnswers({{"D1", "from rule"}, {"D5", "7"}});
    LogIn();
    // Set before Append, which applies the form's rules by itself; AssignUDFValues is not called
    // here. The 7 for FLAG is a proper number, so it is kept out because FLAG is protected and not
    // because it does not fit.
    form.Rules = {{"UDF01", "D1", {}}, {"FLAG", "D5", {}}, {"CREATOR", "D1", {}}};
    module->cdsMain->Append();
    EXPECT_EQ(Text(module->cdsMain, "UDF01"), "from rule");
    EXPECT_EQ(Text(module->cdsMain, "FLAG"), "-1");
    EXPECT_EQ(Text(module->cdsMain, "CREATOR"), "ADMIN");
}

// ---- Keys ------------------------------------------------------------------------------------

TEST_F(SingleDataModuleTest, KeyConditionQuotesTextsAndAnswersOnlyWhileBrowsing) {
    LogIn();
    module->SetKeyFields("TE001,TE002,NOSUCH");
    // The names are only counted here, not looked up: NOSUCH makes the third.
    EXPECT_EQ(module->KeyCount, 3);
    Head("BS01");
    module->cdsMain->Edit();
    module->cdsMain->FieldByName("TE002")->SetAsString("O'Neil");
    String condition = "stale";
    // Refused during an edit, and the caller's text is emptied, so an old condition cannot be used
    // by mistake.
    EXPECT_FALSE(module->GetKeyCondition(condition));
    EXPECT_EQ(condition, "");
    module->cdsMain->Post();
    ASSERT_TRUE(module->GetKeyCondition(condition));
    // The quote in O'Neil is doubled to keep the text one SQL literal. NOSUCH adds no part to the
    // condition.
    EXPECT_EQ(condition, "ACTTE.TE001 = 'BS01' and ACTTE.TE002 = 'O''Neil'");
    // Without a table name the fields stand without a prefix. FLAG is compared as a number, so its
    // value has no quotes.
    module->TableName = "";
    module->SetKeyFields("TE001,FLAG");
    ASSERT_TRUE(module->GetKeyCondition(condition));
    EXPECT_EQ(condition, "TE001 = 'BS01' and FLAG = 1");
}

TEST_F(SingleDataModuleTest, TenKeyFieldsAreKeptAndAnEleventhIsRefused) {
    LogIn();
    const String ten =
        "TE001,TE002,TE003,TE004,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,MODIFIER,FLAG";
    module->SetKeyFields(ten);
    EXPECT_EQ(module->KeyCount, 10);
    Head("BS01");
    module->StoreKeyValues();
    // KeyValues counts from 1: with these ten fields entry 1 is TE001 and entry 10 is FLAG.
    EXPECT_EQ(module->KeyValues[1].AsString(), "BS01");
    EXPECT_EQ(module->KeyValues[10].AsString(), StoredHeadFlag("BS01"));
    // An eleventh name throws before anything is changed, so the earlier list and its count remain
    // in force.
    EXPECT_THROW(module->SetKeyFields(ten + ",MODI_DATE"), platform::EDatabaseError);
    EXPECT_EQ(module->KeyFields, ten);
    EXPECT_EQ(module->KeyCount, 10);
    // A key the head lacks is no value to keep.
    module->SetKeyFields("TE001,NOSUCH");
    // SetKeyFields accepts the unknown name; only storing the values needs the field and throws.
    EXPECT_THROW(module->StoreKeyValues(), platform::EDatabaseError);
}

// ---- Selection column ------------------------------------------------------------------------

TEST_F(SingleDataModuleTest, TheSelectionColumnComesFirstBesideThePacketsFieldsAndIsKept) {
    LogIn();
    TField* selected = module->cdsMain->FieldByName("MultiSelected");
    // The module keeps its own pointer to the column, which must be the very field that the data
    // set finds by name.
    EXPECT_EQ(selected, module->MultiSelectedField);
    EXPECT_EQ(selected->Index(), 0);
    EXPECT_FALSE(selected->Visible());
    // A row that has not been selected shows N, the second of the two check box values tested
    // below.
    EXPECT_EQ(selected->DisplayText(), "N");
    EXPECT_NE(module->cdsMain->FindField("TE001"), nullptr);
    module->SetMultiSelectVisible(true);
    // Closing and reopening must give back the same field object, or MultiSelectedField would
    // point to a field no longer in use. The visibility set just before must survive as well.
    module->cdsMain->Close();
    module->cdsMain->Open();
    EXPECT_EQ(module->cdsMain->FieldByName("MultiSelected"), selected);
    EXPECT_TRUE(selected->Visible());
    ASSERT_NE(module->cdsMain->FindField("qryBody"), nullptr);
    // The one field more than there are definitions is the selection column, which does not come
    // from the packet.
    EXPECT_EQ(module->cdsMain->FieldCount(), module->cdsMain->FieldDefs().Count() + 1);
    platform::TwwControlType type;
    ASSERT_TRUE(module->cdsMain->FindControlType("MultiSelected", type));
    EXPECT_EQ(type.Kind, "CheckBox");
    // Y is the value of a ticked box and N that of an empty one.
    EXPECT_EQ(type.Parameters, "Y;N");
}

TEST_F(SingleDataModuleTest, TheSelectionColumnIsLabelledInTheInterfaceLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"936", "选定"}, {"950", "选定"}, {"437", "Selected"}};
    for (const auto& [codePage, label] : cases) {
        // The code page must be set before the login below, because the column gets its label no
        // later than that. A new module for each case keeps the label of the previous one out.
        form.CodePage = codePage;
        TdmSingleDocument fresh(&form);
        fresh.SetBrokers(brokers);
        ASSERT_TRUE(fresh.Login());
        EXPECT_EQ(fresh.cdsMain->FieldByName("MultiSelected")->DisplayLabel(), label) << codePage;
        // Closes this module's connection before the module goes out of scope and the next case
        // logs in.
        fresh.MIDAS->Close();
    }
}

// ---- Title sorts -----------------------------------------------------------------------------

std::vector<String> HeadKeys(TDataSet* head) {
    // Collects the keys in the order the data set currently has, so the result shows the effect of
    // a sort. The cursor is moved and ends behind the last row.
    std::vector<String> keys;
    for (head->First(); !head->Eof(); head->Next())
        keys.push_back(head->FieldByName("TE001")->AsString());
    return keys;
}

TEST_F(SingleDataModuleTest, TitleClicksSortAscendingDescendingAscendingAndAResetRestores) {
    LogIn();
    // This is the order that a reset goes back to. It is also the second column clicked below, so
    // after the reset the null HeadSortField tells the two states apart.
    module->HeadDefaultOrder = "TE002";
    module->SortByColumn("TE001");
    const std::vector<String> ascending = HeadKeys(module->cdsMain);
    // Checked first, because an empty or single-row list would pass as sorted in both directions.
    ASSERT_EQ(ascending.size(), 3u);
    EXPECT_TRUE(std::ranges::is_sorted(ascending));
    EXPECT_TRUE(TdmSingle::IsAscendingOrder(module->cdsMain));
    module->SortByColumn("TE001");
    EXPECT_FALSE(TdmSingle::IsAscendingOrder(module->cdsMain));
    // The descending order must be the exact reverse of the ascending one.
    EXPECT_EQ(HeadKeys(module->cdsMain), std::vector<String>(ascending.rbegin(), ascending.rend()));
    module->SortByColumn("TE001");
    EXPECT_EQ(HeadKeys(module->cdsMain), ascending);
    // Another column starts ascending again.
    module->SortByColumn("TE001");
    module->SortByColumn("TE002");
    EXPECT_EQ(module->cdsMain->IndexFieldNames(), "TE002");
    EXPECT_EQ(module->HeadSortField, module->cdsMain->FieldByName("TE002"));
    // An empty name is the reset: it forgets the sorted column and brings the default order back.
    module->SortByColumn("");
    EXPECT_EQ(module->HeadSortField, nullptr);
    EXPECT_EQ(module->cdsMain->IndexFieldNames(), "TE002");
    // An unknown name throws, unlike the refusals in the next test, which leave the sort alone
    // without an error.
    EXPECT_THROW(module->SortByColumn("NOSUCH"), platform::EDatabaseError);
}

TEST_F(SingleDataModuleTest, TitleClicksAreRefusedWhileEditingAndOnUnsortableFields) {
    LogIn();
    // Sorting would move the cursor away from the record being edited, so the click has no effect
    // until the edit is over.
    module->cdsMain->Edit();
    module->SortByColumn("TE001");
    EXPECT_EQ(module->HeadSortField, nullptr);
    module->cdsMain->Cancel();
    // Back in browse state, these two are refused because of the fields themselves.
    module->SortByColumn("qryBody");
    module->SortByColumn("MultiSelected");
    EXPECT_EQ(module->HeadSortField, nullptr);
    // TE001 can be sorted, as the test above shows, so this refusal comes from the form's switch
    // alone.
    form.SortEnabled = false;
    module->SortByColumn("TE001");
    EXPECT_EQ(module->HeadSortField, nullptr);
}

// ---- Colours and refused rows ----------------------------------------------------------------

TEST_F(SingleDataModuleTest, ScrollingRefreshesColoursUnlessAHostConditionWaitsAndNeverFails) {
    form.Colors = true;
    LogIn();
    // Opening the head already restores colours, so the scrolls are measured from this count and
    // not from zero.
    const int afterOpen = form.ColorRestores;
    EXPECT_GT(afterOpen, 0);
    // From here on each restore throws. The scroll must still succeed, and the attempt is counted
    // all the same.
    form.ColorRestoreFails = true;
    module->cdsMain->Next();
    EXPECT_EQ(form.ColorRestores, afterOpen + 1);
    EXPECT_GT(form.RecordChanges, 1);
    form.ConditionPending = true;
    // While a host condition waits, the scroll leaves the colours alone and the count stays where
    // it was.
    module->cdsMain->Next();
    EXPECT_EQ(form.ColorRestores, afterOpen + 1);
}

TEST_F(SingleDataModuleTest, ASaveRefreshesTheColourRowsOfTheDocumentMode) {
    form.Colors = true;
    LogIn();
    ASSERT_TRUE(module->cdsMainColor->Active());
    // Indexed by mode - 1: mode 1 reopens the colour rows once, mode 2 asks again for the current
    // record once.
    const std::pair<int, int> reopensAndRequeries[] = {{1, 0}, {0, 1}};
    for (const int mode : {1, 2}) {
        form.Mode = mode;
        form.ColorReopens = form.ColorRequeries = 0;
        Head("BS01");
        module->cdsMain->Edit();
        // The mode is part of the text, so the second pass has a real change to save too.
        module->cdsMain->FieldByName("TE004")->SetAsString("saved in mode " + std::to_string(mode));
        // Taken after the edit, so that only restores caused by the save count as an increase.
        const int restores = form.ColorRestores;
        EXPECT_TRUE(module->ApplyDataSet(module->cdsMain));
        const auto& expected = reopensAndRequeries[mode - 1];
        EXPECT_EQ(form.ColorReopens, expected.first) << mode;
        EXPECT_EQ(form.ColorRequeries, expected.second) << mode;
        EXPECT_GT(form.ColorRestores, restores) << mode;
    }
}

TEST_F(SingleDataModuleTest, ARefusedRowIsShownAndLoggedAndItsChangeKeptForTheNextSave) {
    // Log files are written in the system code page; an ASCII text is found as it is.
    form.LanguageTexts["TdmSingle/sFailedSave"] = "Failed";
    LogIn();
    module->cdsMain->Append();
    // BS01 is already the key of a stored record, so the server refuses this second one.
    module->cdsMain->FieldByName("TE001")->SetAsString("BS01");
    module->cdsMain->Post();
    dialogs_.Answer(platform::mrOk);
    EXPECT_FALSE(module->ApplyDataSet(module->cdsMain));
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(dialogs_.Shown()[0].DialogType, platform::TMsgDlgType::mtError);
    // The refused record stays in the change log. Dropping it would lose the user's input; kept,
    // it can be corrected and saved again.
    EXPECT_EQ(module->cdsMain->ChangeCount(), 1);
    const String log = AlertLogText("KOVI27");
    EXPECT_NE(log.find("SingleFailedContext :"), String::npos) << log;
    EXPECT_NE(log.find("SingleFailedPreviousError :0"), String::npos) << log;
}

} // namespace
