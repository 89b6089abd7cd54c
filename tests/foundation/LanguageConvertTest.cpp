/*
 * Checks conversion between GB and BIG5 bytes at two levels. The CodeTable tests parse a table
 * from text and call it directly, so they need no files. The ModuleTableTest tests go through the
 * free functions, which share one loaded table that is looked for in the client folder and then
 * beside the executable. Because that table outlives a test, the fixture unloads it on both sides.
 */
#include "foundation/LanguageConvert.h"

#include "platform/sys/Paths.h"
#include "platform/sys/SystemInfo.h"
#include "platform/ui/Dialogs.h"
#include "tests/foundation/LanguageTestSupport.h"

#include <gtest/gtest.h>

using namespace kovi;

namespace {

// Two entries of each table: position 0 maps, position 1 has no mapping.
constexpr const char* SmallTable = "[BIG5 to GB]\n"
                                   "BIG5A140=$A1A1\n"
                                   "BIG5A141=$0000\n"
                                   "\n"
                                   "[GB to BIG5]\n"
                                   "GBA1A1=$A140\n"
                                   "GBA1A2=$0000\n";

// Damage fails the calling test without stopping it: gtest's ASSERT macros need a void function,
// so a helper that returns a table can only use EXPECT.
TGbBig5CodeTable Parse(const String& text) {
    std::optional<String> damage;
    TGbBig5CodeTable table = TGbBig5CodeTable::Parse(text, damage);
    EXPECT_FALSE(damage) << *damage;
    return table;
}

TEST(CodeTable, ConvertsByPositionAndFallsBackToUnicode) {
    const TGbBig5CodeTable table = Parse(SmallTable);
    ASSERT_EQ(table.BIG5Count(), 2);
    ASSERT_EQ(table.GBCount(), 2);
    struct Case {
        const char* Name;
        const char* Gbk;
        const char* Big5;
    };
    // With two entries, A1A1 is position 0, A1A2 is 1 and A1A3 is 2, the first one past the table.
    // "\x81" and "1" are separate literals because a hex escape would swallow the digit.
    const Case toBig5[] = {
        {"euro", "\x80", "\xA3\xE1"},
        {"table", "\xA1\xA1", "\xA1\x40"},
        {"entry without mapping", "\xA1\xA2", "\xA1\x42"},  // 、 through Unicode
        {"position = entry count", "\xA1\xA3", "\xA1\x43"}, // 。 through Unicode
        {"ascii", "ab 1", "ab 1"},
        {"lead byte at the end", "a\xB9", "a\xB9"},
        {"broken lead byte keeps the digit",
         "\x81"
         "1",
         "\x81"
         "1"},
        {"unmappable", "\xB9\xFA", "?"}, // 国 has no BIG5 code
    };
    for (const Case& c : toBig5)
        EXPECT_EQ(table.GBToBIG5(c.Gbk), c.Big5) << c.Name;
    const Case toGb[] = {
        {"euro whatever the table holds", "\x80", "\xA3\xE1"},
        {"table", "\xA1\xA1", "\xA1\x40"},
        {"entry without mapping", "\xA3\xAC", "\xA1\x41"}, // ， through Unicode
        {"position = entry count", "\xA1\xA2", "\xA1\x42"},
        {"ascii", "ab 1", "ab 1"},
        {"lead byte at the end", "a\xA4", "a\xA4"},
    };
    for (const Case& c : toGb)
        EXPECT_EQ(table.BIG5ToGB(c.Big5), c.Gbk) << c.Name;
}

TEST(CodeTable, EntriesCountPerKindAndDamageIsReported) {
    // Interleaved entries and a stray line shift nothing.
    const TGbBig5CodeTable table = Parse("GBA1A1=$A140\nBIG5A140=$A1A1\nSTRAY=$1234\n"
                                         "gbA1A2=$A141\n");
    EXPECT_EQ(table.BIG5Count(), 1);
    EXPECT_EQ(table.GBCount(), 2);
    // Unicode would turn A1A2 into A142, so A141 proves that the entry with the lower-case prefix
    // was used.
    EXPECT_EQ(table.GBToBIG5("\xA1\xA2"), "\xA1\x41");
    EXPECT_EQ(table.BIG5ToGB("\xA1\x40"), "\xA1\xA1");

    for (const char* bad : {"GBA1A1=$A1G0\n", "GBA1A1=$a140\n", "GBA1A1=$A14\n", "GBA1A1\n"}) {
        std::optional<String> damage;
        const TGbBig5CodeTable damaged = TGbBig5CodeTable::Parse(bad, damage);
        EXPECT_TRUE(damage) << bad;
        EXPECT_EQ(damaged.GBCount(), 0) << bad;
    }
}

class ModuleTableTest : public ::testing::Test {
protected:
    // The body runs after the members are built and the destructor's before they go, so both
    // unloads happen while the test machine exists.
    ModuleTableTest() { UnloadLanguageTable(); }
    ~ModuleTableTest() override { UnloadLanguageTable(); }

    kovi::testing::LanguageMachine machine_{"936"};
    platform::TScriptedDialogService dialogs_;
    platform::TDialogServiceScope scope_{dialogs_};
};

TEST_F(ModuleTableTest, ShippedTableConvertsBothScripts) {
    // No table in the client folder: the one the build lays out beside the executable.
    EXPECT_EQ(GBToBIG5("国家 abc"), "國家 abc");
    EXPECT_EQ(BIG5ToGB("國家 abc"), "国家 abc");
    EXPECT_EQ(LanguageTableFolder(), platform::ExtractFilePath(platform::ExecutableFileName()));
    EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(ModuleTableTest, TheClientTableComesFirstAndADamagedOneIsReportedOnce) {
    machine_.WriteClientFile("Language", SmallTable);
    EXPECT_EQ(GBToBIG5Bytes("\xA1\xA1"), "\xA1\x40");
    EXPECT_EQ(LanguageTableFolder(), machine_.ClientPath());

    // Without this the small table would stay loaded and the damaged file would go unread.
    UnloadLanguageTable();
    machine_.WriteClientFile("Language", "GBA1A1=$XXXX\n");
    dialogs_.Answer(platform::mrOk);
    EXPECT_EQ(GBToBIG5("国"), "?");
    // Through Unicode alone: GBK holds the traditional character itself.
    EXPECT_EQ(BIG5ToGB("國"), "國");
    // Two conversions but one dialog: the failed load is not tried again for the second.
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_NE(dialogs_.Shown()[0].Message.find("damaged"), String::npos);
    EXPECT_EQ(LanguageTableFolder(), "");
}

} // namespace
