#include "platform/data/FilterExpression.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include <map>

using namespace platform;

namespace {

bool Eval(const char* text, TFilterOptions options = 0) {
    const std::map<String, FieldValue> row = {
        {"NAME", String("Zhang San")}, {"CODE", String("a01")}, {"QTY", Int64{5}},
        {"PRICE", 2.5},                {"MEMO", FieldValue{}},  {"名称", String("螺丝")},
    };
    return TFilterExpression::Parse(text).Evaluate(
        [&](const String& name) {
            const auto found = row.find(name);
            if (found == row.end()) {
                throw EDatabaseError("Field '" + name + "' not found");
            }
            return found->second;
        },
        options);
}

TEST(FilterExpression, EvaluatesComparisonsAndLogic) {
    struct Case {
        const char* Text;
        TFilterOptions Options;
        bool Result;
    };
    const Case cases[] = {
        {"QTY = 5", 0, true},
        {"QTY <> 5", 0, false},
        {"QTY > 4 AND PRICE < 3", 0, true},
        {"QTY > 5 OR PRICE >= 2.5", 0, true},
        {"NOT (QTY >= 5)", 0, false},
        {"not QTY = 4 and not PRICE = 1", 0, true},
        {"NAME = 'Zhang San'", 0, true},
        {"NAME = 'zhang san'", 0, false},
        {"NAME = 'zhang san'", foCaseInsensitive, true},
        {"UPPER(CODE) = 'A01'", 0, true},
        {"LOWER(NAME) = 'zhang san'", 0, true},
        {"NAME = 'Zh*'", 0, true},
        {"NAME <> 'Zh*'", 0, false},
        {"NAME = 'Zh*'", foNoPartialCompare, false},
        {"CODE = 'A*'", foCaseInsensitive, true},
        {"MEMO IS NULL", 0, true},
        {"MEMO IS NOT NULL", 0, false},
        {"MEMO = ''", 0, false},
        {"[QTY] = 5", 0, true},
        {"QTY > -1", 0, true},
        {"名称 = '螺丝'", 0, true},
        {"NAME = 'It''s'", 0, false},
        {"(QTY = 1 OR QTY = 5) AND (CODE = 'a01')", 0, true},
        {"QTY = 1 OR QTY = 2 AND PRICE = 2.5", 0, false},  // AND binds tighter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Eval(c.Text, c.Options), c.Result);
    }
}

TEST(FilterExpression, RejectsMalformedTextWithItsPosition) {
    for (const char* text : {"QTY =", "(QTY = 1", "NAME = 'open", "QTY = = 1", "QTY # 1",
                             "MEMO IS 1", "UPPER(NAME = 'x'", "1.2.3 = QTY", "[QTY = 1"}) {
        SCOPED_TRACE(text);
        try {
            TFilterExpression::Parse(text);
            ADD_FAILURE() << "parsed";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(e.Message.find("position"), String::npos);
        }
    }
    EXPECT_THROW(Eval("NOPE = 1"), EDatabaseError);
}

} // namespace
