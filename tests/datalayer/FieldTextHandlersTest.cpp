// The root data module's field text handlers, code entry and value checks, bound to fields by
// name as forms and settings bind them, against recording host services.
#include "HostFakes.h"
#include "datalayer/BaseCD.h"
#include "datalayer/FieldTexts.h"
#include "platform/core/DateTime.h"
#include "platform/core/Rtti.h"
#include "platform/data/ClientDataSet.h"

using namespace kovi;
using namespace kovi::test;
using platform::TClientDataSet;
using platform::VarArrayOf;
using Arguments = std::vector<platform::Variant>;
using platform::TField;
using platform::TFieldType;

namespace {

// Every test starts on a newly appended record, because the value checks act on a record being
// edited. The handlers under test are looked up by name in Bind, so a renamed published method is
// noticed here.
class FieldTextHandlersTest : public BrokersFixture {
protected:
    FieldTextHandlersTest() {
        Attach();
        HostMessage("message %s");
        module->SetBrokers(brokers);
        // The text sizes fit the stored forms, which carry no separators: 8 characters for
        // 20240105, 4 for 0930. CODE is kept at 10 because the code entry test relies on longer
        // text being cut there.
        for (const auto& [name, type, size] :
             std::initializer_list<std::tuple<const char*, TFieldType, int>>{
                 {"TIME", TFieldType::ftString, 4},
                 {"DAY", TFieldType::ftString, 2},
                 {"MONTH", TFieldType::ftString, 2},
                 {"DATE", TFieldType::ftString, 8},
                 {"DDATE", TFieldType::ftDate, 0},
                 {"MD", TFieldType::ftString, 4},
                 {"YM", TFieldType::ftString, 6},
                 {"YEAR", TFieldType::ftString, 4},
                 {"SECS", TFieldType::ftInteger, 0},
                 {"PCT", TFieldType::ftFloat, 0},
                 {"CODE", TFieldType::ftString, 10},
                 {"TF007C", TFieldType::ftString, 20},
                 {"TF008", TFieldType::ftString, 20},
                 {"TF009", TFieldType::ftString, 20}})
            dataSet->FieldDefs().Add(name, type, size);
        // The field definitions have to be complete before CreateDataSet builds the fields from
        // them, and the dataset must exist before Append can open a record for assignment.
        dataSet->CreateDataSet();
        dataSet->Append();
    }

    // Binds the kind's handlers to the field by their published names, as a form does.
    TField* Bind(const char* fieldName, const String& kind) {
        // The "Second" kind publishes its text handlers with "Fld" in the name where the other
        // kinds have "Field", while its validation follows the common pattern. The existing
        // handlers of the field are replaced, so tests can bind several kinds in turn.
        TField* field = dataSet->FieldByName(fieldName);
        field->OnGetText = platform::MethodAddress<void(TField*, String&, bool)>(
            *module, kind + (kind == "Second" ? "FldGetText" : "FieldGetText"));
        field->OnSetText = platform::MethodAddress<void(TField*, const String&)>(
            *module, kind + (kind == "Second" ? "FldSetText" : "FieldSetText"));
        field->OnValidate = platform::MethodAddress<void(TField*)>(*module, kind + "FieldValidate");
        return field;
    }
    // Layout and separator live on the module, not on the field, so a change affects the fields
    // already bound as well. Call this before converting any text.
    void Layout(int layout, const String& separator) {
        module->DateLayout = layout;
        module->DateSeparator = separator;
    }

    // dataSet takes module as its owner, and members are initialised in declaration order, so
    // module has to stay above dataSet.
    TdmBase* module = platform::NewComponent<TdmBase>(&form);
    TClientDataSet* dataSet = platform::NewComponent<TClientDataSet>(module);
};

// One row drives both directions: stored is what the field holds, shown is what the user sees and
// types.
struct RoundTrip {
    int layout;
    const char* separator;
    const char* field;
    const char* kind;
    const char* stored;
    const char* shown;
};

TEST_F(FieldTextHandlersTest, StoredFormsAreShownInTheLayoutAndReadBack) {
    // Layouts 1, 2 and 3 order a date as year-month-day, month-day-year and day-month-year.
    // Layouts 4 and 5 count years from 1911, so 2008 gives 97, and 5 pads that to three digits,
    // 097. Seconds split into hours, minutes and seconds: 3723 = 1 * 3600 + 2 * 60 + 3, shown as
    // 0001:02:03. A percentage is stored as a fraction, so 0.125 is shown as 12.50%.
    const RoundTrip cases[] = {
        {4, "/", "YM", "YM", "200812", "97/12"},
        {5, "/", "YM", "YM", "200812", "097/12"},
        {2, "-", "YM", "YM", "200812", "12-2008"},
        {3, "/", "MD", "MD", "1231", "31/12"},
        {1, ".", "MD", "MD", "0105", "01.05"},
        {1, "/", "DATE", "Date", "20240105", "2024/01/05"},
        {2, "-", "DATE", "Date", "20240105", "01-05-2024"},
        {4, "/", "DATE", "Date", "20240105", "113/01/05"},
        {5, "/", "YEAR", "Year", "2008", "097"},
        {1, "/", "YEAR", "Year", "2008", "2008"},
        {1, "/", "TIME", "Time", "0930", "09:30"},
        {1, "/", "SECS", "Second", "3723", "0001:02:03"},
        {1, "/", "PCT", "Percent", "0.125", "12.50%"},
    };
    for (const RoundTrip& c : cases) {
        Layout(c.layout, c.separator);
        TField* field = Bind(c.field, c.kind);
        field->SetAsString(c.stored);
        EXPECT_EQ(field->Text(), c.shown) << c.kind << " " << c.layout;
        // Clearing first makes sure the value compared below comes from the typed text and is not
        // left over from the first half of the case.
        field->Clear();
        field->SetText(c.shown);
        EXPECT_EQ(field->AsString(), c.stored) << c.kind << " " << c.layout;
    }
    // Date fields keep dates.
    Layout(3, "/");
    // The same "Date" handlers serve a text field holding 20240105 and a true date field. Here the
    // typed text must become a date value, with day before month under layout 3.
    TField* date = Bind("DDATE", "Date");
    date->SetText("05/01/2024");
    EXPECT_EQ(date->AsDateTime(), platform::EncodeDate(2024, 1, 5));
    EXPECT_EQ(date->Text(), "05/01/2024");
    // Checked once at the end, this covers all the conversions above: none of them may have raised
    // a message.
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(FieldTextHandlersTest, BlankMasksStoreEmpty) {
    Layout(1, "/");
    struct Blank {
        const char* field;
        const char* kind;
        const char* text;
    };
    // An edit mask left unfilled still delivers its literals and blanks, such as "  :  " for a
    // time. That counts as no entry and must empty the field; for a date, "0" does too.
    for (const Blank& c : {Blank{"TIME", "Time", "  :  "}, Blank{"DATE", "Date", "    /  /  "},
                           Blank{"DATE", "Date", "0"}, Blank{"DDATE", "Date", "    /  /  "},
                           Blank{"MD", "MD", "  /  "}, Blank{"YM", "YM", "    /  "},
                           Blank{"SECS", "Second", "    :  :  "},
                           Blank{"PCT", "Percent", "   .  %"}, Blank{"DAY", "Day", "  "}}) {
        TField* field = Bind(c.field, c.kind);
        // The seed "1" is an incomplete time or date, which a bound validation could refuse before
        // the text under test is even reached.
        field->OnValidate = nullptr;
        // The field needs a value beforehand, or an empty result would prove nothing. A date field
        // cannot take "1", so it gets a real date.
        if (field->DataType() == TFieldType::ftDate)
            field->SetAsDateTime(platform::EncodeDate(2024, 1, 5));
        else
            field->SetAsString("1");
        field->SetText(c.text);
        EXPECT_TRUE(field->AsString().empty()) << c.kind << " '" << c.text << "'";
    }
}

TEST_F(FieldTextHandlersTest, TextsThatDoNotConvertAreRefusedAndTheValueKept) {
    Layout(1, "/");
    struct Refused {
        const char* field;
        const char* kind;
        const char* kept;
        const char* text;
    };
    // Most rows hold characters that are no digits in the expected places, including a decimal
    // comma in 12,5%. The last one is all digits but has 60 minutes, which is out of range. The
    // date field is seeded with a date below, so its kept text stays empty.
    for (const Refused& c :
         {Refused{"PCT", "Percent", "0.5", "12,5%"}, Refused{"PCT", "Percent", "0.5", "abc"},
          Refused{"DATE", "Date", "20240105", "ab/cd/ef"},
          Refused{"DDATE", "Date", "", "2024/xx/05"}, Refused{"YM", "YM", "202401", "ab/12"},
          Refused{"TIME", "Time", "0930", "9x:30"},
          Refused{"SECS", "Second", "60", "0000:60:00"}}) {
        TField* field = Bind(c.field, c.kind);
        if (field->DataType() == TFieldType::ftDate)
            field->SetAsDateTime(platform::EncodeDate(2024, 1, 5));
        else
            field->SetAsString(c.kept);
        // The value is read back from the field instead of taken from the row, because the date
        // field was not seeded from kept.
        const String before = field->AsString();
        const std::size_t shown = dialogs.Shown().size();
        dialogs.Answer(platform::mrOk);
        // A refusal shows one message and then raises EAbort, which leaves SetText before a new
        // value is stored. The dialog count is taken beforehand since earlier rows have shown
        // theirs too.
        EXPECT_THROW(field->SetText(c.text), platform::EAbort) << c.kind << " " << c.text;
        EXPECT_EQ(field->AsString(), before) << c.kind;
        EXPECT_EQ(dialogs.Shown().size(), shown + 1) << c.kind;
    }
    // A percentage without a decimal point converts.
    TField* percent = Bind("PCT", "Percent");
    percent->SetText("12%");
    EXPECT_DOUBLE_EQ(percent->AsFloat(), 0.12);
}

struct Check {
    const char* field;
    const char* kind;
    const char* value;
    const char* code; // "" passes
};

TEST_F(FieldTextHandlersTest, ValidationsCheckEditedValuesOnly) {
    Layout(1, "/");
    const String thisYear = platform::FormatDateTime("yyyy", platform::Date());
    // A month and day carry no year, so 0229 is judged by the current one. The expectation is
    // worked out at run time to hold in leap years and in common years.
    const bool leap = platform::IsLeapYear(static_cast<platform::Word>(std::stoi(thisYear)));
    // The values are in stored form and are assigned directly, without the text handlers. A wrong
    // part has its own message: month 13 gives 100002 in MONTH and in YM, while the year 1752
    // gives 000005 in a full date and 200820 in a year-month. A text that is too short is refused
    // like one out of range, as 123 and 20241 show.
    const Check cases[] = {
        {"TIME", "Time", "2359", ""},
        {"TIME", "Time", "2400", "100187"},
        {"TIME", "Time", "123", "100187"},
        {"DAY", "Day", "31", ""},
        {"DAY", "Day", "32", "000005"},
        {"MONTH", "Month", "13", "100002"},
        {"DATE", "Date", "17521231", "000005"},
        {"DATE", "Date", "20240230", "000005"},
        {"DATE", "Date", "20240229", ""},
        {"YM", "YM", "20241", "200820"},
        {"YM", "YM", "202413", "100002"},
        {"YM", "YM", "175212", "200820"},
        {"MD", "MD", "0229", leap ? "" : "000005"},
        {"MD", "MD", "1231", ""},
    };
    for (const Check& c : cases) {
        TField* field = Bind(c.field, c.kind);
        // Calls of earlier rows are dropped so that the first GetMessage found below belongs to
        // this row.
        manager->ClearCalls();
        if (*c.code) {
            dialogs.Answer(platform::mrOk);
            EXPECT_THROW(field->SetAsString(c.value), platform::EAbort) << c.kind << c.value;
            // This has to stop the test when no message was requested, as the next line indexes
            // the first call.
            ASSERT_FALSE(manager->CallsOf("GetMessage").empty());
            EXPECT_EQ(manager->CallsOf("GetMessage")[0].Args[1].AsString(), c.code) << c.value;
        } else {
            EXPECT_NO_THROW(field->SetAsString(c.value)) << c.kind << c.value;
        }
    }
    // Outside editing nothing is checked.
    dataSet->Cancel();
    // A duration is four digits of hours, then two each of minutes and seconds. Minutes end at 59,
    // and three hour digits are refused even though the rest is in range.
    EXPECT_TRUE(IsValidDuration("0000:59:59"));
    EXPECT_FALSE(IsValidDuration("0000:60:00"));
    EXPECT_FALSE(IsValidDuration("000:59:59"));
    // A positive count gives that many fixed decimals, up to a cap that 20 exceeds. Zero means
    // optional decimals, and a negative count gives no format at all.
    EXPECT_EQ(NumberDisplayFormat(3), "#,##0.000");
    EXPECT_EQ(NumberDisplayFormat(0), "#,##0.#######");
    EXPECT_EQ(NumberDisplayFormat(20), "#,##0.00000000000");
    EXPECT_EQ(NumberDisplayFormat(-1), "");
    // The mask follows layout 1 set at the top. Its "1" keeps the literals in the text and its
    // last part makes the blank a space, which is why an untouched mask arrives as "    /  ".
    EXPECT_EQ(module->YMFieldEditMask(), "9999/99;1; ");
}

TEST_F(FieldTextHandlersTest, CodesAreEnteredThroughTheLookupWithTheTypedTextAsAValue) {
    TField* code = dataSet->FieldByName("CODE");
    form.Capturing = true;
    // Parameter "2": the next query code; a cancelled lookup stores the typed text.
    brokers->SetSysParam("SYS056", "2");
    // The passed query code 40 becomes 41 under parameter "2". The typed text travels whole in
    // Params, quotes included, and is shortened to the field's 10 characters when it is stored.
    module->CostFieldSetText(code, "1001' OR '1'='1", Variant(), "40");
    ASSERT_EQ(form.Captured.size(), 1u);
    EXPECT_EQ(form.Captured[0].Table, "ACTMA");
    EXPECT_EQ(form.Captured[0].QueryCode, "41");
    EXPECT_TRUE(form.Captured[0].ByCodeEntry);
    EXPECT_EQ(form.Captured[0].Params[0].AsString(), "1001' OR '1'='1");
    EXPECT_EQ(code->AsString(), "1001' OR '");
    // A chosen row gives its first column.
    form.CaptureAnswer = VarArrayOf({VarArrayOf({"1002", "Cash"})});
    // No query code is passed this time, so the method's default applies and the lookup runs with
    // 67. The typed "10" is replaced by 1002 from the chosen row.
    module->CostFieldSetText(code, "10");
    EXPECT_EQ(form.Captured.back().QueryCode, "67");
    EXPECT_EQ(code->AsString(), "1002");
    // Parameter "1": stored as typed, no lookup.
    brokers->SetSysParam("SYS056", "1");
    module->CostFieldSetText(code, "X1");
    EXPECT_EQ(code->AsString(), "X1");
    // The count is still that of the two lookups above, which shows that parameter "1" opened
    // none.
    EXPECT_EQ(form.Captured.size(), 2u);

    // A bar code under an unknown parameter is refused, not dropped silently.
    brokers->SetSysParam("SYS053", "9");
    dialogs.Answer(platform::mrOk);
    EXPECT_THROW(module->BarCodeFieldSetText(code, "4711"), platform::EAbort);
    EXPECT_EQ(code->AsString(), "X1");
    brokers->SetSysParam("SYS053", "3");
    // An empty answer stands for a cancelled lookup again; with the row from above, 1002 would be
    // expected instead of the typed bar code.
    form.CaptureAnswer = Variant();
    module->BarCodeFieldSetText(code, "4711");
    EXPECT_EQ(form.Captured.back().Table, "INVMB");
    EXPECT_EQ(form.Captured.back().QueryCode, "63");
    EXPECT_EQ(code->AsString(), "4711");
    module->BarCodeFieldSetText(code, "");
    EXPECT_EQ(code->AsString(), "");
}

TEST_F(FieldTextHandlersTest, ChecksCopyTheFoundRowAndRefuseByKind) {
    TField* code = dataSet->FieldByName("CODE");
    code->SetAsString("1001");
    // The fifth argument carries the found row back to the caller, so the fake writes into args
    // and returns just the verdict.
    validator->On("CheckValue", [](Arguments& args) {
        args[4] = VarArrayOf({"c0", "c1", "c2", "c3", "c4"});
        return Variant(true);
    });
    // Names in the list match the row's columns by position, and an empty name skips one: column 0
    // is skipped, TF008 takes c1, TF009 takes c2, column 3 is skipped and TF007C takes c4.
    EXPECT_TRUE(module->CheckFieldExists(code, "ACTMA", "E", ",TF008,TF009,,TF007C", "01"));
    EXPECT_EQ(dataSet->FieldByName("TF008")->AsString(), "c1");
    EXPECT_EQ(dataSet->FieldByName("TF009")->AsString(), "c2");
    EXPECT_EQ(dataSet->FieldByName("TF007C")->AsString(), "c4");
    EXPECT_EQ(validator->CallsOf("CheckValue").back().Args[3][0].AsString(), "1001");

    // Found where it must be unique: "E" refuses, "W" refuses unless the user answers OK.
    dialogs.Answer(platform::mrOk);
    EXPECT_THROW(module->CheckFieldUnique(code, "ACTMA", "E", "", "02"), platform::EAbort);
    dialogs.Answer(platform::mrOk);
    // Here the list names the key fields to search by. TF008 still holds c1 from the check above,
    // so c1 is the second key. Answering OK lets the duplicate stand, yet the result is false.
    EXPECT_FALSE(module->CheckFieldUnique(code, "ACTMA", "W", "CODE,TF008", "02"));
    EXPECT_EQ(validator->CallsOf("CheckValue").back().Args[3][1].AsString(), "c1");
    dialogs.Answer(platform::mrCancel);
    EXPECT_THROW(module->CheckFieldUnique(code, "ACTMA", "W", "", "02"), platform::EAbort);

    // From here on nothing is found, which turns the outcomes round: the existence check fails and
    // the uniqueness check passes.
    validator->Returns("CheckValue", false);
    Variant result;
    dialogs.Answer(platform::mrOk);
    EXPECT_THROW(module->CheckFieldValue(code, "ACTMA", "E", result, Variant(), "01"),
                 platform::EAbort);
    // A kind other than "E" or "W" reports the failure by its result alone, so no dialog answer is
    // prepared.
    EXPECT_FALSE(module->CheckFieldValue(code, "ACTMA", "X", result, Variant(), "01"));
    EXPECT_TRUE(module->CheckFieldUnique(code, "ACTMA", "E", "", "02"));
    // An empty code passes the existence check although the validator still answers false, so
    // optional fields can stay blank.
    code->SetAsString("");
    EXPECT_TRUE(module->CheckFieldValue(code, "ACTMA", "E", result, Variant(), "01"));
}

TEST_F(FieldTextHandlersTest, ConvertFieldTextsGivesTextFieldsTheDisplayHandlers) {
    TField* code = dataSet->FieldByName("CODE");
    TField* time = Bind("TIME", "Time");
    module->ConvertFieldTexts();
    EXPECT_TRUE(code->OnGetText);
    EXPECT_TRUE(code->OnSetText);
    EXPECT_FALSE(dataSet->FieldByName("SECS")->OnGetText);
    // A handler bound earlier must survive. The general display handlers go to text fields that
    // have none, and the integer field SECS is passed over.
    EXPECT_EQ(time->OnGetText,
              (platform::MethodAddress<void(TField*, String&, bool)>(*module, "TimeFieldGetText")));
    code->SetText("abc");
    EXPECT_EQ(code->Text(), "abc");
}

} // namespace
