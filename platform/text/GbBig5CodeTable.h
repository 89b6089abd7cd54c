// The GB/BIG5 code table: for every position of the GBK and BIG5 double-byte areas, the code of
// the same character in the other code page and script, and the text file "Language" that ships
// it with the installation.
//
// Positions: a GBK pair (high byte H, low byte L) lies in one of four areas, tried in order:
//   H 161..169 or 176..247, L 161..254: (H - 161) * 94 + (L - 161)          0 .. 8177
//   H 129..160, L 64..254:               8178 + (H - 129) * 191 + (L - 64)   8178 .. 14289
//   H 170..254, L 64..160:               14290 + (H - 170) * 97 + (L - 64)   14290 .. 22534
//   H 168..169, L 64..160:               22535 + (H - 168) * 97 + (L - 64)   22535 .. 22728
// (positions 846 to 1409, rows 170 to 175 of the first area, stay empty). A BIG5 pair with H at
// least 161 has the position (H - 161) * 157 + (L - 64) for L 64..126 and
// (H - 161) * 157 + (L - 161) + 63 for L 161..254.
//
// A code is the other code page's pair, high byte first; 0 means "no mapping here" (an empty
// position, a pair that does not decode, or a character the other code page lacks), and the
// reader then converts that pair through Unicode. The mapping is the character table of the
// script conversion: one character for one character. Phrase rules (皇后 against 后 > 後) cannot
// be expressed by a per-character table and are not in it.
//
// File layout: a section head "[BIG5 to GB]", then one line per BIG5 position in order,
// "BIG5" + the pair in hexadecimal (0000 for an empty position) + "=$" + the GBK code in four
// upper-case hexadecimal digits; then "[GB to BIG5]" and one line per GBK position, "GB" + pair +
// "=$" + BIG5 code. Readers skip section heads and blank lines, take the BIG5 lines first and the
// GB lines after them, and read the four digits after the "$" of the text after the first "=".
#pragma once

#include "platform/core/Types.h"

#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace platform {

inline constexpr int kGbkTableSize = 22729;
inline constexpr int kBig5TableSize = 14758;

using BytePair = std::pair<Byte, Byte>;

// The table position of a pair, or -1 when none applies.
int GbkTablePosition(Byte high, Byte low) noexcept;
int Big5TablePosition(Byte high, Byte low) noexcept;
// The pair at a table position; nothing for the empty positions and outside the table.
std::optional<BytePair> GbkPairAt(int position) noexcept;
std::optional<BytePair> Big5PairAt(int position) noexcept;

// The tables: for every GBK position the BIG5 code, for every BIG5 position the GBK code.
std::vector<Word> BuildGbToBig5Table();
std::vector<Word> BuildBig5ToGbTable();

// Writes the whole file "Language".
void WriteCodeTableFile(std::ostream& out);

} // namespace platform
