/*
 * Checks the conversions between UTF-8 or UTF-16 text and the bytes of code pages 936, 950 and
 * 437. Tables of cases cover the string functions EncodeAnsi, DecodeAnsi and AnsiCut, while other
 * tests cover the classic calls that take buffers and counts. The system code page and the
 * installed conversion hooks are state of the whole process, so the tests change them through
 * scoped objects or put them back before they end. One test starts this program again as a child,
 * because the starting code page comes from the environment.
 */
#include "platform/text/CodePage.h"

#include "platform/core/Exceptions.h"
#include "platform/text/AnsiText.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::string_literals;

namespace {

// Conversions must still work while the process shuts down, as when a static destructor writes a
// log or an ini file; a failure here ends the test run with an error.
struct ConvertsAtExit {
    // Static objects are destroyed in reverse order of construction, so a function-local static
    // first built during a test is gone before this destructor runs. The conversion must not rely
    // on such an object. By now the test results are already reported, so abort is what makes the
    // failure visible.
    ~ConvertsAtExit() {
        if (EncodeAnsi("会计", 936) != "\xBB\xE1\xBC\xC6")
            std::abort();
    }
} convertsAtExit;

struct RoundTrip {
    CodePage codePage;
    std::string text;
    std::string bytes;
};

class CodePageRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// One row serves both directions, so its text must be exactly what its bytes decode to. AnsiLength
// has to agree with the encoded size: "报表 ab" takes 2 + 2 + 1 + 1 + 1 = 7 bytes in 936.
TEST_P(CodePageRoundTrip, EncodesAndDecodesBack) {
    const RoundTrip& c = GetParam();
    EXPECT_EQ(EncodeAnsi(c.text, c.codePage), c.bytes);
    EXPECT_EQ(DecodeAnsi(c.bytes, c.codePage), c.text);
    EXPECT_EQ(AnsiLength(c.text, c.codePage), c.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(
    Tables, CodePageRoundTrip,
    ::testing::Values(RoundTrip{936, "报表 ab", "\xB1\xA8\xB1\xED ab"},
                      RoundTrip{936, "会计科目", "\xBB\xE1\xBC\xC6\xBF\xC6\xC4\xBF"},
                      RoundTrip{950, "會計科目", "\xB7\x7C\xAD\x70\xAC\xEC\xA5\xD8"},
                      // The euro sign: 0x80 in 936, A3 E1 in 950.
                      RoundTrip{936, "€", "\x80"}, RoundTrip{950, "€", "\xA3\xE1"},
                      RoundTrip{437, "Ç½", "\x80\xAB"}, RoundTrip{437, "plain", "plain"},
                      RoundTrip{936, "", ""}));

// Used in both directions: the encoding table takes text as input and bytes as the result, the
// decoding table the reverse.
struct Unmappable {
    CodePage codePage;
    std::string text;
    std::string bytes;
};

class EncodingUnmappable : public ::testing::TestWithParam<Unmappable> {};

// The count goes by characters, not by UTF-8 bytes or UTF-16 units: the emoji is four bytes and
// two units, yet gives a single "?".
TEST_P(EncodingUnmappable, GivesOneQuestionMarkPerCharacter) {
    EXPECT_EQ(EncodeAnsi(GetParam().text, GetParam().codePage), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, EncodingUnmappable,
    ::testing::Values(Unmappable{950, "报们", "??"}, // simplified only
                      Unmappable{437, "会计a", "??a"},
                      Unmappable{936, "a😀b", "a?b"}, // outside the BMP: one character
                      Unmappable{936, "한", "?"},
                      Unmappable{936, "x\xFFy", "x?y"})); // invalid UTF-8 input

class DecodingInvalid : public ::testing::TestWithParam<Unmappable> {};

TEST_P(DecodingInvalid, GivesQuestionMarks) {
    EXPECT_EQ(DecodeAnsi(GetParam().bytes, GetParam().codePage), GetParam().text);
}

// A "?" replaces only what cannot be read. In B0 30 the second byte cannot trail, so the lead byte
// gives "?" and 30 is read again as the digit 0. The pair 8F 90 has a valid form but no character,
// so both bytes are used up by one "?".
INSTANTIATE_TEST_SUITE_P(
    Tables, DecodingInvalid,
    ::testing::Values(Unmappable{950, "?!", "\x8F\x90!"}, // unassigned pair: one '?'
                      Unmappable{950, "?!", "\xA3\xC5!"},
                      Unmappable{936, "a?", "a\xB0"},      // lone lead byte at the end
                      Unmappable{936, "?0x", "\xB0\x30x"}, // a byte that cannot trail
                      Unmappable{950, "?\x7F!", "\xC8\x7F!"}));

TEST(CodePageConversion, StopsAtTheFirstNul) {
    // The s suffix keeps the length of the literal, so the zero and what follows it really reach
    // the function. Without it the string would already end at the zero.
    EXPECT_EQ(EncodeAnsi("报\0表"s, 936), "\xB1\xA8");
    EXPECT_EQ(DecodeAnsi("\xB1\xA8\0\xB1\xED"s, 936), "报");
    EXPECT_EQ(WideToAnsi(u"a\0b"s, 437), "a");
}

TEST(CodePageConversion, RejectsUnsupportedCodePages) {
    EXPECT_THROW(EncodeAnsi("a", 1252), EConvertError);
    EXPECT_THROW(DecodeAnsi("a", 65001), EConvertError);
    EXPECT_THROW(IsLeadByte(0x81, 932), EConvertError);
    // The classic call reports an unsupported code page by returning 0, where the string functions
    // throw.
    EXPECT_EQ(MultiByteToWideChar(1252, "a", 1, nullptr, 0), 0);
}

TEST(ClassicCalls, QuerySizeConvertAndFailLikeTheSystemCalls) {
    // The literal is split because a and b are hex digits and would otherwise be read as part of
    // the escape \xED.
    const char* bytes = "\xB1\xA8\xB1\xED"
                        "ab";
    // A null buffer of size 0 asks for the needed size. Six bytes hold two pairs and two single
    // bytes, which makes four units.
    EXPECT_EQ(MultiByteToWideChar(936, bytes, 6, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(936, bytes, -1, nullptr, 0), 5); // with the zero
    char16_t wide[8] = {};
    EXPECT_EQ(MultiByteToWideChar(936, bytes, -1, wide, 8), 5);
    EXPECT_EQ(std::u16string(wide), u"报表ab");
    // Four units are needed and three fit: the call returns 0 and not the number that would fit.
    EXPECT_EQ(MultiByteToWideChar(936, bytes, 6, wide, 3), 0); // buffer too small
    EXPECT_EQ(MultiByteToWideChar(936, bytes, 0, wide, 8), 0); // empty input
    EXPECT_EQ(MultiByteToWideChar(936, nullptr, 3, wide, 8), 0);

    // Two characters of two bytes, two of one byte, and the zero that a count of -1 includes: 4 +
    // 2 + 1 = 7.
    EXPECT_EQ(WideCharToMultiByte(936, u"报表ab", -1, nullptr, 0), 7);
    char out[8] = {};
    // Starts as true so that the false expected below proves that the call wrote it.
    bool usedDefault = true;
    EXPECT_EQ(WideCharToMultiByte(936, u"报表ab", 4, out, 8, nullptr, &usedDefault), 6);
    EXPECT_FALSE(usedDefault);
    EXPECT_EQ(WideCharToMultiByte(936, u"报表ab", 4, out, 5), 0);

    char withDefault[8] = {};
    // 报 has no place in 950, so the given default stands in for it and the flag is set.
    EXPECT_EQ(WideCharToMultiByte(950, u"a报b", 3, withDefault, 8, "*", &usedDefault), 3);
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(std::string(withDefault, 3), "a*b");
    char twoByteDefault[8] = {};
    // The default may itself be two bytes long, so one unit can give two bytes even when nothing
    // could be mapped.
    EXPECT_EQ(WideCharToMultiByte(950, u"报", 1, twoByteDefault, 8, "\xA1\x48"), 2);
    EXPECT_EQ(std::string(twoByteDefault, 2), "\xA1\x48");
}

TEST(ClassicCalls, SizeQueryCountsLongInput) {
    // The size is far above that of the other inputs, so a size query that worked through a
    // limited internal buffer would show up here.
    const std::string bytes(10000, '\xB0'); // 5000 pairs B0 B0
    EXPECT_EQ(MultiByteToWideChar(936, bytes.data(), int(bytes.size()), nullptr, 0), 5000);
}

TEST(SystemCodePage, DefaultsTo936AndCanBeOverriddenForAScope) {
    EXPECT_EQ(SystemCodePage(), 936u);
    EXPECT_EQ(EncodeAnsi("会"), "\xBB\xE1");
    {
        // Calls without a code page, and CP_ACP, follow this value until the scope ends.
        const ScopedSystemCodePage big5(950);
        EXPECT_EQ(SystemCodePage(), 950u);
        EXPECT_EQ(ResolveCodePage(CP_ACP), 950u);
        EXPECT_EQ(EncodeAnsi("會"), "\xB7\x7C");
        EXPECT_TRUE(IsLeadByte(0xB7));
        // Nested in the scope of big5. The two are destroyed in reverse order, so the value goes
        // from 437 back to 950 and then to 936.
        const ScopedSystemCodePage english(437);
        EXPECT_FALSE(IsLeadByte(0xB7));
        // A code page given by number stands for itself, whatever the system value is.
        EXPECT_EQ(ResolveCodePage(936), 936u);
    }
    EXPECT_EQ(SystemCodePage(), 936u);
    EXPECT_THROW(SetSystemCodePage(1252), EConvertError);
    // CP_ACP means the system code page itself, so it cannot serve as its value. Both refused
    // calls must leave 936 in force.
    EXPECT_THROW(SetSystemCodePage(CP_ACP), EConvertError);
    EXPECT_EQ(SystemCodePage(), 936u);
}

// Run as a child process by the test below, with the variables it sets.
TEST(SystemCodePageEnvironment, ChildSeesTheVariable) {
    // Set by the parent test alone; in an ordinary run it is absent and there is nothing to
    // compare.
    const char* expected = std::getenv("KOVI_TEST_EXPECTED_ACP");
    if (expected == nullptr)
        GTEST_SKIP() << "only run as a child of KoviAcpGivesTheStartingValue";
    EXPECT_EQ(SystemCodePage(), CodePage(std::stoul(expected)));
}

TEST(SystemCodePageEnvironment, KoviAcpGivesTheStartingValue) {
    // The link names the running test program, so the child is the same build wherever it lies.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The first of each pair is the value given, the second the code page the child must report.
    // The unsupported 1252 is not an error here but leaves the default of 936.
    for (const auto& [value, expected] :
         {std::pair{"950", "950"}, {"437", "437"}, {"936", "936"}, {"1252", "936"}, {"", "936"}}) {
        // The variables stand before the command, so the shell sets them for the child alone. The
        // filter limits the child to one test; without it the child would run this test too and
        // start further children.
        const std::string command =
            std::string("KOVI_ACP='") + value + "' KOVI_TEST_EXPECTED_ACP=" + expected + " '" +
            self +
            "' --gtest_filter=SystemCodePageEnvironment.ChildSeesTheVariable"
            " > /dev/null 2>&1";
        // A failed expectation makes the child exit with a nonzero status, which system passes on.
        EXPECT_EQ(std::system(command.c_str()), 0) << "KOVI_ACP=" << value;
    }
}

// A replacement in the manner of a module that fixes characters of one code page: it calls the
// system conversion, then rewrites its output, and may write more bytes than it reports.
TEST(ConversionHooks, ReplaceTheClassicCallsWhileInstalled) {
    ConversionHooks hooks;
    // Must call the System version: the plain name would lead back to the installed hook.
    hooks.MultiByteToWideChar = [](CodePage cp, const char* bytes, int count, char16_t* wide,
                                   int wideCount) {
        const int result = SystemMultiByteToWideChar(cp, bytes, count, wide, wideCount);
        // ResolveCodePage makes the test hold for CP_ACP as well. During a size query wideCount is
        // 0 and there is no buffer to rewrite.
        if (ResolveCodePage(cp) == 950 && wideCount > 0)
            for (int i = 0; i < result; ++i)
                if (wide[i] == u'?')
                    wide[i] = u'\xB00F';
        return result;
    };
    hooks.WideCharToMultiByte = [](CodePage cp, const char16_t* wide, int count, char* bytes,
                                   int byteCount, const char* defaultChar, bool* used) {
        const int result =
            SystemWideCharToMultiByte(cp, wide, count, bytes, byteCount, defaultChar, used);
        // There must be room for a third byte before the text can grow. If the system wrote "?a"
        // and its zero and returned 3, rest takes the "a" and the zero, and the buffer ends up
        // with four bytes: 8F 90 61 00. The result is still 3.
        if (ResolveCodePage(cp) == 950 && byteCount > 2 && result >= 1 && bytes[0] == '?') {
            // Two bytes for one, the zero moved along; the count stays as the system gave it.
            std::string rest(bytes + 1, std::size_t(result - 1));
            bytes[0] = '\x8F';
            bytes[1] = '\x90';
            rest.copy(bytes + 2, rest.size());
        }
        return result;
    };
    {
        const ConversionHookRegistration registration = InstallConversionHooks(hooks);
        EXPECT_TRUE(registration.Installed());
        // The system conversion gives one "?" for this unassigned pair, and the hook turns it into
        // U+B00F.
        EXPECT_EQ(DecodeAnsi("\x8F\x90", 950), "\xEB\x80\x8F"); // U+B00F
        // The hook writes one byte more than it reports, so EncodeAnsi must find the end by the
        // zero; going by the count would lose the "a".
        EXPECT_EQ(EncodeAnsi("\xEB\x80\x8F"
                             "a",
                             950),
                  "\x8F\x90"
                  "a");
        EXPECT_EQ(DecodeAnsi("\x8F\x90", 936), "彁"); // other code pages pass through
        {
            // A later registration takes over and gives the earlier one back when dropped.
            const ConversionHookRegistration inner = InstallConversionHooks({});
            // The empty set of hooks means the system conversion, not the outer registration, so
            // the plain "?" returns.
            EXPECT_EQ(DecodeAnsi("\x8F\x90", 950), "?");
        }
        EXPECT_EQ(DecodeAnsi("\x8F\x90", 950), "\xEB\x80\x8F");
    }
    EXPECT_EQ(DecodeAnsi("\x8F\x90", 950), "?");
}

TEST(ConversionHooks, RegistrationsMayBeDroppedInAnyOrder) {
    ConversionHooks star;
    // Ignores its input and always reports one unit, so a "*" in a result shows that this hook was
    // used.
    star.MultiByteToWideChar = [](CodePage, const char*, int, char16_t* wide, int count) {
        if (count > 0)
            wide[0] = u'*';
        return 1;
    };
    ConversionHookRegistration first = InstallConversionHooks(star);
    ConversionHookRegistration second = InstallConversionHooks({});
    // Removes the older registration while the newer one is in force. It must leave the order
    // without disturbing the one above it.
    first.Remove();
    EXPECT_FALSE(first.Installed());
    EXPECT_EQ(DecodeAnsi("a", 437), "a");
    ConversionHookRegistration moved = std::move(second);
    // Ownership has moved, so destroying second later must not remove what moved now holds.
    EXPECT_FALSE(second.Installed());
    EXPECT_TRUE(moved.Installed());
    moved = InstallConversionHooks(star); // the one it held is dropped
    EXPECT_EQ(DecodeAnsi("a", 437), "*");
    moved.Remove();
    // Neither the removed first nor the replaced second may come back into force here.
    EXPECT_EQ(DecodeAnsi("a", 437), "a");
}

struct Cut {
    CodePage codePage;
    std::string text;
    std::size_t maxBytes;
    std::string expected;
};

class AnsiCutTable : public ::testing::TestWithParam<Cut> {};

// Cuts the same case twice, once as text and once as encoded bytes, and both ways must agree. With
// 936 and a limit of 5, "报表格式" keeps two characters, or 4 bytes, since a third would need 6. In
// 437 every character there becomes one "?" byte, so a limit of 3 keeps three.
TEST_P(AnsiCutTable, NeverSplitsACharacter) {
    const Cut& c = GetParam();
    EXPECT_EQ(AnsiCut(c.text, c.maxBytes, c.codePage), c.expected);
    const AnsiBytes cutBytes = AnsiCutBytes(EncodeAnsi(c.text, c.codePage), c.maxBytes, c.codePage);
    EXPECT_EQ(cutBytes, EncodeAnsi(c.expected, c.codePage));
}

INSTANTIATE_TEST_SUITE_P(Tables, AnsiCutTable,
                         ::testing::Values(Cut{936, "报表格式", 5, "报表"},
                                           Cut{936, "报表格式", 4, "报表"},
                                           Cut{936, "a报表", 2, "a"}, Cut{936, "a报表", 3, "a报"},
                                           Cut{936, "ab", 0, ""}, Cut{936, "报表", 10, "报表"},
                                           Cut{437, "报表格式", 3, "报表格"}, // one '?' byte each
                                           Cut{950, "會計", 3, "會"}, Cut{936, "€报", 2, "€"}));

struct ByteTypeCase {
    std::string bytes;
    std::size_t index;
    AnsiByteType expected;
};

class ByteTypeTable : public ::testing::TestWithParam<ByteTypeCase> {};

// The same byte value can lead or trail, so a byte can't be judged alone. In B1 B1 B1 the scan
// pairs the first two, which makes index 1 a trail byte and leaves index 2 without a partner,
// hence Single. An index past the end also gives Single.
TEST_P(ByteTypeTable, ReadsTheBytesFromTheStart) {
    EXPECT_EQ(ByteTypeAt(GetParam().bytes, GetParam().index, 936), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ByteTypeTable,
    ::testing::Values(ByteTypeCase{"a\xB1\xA8", 0, AnsiByteType::Single},
                      ByteTypeCase{"a\xB1\xA8", 1, AnsiByteType::Lead},
                      ByteTypeCase{"a\xB1\xA8", 2, AnsiByteType::Trail},
                      // B1 B1 B1: a pair, then a lead byte with nothing after it.
                      ByteTypeCase{"\xB1\xB1\xB1", 1, AnsiByteType::Trail},
                      ByteTypeCase{"\xB1\xB1\xB1", 2, AnsiByteType::Single},
                      ByteTypeCase{"\x80"
                                   "a",
                                   0, AnsiByteType::Single},
                      ByteTypeCase{"ab", 5, AnsiByteType::Single}));

TEST(LeadBytes, FollowTheCodePage) {
    EXPECT_TRUE(IsLeadByte(0x81, 936));
    EXPECT_TRUE(IsLeadByte(0xFE, 936));
    EXPECT_FALSE(IsLeadByte(0x80, 936)); // the euro sign
    EXPECT_FALSE(IsLeadByte(0xFF, 936));
    EXPECT_FALSE(IsLeadByte('A', 936));
    EXPECT_TRUE(IsLeadByte(0xA4, 950));
    EXPECT_FALSE(IsLeadByte(0x7F, 950));
    // The counter is an int because a one-byte counter would wrap to 0 and never reach 256.
    for (int b = 0; b < 256; ++b)
        EXPECT_FALSE(IsLeadByte(Byte(b), 437));
}

TEST(CodePageConversion, ConvertsFromSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so no lock is needed. The vector has its full size
    // from the start and doesn't move while the threads run.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            // Even threads use 936 and odd ones 950, so the tables of both are in use at the same
            // time.
            const CodePage cp = t % 2 == 0 ? 936 : 950;
            const std::string text = t % 2 == 0 ? "会计科目报表" : "會計科目報表";
            for (int i = 0; i < 500; ++i)
                if (DecodeAnsi(EncodeAnsi(text, cp), cp) != text)
                    ++failures[std::size_t(t)];
        });
    // All threads must have ended before the counts are read, and a thread still joinable at
    // destruction would end the program.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
