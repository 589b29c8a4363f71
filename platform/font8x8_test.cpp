// Tests of the banner font: the table as a whole (blank where it must be, no
// character missing or mistaken for another, each glyph inside its cell), and
// the shapes of the letters of "ERROR!", the banner the sysop must be able to
// read at a glance. Shapes are checked by their properties (strokes, bars,
// closed loops), never against a list of bytes.
#include "platform/font8x8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
namespace {

using Glyph = std::array<std::uint8_t, 8>;

constexpr int kSize = 8;
constexpr int kCapBottom = 6;  // capitals and digits stand in rows 0-6
constexpr std::uint8_t kLeftColumns = 0xC0;  // columns 0 and 1

bool Ink(const Glyph& g, int row, int col) {
  return (g[row] >> (kSize - 1 - col) & 1) != 0;
}

// The glyph drawn in '#' and '.', so that a failure shows what was drawn.
std::string Picture(const Glyph& g) {
  std::string picture = "\n";
  for (int row = 0; row < kSize; ++row) {
    for (int col = 0; col < kSize; ++col) {
      picture += Ink(g, row, col) ? '#' : '.';
    }
    picture += '\n';
  }
  return picture;
}

// The longest unbroken horizontal run of lit pixels in a row.
int LongestRun(const Glyph& g, int row) {
  int longest = 0;
  for (int col = 0, run = 0; col < kSize; ++col) {
    run = Ink(g, row, col) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// Whether column `col` is lit from row `top` to row `bottom`.
bool ColumnLit(const Glyph& g, int col, int top, int bottom) {
  for (int row = top; row <= bottom; ++row) {
    if (!Ink(g, row, col)) return false;
  }
  return true;
}

constexpr int kFramed = kSize + 2;

// A pixel of the glyph set in a blank frame one pixel wide, so that all the
// space around the glyph is one area.
bool FramedInk(const Glyph& g, int r, int c) {
  return r > 0 && c > 0 && r <= kSize && c <= kSize && Ink(g, r - 1, c - 1);
}

// Marks the area of like pixels around (r, c) as seen. Ink joins across
// corners and blank space does not, so that a diagonal stroke closes a loop.
void Fill(const Glyph& g, bool ink, int r, int c, std::vector<bool>& seen) {
  if (r < 0 || c < 0 || r >= kFramed || c >= kFramed) return;
  if (seen[r * kFramed + c] || FramedInk(g, r, c) != ink) return;
  seen[r * kFramed + c] = true;
  for (int dr = -1; dr <= 1; ++dr) {
    for (int dc = -1; dc <= 1; ++dc) {
      if (ink || dr == 0 || dc == 0) Fill(g, ink, r + dr, c + dc, seen);
    }
  }
}

// How many separate strokes (`ink`) or blank areas the framed glyph has.
int CountRegions(const Glyph& g, bool ink) {
  std::vector<bool> seen(kFramed * kFramed, false);
  int regions = 0;
  for (int i = 0; i < kFramed * kFramed; ++i) {
    if (seen[i] || FramedInk(g, i / kFramed, i % kFramed) != ink) continue;
    ++regions;
    Fill(g, ink, i / kFramed, i % kFramed, seen);
  }
  return regions;
}

int Strokes(const Glyph& g) { return CountRegions(g, true); }
int Holes(const Glyph& g) { return CountRegions(g, false) - 1; }

// The columns lit from the top of a capital to its foot, as a row mask.
std::uint8_t StemMask(const Glyph& g) {
  std::uint8_t mask = 0xFF;
  for (int row = 0; row <= kCapBottom; ++row) mask &= g[row];
  return mask;
}

// The column of a row's rightmost lit pixel, or -1 for a blank row.
int RightmostInk(const Glyph& g, int row) {
  for (int col = kSize - 1; col >= 0; --col) {
    if (Ink(g, row, col)) return col;
  }
  return -1;
}

// Where each horizontal bar of a glyph starts: a bar is a group of adjacent
// rows that each hold a run of at least four lit pixels.
std::vector<int> BarRows(const Glyph& g) {
  std::vector<int> bars;
  for (int row = 0; row < kSize; ++row) {
    const bool bar = LongestRun(g, row) >= 4;
    const bool continues = row > 0 && LongestRun(g, row - 1) >= 4;
    if (bar && !continues) bars.push_back(row);
  }
  return bars;
}

TEST(Font8x8Test, SpaceIsBlankAndEveryOtherPrintableIsDrawn) {
  EXPECT_EQ(Glyph8x8(' '), Glyph{});
  for (int ch = '!'; ch <= '~'; ++ch) {
    EXPECT_NE(Glyph8x8(ch), Glyph{}) << "character " << static_cast<char>(ch);
  }
}

TEST(Font8x8Test, NoTwoPrintablesShareAGlyph) {
  std::map<Glyph, char> owner;
  for (int ch = ' '; ch <= '~'; ++ch) {
    const auto [it, fresh] = owner.emplace(Glyph8x8(ch), static_cast<char>(ch));
    EXPECT_TRUE(fresh) << "'" << static_cast<char>(ch) << "' looks like '"
                       << it->second << "'" << Picture(it->first);
  }
}

TEST(Font8x8Test, CharactersOutsidePrintableAsciiAreBlank) {
  for (int ch = 0; ch < 256; ++ch) {
    if (ch >= ' ' && ch <= '~') continue;
    EXPECT_EQ(Glyph8x8(static_cast<unsigned char>(ch)), Glyph{})
        << "code " << ch;
  }
}

// Banner characters sit side by side and row on row, so a glyph that spills
// into the last column or row runs into its neighbour.
TEST(Font8x8Test, GlyphsLeaveTheLastColumnAndRowFree) {
  constexpr std::string_view kBelowTheLine = ",;_gjpqy";
  for (int ch = ' '; ch <= '~'; ++ch) {
    const Glyph& g = Glyph8x8(ch);
    const char c = static_cast<char>(ch);
    bool lastColumn = false;
    for (int row = 0; row < kSize; ++row) lastColumn |= Ink(g, row, kSize - 1);
    EXPECT_EQ(lastColumn, c == '_') << "'" << c << "'" << Picture(g);
    EXPECT_EQ(g[kSize - 1] != 0,
              kBelowTheLine.find(c) != std::string_view::npos)
        << "'" << c << "'" << Picture(g);
  }
}

// Closed loops tell R from B and O from 0 the way a reader does; the
// exclamation mark is two strokes, the bar and the dot.
TEST(Font8x8Test, ErrorLettersHaveTheirStrokesAndLoops) {
  struct Case {
    char ch;
    int strokes;
    int holes;
  };
  const Case kCases[] = {
      {'E', 1, 0}, {'R', 1, 1}, {'O', 1, 1},
      {'!', 2, 0}, {'B', 1, 2}, {'0', 1, 2},
  };
  for (const Case& c : kCases) {
    const Glyph& g = Glyph8x8(c.ch);
    EXPECT_EQ(Strokes(g), c.strokes) << "'" << c.ch << "'" << Picture(g);
    EXPECT_EQ(Holes(g), c.holes) << "'" << c.ch << "'" << Picture(g);
  }
}

TEST(Font8x8Test, EHasAFullStemAndThreeBars) {
  const Glyph& g = Glyph8x8('E');
  const std::uint8_t stem = StemMask(g);
  EXPECT_NE(stem & kLeftColumns, 0) << "a stem down the left" << Picture(g);
  const std::vector<int> bars = BarRows(g);
  ASSERT_EQ(bars.size(), 3u) << Picture(g);
  EXPECT_EQ(bars[0], 0) << Picture(g);
  EXPECT_TRUE(bars[1] >= 2 && bars[1] <= 4) << Picture(g);
  EXPECT_EQ(bars[2], kCapBottom) << Picture(g);
  // Between the bars there is nothing but the stem: E is open on the right.
  for (int row = 0; row <= kCapBottom; ++row) {
    if (LongestRun(g, row) < 4) {
      EXPECT_EQ(g[row] & ~stem, 0) << "row " << row << Picture(g);
    }
  }
}

TEST(Font8x8Test, RHasAStemABowlAboveAndALegToTheFoot) {
  const Glyph& g = Glyph8x8('R');
  EXPECT_NE(StemMask(g) & kLeftColumns, 0)
      << "a stem down the left" << Picture(g);
  const std::vector<int> bars = BarRows(g);
  ASSERT_EQ(bars.size(), 2u)
      << "the top and the foot of the bowl" << Picture(g);
  EXPECT_EQ(bars[0], 0) << Picture(g);
  EXPECT_TRUE(bars[1] >= 2 && bars[1] <= 4) << Picture(g);
  // Below the bowl the leg slants out to the bottom right corner.
  for (int row = bars[1] + 2; row <= kCapBottom; ++row) {
    EXPECT_GT(RightmostInk(g, row), RightmostInk(g, row - 1))
        << row << Picture(g);
  }
  EXPECT_EQ(RightmostInk(g, kCapBottom), 6) << Picture(g);
}

TEST(Font8x8Test, OIsAClosedHollowBox) {
  constexpr std::uint8_t kInsideO = 0x38;  // columns 2-4
  const Glyph& g = Glyph8x8('O');
  for (int col = 1; col <= 5; ++col) {
    EXPECT_TRUE(Ink(g, 0, col)) << "top, column " << col << Picture(g);
    EXPECT_TRUE(Ink(g, kCapBottom, col))
        << "bottom, column " << col << Picture(g);
  }
  EXPECT_TRUE(ColumnLit(g, 0, 1, kCapBottom - 1)) << Picture(g);
  EXPECT_TRUE(ColumnLit(g, 6, 1, kCapBottom - 1)) << Picture(g);
  for (int row = 1; row < kCapBottom; ++row) {
    EXPECT_EQ(g[row] & kInsideO, 0)
        << "hollow inside, row " << row << Picture(g);
  }
}

TEST(Font8x8Test, ExclamationIsABarThenAGapThenADot) {
  const Glyph& g = Glyph8x8('!');
  std::string rows;  // top to bottom, '|' for a lit row and '.' for a blank one
  for (int row = 0; row < kSize; ++row) rows += g[row] != 0 ? '|' : '.';
  EXPECT_TRUE(std::regex_match(rows, std::regex(R"(\|{4,}\.+\|{1,2}\.*)")))
      << rows << Picture(g);
  EXPECT_EQ(rows.find_last_of('|'), static_cast<std::size_t>(kCapBottom));
  // One narrow upright stroke: every lit pixel stands under the top row's.
  EXPECT_LE(LongestRun(g, 0), 3) << Picture(g);
  for (int row = 1; row < kSize; ++row) {
    EXPECT_EQ(g[row] & ~g[0], 0) << "row " << row << Picture(g);
  }
}

}  // namespace
}  // namespace platform
