// The context and phrase rules of an ICU rule-based transliterator, read from its rule text
// (internal to the text area).
#pragma once

#include "platform/core/Types.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One side of a rule's context: nothing, a literal text, or one character of a set.
struct RuleContext {
    enum class Kind { None, Literal, Set };
    Kind kind = Kind::None;
    String literal; // UTF-8
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool ContainsCharacter(char32_t c) const;
};

// "before{key}after > replacement": the key is replaced when the converted text so far ends with
// the before context and the text after the key starts with the after context.
struct TransliterationRule {
    RuleContext before;
    String key; // UTF-8, at least one character
    char32_t firstCharacter = 0;
    std::size_t keyCharacters = 0;
    RuleContext after;
    String replacement; // UTF-8

    bool IsPlainCharacterRule() const {
        return keyCharacters == 1 && before.kind == RuleContext::Kind::None &&
               after.kind == RuleContext::Kind::None;
    }
};

// The rules of a rule text in their order, or nothing when the text uses any syntax beyond
// literals, sets and one pair of braces per rule (variables, cursors, quantifiers, segments,
// anchors, quoting, reverse rules, filters and compound ids).
std::optional<std::vector<TransliterationRule>>
ParseTransliterationRules(std::u16string_view rules);

} // namespace platform
