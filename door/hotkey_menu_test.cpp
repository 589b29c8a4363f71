// Hot-key menus: which form of the file a caller sees, the keys read from
// it, one key without Enter, refused keys and the time-out.
#include "door/hotkey_menu.h"

#include <gtest/gtest.h>

#include "door/display.h"
#include "door/widget_test_support.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

using namespace std::string_view_literals;

// Gives each test both forms of one menu, with wording that differs, so the rows on the caller's
// screen or the bytes sent show which form was chosen.
class HotKeyMenuTest : public ::testing::Test {
 protected:
  HotKeyMenuTest() {
    fixture.state().doorStartMinute = fixture.state().logonMinute = 14 * 60;
    // The screen is cleared and the cursor moved down one row before the text, so "[P]lay" stands
    // on row 2 and "[Q]uit" on row 3, where the ANSI test looks for them.
    dir.Write("MAIN.ANS", "\x1b[2J\x1b[1;33m\x1b[B[P]lay\r\n[Q]uit (ANSI)\r\n");
    dir.Write("MAIN.ASC", "[P]lay a game\r\n[S]cores\r\n(Q)uit\r\n");
  }

  const platform::VideoScreen& caller() { return fixture.line().callerScreen; }

  // Declared before the fixture, so the directory is built first and destroyed last.
  widget_test::ScratchDir dir;
  testing_fakes::DoorFixture fixture;
};

TEST(MenuKeysInTest, BracketedSingleCharactersInOrderEachOnce) {
  struct Case {
    std::string text;
    std::string keys;
  };
  // The refused cases each miss one condition: a closing bracket in third place, a key above the
  // blank, or room for three characters.
  const Case cases[] = {
      {"[A]dd (b)rowse [Q]uit", "ABQ"},
      {"[a] again [A]", "A"},
      {"[AB] is no key, [ ] neither, (1) is", "1"},
      {"\x1b[1;33m[X]\x1b[0m", "X"},  // the colour's "[" opens nothing
      {"no keys at all", ""},
      {"cut [Z", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuKeysIn(c.text), c.keys) << c.text;
}

TEST_F(HotKeyMenuTest, AnAnsiCallerSeesTheAnsiFormAndOneKeyChoosesWithoutEnter) {
  // Typing times are in milliseconds. The "q" at 2000 has to end the menu by itself, which the
  // limit of 2500 below checks.
  fixture.line().Type(1000, "s");  // not in the author's keys: refused
  fixture.line().Type(2000, "q");
  // The prompt row is named because the ANSI file moves the cursor; row 5 leaves its text on rows
  // 2 and 3 untouched.
  EXPECT_EQ(ShowHotKeyMenu({.file = "MAIN", .keys = "PQ", .promptRow = 5}), 'Q');
  EXPECT_EQ(fixture.state().answer, "Q");
  EXPECT_LT(fixture.clock().Elapsed(), 2500) << "no Enter waited for";
  EXPECT_EQ(caller().RowText(2), "[P]lay");
  EXPECT_EQ(caller().RowText(3), "[Q]uit (ANSI)");
  EXPECT_EQ(caller().RowText(5), "Your choice: Q");
  EXPECT_NE(fixture.TakeSent().find('\a'), std::string::npos) << "the refused key rang";
}

TEST_F(HotKeyMenuTest, APlainCallerSeesThePlainFormWhoseBracketsGiveTheKeys) {
  fixture.state().ansiTerminal = false;
  fixture.line().Type(1000, "x");
  fixture.line().Type(1500, "s");
  EXPECT_EQ(ShowHotKeyMenu({.file = "MAIN"}), 'S');
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(sent.find('\x1b'), std::string::npos) << "no ANSI for a plain caller";
  // The sv suffix keeps the literal's full length; as a C string it would end at the embedded NUL
  // and never test the second line.
  EXPECT_NE(sent.find("[P]lay a game\0\r\n[S]cores"sv), std::string::npos);
  // The bell of the refused "x" falls between the prompt and the echoed key, which shows that the
  // prompt is not printed again.
  EXPECT_NE(sent.find("Your choice: \aS\r\n"), std::string::npos) << sent;
}

TEST_F(HotKeyMenuTest, WithoutAnAnsiFormAnAnsiCallerGetsThePlainOne) {
  // MenuFileFor looks on the disk at each call, so removing the file is enough to make it fall
  // back to .ASC.
  std::filesystem::remove("MAIN.ANS");
  fixture.line().Type(1000, "p");
  EXPECT_EQ(ShowHotKeyMenu({.file = "MAIN"}), 'P');
  EXPECT_EQ(caller().RowText(1), "[P]lay a game");
  EXPECT_EQ(MenuFileFor({.file = "MAIN"}, true), "MAIN.ASC");
  EXPECT_EQ(MenuFileFor({.file = "NONE"}, true), "");
}

TEST_F(HotKeyMenuTest, AMenuWithoutKeysTakesAnyKeyButABlank) {
  // No brackets in the text means an empty key list, so the blank is refused and "z" accepted.
  dir.Write("BARE.ASC", "Press a key\r\n");
  fixture.line().Type(1000, " ");
  fixture.line().Type(1500, "z");
  EXPECT_EQ(ShowHotKeyMenu({.file = "BARE"}), 'Z');
}

TEST_F(HotKeyMenuTest, TheTimeOutAnswersMinusOne) {
  // No key is typed, so only the time-out can end the loop: 20 seconds, checked below as 20000
  // milliseconds.
  EXPECT_EQ(ShowHotKeyMenu({.file = "MAIN", .timeout = 20}), 0);
  EXPECT_EQ(fixture.state().answer, "-1");
  EXPECT_GE(fixture.clock().Elapsed(), 20000);
}

}  // namespace
}  // namespace door
