// The code page table and its UTF-8 forms.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

// Checks the code page table from both sides: sample characters against fixed code points, then a
// round trip of bytes 1 to 255 through the reverse lookup, and lastly the encoded bytes. Byte 0
// stays out of the round trip because it shows as a blank, which maps back to 32.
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
  for (int ch = 1; ch < 256; ++ch) {
    char32_t cp = Cp437ToUnicode(static_cast<std::uint8_t>(ch));
    // A repeated glyph would also break the way back, as the lookup returns the first byte that
    // matches.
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
  // ASCII is answered before the table is searched, so a newline gives 10 although byte 10 shows
  // as another glyph.
  EXPECT_EQ(UnicodeToCp437(U'\n'), 10);
}

TEST(Cp437, Utf8Forms) {
  EXPECT_EQ(Cp437ToUtf8('A'), "A");
  EXPECT_EQ(Cp437ToUtf8(0), " ");
  // U+00E9 splits into 3 and 0x29, giving 0xC3 and 0xA9.
  EXPECT_EQ(Cp437ToUtf8(130), "\xC3\xA9");
  EXPECT_EQ(Cp437ToUtf8(201), "\xE2\x95\x94");
  EXPECT_EQ(Cp437ToUtf8(1), "\xE2\x98\xBA");
  EXPECT_EQ(Cp437StringToUtf8("\xC9\xCD\xBB Hi \x03"), "╔═╗ Hi ♥");
  EXPECT_EQ(Cp437StringToUtf8(std::string_view("a\0b", 3)), "a b");
  EXPECT_EQ(Cp437StringToUtf8(""), "");
}

}  // namespace
}  // namespace platform
