// Simplified and traditional Chinese: converting UTF-8 text from one script to the other.
//
// The mapping is ICU's "Hans-Hant" / "Hant-Hans" transliteration. Creating a transliterator and
// running it are slow, and forms and data rows are converted often, so each direction is turned
// once, on first use, into tables:
// - a table of single characters, made by running the transliterator on every character it can
//   change, one at a time;
// - the transliterator's phrase and context rules (a key of several characters, or a key with
//   characters required before or after it, such as 皇后 kept apart from 后 > 後), read from its
//   own rule text and indexed by the first character of their key.
// Conversion walks the text once: at each character the phrase and context rules for it are
// tried in the transliterator's order and the first that matches replaces its whole key;
// otherwise the character table applies. As with the transliterator, a replaced key is not read
// again, and a rule's before context is matched against the text already converted. The result
// equals the transliterator's. Should a future rule text use syntax beyond that, the converter
// runs the transliterator itself (UsesTables() is then false).
#pragma once

#include "platform/core/Types.h"

#include <memory>
#include <string_view>

namespace platform {

class ScriptConverter {
public:
    // The two directions, built on first use and kept for the life of the process.
    static const ScriptConverter& SimplifiedToTraditional();
    static const ScriptConverter& TraditionalToSimplified();

    // Builds the tables of an ICU transliterator; EConvertError when ICU does not have it.
    explicit ScriptConverter(const char* transliteratorId);
    ~ScriptConverter();
    ScriptConverter(const ScriptConverter&) = delete;
    ScriptConverter& operator=(const ScriptConverter&) = delete;

    // The text in the other script. Bytes that are not UTF-8 pass unchanged.
    String Convert(std::string_view text) const;
    // What one character becomes on its own, as UTF-8; empty when it stays as it is.
    String CharacterReplacement(char32_t character) const;

    bool UsesTables() const noexcept;
    std::size_t CharacterCount() const noexcept;
    std::size_t PhraseRuleCount() const noexcept;

private:
    class Tables;
    std::unique_ptr<Tables> tables_;
};

// Simplified to traditional (GB to BIG5 in the original terms) and back.
String SimplifiedToTraditional(std::string_view text);
String TraditionalToSimplified(std::string_view text);

} // namespace platform
