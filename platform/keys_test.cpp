// The key decoder as a table: what each terminal sends, and the PC code it
// must give (or that it is a prefix still to be completed).
#include "platform/keys.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using Status = KeyDecode::Status;

struct KeyCase {
  std::string_view bytes;
  int code;
  std::size_t consumed;
};

constexpr int Ext(int scan) { return ExtendedKey(scan); }

// clang-format off
const KeyCase kCompleteKeys[] = {
    // Ordinary keys are their byte; DEL is the PC's Backspace.
    {"a", 'a', 1}, {"Z", 'Z', 1}, {"\r", 13, 1}, {"\x08", 8, 1},
    {"\x7f", 8, 1}, {"\x01", 1, 1}, {"ab", 'a', 1},
    // Cursor keys, normal (CSI) and application (SS3) mode.
    {"\x1b[A", Ext(kScanUp), 3}, {"\x1b[B", Ext(kScanDown), 3},
    {"\x1b[C", Ext(kScanRight), 3}, {"\x1b[D", Ext(kScanLeft), 3},
    {"\x1bOA", Ext(kScanUp), 3}, {"\x1bOB", Ext(kScanDown), 3},
    {"\x1bOC", Ext(kScanRight), 3}, {"\x1bOD", Ext(kScanLeft), 3},
    {"\x1b[Ax", Ext(kScanUp), 3},
    // Home and End in their xterm, VT220, rxvt and screen forms.
    {"\x1b[H", Ext(kScanHome), 3}, {"\x1bOH", Ext(kScanHome), 3},
    {"\x1b[1~", Ext(kScanHome), 4}, {"\x1b[7~", Ext(kScanHome), 4},
    {"\x1b[F", Ext(kScanEnd), 3}, {"\x1bOF", Ext(kScanEnd), 3},
    {"\x1b[4~", Ext(kScanEnd), 4}, {"\x1b[8~", Ext(kScanEnd), 4},
    {"\x1b[2~", Ext(kScanInsert), 4}, {"\x1b[3~", Ext(kScanDelete), 4},
    {"\x1b[5~", Ext(kScanPageUp), 4}, {"\x1b[6~", Ext(kScanPageDown), 4},
    // Function keys.
    {"\x1bOP", Ext(59), 3}, {"\x1bOQ", Ext(60), 3},
    {"\x1bOR", Ext(61), 3}, {"\x1bOS", Ext(62), 3},
    {"\x1b[11~", Ext(59), 5}, {"\x1b[12~", Ext(60), 5},
    {"\x1b[13~", Ext(61), 5}, {"\x1b[14~", Ext(62), 5},
    {"\x1b[[A", Ext(59), 4}, {"\x1b[[B", Ext(60), 4}, {"\x1b[[C", Ext(61), 4},
    {"\x1b[[D", Ext(62), 4}, {"\x1b[[E", Ext(63), 4},
    {"\x1b[15~", Ext(63), 5}, {"\x1b[17~", Ext(64), 5},
    {"\x1b[18~", Ext(65), 5}, {"\x1b[19~", Ext(66), 5},
    {"\x1b[20~", Ext(67), 5}, {"\x1b[21~", Ext(68), 5},
    // Modified keys decode as the key itself.
    {"\x1b[1;5A", Ext(kScanUp), 6}, {"\x1b[1;2D", Ext(kScanLeft), 6},
    {"\x1b[15;2~", Ext(63), 7}, {"\x1b[1;2P", Ext(59), 6},
    {"\x1b[3;5~", Ext(kScanDelete), 6}, {"\x1b[5^", Ext(kScanPageUp), 4},
    {"\x1b[2$", Ext(kScanInsert), 4}, {"\x1b[a", Ext(kScanUp), 3},
    {"\x1bOd", Ext(kScanLeft), 3},
    // Alt with a letter, either case.
    {"\x1bx", 11520, 2}, {"\x1bX", 11520, 2}, {"\x1bn", 12544, 2},
    {"\x1bq", Ext(16), 2}, {"\x1bp", Ext(25), 2}, {"\x1b" "a", Ext(30), 2},
    {"\x1bl", Ext(38), 2}, {"\x1bz", Ext(44), 2}, {"\x1bM", Ext(50), 2},
    // An ESC before something that is neither is the Escape key itself.
    {"\x1b\x1b", 27, 1}, {"\x1b" "1", 27, 1}, {"\x1b\r", 27, 1},
    // Complete sequences that are no key are swallowed whole, as code 0.
    {"\x1b[9~", 0, 4}, {"\x1b[16~", 0, 5}, {"\x1b[Z", 0, 3},
    {"\x1b[?1;2c", 0, 7}, {"\x1b[<0;10;5M", 0, 10}, {"\x1bOx", 0, 3},
    {"\x1b[[Z", 0, 4}, {"\x1b[1\r", 0, 3},
    // UTF-8 becomes CP437 where the code page has the character.
    {"é", 130, 2}, {"Ç", 128, 2}, {"ñ", 164, 2}, {"£", 156, 2},
    {"½", 171, 2}, {"π", 227, 2}, {"░", 176, 3}, {"╔", 201, 3},
    {"€", 0, 3}, {"中", 0, 3}, {"😀", 0, 4}, {"\xC1\x81", 0, 2},
    // Bytes that start no UTF-8 character are themselves.
    {"\x82", 0x82, 1}, {"\xBF", 0xBF, 1}, {"\xC9x", 0xC9, 1},
    {"\xFE", 0xFE, 1},
};
// clang-format on

TEST(DecodeKey, CompleteKeys) {
  for (const KeyCase& c : kCompleteKeys) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    KeyDecode key = DecodeKey(c.bytes);
    EXPECT_EQ(key.status, Status::kComplete);
    EXPECT_EQ(key.code, c.code);
    EXPECT_EQ(key.consumed, c.consumed);
  }
}

TEST(DecodeKey, PrefixesWaitForTheRest) {
  for (std::string_view bytes :
       {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1bO", "\x1b[[",
        "\x1b[15", "\xC3", "\xE2\x95", "\xF0\x9F\x98"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    EXPECT_EQ(DecodeKey(bytes).status, Status::kPartial);
  }
}

TEST(DecodeKey, EmptyInputIsNotMine) {
  EXPECT_EQ(DecodeKey("").status, Status::kNotMine);
}

TEST(DecodeKey, AnEndlessParameterStringIsSwallowedNotAwaited) {
  std::string bytes = "\x1b[" + std::string(100, '1');
  KeyDecode key = DecodeKey(bytes);
  EXPECT_EQ(key.status, Status::kComplete);
  EXPECT_EQ(key.code, 0);
  EXPECT_EQ(key.consumed, bytes.size());
}

// A stream of keys decodes one after another, each from where the last ended.
TEST(DecodeKey, AStreamDecodesKeyByKey) {
  std::string_view bytes = "a\x1b[A\x1bx\x7f\xc3\xa9\x1b[15;5~\r";
  std::vector<int> codes;
  while (!bytes.empty()) {
    KeyDecode key = DecodeKey(bytes);
    ASSERT_EQ(key.status, Status::kComplete);
    codes.push_back(key.code);
    bytes.remove_prefix(key.consumed);
  }
  EXPECT_EQ(codes, (std::vector<int>{'a', Ext(kScanUp), Ext(kScanAltX), 8, 130,
                                     Ext(63), 13}));
}

}  // namespace
}  // namespace platform
