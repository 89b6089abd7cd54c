// Script conversion with the tables against ICU's transliterator, and code-page conversion
// throughput, each on about 1 MB of text of the kind forms and data rows hold.
#include "platform/text/AnsiText.h"
#include "platform/text/ScriptConversion.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <unicode/translit.h>
#include <unicode/unistr.h>

using namespace platform;

namespace {

// A lower bound: MixedText appends whole blocks until it is reached, so the text may run over by
// less than one block.
constexpr std::size_t kTextBytes = 1 << 20;

// Captions, messages and field values in the manner of the module's: Chinese with ASCII between.
String MixedText(bool traditional) {
    static const char* const simplified[] = {"报表格式录入作业",
                                             "会计科目 1001",
                                             "单头笔数: 25",
                                             "保存失败!",
                                             "余额 12,345.67",
                                             "录入者 ADMIN",
                                             "更改日期 20150301",
                                             "是否继续?",
                                             "皇后大道 后面",
                                             "发展 头发 干部",
                                             "查询结果转 Excel 文件进度",
                                             "自定义栏位(%s)赋值错误",
                                             "OK Cancel Retry"};
    String block;
    for (const char* text : simplified)
        block += String(text) + "\t";
    // Converted while it is still one block, so the repeated text needs no conversion of its own.
    if (traditional)
        block = SimplifiedToTraditional(block);
    String text;
    // Repeating whole blocks never cuts a UTF-8 character in two, as trimming to an exact size
    // could.
    while (text.size() < kTextBytes)
        text += block;
    return text;
}

// The caller owns the transliterator that ICU creates. The error code has to start at
// U_ZERO_ERROR, because ICU functions return at once when they are handed a failure.
std::unique_ptr<icu::Transliterator> CreateTransliterator(const char* id) {
    UErrorCode error = U_ZERO_ERROR;
    return std::unique_ptr<icu::Transliterator>(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, error));
}

// The lazy one-time cost of the first conversion: ICU loads and compiles the rules, then the
// tables are built. Registered first, since later creations are served from ICU's cache.
void ScriptTablesFirstUse(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ScriptConverter::SimplifiedToTraditional().CharacterCount());
}
// One iteration only: a second would find the tables already built and pull the average down.
BENCHMARK(ScriptTablesFirstUse)->Iterations(1)->Unit(benchmark::kMillisecond);

void ScriptTables(benchmark::State& state) {
    // Argument 0 converts to traditional and so needs simplified input; argument 1 goes the other
    // way.
    const bool toTraditional = state.range(0) == 0;
    const String text = MixedText(!toTraditional);
    // Fetched before the loop, which keeps the lazy building of the tables out of the figure.
    const ScriptConverter& converter = toTraditional ? ScriptConverter::SimplifiedToTraditional()
                                                     : ScriptConverter::TraditionalToSimplified();
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.Convert(text));
    // The rate counts UTF-8 bytes of input, as in ScriptTransliterator, so the two can be
    // compared.
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(ScriptTables)->Arg(0)->Arg(1)->ArgName("toSimplified")->Unit(benchmark::kMillisecond);

void ScriptTransliterator(benchmark::State& state) {
    const bool toTraditional = state.range(0) == 0;
    const String text = MixedText(!toTraditional);
    const auto transliterator = CreateTransliterator(toTraditional ? "Hans-Hant" : "Hant-Hans");
    for (auto _ : state) {
        // ICU converts a UTF-16 string in place, so each pass needs a fresh one; otherwise the
        // second pass would meet text already converted. The way from UTF-8 and back is timed too,
        // since text held as String has to take it.
        icu::UnicodeString converted = icu::UnicodeString::fromUTF8(text);
        transliterator->transliterate(converted);
        // Declared inside the loop because toUTF8String appends to its target.
        String result;
        benchmark::DoNotOptimize(converted.toUTF8String(result));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(ScriptTransliterator)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("toSimplified")
    ->Unit(benchmark::kMillisecond);

// Opening the transliterator again (ICU clones it from its cache), and building the tables again.
void ScriptTransliteratorCreate(benchmark::State& state) {
    // The temporary is freed within the iteration, so destroying the transliterator is timed along
    // with creating it.
    for (auto _ : state)
        benchmark::DoNotOptimize(CreateTransliterator("Hans-Hant"));
}
BENCHMARK(ScriptTransliteratorCreate)->Unit(benchmark::kMillisecond);

void ScriptTablesBuild(benchmark::State& state) {
    for (auto _ : state) {
        // Constructs a converter of its own instead of taking the shared one, so the tables are
        // built in each iteration.
        const ScriptConverter converter("Hans-Hant");
        benchmark::DoNotOptimize(converter.CharacterCount());
    }
}
BENCHMARK(ScriptTablesBuild)->Unit(benchmark::kMillisecond);

// A short caption, as forms convert them one by one.
void ScriptTablesCaption(benchmark::State& state) {
    const String caption = "报表格式录入作业";
    for (auto _ : state)
        benchmark::DoNotOptimize(SimplifiedToTraditional(caption));
}
BENCHMARK(ScriptTablesCaption);

void CodePageEncode(benchmark::State& state) {
    const auto codePage = CodePage(state.range(0));
    // Big5 is a code page of traditional characters and gets traditional text; the others get
    // simplified text. Code page 437 has no Chinese characters at all, so that run measures text
    // that mostly cannot be encoded.
    const String text = MixedText(codePage == CP_BIG5);
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeAnsi(text, codePage));
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(CodePageEncode)
    ->Arg(936)
    ->Arg(950)
    ->Arg(437)
    ->ArgName("cp")
    ->Unit(benchmark::kMillisecond);

void CodePageDecode(benchmark::State& state) {
    const auto codePage = CodePage(state.range(0));
    // Encoded before the loop, so only decoding is timed.
    const AnsiBytes bytes = EncodeAnsi(MixedText(codePage == CP_BIG5), codePage);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeAnsi(bytes, codePage));
    // Counts encoded bytes, whereas CodePageEncode counts UTF-8 bytes. A Chinese character is two
    // bytes in GBK and three in UTF-8, so the two rates have different bases.
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(CodePageDecode)
    ->Arg(936)
    ->Arg(950)
    ->Arg(437)
    ->ArgName("cp")
    ->Unit(benchmark::kMillisecond);

void CodePageAnsiCut(benchmark::State& state) {
    // Twenty characters of two GBK bytes each, 40 in all, so byte 21 is the first half of the
    // eleventh character.
    const String field = "报表格式录入作业会计科目单头笔数保存失败";
    for (auto _ : state)
        benchmark::DoNotOptimize(AnsiCut(field, 21, CP_GBK));
}
BENCHMARK(CodePageAnsiCut);

} // namespace
