/*
 * Feeds small CSV texts to ParseCsv and checks the table it returns, or the ECsvError it throws.
 * Rows come back as text fields, with RowLines holding the source line where each row starts, so a
 * later complaint about a row can point into the file.
 */
#include "appserver/CsvReader.h"

#include <gtest/gtest.h>

using namespace kovi::appserver;

TEST(CsvReader, ReadsQuotedFieldsLineBreaksAndByteOrderMark) {
    const CsvTable table = ParseCsv("\xEF\xBB\xBF"
                                    "code,name,remark\r\n"
                                    "1001,\"库存, 现金\",\"said \"\"hi\"\"\"\r\n"
                                    "\n"
                                    "1002,银行存款,\"two\nlines\"\n"
                                    "1003,,\n",
                                    "accounts.csv");
    ASSERT_EQ(table.Header, (std::vector<String>{"code", "name", "remark"}));
    ASSERT_EQ(table.Rows.size(), 3u);
    EXPECT_EQ(table.Rows[0], (std::vector<String>{"1001", "库存, 现金", "said \"hi\""}));
    EXPECT_EQ(table.Rows[1], (std::vector<String>{"1002", "银行存款", "two\nlines"}));
    EXPECT_EQ(table.Rows[2], (std::vector<String>{"1003", "", ""}));
    EXPECT_EQ(table.RowLines, (std::vector<std::size_t>{2, 4, 6}));
    EXPECT_EQ(table.ColumnIndex("NAME"), 1u);
    EXPECT_THROW(table.RequireColumn("alias"), ECsvError);
}

TEST(CsvReader, AQuotedEmptyFieldAloneOnItsLineIsARow) {
    const CsvTable table = ParseCsv("remark\n\"\"\n\nlast\n\"\"", "remarks.csv");
    EXPECT_EQ(table.Rows, (std::vector<std::vector<String>>{{""}, {"last"}, {""}}));
    EXPECT_EQ(table.RowLines, (std::vector<std::size_t>{2, 4, 5}));
}

TEST(CsvReader, BadInputNamesTheFileAndTheLine) {
    struct Case {
        const char* Text;
        const char* Expected;
    };
    const Case cases[] = {
        {"a,b\n1,2\n3\n", "rows.csv, line 3: the row has 1 fields, the header 2"},
        {"a,b\n1,\"open\n2,3\n", "rows.csv, line 2: a quoted field is not closed"},
        {"a,b\n1,x\"y\n", "rows.csv, line 2: a quote inside an unquoted field"},
        {"a,b\n1,\"x\"y\n", "rows.csv, line 2: text after the closing quote of a field"},
        {"a,b\n1,\xC3\x28\n", "rows.csv, line 2: the text is not valid UTF-8"},
        {"", "rows.csv, line 1: the file has no header line"},
    };
    for (const Case& c : cases) {
        try {
            ParseCsv(c.Text, "rows.csv");
            // Reached only if ParseCsv returns without throwing.
            ADD_FAILURE() << "accepted: " << c.Text;
        } catch (const ECsvError& e) {
            EXPECT_EQ(e.Message, c.Expected);
        }
    }
}

TEST(CsvReader, MissingFileIsAClearError) {
    EXPECT_THROW(ReadCsvFile("/nonexistent/accounts.csv"), ECsvError);
}
