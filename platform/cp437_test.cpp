// The code page table and its UTF-8 forms.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

// Checks the code page table through its public functions in both directions: picked characters,
// then the round trip of bytes 1 to 255, then UTF-8 encoding and letter case. The tests share no
// state, but the case test builds its bytes with UnicodeToCp437, so a broken reverse lookup fails
// there too.
TEST(Cp437, KnownCharacters) {
  const struct {
    int ch;
    char32_t cp;
  } cases[] = {
      {0, U' '},   {1, U'☺'},   {3, U'♥'},   {7, U'•'},        {13, U'♪'},
      {24, U'↑'},  {27, U'←'},  {31, U'▼'},  {32, U' '},       {65, U'A'},
      {126, U'~'}, {127, U'⌂'}, {128, U'Ç'}, {130, U'é'},      {155, U'¢'},
      {158, U'₧'}, {169, U'⌐'}, {176, U'░'}, {179, U'│'},      {186, U'║'},
      {196, U'─'}, {201, U'╔'}, {205, U'═'}, {219, U'█'},      {223, U'▀'},
      {224, U'α'}, {225, U'ß'}, {227, U'π'}, {230, U'µ'},      {236, U'∞'},
      {249, U'∙'}, {250, U'·'}, {254, U'■'}, {255, U'\u00A0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(c.ch)), c.cp) << c.ch;
  }
}

// Every byte but 0 (a second blank) shows as its own character, and the
// reverse lookup finds the byte again.
TEST(Cp437, EachByteHasItsOwnCharacterAndMapsBack) {
  std::set<char32_t> seen;
  // Starts at 1 because 0 and 32 both show U' '; with 0 included, the insert for 32 would fail.
  for (int ch = 1; ch < 256; ++ch) {
    char32_t cp = Cp437ToUnicode(static_cast<std::uint8_t>(ch));
    EXPECT_TRUE(seen.insert(cp).second) << ch;
    EXPECT_EQ(UnicodeToCp437(cp), ch) << ch;
    EXPECT_TRUE(ch < 128 || cp >= 0xA0) << ch;
  }
}

TEST(Cp437, UnicodeWithoutACp437CharacterIsMinusOne) {
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(UnicodeToCp437(U'中'), -1);
  EXPECT_EQ(UnicodeToCp437(0x1F600), -1);
  EXPECT_EQ(UnicodeToCp437(U' '), 32);
  // The ASCII shortcut answers this one; the glyph the table holds for byte 10 leads to 10 as
  // well.
  EXPECT_EQ(UnicodeToCp437(U'\n'), 10);
}

TEST(Cp437, Utf8Forms) {
  EXPECT_EQ(Cp437ToUtf8('A'), "A");
  EXPECT_EQ(Cp437ToUtf8(0), " ");
  // U+00E9 takes two bytes: 0xC0 | (0xE9 >> 6) is 0xC3, and 0x80 | (0xE9 & 0x3F) is 0xA9.
  EXPECT_EQ(Cp437ToUtf8(130), "\xC3\xA9");
  EXPECT_EQ(Cp437ToUtf8(201), "\xE2\x95\x94");
  EXPECT_EQ(Cp437ToUtf8(1), "\xE2\x98\xBA");
  EXPECT_EQ(Cp437StringToUtf8("\xC9\xCD\xBB Hi \x03"), "╔═╗ Hi ♥");
  // The explicit length keeps the zero byte in the view; a bare literal would end at it.
  EXPECT_EQ(Cp437StringToUtf8(std::string_view("a\0b", 3)), "a b");
  EXPECT_EQ(Cp437StringToUtf8(""), "");
}

// The letters CP437 has in both cases change case, as a-z do; nothing else
// (box drawing, letters of one case only such as \xE1 or \xA0) moves.
TEST(Cp437, CaseOfTheLettersThatHaveBoth) {
  const std::pair<char32_t, char32_t> pairs[] = {
      {U'ü', U'Ü'}, {U'é', U'É'}, {U'ä', U'Ä'}, {U'å', U'Å'}, {U'ç', U'Ç'},
      {U'æ', U'Æ'}, {U'ö', U'Ö'}, {U'ñ', U'Ñ'}, {U'σ', U'Σ'}, {U'φ', U'Φ'},
  };
  std::set<int> paired;
  for (const auto& [lower, upper] : pairs) {
    const char l = static_cast<char>(UnicodeToCp437(lower));
    const char u = static_cast<char>(UnicodeToCp437(upper));
    EXPECT_EQ(Cp437Upper(l), u) << static_cast<int>(lower);
    EXPECT_EQ(Cp437Lower(u), l) << static_cast<int>(upper);
    EXPECT_EQ(Cp437Upper(u), u);
    EXPECT_EQ(Cp437Lower(l), l);
    // Through unsigned char, so that a signed char gives 128-255 and matches `ch` in the loop
    // below.
    paired.insert(static_cast<unsigned char>(l));
    paired.insert(static_cast<unsigned char>(u));
  }
  for (int ch = 128; ch < 256; ++ch) {
    if (paired.count(ch)) continue;
    EXPECT_EQ(Cp437Upper(static_cast<char>(ch)), static_cast<char>(ch)) << ch;
    EXPECT_EQ(Cp437Lower(static_cast<char>(ch)), static_cast<char>(ch)) << ch;
  }
  // The literals are split because a hex escape swallows every hex digit after it: "\x82e" would
  // be one escape.
  EXPECT_EQ(Cp437Upper("Ren\x82" "e Caller, Jos\x82 \x87\x81\xA4 \xC9\xCD"),
            "REN\x90" "E CALLER, JOS\x90 \x80\x9A\xA5 \xC9\xCD");
  EXPECT_EQ(Cp437Lower("REN\x90" "E"), "ren\x82" "e");
}

}  // namespace
}  // namespace platform
