/*
 * Checks how single fields convert, validate, store and show their values. Text from a control
 * passes through SetText and its handler, then takes the same way as a direct assignment:
 * OnValidate, storing, OnChange. Reading splits as well: AsString gives the plain value, while
 * Text and DisplayText go through OnGetText or the display format. Writing needs a set in edit or
 * insert state, so the fixture calls Edit at once, and tests with sets of their own call Append or
 * Edit first.
 */
#include "TestSupport.h"
#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::testing;

namespace {

class FieldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreatePeople(ds);
        ds.Edit();
    }
    TClientDataSet ds;
};

TEST_F(FieldsTest, TextGoesThroughTheTextHandlersAndValuesOnlyThroughValidateAndChange) {
    TField* name = ds.FieldByName("NAME");
    std::vector<String> calls;
    // The flag is true for DisplayText and false for Text. Reading AsString inside the handler
    // bypasses OnGetText, so the handler does not call itself.
    name->OnGetText = [&](TField* f, String& text, bool display) {
        calls.push_back(display ? "get-display" : "get-edit");
        text = "<" + f->AsString() + ">";
    };
    // Takes over the storing of the text, so "Ma" ends up as "Ma!". SetAsString does not come back
    // to OnSetText, but it does run validation and change.
    name->OnSetText = [&](TField* f, const String& text) {
        calls.push_back("set-text");
        f->SetAsString(text + "!");
    };
    name->OnValidate = [&](TField*) {
        calls.push_back("validate");
    };
    name->OnChange = [&](TField*) {
        calls.push_back("change");
    };

    name->SetText("Ma");
    EXPECT_EQ(calls, (std::vector<String>{"set-text", "validate", "change"}));
    calls.clear();
    EXPECT_EQ(name->Text(), "<Ma!>");
    EXPECT_EQ(name->DisplayText(), "<Ma!>");
    EXPECT_EQ(calls, (std::vector<String>{"get-edit", "get-display"}));
    calls.clear();
    // Values assigned directly skip OnSetText, so neither call adds a "set-text" entry.
    name->SetValue(String("Qian"));
    name->SetAsString("Sun");
    EXPECT_EQ(calls, (std::vector<String>{"validate", "change", "validate", "change"}));
    EXPECT_EQ(name->AsString(), "Sun");
}

TEST_F(FieldsTest, AFailingValidationKeepsTheOldValue) {
    TField* amount = ds.FieldByName("AMOUNT");
    // During validation the field already reads as the proposed value, so AsFloat gives -1 here.
    // The exception brings 10.5 back and OnChange is not reached.
    amount->OnValidate = [](TField* f) {
        if (f->AsFloat() < 0) {
            throw EDatabaseError("negative");
        }
    };
    bool changed = false;
    amount->OnChange = [&](TField*) {
        changed = true;
    };
    EXPECT_THROW(amount->SetAsFloat(-1), EDatabaseError);
    EXPECT_DOUBLE_EQ(amount->AsFloat(), 10.5);
    EXPECT_FALSE(changed);
}

TEST_F(FieldsTest, StringSizesCountBytesInTheDatabaseCodePageAndCutWholeCharacters) {
    TClientDataSet texts;
    // The size of S is in bytes of the database code page, that of W in characters. W therefore
    // keeps three of the four characters given below.
    texts.FieldDefs().Add("S", TFieldType::ftString, 5);
    texts.FieldDefs().Add("W", TFieldType::ftWideString, 3);
    texts.CreateDataSet();
    texts.Append();
    struct Case {
        const char* Input;
        const char* Stored;
    };
    const Case cases[] = {
        {"abcdefg", "abcde"},
        {"中文字", "中文"},   // 2 bytes each in 936: 4 of 5, the third would make 6
        {"a中文字", "a中文"}, // 1 + 2 + 2
        {"ab中文", "ab中"},   // 2 + 2 fits, the next needs 2 more
        {"abcd中", "abcd"},   // never half a character
        {"€uro", "€uro"},     // the euro sign is one byte in 936
        {"", ""},
    };
    TField* s = texts.FieldByName("S");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Input);
        s->SetAsString(c.Input);
        EXPECT_EQ(s->AsString(), c.Stored);
    }
    // Looks at what the last case of the table left behind, so that row has to stay last.
    EXPECT_TRUE(s->IsNull());
    texts.FieldByName("W")->SetAsString("中文字符");
    EXPECT_EQ(texts.FieldByName("W")->AsString(), "中文字");

    // In 950 these characters take two bytes each too: two of them fill 4 of the 5 bytes and a
    // third would need 6.
    SetDatabaseCodePage(950);
    s->SetAsString("繁體中文");
    EXPECT_EQ(s->AsString(), "繁體");
    // The code page is not a property of this set, so 936 is put back for the tests that follow.
    SetDatabaseCodePage(936);
}

TEST_F(FieldsTest, ConversionsBetweenTypes) {
    TField* id = ds.FieldByName("ID");
    // Spaces around the number are ignored, but other text such as "4x" fails and leaves 42 in
    // place.
    id->SetAsString(" 42 ");
    EXPECT_EQ(id->AsInteger(), 42);
    EXPECT_DOUBLE_EQ(id->AsFloat(), 42.0);
    EXPECT_TRUE(id->AsBoolean());
    EXPECT_THROW(id->SetAsString("4x"), EConvertError);
    EXPECT_EQ(id->AsInteger(), 42);
    // 2 to the power of 40 is beyond the 32-bit limit of 2147483647. A value out of range raises
    // EDatabaseError, whereas unreadable text raises EConvertError.
    EXPECT_THROW(id->SetAsInteger(Int64{1} << 40), EDatabaseError);
    id->SetAsString("");
    EXPECT_TRUE(id->IsNull());
    EXPECT_EQ(id->AsInteger(), 0);
    EXPECT_EQ(id->AsString(), "");

    TField* amount = ds.FieldByName("AMOUNT");
    amount->SetAsString("1,234.5");
    EXPECT_DOUBLE_EQ(amount->AsFloat(), 1234.5);
    // The format changes only DisplayText. Text, which an editor would load, stays "1234.5"
    // without separators.
    amount->SetDisplayFormat("#,##0.00");
    EXPECT_EQ(amount->DisplayText(), "1,234.50");
    EXPECT_EQ(amount->Text(), "1234.5");
    amount->SetAsFloat(-0.5);
    EXPECT_EQ(amount->DisplayText(), "-0.50");
    EXPECT_THROW(amount->SetAsString("abc"), EConvertError);

    TField* name = ds.FieldByName("NAME");
    name->SetAsString("12");
    EXPECT_EQ(name->AsInteger(), 12);
    // A string field accepts the word; the conversion fails only when it is read as a number.
    name->SetAsString("twelve");
    EXPECT_THROW(name->AsInteger(), EConvertError);
}

TEST(FieldTypes, BooleanDateAndCurrencyFields) {
    TClientDataSet ds;
    ds.FieldDefs().Add("B", TFieldType::ftBoolean);
    ds.FieldDefs().Add("D", TFieldType::ftDate);
    ds.FieldDefs().Add("T", TFieldType::ftDateTime);
    ds.FieldDefs().Add("C", TFieldType::ftCurrency);
    ds.FieldDefs().Add("SI", TFieldType::ftSmallint);
    ds.FieldDefs().Add("M", TFieldType::ftMemo);
    ds.CreateDataSet();
    ds.Append();
    auto* b = static_cast<TBooleanField*>(ds.FieldByName("B"));
    // The first label stands for true, the second for false. AsString answers with the labels, so
    // the standard word "TRUE" is accepted below but reads back as the first label.
    b->SetDisplayValues("是;否");
    b->SetAsString("否");
    EXPECT_FALSE(b->AsBoolean());
    EXPECT_FALSE(b->IsNull());
    EXPECT_EQ(b->AsString(), "否");
    b->SetAsString("TRUE");
    EXPECT_EQ(b->AsString(), "是");
    EXPECT_THROW(b->SetAsString("maybe"), EConvertError);

    TField* d = ds.FieldByName("D");
    d->SetAsString("2024/02/29");
    EXPECT_DOUBLE_EQ(d->AsDateTime(), EncodeDate(2024, 2, 29));
    EXPECT_EQ(d->AsString(), "2024/02/29");
    d->SetDisplayFormat("yyyy-m-d");
    EXPECT_EQ(d->DisplayText(), "2024-2-29");
    // 2023 is not a leap year, so the day that was valid for 2024 is refused.
    EXPECT_THROW(d->SetAsString("2023/02/29"), EConvertError);
    d->SetAsDateTime(EncodeDateTime(2020, 1, 2, 13, 0, 0, 0));
    EXPECT_DOUBLE_EQ(d->AsDateTime(), EncodeDate(2020, 1, 2)); // a date keeps no time

    TField* t = ds.FieldByName("T");
    t->SetAsString("2024/01/02 08:30");
    EXPECT_DOUBLE_EQ(t->AsDateTime(), EncodeDateTime(2024, 1, 2, 8, 30, 0, 0));

    TField* c = ds.FieldByName("C");
    c->SetAsFloat(1.234567);
    // Currency keeps four decimals: 1.234567 is rounded to 1.2346.
    EXPECT_DOUBLE_EQ(c->AsFloat(), 1.2346);

    // A smallint ends at 32767, so 40000 is refused instead of wrapping round.
    EXPECT_THROW(ds.FieldByName("SI")->SetAsInteger(40000), EDatabaseError);
    ds.FieldByName("M")->SetAsString("long text");
    EXPECT_EQ(ds.FieldByName("M")->AsString(), "long text");
    // A memo shows a fixed marker in place of its content; the text itself comes from AsString.
    EXPECT_EQ(ds.FieldByName("M")->DisplayText(), "(MEMO)");
}

TEST(FieldTypes, WritingNeedsEditStateAndAWritableField) {
    TClientDataSet ds;
    CreatePeople(ds);
    TField* name = ds.FieldByName("NAME");
    EXPECT_THROW(name->SetAsString("x"), EDatabaseError);
    ds.Edit();
    name->SetReadOnly(true);
    EXPECT_THROW(name->SetAsString("x"), EDatabaseError);
    EXPECT_FALSE(name->CanModify());
    name->SetReadOnly(false);
    name->Clear();
    EXPECT_TRUE(name->IsNull());
    // Cancel drops the pending null and brings the stored name back.
    ds.Cancel();
    EXPECT_EQ(name->AsString(), "Li");
}

TEST(FieldTypes, PersistentFieldsAddedAtRunTimeOnAClosedSet) {
    TClientDataSet ds;
    CreatePeople(ds);
    // Taken while the set is still open, so the records can be loaded again after Close.
    const Variant data = ds.Data();
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 0); // default fields go with the closed set
    // Fields created by hand on a closed set decide what it shows: only these two, in this order,
    // although the data has more columns.
    auto* name = ds.CreateField<TStringField>("NAME", 20);
    auto* id = ds.CreateField<TIntegerField>("ID");
    name->SetDisplayLabel("姓名");
    // Loading the data also opens the set, which from then on refuses renamed or added fields.
    ds.SetData(data);
    EXPECT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.Fields()[0], name);
    EXPECT_EQ(name->AsString(), "Li");
    EXPECT_EQ(id->AsInteger(), 1);
    EXPECT_EQ(name->DisplayLabel(), "姓名");
    EXPECT_THROW(name->SetFieldName("X"), EDatabaseError);
    EXPECT_THROW(ds.CreateField<TStringField>("CITY", 10), EDatabaseError);
    ds.Close();
    ds.CreateField<TStringField>("MISSING", 10);
    // A field with no matching column in the data makes the load fail, and the set stays closed.
    EXPECT_THROW(ds.SetData(data), EDatabaseError);
    EXPECT_FALSE(ds.Active());
}

} // namespace
