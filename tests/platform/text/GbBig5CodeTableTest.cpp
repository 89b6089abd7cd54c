/*
 * Checks the two tables that map GBK pairs to BIG5 codes and back, and the file they are written
 * to. A pair of bytes is first turned into a position, and the table holds the code of the other
 * script at that position, with 0 for no mapping. The first tests fix this numbering at its bounds
 * and in both directions. The later ones build the tables once, look up known characters, and read
 * the written file back to compare it entry by entry.
 */
#include "platform/text/GbBig5CodeTable.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace platform;

namespace {

struct Position {
    int high;
    int low;
    int position;
};

class GbkPositions : public ::testing::TestWithParam<Position> {};
class Big5Positions : public ::testing::TestWithParam<Position> {};

// A position of -1 means that the pair has no place in the table, so there is nothing to map back.
TEST_P(GbkPositions, FollowTheAreas) {
    const Position& p = GetParam();
    EXPECT_EQ(GbkTablePosition(Byte(p.high), Byte(p.low)), p.position);
    if (p.position >= 0) {
        EXPECT_EQ(GbkPairAt(p.position), (BytePair{Byte(p.high), Byte(p.low)}));
    }
}

// Big5TablePosition can give a position past the table, so the way back is tried only below
// kBig5TableSize.
TEST_P(Big5Positions, FollowTheRows) {
    const Position& p = GetParam();
    EXPECT_EQ(Big5TablePosition(Byte(p.high), Byte(p.low)), p.position);
    if (p.position >= 0 && p.position < kBig5TableSize) {
        EXPECT_EQ(Big5PairAt(p.position), (BytePair{Byte(p.high), Byte(p.low)}));
    }
}

// The first area has 94 trail bytes per row from 161: 247, 254 gives 86 * 94 + 93 = 8177. The next
// starts at 8178 with rows of 191, counted from trail byte 64: 160, 254 gives 8178 + 31 * 191 +
// 190 = 14289. The last two areas have rows of 97 and start at 14290 and 22535.
INSTANTIATE_TEST_SUITE_P(Bounds, GbkPositions,
                         ::testing::Values(Position{161, 161, 0}, Position{247, 254, 8177},
                                           Position{176, 161, 1410}, Position{129, 64, 8178},
                                           Position{160, 254, 14289}, Position{170, 64, 14290},
                                           Position{254, 160, 22534}, Position{168, 64, 22535},
                                           Position{169, 160, 22728}, Position{170, 161, -1},
                                           Position{248, 161, -1}, Position{128, 64, -1},
                                           Position{129, 63, -1}));

// A row has 157 places: 63 for trail bytes 64 to 126, then 94 for 161 to 254. So 254, 254 gives 93
// * 157 + 63 + 93 = 14757, and lead byte 255 would start at 14758.
INSTANTIATE_TEST_SUITE_P(Bounds, Big5Positions,
                         ::testing::Values(Position{161, 64, 0}, Position{161, 126, 62},
                                           Position{161, 161, 63}, Position{162, 64, 157},
                                           Position{254, 254, 14757}, Position{161, 127, -1},
                                           Position{161, 160, -1}, Position{160, 64, -1},
                                           Position{255, 64, 14758}, Position{161, 255, -1}));

TEST(CodeTablePositions, EveryPairAndPositionMapsBack) {
    for (int h = 0; h < 256; ++h)
        for (int l = 0; l < 256; ++l) {
            if (const int k = GbkTablePosition(Byte(h), Byte(l)); k >= 0) {
                ASSERT_EQ(GbkPairAt(k), (BytePair{Byte(h), Byte(l)})) << h << " " << l;
            }
            // Lead byte 255 lies past the table: readers check the position against its size.
            if (const int k = Big5TablePosition(Byte(h), Byte(l)); k >= 0 && k < kBig5TableSize) {
                ASSERT_EQ(Big5PairAt(k), (BytePair{Byte(h), Byte(l)})) << h << " " << l;
            }
        }
    // Rows 170 to 175 keep their numbers though no pair uses them: 9 * 94 = 846 is the first and
    // 15 * 94 - 1 = 1409 the last.
    EXPECT_FALSE(GbkPairAt(846).has_value()); // rows 170 to 175 of the first area
    EXPECT_FALSE(GbkPairAt(1409).has_value());
    EXPECT_FALSE(GbkPairAt(kGbkTableSize).has_value());
    EXPECT_FALSE(Big5PairAt(-1).has_value());
}

class CodeTables : public ::testing::Test {
protected:
    // Runs once for the suite, so the tables aren't built again for each test. The tests share
    // them and must not change them.
    static void SetUpTestSuite() {
        gbToBig5 = new std::vector<Word>(BuildGbToBig5Table());
        big5ToGb = new std::vector<Word>(BuildBig5ToGbTable());
    }
    static void TearDownTestSuite() {
        delete gbToBig5;
        delete big5ToGb;
    }
    // The pair must have a position: -1 would turn into a huge index here. For BB E1 it is 26 * 94
    // + 64 = 2508.
    static Word GbEntry(int high, int low) {
        return (*gbToBig5)[std::size_t(GbkTablePosition(Byte(high), Byte(low)))];
    }
    static Word Big5Entry(int high, int low) {
        return (*big5ToGb)[std::size_t(Big5TablePosition(Byte(high), Byte(low)))];
    }
    static std::vector<Word>* gbToBig5;
    static std::vector<Word>* big5ToGb;
};

std::vector<Word>* CodeTables::gbToBig5 = nullptr;
std::vector<Word>* CodeTables::big5ToGb = nullptr;

TEST_F(CodeTables, MapCharactersToTheOtherScript) {
    // The sizes are asserted first because the lookups below index without a check.
    ASSERT_EQ(gbToBig5->size(), std::size_t(kGbkTableSize));
    ASSERT_EQ(big5ToGb->size(), std::size_t(kBig5TableSize));
    // An entry holds the pair as one word with the lead byte high: B7 7C is stored as 0xB77C.
    EXPECT_EQ(GbEntry(0xBB, 0xE1), 0xB77C);   // 会 > 會
    EXPECT_EQ(GbEntry(0xB1, 0xA8), 0xB3F8);   // 报 > 報
    EXPECT_EQ(GbEntry(0xB5, 0xC4), 0xAABA);   // 的 stays 的
    EXPECT_EQ(GbEntry(0xA1, 0xA1), 0xA140);   // ideographic space
    EXPECT_EQ(Big5Entry(0xB3, 0xF8), 0xB1A8); // 報 > 报
    EXPECT_EQ(Big5Entry(0xB7, 0x7C), 0xBBE1); // 會 > 会
}

TEST_F(CodeTables, LeaveNoMappingWhereThereIsNone) {
    for (int k = 846; k <= 1409; ++k)
        ASSERT_EQ((*gbToBig5)[std::size_t(k)], 0) << k;
    // Rows of this area run from 64 to 254 without a gap, so 7F has a position although it is no
    // valid trail byte; its entry stays 0.
    EXPECT_EQ(GbEntry(0x81, 0x7F), 0);   // 7F cannot trail
    EXPECT_EQ(Big5Entry(0xA3, 0xE1), 0); // the euro sign has one byte in GBK
    EXPECT_EQ(GbEntry(0x81, 0x40), 0);   // 丂: BIG5 has no such character
}

// Reads the file as its readers do: section heads and blank lines skipped, the BIG5 lines first,
// then the GB lines, each value being the four digits after the "$" of the second field.
TEST_F(CodeTables, FileHoldsBothTablesInReadingOrder) {
    std::ostringstream out;
    WriteCodeTableFile(out);
    std::istringstream in(out.str());
    std::vector<Word> big5;
    std::vector<Word> gb;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '[')
            continue;
        const auto equals = line.find('=');
        ASSERT_NE(equals, std::string::npos) << line;
        const std::string value = line.substr(equals + 1);
        // Five characters: the "$" and four hex digits. A value of "$B1A8" is read below as
        // 0xB1A8.
        ASSERT_EQ(value.size(), 5u) << line;
        ASSERT_EQ(value[0], '$');
        const Word code = Word(std::stoi(value.substr(1), nullptr, 16));
        // Searching backwards from position 0 can match only at the start of the line.
        if (line.rfind("BIG5", 0) == 0) {
            // Once a GB line has been seen, no BIG5 line may follow.
            ASSERT_TRUE(gb.empty()) << "BIG5 lines come first";
            big5.push_back(code);
        } else {
            ASSERT_EQ(line.rfind("GB", 0), 0u) << line;
            gb.push_back(code);
        }
    }
    // Comparing whole vectors also checks the order and the number of lines, so entries without a
    // mapping must be in the file as well.
    EXPECT_EQ(big5, *big5ToGb);
    EXPECT_EQ(gb, *gbToBig5);
}

} // namespace
