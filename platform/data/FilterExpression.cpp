/*
 * Turns the text of a record filter into a tree of nodes and works that tree out against one
 * record at a time. The parser reads one token ahead and descends by precedence: OR, then AND,
 * then NOT, then a comparison, then a single operand. The nodes hold their own copies of names and
 * values, so the tree outlives the text and can be evaluated repeatedly. The evaluator walks it
 * recursively, fetching field values through the caller's reader, and treats the outcome as a
 * match only when it is the boolean true. Errors in the text are raised while parsing, as
 * EDatabaseError with a position counted from 1.
 */
#include "platform/data/FilterExpression.h"

#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace platform {

// A new node is a literal with a default value, which is how NULL is represented. Nodes are shared
// as const once built, so evaluation can't alter the tree.
struct TFilterExpression::Node {
    enum class Kind { Literal, Field, Upper, Lower, Not, And, Or, Compare, IsNull };
    Kind NodeKind = Kind::Literal;
    FieldValue Value; // Literal
    String Name;      // Field
    String Operator;  // Compare: = <> < <= > >=; IsNull: "" or "NOT"
    // One operand for Not, IsNull, Upper and Lower, two for Compare, two or more for And and Or.
    // The evaluator indexes them without checking, so a new kind must keep its count here.
    std::vector<std::shared_ptr<const Node>> Operands;
};

namespace {

using Node = TFilterExpression::Node;
using NodePtr = std::shared_ptr<const Node>;

// Position is the zero-based byte offset where the token starts; Fail adds 1 to it.
struct Token {
    enum class Kind { End, Name, String, Number, Symbol } TokenKind = Kind::End;
    String Text;
    size_t Position = 0;
};

// current_ is the token not yet consumed, and pos_ stands just behind it. Parse methods decide by
// current_, and leave it on the first token that isn't theirs.
class Parser {
public:
    // Reads the first token, since the parse methods expect one in current_. The text is held by
    // reference and must live as long as the parser.
    explicit Parser(const String& text) : text_(text) { Advance(); }

    NodePtr ParseAll() {
        NodePtr root = ParseOr();
        // Whatever the grammar could not take is an error, so "A = 1 B" is refused at B instead of
        // being cut short.
        if (current_.TokenKind != Token::Kind::End) {
            Fail("unexpected '" + current_.Text + "'");
        }
        return root;
    }

private:
    [[noreturn]] void Fail(const String& what) const {
        throw EDatabaseError("Filter expression error at position " +
                             std::to_string(current_.Position + 1) + ": " + what);
    }

    // The word must be passed in capitals, as only the token's text is converted. A quoted text is
    // a String token, so 'and' in quotes is never taken for the operator.
    bool IsKeyword(const char* word) const {
        return current_.TokenKind == Token::Kind::Name && UpperCase(current_.Text) == word;
    }
    bool IsSymbol(const char* symbol) const {
        return current_.TokenKind == Token::Kind::Symbol && current_.Text == symbol;
    }

    void Advance() {
        while (pos_ < text_.size() && IsAsciiSpace(text_[pos_])) {
            ++pos_;
        }
        current_ = Token{};
        // Set before the token is read, so that an error found inside it, such as a missing
        // closing quote, reports where the token begins.
        current_.Position = pos_;
        // At the end the token stays End however often Advance is called.
        if (pos_ >= text_.size()) {
            return;
        }
        const char c = text_[pos_];
        if (c == '\'' || c == '"') {
            ReadString(c);
        } else if (c == '[') {
            const size_t close = text_.find(']', pos_ + 1);
            if (close == String::npos) {
                Fail("missing ']'");
            }
            current_.TokenKind = Token::Kind::Name;
            current_.Text = text_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
        } else if (IsAsciiDigit(c) ||
                   (c == '.' && pos_ + 1 < text_.size() && IsAsciiDigit(text_[pos_ + 1]))) {
            const size_t start = pos_;
            // Takes digits and points greedily without checking their form: "1.2.3" becomes one
            // token, which ParseNumber then refuses. Signs and exponents are not part of it.
            while (pos_ < text_.size() && (IsAsciiDigit(text_[pos_]) || text_[pos_] == '.')) {
                ++pos_;
            }
            current_.TokenKind = Token::Kind::Number;
            // Bytes from 0x80 up count as letters, which keeps multibyte characters whole in
            // unbracketed names.
            current_.Text = text_.substr(start, pos_ - start);
        } else if (IsAsciiLetter(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
            const size_t start = pos_;
            while (pos_ < text_.size() &&
                   ((IsAsciiLetter(text_[pos_]) || IsAsciiDigit(text_[pos_])) ||
                    text_[pos_] == '_' || static_cast<unsigned char>(text_[pos_]) >= 0x80)) {
                ++pos_;
            }
            current_.TokenKind = Token::Kind::Name;
            current_.Text = text_.substr(start, pos_ - start);
        } else {
            // Two-character symbols must come before their first character alone; otherwise "<="
            // would be read as "<" followed by "=".
            static const char* const symbols[] = {"<>", "<=", ">=", "=", "<",
                                                  ">",  "(",  ")",  ",", "-"};
            for (const char* symbol : symbols) {
                if (text_.compare(pos_, std::char_traits<char>::length(symbol), symbol) == 0) {
                    current_.TokenKind = Token::Kind::Symbol;
                    current_.Text = symbol;
                    pos_ += current_.Text.size();
                    return;
                }
            }
            Fail(String("unexpected character '") + c + "'");
        }
    }

    void ReadString(char quote) {
        String value;
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size()) {
                Fail("unterminated text");
            }
            if (text_[pos_] == quote) {
                // A doubled quote stands for one quote character: 'it''s' gives it's. The other
                // kind of quote needs no doubling.
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == quote) {
                    value += quote;
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                break;
            }
            value += text_[pos_++];
        }
        current_.TokenKind = Token::Kind::String;
        current_.Text = std::move(value);
    }

    static NodePtr Make(Node::Kind kind, std::vector<NodePtr> operands, String op = {}) {
        auto node = std::make_shared<Node>();
        node->NodeKind = kind;
        node->Operands = std::move(operands);
        node->Operator = std::move(op);
        return node;
    }

    // A run of ORs (or ANDs) is one node of all its operands, so that a filter of thousands of
    // alternatives (a list of keys) is no deeper than one of two.
    NodePtr ParseOr() {
        std::vector<NodePtr> operands{ParseAnd()};
        while (IsKeyword("OR")) {
            Advance();
            operands.push_back(ParseAnd());
        }
        // A lone operand is passed up unwrapped. This keeps its value, not just its truth, so a
        // parenthesised field can still be compared, as in (Price) > 5. Since ParseAnd supplies
        // the operands, A OR B AND C becomes Or(A, And(B, C)).
        return operands.size() == 1 ? operands[0] : Make(Node::Kind::Or, std::move(operands));
    }

    NodePtr ParseAnd() {
        std::vector<NodePtr> operands{ParseNot()};
        while (IsKeyword("AND")) {
            Advance();
            operands.push_back(ParseNot());
        }
        return operands.size() == 1 ? operands[0] : Make(Node::Kind::And, std::move(operands));
    }

    // NOT binds looser than a comparison, so NOT A = 1 negates the whole comparison. It calls
    // itself to accept repeated NOTs.
    NodePtr ParseNot() {
        if (IsKeyword("NOT")) {
            const Nesting nesting(*this);
            Advance();
            return Make(Node::Kind::Not, {ParseNot()});
        }
        return ParseComparison();
    }

    // Parentheses, NOT and functions nest the parser (and the evaluator) one level deeper each;
    // a text nested beyond any real filter is refused before it can exhaust the stack.
    static constexpr int MaxNesting = 200;
    class Nesting {
    public:
        explicit Nesting(Parser& parser) : parser_(parser) {
            // The 200th open level is accepted and the 201st refused. When this throws, the
            // destructor doesn't run and depth_ stays raised, which has no effect because the
            // exception ends the parse.
            if (++parser_.depth_ > MaxNesting) {
                parser_.Fail("the expression is nested too deeply");
            }
        }
        ~Nesting() { --parser_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& parser_;
    };

    // Takes at most one comparison: in A = B = C the second "=" is left over and reported as
    // unexpected. Without an operator the operand itself is returned, so a boolean field can serve
    // as a condition.
    NodePtr ParseComparison() {
        NodePtr left = ParseOperand();
        if (IsKeyword("IS")) {
            Advance();
            String op;
            if (IsKeyword("NOT")) {
                op = "NOT";
                Advance();
            }
            if (!IsKeyword("NULL")) {
                Fail("NULL expected");
            }
            Advance();
            return Make(Node::Kind::IsNull, {left}, op);
        }
        for (const char* op : {"=", "<>", "<", "<=", ">", ">="}) {
            if (IsSymbol(op)) {
                Advance();
                return Make(Node::Kind::Compare, {left, ParseOperand()}, op);
            }
        }
        return left;
    }

    NodePtr ParseOperand() {
        if (IsSymbol("(")) {
            const Nesting nesting(*this);
            Advance();
            NodePtr inner = ParseOr();
            Expect(")");
            return inner;
        }
        auto node = std::make_shared<Node>();
        bool negative = false;
        // A minus is accepted only as the sign of a number literal; there is no arithmetic, and
        // -Price is an error.
        if (IsSymbol("-")) {
            negative = true;
            Advance();
            if (current_.TokenKind != Token::Kind::Number) {
                Fail("number expected");
            }
        }
        switch (current_.TokenKind) {
        case Token::Kind::String:
            node->Value = current_.Text;
            Advance();
            return node;
        case Token::Kind::Number:
            node->Value = ParseNumber(current_.Text, negative);
            Advance();
            return node;
        case Token::Kind::Name: {
            const String upper = UpperCase(current_.Text);
            if (upper == "NULL") {
                Advance();
                return node;
            }
            if (upper == "TRUE" || upper == "FALSE") {
                node->Value = upper == "TRUE";
                Advance();
                return node;
            }
            // Copied before Advance, which replaces current_. The next token then decides the
            // meaning: UPPER and LOWER are functions only before "(", and field names otherwise.
            String name = current_.Text;
            Advance();
            if ((upper == "UPPER" || upper == "LOWER") && IsSymbol("(")) {
                const Nesting nesting(*this);
                Advance();
                NodePtr argument = ParseOr();
                Expect(")");
                return Make(upper == "UPPER" ? Node::Kind::Upper : Node::Kind::Lower, {argument});
            }
            node->NodeKind = Node::Kind::Field;
            node->Name = std::move(name);
            return node;
        }
        default:
            Fail(current_.TokenKind == Token::Kind::End ? String("unexpected end")
                                                        : "unexpected '" + current_.Text + "'");
        }
    }

    FieldValue ParseNumber(const String& text, bool negative) const {
        // Whole numbers stay Int64 to keep all their digits. One beyond that range, such as
        // 9223372036854775808, fails the first conversion and is read as a double instead.
        if (text.find('.') == String::npos) {
            Int64 value = 0;
            const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
            if (result.ec == std::errc() && result.ptr == text.data() + text.size()) {
                return negative ? -value : value;
            }
        }
        double value = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        // The end pointer must be checked too: for "1.2.3" the conversion succeeds but stops at
        // the second point.
        if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
            Fail("invalid number '" + text + "'");
        }
        return negative ? -value : value;
    }

    void Expect(const char* symbol) {
        if (!IsSymbol(symbol)) {
            Fail(String("'") + symbol + "' expected");
        }
        Advance();
    }

    const String& text_;
    size_t pos_ = 0;
    Token current_;
    int depth_ = 0;
};

// Null, numbers and texts all count as false, so a filter consisting of just 1 matches nothing.
bool Truth(const FieldValue& v) {
    if (const auto* b = std::get_if<bool>(&v)) {
        return *b;
    }
    return false;
}

// Keeps a reference to the reader, so an evaluator must not outlive the call that supplied it.
class Evaluator {
public:
    Evaluator(const TFilterExpression::FieldReader& reader, TFilterOptions options)
        : reader_(reader), options_(options) {}

    FieldValue Eval(const Node& node) const {
        switch (node.NodeKind) {
        case Node::Kind::Literal:
            return node.Value;
        case Node::Kind::Field:
            return reader_(node.Name);
        case Node::Kind::Upper:
        case Node::Kind::Lower: {
            FieldValue inner = Eval(*node.Operands[0]);
            if (IsNullValue(inner)) {
                return inner;
            }
            const String text = ValueToText(inner);
            return node.NodeKind == Node::Kind::Upper ? UpperCase(text) : LowerCase(text);
        }
        case Node::Kind::Not:
            // Logic has two values here: with Qty null, Qty > 5 is false and NOT Qty > 5 is
            // therefore true.
            return !Truth(Eval(*node.Operands[0]));
        case Node::Kind::And:
            // Stops at the first operand that decides the result, as Or does below, so the fields
            // in later operands may not be read.
            for (const NodePtr& operand : node.Operands) {
                if (!Truth(Eval(*operand))) {
                    return false;
                }
            }
            return true;
        case Node::Kind::Or:
            for (const NodePtr& operand : node.Operands) {
                if (Truth(Eval(*operand))) {
                    return true;
                }
            }
            return false;
        case Node::Kind::IsNull:
            // Operator is empty for IS NULL and "NOT" for IS NOT NULL; comparing the two flags
            // inverts the test in the second case.
            return IsNullValue(Eval(*node.Operands[0])) == node.Operator.empty();
        case Node::Kind::Compare:
            return Compare(node);
        }
        return false;
    }

private:
    bool Compare(const Node& node) const {
        const FieldValue left = Eval(*node.Operands[0]);
        FieldValue right = Eval(*node.Operands[1]);
        // Comparisons with null are false, as in SQL.
        if (IsNullValue(left) || IsNullValue(right)) {
            return false;
        }
        const bool caseInsensitive = (options_ & foCaseInsensitive) != 0;
        const String& op = node.Operator;
        // A text on the right ending in "*" matches by prefix, whether it came from a literal or a
        // field. With 'Sm*', "Smith" is cut to "Sm", so = gives true and <> false; '*' alone
        // equals any value that isn't null. The ordering operators treat the star as an ordinary
        // character.
        if ((op == "=" || op == "<>") && !(options_ & foNoPartialCompare)) {
            if (const auto* pattern = std::get_if<String>(&right);
                pattern && !pattern->empty() && pattern->back() == '*') {
                String prefix = pattern->substr(0, pattern->size() - 1);
                String text = ValueToText(left).substr(0, prefix.size());
                if (caseInsensitive) {
                    prefix = UpperCase(std::move(prefix));
                    text = UpperCase(std::move(text));
                }
                return (text == prefix) == (op == "=");
            }
        }
        const int c = CompareValues(left, right, caseInsensitive);
        if (op == "=") {
            return c == 0;
        }
        if (op == "<>") {
            return c != 0;
        }
        if (op == "<") {
            return c < 0;
        }
        if (op == "<=") {
            return c <= 0;
        }
        if (op == ">") {
            return c > 0;
        }
        // Only ">=" remains, since ParseComparison creates no other operators.
        return c >= 0;
    }

    const TFilterExpression::FieldReader& reader_;
    TFilterOptions options_;
};

} // namespace

TFilterExpression TFilterExpression::Parse(const String& text) {
    return TFilterExpression(Parser(text).ParseAll());
}

bool TFilterExpression::Evaluate(const FieldReader& readField, TFilterOptions options) const {
    return Truth(Evaluator(readField, options).Eval(*root_));
}

} // namespace platform
