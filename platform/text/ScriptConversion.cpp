/*
 * Converts text between simplified and traditional Chinese with lookup tables drawn from an ICU
 * transliterator. Building a converter runs each source character through ICU once and files the
 * remaining rules under their first character; converting then walks the UTF-8 text, tries the
 * rules of each character and falls back to its single replacement. When the transliterator cannot
 * be expressed this way, it is kept and does the whole conversion itself. The tables do not change
 * after construction, and the kept transliterator is used under a mutex.
 */
#include "platform/text/ScriptConversion.h"

#include "platform/core/Exceptions.h"
#include "platform/text/AnsiText.h"
#include "platform/text/TransliterationRules.h"

#include <cstdint>
#include <mutex>
#include <unicode/translit.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

String CharacterAsUtf8(char32_t c) {
    String text;
    AppendUtf8(text, c);
    return text;
}

// Needs at <= text.size(), or the subtraction wraps around.
bool StartsWith(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.size() - at >= prefix.size() && text.compare(at, prefix.size(), prefix) == 0;
}

// Tests the source text behind the key, which is not converted yet. A set needs a character there,
// so it fails at the end of the text and on malformed UTF-8.
bool MatchesAfter(const RuleContext& context, std::string_view text, std::size_t at) {
    switch (context.kind) {
    case RuleContext::Kind::None:
        return true;
    case RuleContext::Kind::Literal:
        return StartsWith(text, at, context.literal);
    case RuleContext::Kind::Set: {
        if (at >= text.size())
            return false;
        auto offset = int32_t(at);
        UChar32 c = 0;
        U8_NEXT(text.data(), offset, int32_t(text.size()), c);
        return c >= 0 && context.ContainsCharacter(char32_t(c));
    }
    }
    return false;
}

// Tests the end of the output, not the source: as in ICU, the text before the current position is
// already converted when a rule is tried. A set fails when there is no output yet.
bool MatchesBefore(const RuleContext& context, std::string_view converted) {
    switch (context.kind) {
    case RuleContext::Kind::None:
        return true;
    case RuleContext::Kind::Literal:
        return converted.ends_with(context.literal);
    case RuleContext::Kind::Set: {
        if (converted.empty())
            return false;
        auto offset = int32_t(converted.size());
        UChar32 c = 0;
        U8_PREV(converted.data(), 0, offset, c);
        return c >= 0 && context.ContainsCharacter(char32_t(c));
    }
    }
    return false;
}

} // namespace

class ScriptConverter::Tables {
public:
    // What is known about one first character. An entry may hold rules only, in which case
    // replaces is false and the character alone stays as it is.
    struct Entry {
        bool replaces = false;
        String replacement;
        std::vector<TransliterationRule> rules;
    };

    explicit Tables(const char* id) {
        UErrorCode error = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> transliterator(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, error));
        if (U_FAILURE(error) || !transliterator)
            throw EConvertError(String("Transliteration ") + id + " is not available");

        icu::UnicodeString ruleText;
        transliterator->toRules(ruleText, false);
        const auto rules = ParseTransliterationRules(
            std::u16string_view(ruleText.getBuffer(), std::size_t(ruleText.length())));
        // The tables can stand in only for a plain, unfiltered list of rules that the parser
        // understood. A filter, a compound transliterator or unparsed rules keep ICU in charge,
        // and the tables stay empty.
        if (transliterator->getFilter() != nullptr || transliterator->countElements() != 0 ||
            !rules) {
            fallback_ = std::move(transliterator);
            return;
        }
        bmpIndex_.assign(0x10000, 0);
        // Must come before the first EntryFor call, which takes the size of entries_ as the new
        // index; otherwise a real entry would get 0.
        entries_.emplace_back(); // index 0 means "no entry"
        icu::UnicodeSet sources;
        transliterator->getSourceSet(sources);
        for (int32_t range = 0; range < sources.getRangeCount(); ++range) {
            for (UChar32 c = sources.getRangeStart(range); c <= sources.getRangeEnd(range); ++c) {
                icu::UnicodeString converted(c);
                // Run on its own, the character has no context, so this yields the replacement
                // that applies when no phrase rule matches.
                transliterator->transliterate(converted);
                if (converted == icu::UnicodeString(c))
                    continue;
                Entry& entry = EntryFor(char32_t(c));
                entry.replaces = true;
                converted.toUTF8String(entry.replacement);
                ++characterCount_;
            }
        }
        for (const TransliterationRule& rule : *rules) {
            // Rules for a single character without context are already covered by the replacements
            // collected above.
            if (rule.IsPlainCharacterRule())
                continue;
            // Appending keeps ICU's order, which matters because the first matching rule wins.
            EntryFor(rule.firstCharacter).rules.push_back(rule);
            ++phraseRuleCount_;
        }
    }

    bool UsesTables() const noexcept { return fallback_ == nullptr; }
    std::size_t CharacterCount() const noexcept { return characterCount_; }
    std::size_t PhraseRuleCount() const noexcept { return phraseRuleCount_; }

    // The result points into entries_, which no longer grows once the constructor is done.
    const Entry* Find(char32_t c) const {
        std::uint32_t index = 0;
        if (c < bmpIndex_.size()) {
            index = bmpIndex_[c];
        } else if (const auto it = otherIndex_.find(c); it != otherIndex_.end()) {
            // The lookup uses find because operator[] would insert an element and is not available
            // in a const method.
            index = it->second;
        }
        return index == 0 ? nullptr : &entries_[index];
    }

    String Convert(std::string_view text) const {
        if (!UsesTables())
            return ConvertWithTransliterator(text);
        String result;
        result.reserve(text.size());
        std::size_t at = 0;
        while (at < text.size()) {
            auto next = int32_t(at);
            UChar32 c = 0;
            U8_NEXT(text.data(), next, int32_t(text.size()), c);
            const std::string_view original = text.substr(at, std::size_t(next) - at);
            // Malformed bytes give a negative c; they have no entry and are copied unchanged.
            const Entry* entry = c >= 0 ? Find(char32_t(c)) : nullptr;
            if (entry == nullptr) {
                result.append(original);
                at = std::size_t(next);
                continue;
            }
            // The output so far is passed along because it is the left context of the rules.
            const TransliterationRule* rule = FirstMatchingRule(*entry, text, at, result);
            if (rule != nullptr) {
                result.append(rule->replacement);
                // Only the key is consumed, not the context after it: a key of two three-byte
                // characters moves on by 6 bytes, and the context is then converted in its own
                // right.
                at += rule->key.size();
            } else {
                result.append(entry->replaces ? std::string_view(entry->replacement) : original);
                at = std::size_t(next);
            }
        }
        return result;
    }

private:
    // Finds or creates the entry of a character. The reference is good only until the next call,
    // since adding an entry may move the others.
    Entry& EntryFor(char32_t c) {
        // For a new character operator[] inserts 0, the same "no entry" mark that bmpIndex_ is
        // filled with.
        std::uint32_t& index = c < 0x10000 ? bmpIndex_[c] : otherIndex_[c];
        if (index == 0) {
            index = std::uint32_t(entries_.size());
            entries_.emplace_back();
        }
        return entries_[index];
    }

    static const TransliterationRule* FirstMatchingRule(const Entry& entry, std::string_view text,
                                                        std::size_t at,
                                                        std::string_view converted) {
        for (const TransliterationRule& rule : entry.rules) {
            // The key has to be tested first: its match guarantees that at + key.size() lies
            // within the text, as MatchesAfter requires.
            if (StartsWith(text, at, rule.key) &&
                MatchesAfter(rule.after, text, at + rule.key.size()) &&
                MatchesBefore(rule.before, converted))
                return &rule;
        }
        return nullptr;
    }

    // Unlike the table path, this one turns malformed UTF-8 into U+FFFD, because fromUTF8
    // substitutes it.
    String ConvertWithTransliterator(std::string_view text) const {
        icu::UnicodeString converted =
            icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
        {
            // Only the shared transliterator needs the lock; the strings on both sides are local.
            const std::lock_guard lock(fallbackMutex_);
            fallback_->transliterate(converted);
        }
        String result;
        converted.toUTF8String(result);
        return result;
    }

    std::vector<Entry> entries_;
    // Index into entries_ for each character below 0x10000; the characters above go through
    // otherIndex_.
    std::vector<std::uint32_t> bmpIndex_;
    std::unordered_map<char32_t, std::uint32_t> otherIndex_;
    std::size_t characterCount_ = 0;
    std::size_t phraseRuleCount_ = 0;
    std::unique_ptr<icu::Transliterator> fallback_;
    mutable std::mutex fallbackMutex_;
};

const ScriptConverter& ScriptConverter::SimplifiedToTraditional() {
    // Built on the first call, even with several threads. If the constructor throws, the next call
    // tries again.
    static const ScriptConverter converter("Hans-Hant");
    return converter;
}

const ScriptConverter& ScriptConverter::TraditionalToSimplified() {
    static const ScriptConverter converter("Hant-Hans");
    return converter;
}

ScriptConverter::ScriptConverter(const char* transliteratorId)
    : tables_(std::make_unique<Tables>(transliteratorId)) {
}

// Defined here, where Tables is a complete type and can be deleted.
ScriptConverter::~ScriptConverter() = default;

String ScriptConverter::Convert(std::string_view text) const {
    return tables_->Convert(text);
}

// Gives the context-free replacement, or an empty string when the character stays the same; phrase
// rules play no part on the table path.
String ScriptConverter::CharacterReplacement(char32_t character) const {
    if (!tables_->UsesTables()) {
        const String alone = CharacterAsUtf8(character);
        String converted = tables_->Convert(alone);
        // Returning the unchanged character would break the rule that empty means "no change",
        // which the other path keeps too.
        return converted == alone ? String() : converted;
    }
    const Tables::Entry* entry = tables_->Find(character);
    return entry != nullptr && entry->replaces ? entry->replacement : String();
}

bool ScriptConverter::UsesTables() const noexcept {
    return tables_->UsesTables();
}
std::size_t ScriptConverter::CharacterCount() const noexcept {
    return tables_->CharacterCount();
}
std::size_t ScriptConverter::PhraseRuleCount() const noexcept {
    return tables_->PhraseRuleCount();
}

String SimplifiedToTraditional(std::string_view text) {
    return ScriptConverter::SimplifiedToTraditional().Convert(text);
}

String TraditionalToSimplified(std::string_view text) {
    return ScriptConverter::TraditionalToSimplified().Convert(text);
}

} // namespace platform
