// User-defined field rules: reading them from the rule query's rows, and computing their
// values through the host's counter service into the platform's real data set, with the
// change handlers of the related fields hooked as the forms hook them.
#include "HostFakes.h"
#include "datalayer/HostArrays.h"
#include "datalayer/LibUDF.h"
#include "platform/data/ClientDataSet.h"

#include <gmock/gmock.h>

using namespace kovi;
using namespace kovi::test;
using namespace platform;
using ::testing::ElementsAre;

namespace {

// Sets up one record in a real data set and a counter that computes definitions. Tests build rules
// with Rules, hook them with HookTriggers where a field change should start the work, and read
// from Computed what was asked and in which order.
class UDFRulesTest : public BrokersFixture {
protected:
    UDFRulesTest() {
        for (const char* name : {"TE002", "TE003", "UDF01", "UDF02", "UDF03"})
            dataSet->FieldDefs().Add(name, TFieldType::ftString, 20);
        // The one numeric field here, used where a text answer must fail to fit.
        dataSet->FieldDefs().Add("UDF51", TFieldType::ftFloat);
        dataSet->CreateDataSet();
        // Leaves the data set in insert state, so tests can write fields without calling Edit
        // first.
        dataSet->Append();
        Attach();
        HostMessage("%s");
        // The server's definitions: "JOIN" joins its values with "+", "ECHO" gives its first
        // value, "NONE" answers nothing.
        counter->On("GETCOUNTER", [this](std::vector<Variant>& args) -> Variant {
            const Variant& params = args[1];
            // The same service also runs the rule query. ruleRows is read at the time of the call,
            // so a test can set it after the fixture is built.
            if (VarToStr(args[0]) == "SimpleSql")
                return ruleRows;
            const String definition = VarToStr(params[0]);
            std::vector<String> values;
            // Item 4 holds the related values, in the order the rule names them.
            for (int i = 0; i < ItemCount(params[4]); ++i)
                values.push_back(VarToStr(params[4][i]));
            // No row at all means no value. The empty text that ECHO gives without values is an
            // answer and gets written.
            if (definition == "NONE")
                return VarArrayOf({});
            String text = definition == "ECHO" && !values.empty() ? values.front() : "";
            if (definition == "JOIN")
                for (std::size_t i = 0; i < values.size(); ++i)
                    text += (i == 0 ? "" : "+") + values[i];
            return VarArrayOf({VarArrayOf({text})});
        });
    }

    TField* Field(const char* name) const { return dataSet->FieldByName(name); }
    String Text(const char* name) const { return Field(name)->AsString(); }

    // Rules from rows of (target, definition, related names), resolved against the data set.
    std::unique_ptr<TUDFFields> Rules(std::vector<std::vector<String>> rows) {
        // Each row needs its three entries: target, definition and the related names, parted by
        // semicolons. An empty third entry makes a rule without related fields.
        std::vector<Variant> table;
        for (const auto& row : rows)
            table.push_back(VarArrayOf({row[0], row[1], row[2]}));
        return ReadUDFRules(VarArrayOf(std::move(table)),
                            [this](const String& name) { return dataSet->FindField(name); });
    }

    // The definitions the server computed, in order.
    std::vector<String> Computed() const {
        // Leaves out the SimpleSql calls, which fetch rules and compute nothing.
        std::vector<String> definitions;
        for (const auto& call : counter->CallsOf("GETCOUNTER"))
            if (VarToStr(call.Args[0]) == "QueryUDFData")
                definitions.push_back(VarToStr(call.Args[1][0]));
        return definitions;
    }

    // Hooks the related fields as the form does: every change recomputes through Calculator.
    void HookTriggers(TUDFFields& rules) {
        // The hook refers to the rules and does not own them, so they must outlive it or the
        // fields must be unhooked first. A value written to a target that is itself a related
        // field comes back through here, which is how chains run.
        HookUDFTriggers(rules, [this, &rules](TField* field) {
            calculator.FieldChanged(rules, field, *dataSet);
        });
    }

    Variant ruleRows;
    // Created before the constructor's body runs, which already adds the fields to it.
    TClientDataSet* dataSet = NewComponent<TClientDataSet>(&form);
    // The %s takes the display label of the field whose value does not fit.
    TUDFCalculator calculator{*brokers, "栏位(%s)不符"};
};

// ---- Reading --------------------------------------------------------------------------------

TEST_F(UDFRulesTest, RuleRowsBecomeRulesWithRelatedFieldsInOrder) {
    const auto rules = Rules({{"UDF01", "D1", "TE002;TE003"},
                              {"UDF02", "D2", ""},
                              {"UDF03", "D3", "TE003;OTHER.TF001"}});
    ASSERT_EQ(rules->Count(), 3);
    const TUDFField& first = *rules->GetItem(0);
    EXPECT_EQ(first.FieldName, "UDF01");
    EXPECT_EQ(first.DefineID, "D1");
    ASSERT_EQ(first.RelatedFields().Count(), 2);
    EXPECT_EQ(first.RelatedFields().GetItem(0)->FieldName, "TE002");
    // The rule refers to the data set's own field object, not to a copy, which is why FindByField
    // can compare pointers.
    EXPECT_EQ(first.RelatedFields().GetItem(0)->Field, Field("TE002"));
    EXPECT_EQ(first.RelatedFields().GetItem(1)->Field, Field("TE003"));
    EXPECT_EQ(rules->GetItem(1)->RelatedFields().Count(), 0);
    // A name the form cannot resolve keeps its name and no field.
    const TUDFRelatedField& unresolved = *rules->GetItem(2)->RelatedFields().GetItem(1);
    EXPECT_EQ(unresolved.FieldName, "OTHER.TF001");
    EXPECT_EQ(unresolved.Field, nullptr);

    // The first item referencing that very field answers; others and null answer none.
    const TUDFRelatedFields& related = first.RelatedFields();
    EXPECT_EQ(related.FindByField(Field("TE003")), related.GetItem(1));
    EXPECT_EQ(related.FindByField(Field("UDF02")), nullptr);
    EXPECT_EQ(related.FindByField(nullptr), nullptr);
    // This rule has an item whose field is null; looking for null must not find it.
    EXPECT_EQ(rules->GetItem(2)->RelatedFields().FindByField(nullptr), nullptr);
}

TEST_F(UDFRulesTest, AnAnswerOfAnotherShapeIsRefusedWithoutRules) {
    // No answer and an empty table both mean that there are no rules, which is no error. Nothing
    // has to be resolved, so the null resolver is enough.
    EXPECT_EQ(ReadUDFRules(Variant(), nullptr)->Count(), 0);
    EXPECT_EQ(ReadUDFRules(VarArrayOf({}), nullptr)->Count(), 0);
    // The refused shapes are a plain text, a flat row outside a table, a row of two columns, and a
    // two-dimensional array of one by three. The last has the right number of values but is not an
    // array of rows.
    for (const Variant& rows :
         {Variant("UDF01"), VarArrayOf({"UDF01", "D1", ""}),
          VarArrayOf({VarArrayOf({"UDF01", "D1"})}), VarArrayCreate({0, 0, 0, 2}, varVariant)}) {
        SCOPED_TRACE(Shape(rows));
        EXPECT_THROW(ReadUDFRules(rows, nullptr), EConvertError);
    }
}

TEST_F(UDFRulesTest, TheRuleQuerySelectsByKindAndQuotesItsValues) {
    // Has to be set before the load, whose query the fixture's counter answers with these rows.
    ruleRows = VarArrayOf({VarArrayOf({"UDF01", "D1", "TE002"})});
    const auto rules =
        LoadUDFRules(*brokers, "KO'VI27", "Z01", UDFRulesWithRelated,
                     [this](const String& name) { return dataSet->FindField(name); });
    ASSERT_EQ(rules->Count(), 1);
    EXPECT_EQ(rules->GetItem(0)->RelatedFields().GetItem(0)->Field, Field("TE002"));
    const auto call = counter->CallsOf("GETCOUNTER").at(0);
    EXPECT_EQ(VarToStr(call.Args[0]), "SimpleSql");
    // The kind used here selects rules whose TL012 is not empty, that is, those with related
    // fields. The quote in KO'VI27 arrives doubled.
    EXPECT_EQ(Shape(call.Args[1]),
              R"([" SELECT TL006,TL013,TL012 FROM $$ADMTK ADMTK  LEFT JOIN $$ADMTL ADMTL ON )"
              R"(TK001 = TL001 AND TL010 = 'Y'  WHERE  TL012 <> ''  AND TK003 = 'Y' AND TL005 = )"
              R"('Z01' AND TL003 = 'KO''VI27' ORDER BY TL011 ", "TL006,TL013,TL012", "KOVIDB", )"
              R"("N"])");

    struct TCase {
        const char* Kind;
        const char* Filter;
    };
    // N selects the rules without related fields. Other texts, the empty one and the lower-case y
    // among them, put no limit on the kind.
    for (const TCase& kind : {TCase{"N", " TL012 = '' "}, TCase{"ALL", " 1=1 "}, TCase{"", " 1=1 "},
                              TCase{"y", " 1=1 "}}) {
        SCOPED_TRACE(kind.Kind);
        const String query = UDFRulesQuery("KOVI27", "Z01D' OR '1'='1", kind.Kind);
        EXPECT_NE(query.find(String("WHERE ") + kind.Filter + " AND"), String::npos);
        // Each quote inside the value is doubled, so the whole text remains one literal in the
        // condition.
        EXPECT_NE(query.find("TL005 = 'Z01D'' OR ''1''=''1' AND"), String::npos);
    }
}

TEST_F(UDFRulesTest, HookingKeepsTheFieldsPreviousHandler) {
    int previousCalls = 0;
    Field("TE002")->OnChange = [&previousCalls](TField*) {
        ++previousCalls;
    };
    // The copy is taken before hooking, because the field's own handler is replaced there.
    const TFieldNotifyEvent previous = Field("TE002")->OnChange;
    const auto rules = Rules({{"UDF01", "JOIN", "TE002;OTHER"}, {"UDF02", "ECHO", "TE002"}});
    HookTriggers(*rules);
    const TUDFRelatedFields& related = rules->GetItem(0)->RelatedFields();
    EXPECT_EQ(related.GetItem(0)->OldChange.Id(), previous.Id());
    // OTHER has no field, so there is no earlier handler to keep.
    EXPECT_FALSE(related.GetItem(1)->OldChange.Assigned());
    // The second rule on the same field keeps the same previous handler, not the first's hook.
    EXPECT_EQ(rules->GetItem(1)->RelatedFields().GetItem(0)->OldChange.Id(), previous.Id());
    Field("TE002")->SetAsString("A");
    // JOIN gets A and an empty text for OTHER, hence the plus sign at the end.
    EXPECT_EQ(Text("UDF01"), "A+");
    // The earlier handler is kept in OldChange but not called when the field changes.
    EXPECT_EQ(previousCalls, 0);
}

// ---- Computing ------------------------------------------------------------------------------

TEST_F(UDFRulesTest, QueryUDFValueSendsTheRelatedValuesInOrder) {
    const auto rules = Rules({{"UDF01", "JOIN", "TE003;OTHER.TF001;TE002;MISSING"}});
    Field("TE002")->SetAsString("二");
    Field("TE003")->SetAsString("三");
    TStringList values;
    // Supplies the value of a name that has no field in this data set; a related name found in
    // neither place sends an empty text.
    values.Add("OTHER.TF001=外");
    String text = "stale";
    ASSERT_TRUE(calculator.QueryUDFValue(*rules->GetItem(0), &values, text));
    EXPECT_EQ(text, "三+外+二+");
    EXPECT_EQ(Shape(counter->CallsOf("GETCOUNTER").back().Args[1]),
              R"(["JOIN", "", "KOVIDB", "N", ["三", "外", "二", ""]])");
    // Without the list OTHER.TF001 becomes empty too. Its place is kept, which gives two plus
    // signs in a row.
    ASSERT_TRUE(calculator.QueryUDFValue(*rules->GetItem(0), nullptr, text));
    EXPECT_EQ(text, "三++二+");

    // Answers without a value, and no counter service at all.
    for (const Variant& answer : {Variant(), Variant(Null()), VarArrayOf({}), VarArrayOf({"v"}),
                                  VarArrayOf({VarArrayOf({})})}) {
        SCOPED_TRACE(Shape(answer));
        counter->Returns("GETCOUNTER", answer);
        // Filled anew for each answer, to show that a failed query empties the text instead of
        // leaving the old one.
        text = "stale";
        EXPECT_FALSE(calculator.QueryUDFValue(*rules->GetItem(0), nullptr, text));
        EXPECT_EQ(text, "");
    }
}

TEST_F(UDFRulesTest, AChangeRecomputesTheRulesThatDependOnIt) {
    const auto rules = Rules(
        {{"UDF01", "JOIN", "TE002;TE003"}, {"UDF02", "ECHO", "TE003"}, {"UDF03", "ECHO", "TE002"}});
    HookTriggers(*rules);
    Field("UDF02")->SetReadOnly(true);
    Field("TE003")->SetAsString("X");
    // TE003 occurs in the first two rules only, so the third is not computed and UDF03 stays empty
    // below.
    EXPECT_THAT(Computed(), ElementsAre("JOIN", "ECHO"));
    EXPECT_EQ(Text("UDF01"), "+X");
    EXPECT_EQ(Text("UDF02"), "X"); // read-only targets take the value too
    EXPECT_TRUE(Field("UDF02")->ReadOnly());
    EXPECT_EQ(Text("UDF03"), "");
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(UDFRulesTest, AValueThatDoesNotFitShowsOneMessagePerChange) {
    // Two rules aim at the numeric UDF51 and both fail with a text, yet the change shows one
    // message. The third rule checks that the work goes on.
    const auto rules =
        Rules({{"UDF51", "ECHO", "TE002"}, {"UDF51", "JOIN", "TE002"}, {"UDF01", "ECHO", "TE002"}});
    HookTriggers(*rules);
    Field("UDF51")->SetDisplayLabel("金额");
    // Two answers for two changes of TE002, each of which shows one message.
    dialogs.Answer(mrOk);
    dialogs.Answer(mrOk);
    Field("TE002")->SetAsString("abc");
    EXPECT_EQ(Text("UDF01"), "abc"); // the rules after the failures are still computed
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(LastDialog().Message, "栏位(金额)不符 ");
    EXPECT_EQ(Shape(VarArrayOf(manager->CallsOf("GetMessage").back().Args)), R"(["E", "000032"])");
    // The next change shows its own message.
    Field("TE002")->SetAsString("def");
    // One more than before: the limit of one message holds for a single change and starts afresh
    // with the next.
    EXPECT_EQ(dialogs.Shown().size(), 2u);
}

TEST_F(UDFRulesTest, RulesThatTriggerEachOtherStopAfterOnePass) {
    struct TCase {
        const char* Name;
        std::vector<std::vector<String>> Rows;
        std::vector<String> Computed;
    };
    const std::vector<TCase> cases = {
        // UDF01 depends on itself.
        {"self", {{"UDF01", "JOIN", "TE002;UDF01"}}, {"JOIN"}},
        // UDF01 feeds UDF02, which feeds UDF01 back.
        {"loop", {{"UDF01", "JOIN", "TE002;UDF02"}, {"UDF02", "ECHO", "UDF01"}}, {"JOIN", "ECHO"}},
        // A chain without a loop still runs to its end: UDF01 feeds UDF02, which feeds UDF03.
        {"chain",
         {{"UDF01", "ECHO", "TE002"}, {"UDF02", "ECHO", "UDF01"}, {"UDF03", "JOIN", "UDF02;TE002"}},
         {"ECHO", "ECHO", "JOIN", "JOIN"}},
    };
    // In the chain UDF03 is computed twice, since it names both UDF02 and TE002: once when UDF02
    // is written and once for the change of TE002 itself. In the loop UDF02 writes back to a field
    // that UDF01 depends on, but JOIN is not run a second time.
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        counter->ClearCalls();
        const auto rules = Rules(test.Rows);
        HookTriggers(*rules);
        // The case's name makes the text differ from the previous one, so the field really
        // changes.
        Field("TE002")->SetAsString(String("v-") + test.Name);
        EXPECT_EQ(Computed(), test.Computed);
        // The hooks refer to this case's rules, which end with the iteration. Left in place, they
        // would fire on the next case's change and use rules that are gone.
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            dataSet->Fields()[i]->OnChange = nullptr;
    }
    // Left by the last case: UDF02 passes on v-chain and TE002 holds the same text.
    EXPECT_EQ(Text("UDF03"), "v-chain+v-chain");
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(UDFRulesTest, FillingKeepsFieldsWithoutAnAnswerAndDefaultsWriteThem) {
    const auto rules =
        Rules({{"UDF01", "NONE", ""}, {"UDF02", "ECHO", "OTHER.TJ003"}, {"NOFIELD", "ECHO", ""}});
    Field("UDF01")->SetAsString("kept");
    // No outside values are given here, so OTHER.TJ003 goes out empty and ECHO answers an empty
    // text. That is an answer and is written, while NONE gives none and leaves UDF01 as it was.
    calculator.AssignUDFValues(*dataSet, *rules);
    EXPECT_EQ(Text("UDF01"), "kept");
    EXPECT_EQ(Text("UDF02"), "");
    EXPECT_THAT(Computed(), ElementsAre("NONE", "ECHO")); // a rule without its target is skipped

    TStringList values;
    values.Add("OTHER.TJ003=甲");
    // Differs from the call above in two ways: the list supplies 甲 for OTHER.TJ003, and a rule
    // without an answer now empties its target, so the kept text is gone.
    calculator.AssignDefaults(*rules, *dataSet, &values);
    EXPECT_EQ(Text("UDF01"), "");
    EXPECT_EQ(Text("UDF02"), "甲");
}

} // namespace
