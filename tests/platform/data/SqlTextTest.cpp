// Names, literals and keywords of SQL texts, and the data request a data set opens with.
#include "platform/data/SqlText.h"

#include "platform/core/DateTime.h"
#include "platform/core/RegionalSettings.h"
#include "platform/data/AppServer.h"
#include "platform/data/ClientDataSet.h"

#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace {

TEST(SqlText, IdentifiersAreLettersDigitsAndUnderscoresOnly) {
    for (const char* name : {"TE001", "_x", "ACTTE", "a1_b"})
        EXPECT_TRUE(IsIdentifier(name)) << name;
    // A digit may stand in a name but not begin it: a1_b passes above and 1A fails here. The empty
    // name fails too, and so does one that already carries its double quotes.
    for (const char* name : {"", "1A", "A B", "A;DROP", "A.B", "A'", "\"A\"", "A--"})
        EXPECT_FALSE(IsIdentifier(name)) << name;
    EXPECT_EQ(QuoteIdentifier("TE001"), "\"TE001\"");
}

TEST(SqlText, LiteralsOfEveryFieldKind) {
    // Numbers and dates do not follow the regional settings.
    TFormatSettings settings = RegionalSettings();
    // Written with these separators, 1.25 would come out as 1,25, which SQL reads as two values,
    // and the date would lose its dashes.
    settings.DecimalSeparator = ',';
    settings.DateSeparator = '.';
    const ScopedRegionalSettings regional(settings);
    TClientDataSet dataSet;
    dataSet.FieldDefs().Add("TEXT", TFieldType::ftString, 40);
    dataSet.FieldDefs().Add("COUNT", TFieldType::ftInteger);
    dataSet.FieldDefs().Add("AMOUNT", TFieldType::ftFloat);
    dataSet.FieldDefs().Add("DAY", TFieldType::ftDate);
    dataSet.FieldDefs().Add("STAMP", TFieldType::ftDateTime);
    dataSet.CreateDataSet();
    // The record is not posted: the literals are read from the fields of a record still being
    // inserted, first without values and then with those set below.
    dataSet.Append();
    const auto literal = [&](const char* name) {
        return SqlLiteral(*dataSet.FieldByName(name));
    };
    // Null values still give valid SQL: the empty text, or NULL.
    EXPECT_EQ(literal("TEXT"), "''");
    EXPECT_EQ(literal("COUNT"), "NULL");
    EXPECT_EQ(literal("AMOUNT"), "NULL");
    EXPECT_EQ(literal("DAY"), "NULL");
    // Both quotes in this text must be doubled; left single, the first would end the literal and
    // what follows would be read as SQL.
    dataSet.FieldByName("TEXT")->SetAsString("O'Neil'; DROP TABLE X --");
    dataSet.FieldByName("COUNT")->SetAsInteger(-5);
    dataSet.FieldByName("AMOUNT")->SetAsFloat(1.25);
    dataSet.FieldByName("DAY")->SetAsDateTime(EncodeDate(2024, 1, 5));
    dataSet.FieldByName("STAMP")->SetAsDateTime(EncodeDate(2024, 1, 5) + EncodeTime(7, 8, 9, 0));
    EXPECT_EQ(literal("TEXT"), "'O''Neil''; DROP TABLE X --'");
    EXPECT_EQ(literal("COUNT"), "-5");
    EXPECT_EQ(literal("AMOUNT"), "1.25");
    EXPECT_EQ(literal("DAY"), "'2024-01-05'");
    EXPECT_EQ(literal("STAMP"), "'2024-01-05 07:08:09'");
}

struct KeywordCase {
    const char* sql;
    const char* keyword;
    // Where the search starts. The expected position still counts from the start of the text: the
    // fifth case starts at 10 and expects 24.
    std::size_t from;
    std::size_t at;
};

TEST(SqlText, KeywordsAreWholeWordsOutsideQuotesAndParentheses) {
    constexpr std::size_t none = std::string_view::npos;
    // In the second case FROM_DATE at 7 is a longer word and the FROM at 28 stands in parentheses,
    // so 38 is the answer. In the fourth the search starts at 10, inside the FROM at 9, and finds
    // nothing. A quote left open hides the rest of the text.
    const KeywordCase cases[] = {
        {"SELECT A FROM T", "FROM", 0, 9},
        {"SELECT FROM_DATE, (SELECT X FROM U) Y FROM T", "FROM", 0, 38},
        {"SELECT 'FROM' FROM T", "from", 0, 14},
        {"SELECT A FROM T", "FROM", 10, none},
        {"SELECT A FROM T WHERE B FROM", "FROM", 10, 24},
        {"SELECT BRIGHT FROM T", "RIGHT", 0, none},
        {"SELECT 'open FROM T", "FROM", 0, none},
    };
    for (const KeywordCase& c : cases)
        EXPECT_EQ(FindTopLevelKeyword(c.sql, c.keyword, c.from), c.at) << c.sql;
}

TEST(DataRequest, TravelsAsConditionAndOrder) {
    const TDataRequest request{"TE002 LIKE '单%' AND TE001 <> 'A''B'", "TE001 DESC"};
    const Variant wire = request.ToVariant();
    ASSERT_TRUE(wire.IsArray());
    EXPECT_EQ(wire[0].Type(), varOleStr);
    EXPECT_EQ(TDataRequest::FromVariant(wire), request);

    // Requests of older senders: a condition alone, or fewer items.
    EXPECT_EQ(TDataRequest::FromVariant(Variant("A = 1")), (TDataRequest{"A = 1", ""}));
    EXPECT_EQ(TDataRequest::FromVariant(VarArrayOf({"A = 1"})), (TDataRequest{"A = 1", ""}));
    EXPECT_EQ(TDataRequest::FromVariant(Variant()), TDataRequest{});
    EXPECT_EQ(TDataRequest::FromVariant(VarArrayOf({Variant::Null(), "A"})),
              (TDataRequest{"", "A"}));
    EXPECT_THROW(TDataRequest::FromVariant(VarArrayOf({VarArrayOf({"x"}), ""})), EDatabaseError);
    // A sender's array may stand at the very end of the index range.
    constexpr int last = std::numeric_limits<int>::max();
    // One element, with the largest int as both bounds. The condition is at the low bound, not at
    // index 0, and the order's index, one higher, would overflow unless the high bound is compared
    // first.
    Variant atTheEnd = VarArrayCreate({last, last}, varVariant);
    atTheEnd.SetElement({last}, "A = 1");
    EXPECT_EQ(TDataRequest::FromVariant(atTheEnd), (TDataRequest{"A = 1", ""}));
}

} // namespace
