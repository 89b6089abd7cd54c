/*
 * Turns a transliterator's rule text into a list of rules, or into nothing at all when a single
 * rule cannot be represented. ParseTransliterationRules cuts the text at semicolons and hands each
 * piece to ParseRule, which splits it at the arrow, has Tokenize read both sides and MakeContext
 * turn stretches of tokens into contexts, key and replacement. A refusal at a lower level travels
 * up as an empty optional, so a caller never gets a partial list. ContainsCharacter depends on the
 * range order that ParseSet delivers.
 */
#include "platform/text/TransliterationRules.h"

#include "platform/text/AnsiText.h"

#include <algorithm>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

namespace platform {

namespace {

// A piece of a rule's left side.
struct Token {
    // Only Character tokens fill the character field and only Set tokens the ranges; braces use
    // neither.
    enum class Kind { Character, Set, OpenBrace, CloseBrace };
    Kind kind;
    char32_t character = 0;
    std::vector<std::pair<char32_t, char32_t>> ranges;
};

// Space between tokens is dropped, so "a b > c" has the key ab.
bool IsRuleSpace(char32_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Characters with a meaning in rule syntax that this reader does not take on.
bool IsUnsupportedSyntax(char32_t c) {
    static constexpr std::u16string_view syntax = u"<>$|^()*+?&:=\\'\"@~!%.#";
    // The range test must come first: cut to 16 bits, U+1003C would look like the syntax character
    // <.
    return c < 0x10000 && syntax.find(char16_t(c)) != syntax.npos;
}

String ToUtf8(const std::u32string& characters) {
    String result;
    for (const char32_t c : characters)
        AppendUtf8(result, c);
    return result;
}

std::optional<std::vector<std::pair<char32_t, char32_t>>> ParseSet(std::u16string_view pattern) {
    UErrorCode error = U_ZERO_ERROR;
    const icu::UnicodeSet set(icu::UnicodeString(pattern.data(), int32_t(pattern.size())), error);
    // A set with multi-character strings cannot be held as ranges. Otherwise ICU gives inclusive
    // ranges, ascending and disjoint: [a-cx] becomes (a, c) and (x, x).
    if (U_FAILURE(error) || set.hasStrings())
        return std::nullopt;
    std::vector<std::pair<char32_t, char32_t>> ranges;
    for (int32_t i = 0; i < set.getRangeCount(); ++i)
        ranges.emplace_back(char32_t(set.getRangeStart(i)), char32_t(set.getRangeEnd(i)));
    return ranges;
}

std::optional<std::vector<Token>> Tokenize(std::u16string_view text) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        // Reads a whole code point, so a surrogate pair becomes one token and counts once in
        // keyCharacters.
        U16_NEXT(text.data(), i, text.size(), c);
        if (IsRuleSpace(c))
            continue;
        if (c == u'{' || c == u'}') {
            tokens.push_back({c == u'{' ? Token::Kind::OpenBrace : Token::Kind::CloseBrace});
        } else if (c == u'[') {
            const std::size_t start = i - 1;
            int depth = 1;
            // Finds the end of the outermost set: for [[ab]c] the depth runs 1, 2, 1, 0 and i
            // stops just after the last bracket. An escaped bracket would upset this count, so a
            // backslash is refused.
            while (i < text.size() && depth > 0) {
                if (text[i] == u'\\')
                    return std::nullopt;
                depth += text[i] == u'[' ? 1 : text[i] == u']' ? -1 : 0;
                ++i;
            }
            if (depth != 0)
                return std::nullopt;
            auto ranges = ParseSet(text.substr(start, i - start));
            if (!ranges)
                return std::nullopt;
            tokens.push_back({Token::Kind::Set, 0, std::move(*ranges)});
        } else if (IsUnsupportedSyntax(c) || c == u']') {
            return std::nullopt;
        } else {
            tokens.push_back({Token::Kind::Character, c});
        }
    }
    return tokens;
}

// A context is empty, one set, or literal characters only.
std::optional<RuleContext> MakeContext(const std::vector<Token>& tokens, std::size_t begin,
                                       std::size_t end) {
    RuleContext context;
    if (begin == end)
        return context;
    if (end - begin == 1 && tokens[begin].kind == Token::Kind::Set) {
        context.kind = RuleContext::Kind::Set;
        context.ranges = tokens[begin].ranges;
        return context;
    }
    std::u32string literal;
    for (std::size_t i = begin; i < end; ++i) {
        // Refuses a set beside other tokens and also surplus braces, which ParseRule leaves to
        // this check.
        if (tokens[i].kind != Token::Kind::Character)
            return std::nullopt;
        literal.push_back(tokens[i].character);
    }
    context.kind = RuleContext::Kind::Literal;
    context.literal = ToUtf8(literal);
    return context;
}

std::optional<TransliterationRule> ParseRule(std::u16string_view rule) {
    const std::size_t arrow = rule.find(u'>');
    if (arrow == rule.npos || rule.find(u'>', arrow + 1) != rule.npos)
        return std::nullopt;
    const auto left = Tokenize(rule.substr(0, arrow));
    const auto right = Tokenize(rule.substr(arrow + 1));
    if (!left || !right)
        return std::nullopt;

    std::size_t keyBegin = 0;
    std::size_t keyEnd = left->size();
    const auto open = std::find_if(left->begin(), left->end(),
                                   [](const Token& t) { return t.kind == Token::Kind::OpenBrace; });
    const auto close = std::find_if(left->begin(), left->end(), [](const Token& t) {
        return t.kind == Token::Kind::CloseBrace;
    });
    // Both braces or neither, in the right order. Only the first of each kind is found here.
    if ((open == left->end()) != (close == left->end()) || close < open)
        return std::nullopt;
    if (open != left->end()) {
        // For a{bc}d the tokens are a { b c } d, with the braces at 1 and 4: the key is tokens 2
        // to 3, the before context token 0 and the after context token 5.
        keyBegin = std::size_t(open - left->begin()) + 1;
        keyEnd = std::size_t(close - left->begin());
    }

    TransliterationRule result;
    const auto before = MakeContext(*left, 0, open == left->end() ? 0 : keyBegin - 1);
    const auto after = MakeContext(*left, open == left->end() ? keyEnd : keyEnd + 1, left->size());
    const auto key = MakeContext(*left, keyBegin, keyEnd);
    const auto replacement = MakeContext(*right, 0, right->size());
    // An empty key has Kind::None and is refused, while an empty replacement is accepted and
    // deletes the key.
    if (!before || !after || !key || key->kind != RuleContext::Kind::Literal || !replacement ||
        replacement->kind == RuleContext::Kind::Set)
        return std::nullopt;
    result.before = *before;
    result.after = *after;
    result.key = key->literal;
    // The key is known to be literal by now, so it has at least one token and its first one is a
    // character.
    result.firstCharacter = (*left)[keyBegin].character;
    result.keyCharacters = keyEnd - keyBegin;
    result.replacement = replacement->literal;
    return result;
}

} // namespace

// The last range starting at or below c is the only one that can hold it. With (a, c) and (x, x),
// m lands on (a, c) and fails its upper end. The ranges must be sorted and disjoint.
bool RuleContext::ContainsCharacter(char32_t c) const {
    const auto it =
        std::upper_bound(ranges.begin(), ranges.end(), c,
                         [](char32_t value, const auto& range) { return value < range.first; });
    return it != ranges.begin() && c <= std::prev(it)->second;
}

std::optional<std::vector<TransliterationRule>>
ParseTransliterationRules(std::u16string_view rules) {
    std::vector<TransliterationRule> result;
    std::size_t start = 0;
    while (start < rules.size()) {
        std::size_t end = rules.find(u';', start);
        // The last rule may lack its semicolon; start then passes the end of the text and the loop
        // stops.
        if (end == rules.npos)
            end = rules.size();
        const std::u16string_view text = rules.substr(start, end - start);
        start = end + 1;
        if (std::all_of(text.begin(), text.end(), [](char16_t c) { return IsRuleSpace(c); }))
            continue;
        auto rule = ParseRule(text);
        if (!rule)
            return std::nullopt;
        result.push_back(std::move(*rule));
    }
    return result;
}

} // namespace platform
