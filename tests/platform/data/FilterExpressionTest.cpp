/*
 * Filter text is parsed and then evaluated against one fixed in-memory row, with tables of cases
 * for accepted syntax, malformed syntax and size limits. Parsing sees the text alone; field values
 * come later through a lookup callback, so an unknown field raises an error only when evaluation
 * reaches it. The tests use that to tell which operands were read. Malformed or too deeply nested
 * text has to fail while it is parsed, with an EDatabaseError whose message is checked in part.
 */
#include "platform/data/FilterExpression.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>
#include <map>

using namespace platform;

namespace {

// Parses the text afresh on each call and evaluates it on a row with text, integer, floating-point
// and null values and one non-ASCII field name. The lookup matches names exactly, case included.
bool Eval(const char* text, TFilterOptions options = 0) {
    const std::map<String, FieldValue> row = {
        {"NAME", String("Zhang San")}, {"CODE", String("a01")},  {"QTY", Int64{5}}, {"PRICE", 2.5},
        {"MEMO", FieldValue{}},        {"名称", String("螺丝")},
    };
    return TFilterExpression::Parse(text).Evaluate(
        [&](const String& name) {
            const auto found = row.find(name);
            if (found == row.end()) {
                // Throwing instead of returning a null makes the read of an unknown field visible:
                // a filter that names NOPE gives a result only if evaluation stops before it.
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
    // The star in 'Zh*' stands for the rest of the text, so it matches 'Zhang San'; under
    // foNoPartialCompare it is an ordinary character and the two differ. MEMO is null, which is
    // not equal to ''.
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
        {"QTY = 1 OR QTY = 2 AND PRICE = 2.5", 0, false}, // AND binds tighter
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
    // This text is well formed, so it parses; the error comes from the lookup during evaluation.
    EXPECT_THROW(Eval("NOPE = 1"), EDatabaseError);
}

} // namespace

// Filters built from lists of keys run to thousands of alternatives; nesting beyond any real
// filter is refused with an error rather than exhausting the stack.
TEST(FilterExpression, LongChainsEvaluateAndDeepNestingIsRefused) {
    String anyOf = "QTY = 0";
    String allOf = "QTY = 5";
    // QTY is 5, so comparing it with 7 or 9 fails, and NAME differs from 'x1' up to 'x99999'.
    // Neither chain is decided early, which takes evaluation through all 100000 operands.
    for (int i = 1; i < 100000; ++i) {
        anyOf += " OR QTY = " + std::to_string(i % 4 == 0 ? 7 : 9);
        allOf += " AND NAME <> 'x" + std::to_string(i) + "'";
    }
    EXPECT_FALSE(Eval(anyOf.c_str()));
    EXPECT_TRUE(Eval((anyOf + " OR QTY = 5").c_str()));
    EXPECT_TRUE(Eval(allOf.c_str()));
    EXPECT_FALSE(Eval((allOf + " AND QTY = 6").c_str()));
    // The first deciding operand ends the run: the unknown field after it is never read.
    EXPECT_TRUE(Eval("QTY = 5 OR NOPE = 1 OR NOPE = 2"));
    EXPECT_FALSE(Eval("QTY = 6 AND NOPE = 1 AND NOPE = 2"));

    EXPECT_TRUE(Eval((String(150, '(') + "QTY = 5" + String(150, ')')).c_str()));
    // These texts are well formed apart from their depth, so only the nesting limit can refuse
    // them. Parentheses, NOT and function calls each have to count towards it, while 150
    // parentheses must still pass.
    for (const String& deep : {String(100000, '(') + "QTY = 5" + String(100000, ')'),
                               [] {
                                   String nots;
                                   for (int i = 0; i < 100000; ++i)
                                       nots += "NOT ";
                                   return nots + "QTY = 5";
                               }(),
                               [] {
                                   String calls;
                                   for (int i = 0; i < 100000; ++i)
                                       calls += "UPPER(";
                                   return calls + "NAME" + String(100000, ')') + " = 'X'";
                               }()}) {
        try {
            TFilterExpression::Parse(deep);
            ADD_FAILURE() << "parsed";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(e.Message.find("nested too deeply"), String::npos) << e.Message;
        }
    }
}
