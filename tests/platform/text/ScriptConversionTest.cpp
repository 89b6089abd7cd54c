/*
 * Checks the conversion between simplified and traditional Chinese against the ICU transliterators
 * Hans-Hant and Hant-Hans. Short phrases have fixed results, while long texts are converted by
 * both ScriptConverter and ICU and must come out equal. One long text is read from a file and
 * another is generated from ICU's own rules, so the comparison follows the rules of the ICU
 * library in use.
 */
#include "platform/text/ScriptConversion.h"

#include "platform/core/Exceptions.h"
#include "platform/text/TransliterationRules.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <unicode/translit.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

using namespace platform;

namespace {

// Gives the reference result straight from ICU, without any code of ScriptConverter. ICU changes
// the UnicodeString in place, so the text is copied into UTF-16 first and back to UTF-8
// afterwards.
String Transliterate(const char* id, const String& text) {
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> transliterator(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, error));
    EXPECT_TRUE(U_SUCCESS(error));
    icu::UnicodeString converted = icu::UnicodeString::fromUTF8(text);
    transliterator->transliterate(converted);
    String result;
    converted.toUTF8String(result);
    return result;
}

String ModuleTexts() {
    // Without the variable the path starts at the current folder. If the file can't be opened the
    // text stays empty, which the size check in the test that uses it catches.
    const char* root = std::getenv("KOVI_SOURCE_ROOT");
    std::ifstream file(String(root ? root : ".") + "/tests/platform/text/ModuleTexts.txt");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every key of the transliterator's phrase and context rules, with a character of each context
// around it, and every character it can change: a text on which every table entry is used.
String TextUsingEveryRule(const char* id) {
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> transliterator(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, error));
    icu::UnicodeString rules;
    transliterator->toRules(rules, false);
    // The view borrows the buffer of rules, so rules must stay alive and unchanged while the
    // parser reads it.
    const auto parsed = ParseTransliterationRules(
        std::u16string_view(rules.getBuffer(), std::size_t(rules.length())));
    EXPECT_TRUE(parsed.has_value());
    // Each character of a context set (they are short lists), or the literal context.
    const auto samples = [](const RuleContext& context) {
        std::vector<String> result;
        if (context.kind == RuleContext::Kind::Literal)
            result.push_back(context.literal);
        // Stops at 40 samples per context, because the loops below multiply the samples before a
        // key by those after it.
        for (const auto& [first, last] : context.ranges)
            for (char32_t c = first; c <= last && result.size() < 40; ++c)
                icu::UnicodeString(UChar32(c)).toUTF8String(result.emplace_back());
        // A context without samples still gives one empty string; with an empty list the loops
        // below would skip the rule altogether.
        if (result.empty())
            result.emplace_back();
        return result;
    };
    String text;
    // Writes the key twice: once inside its contexts, where the rule should apply, and once
    // between punctuation marks, where a rule that needs a context should normally not.
    for (const TransliterationRule& rule : parsed.value_or(std::vector<TransliterationRule>{}))
        for (const String& before : samples(rule.before))
            for (const String& after : samples(rule.after))
                text += before + rule.key + after + "，" + rule.key + "。";
    // Adds the characters that the transliterator may change, so single replacements that belong
    // to no phrase are compared too.
    icu::UnicodeSet sources;
    transliterator->getSourceSet(sources);
    for (int32_t i = 0; i < sources.getRangeCount(); ++i)
        for (UChar32 c = sources.getRangeStart(i); c <= sources.getRangeEnd(i); ++c)
            icu::UnicodeString(c).toUTF8String(text);
    return text;
}

struct Phrase {
    String simplified;
    String traditional;
};

class ScriptPhrases : public ::testing::TestWithParam<Phrase> {};

// Holds only for phrases that convert back to themselves, so a new row needs text whose way back
// is unambiguous.
TEST_P(ScriptPhrases, ConvertBothWays) {
    EXPECT_EQ(SimplifiedToTraditional(GetParam().simplified), GetParam().traditional);
    EXPECT_EQ(TraditionalToSimplified(GetParam().traditional), GetParam().simplified);
}

INSTANTIATE_TEST_SUITE_P(ModulePhrases, ScriptPhrases,
                         ::testing::Values(Phrase{"报表格式录入作业", "報表格式錄入作業"},
                                           Phrase{"会计科目", "會計科目"}, Phrase{"确定", "確定"},
                                           Phrase{"单头笔数", "單頭筆數"},
                                           Phrase{"余额 report 1.5", "餘額 report 1.5"},
                                           Phrase{"", ""}));

TEST(ScriptConversion, BuildsTablesFromTheTransliterator) {
    for (const ScriptConverter* converter : {&ScriptConverter::SimplifiedToTraditional(),
                                             &ScriptConverter::TraditionalToSimplified()}) {
        // Equal results alone would not show that the tables were built, so this and the counts
        // below check it directly.
        EXPECT_TRUE(converter->UsesTables());
        EXPECT_GT(converter->CharacterCount(), 2000u);
        EXPECT_GT(converter->PhraseRuleCount(), 100u);
    }
    EXPECT_EQ(ScriptConverter::SimplifiedToTraditional().CharacterReplacement(U'报'), "報");
    // An empty replacement means that the character stays as it is.
    EXPECT_EQ(ScriptConverter::SimplifiedToTraditional().CharacterReplacement(U'的'), "");
    EXPECT_EQ(ScriptConverter::TraditionalToSimplified().CharacterReplacement(U'會'), "会");
}

// Phrases and contexts decide where one character has several counterparts.
TEST(ScriptConversion, AppliesPhraseAndContextRules) {
    // 后 stays in 皇后 but becomes 後 in 后面, and 发 becomes 髮 in 头发 but 發 in 发展.
    EXPECT_EQ(SimplifiedToTraditional("皇后 后面 头发 发展"), "皇后 後面 頭髮 發展");
    EXPECT_EQ(SimplifiedToTraditional("三只 只有"), "三隻 只有");
    // Taken alone, 后 becomes 後, so 皇后 above keeps its character only through a phrase or context
    // rule.
    EXPECT_EQ(ScriptConverter::SimplifiedToTraditional().CharacterReplacement(U'后'), "後");
}

TEST(ScriptConversion, EqualsTheTransliteratorOnTheModuleTexts) {
    const String texts = ModuleTexts();
    // Guards against a missing or cut file, since two empty texts would compare as equal.
    ASSERT_GT(texts.size(), 3000u);
    const String traditional = Transliterate("Hans-Hant", texts);
    EXPECT_EQ(SimplifiedToTraditional(texts), traditional);
    // The way back starts from ICU's traditional text, so an error in the first direction can't
    // spread into this check.
    EXPECT_EQ(TraditionalToSimplified(traditional), Transliterate("Hant-Hans", traditional));
}

TEST(ScriptConversion, EqualsTheTransliteratorOnEveryRule) {
    for (const char* id : {"Hans-Hant", "Hant-Hans"}) {
        const String text = TextUsingEveryRule(id);
        const ScriptConverter& converter = String(id) == "Hans-Hant"
                                               ? ScriptConverter::SimplifiedToTraditional()
                                               : ScriptConverter::TraditionalToSimplified();
        // The id is printed because the same comparison runs for both directions.
        EXPECT_EQ(converter.Convert(text), Transliterate(id, text)) << id;
    }
}

TEST(ScriptConversion, PassesBytesThatAreNotUtf8) {
    // FF can never occur in UTF-8, and E6 starts a sequence of three bytes that is cut off here.
    // Both must come out unchanged, with 报 before them still converted.
    EXPECT_EQ(SimplifiedToTraditional("报\xFF表\xE6"), "報\xFF表\xE6");
}

TEST(ScriptConversion, UnknownTransliterationIsAnError) {
    // The constructor itself has to throw, so no converter without a transliterator can come into
    // being.
    EXPECT_THROW(ScriptConverter("Nothing-Such"), EConvertError);
}

} // namespace
