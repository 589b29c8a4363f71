// The light-bar menu: the box and its lines, the bar moved by the cursor
// keys, Home and End, chosen by Enter or a hot key; the plain list.
#include "door/light_bar.h"

#include <gtest/gtest.h>

#include "door/display.h"
#include "door/widget_test_support.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

using widget_test::kDown;
using widget_test::kEnd;
using widget_test::kHome;
using widget_test::kUp;

class LightBarTest : public ::testing::Test {
 protected:
  LightBarTest() { fixture.state().doorStartMinute = fixture.state().logonMinute = 14 * 60; }

  const platform::VideoScreen& caller() { return fixture.line().callerScreen; }
  // The background of the cell where line `index` of the bar starts.
  int BackgroundOfLine(int index) {
    return (caller().At(bar.top + 1 + index, bar.left + 2).attr >> 4) & 7;
  }

  LightBar bar{.items = {"Play", "High scores", "Quit"}, .top = 5, .left = 20,
               .title = "Menu"};
  testing_fakes::DoorFixture fixture;
};

TEST_F(LightBarTest, TheBoxHoldsTheLinesWithTheBarOnTheFirst) {
  fixture.line().Type(1000, "\r");
  EXPECT_EQ(LightBarMenu(bar), 0);
  EXPECT_EQ(fixture.state().answer, "P");
  // Inner width: the longest line and a blank either side (13); the odd
  // remainder of the title line goes right, as BoxIt draws it.
  EXPECT_EQ(caller().RowText(5).substr(19), "\xC9\xCD\xCD\xB5 Menu \xC6\xCD\xCD\xCD\xBB");
  EXPECT_EQ(caller().RowText(6).substr(19), "\xBA Play        \xBA");
  EXPECT_EQ(caller().RowText(7).substr(19), "\xBA High scores \xBA");
  EXPECT_EQ(caller().RowText(9).substr(19), "\xC8" + std::string(13, '\xCD') + "\xBC");
  EXPECT_EQ(BackgroundOfLine(0), bar.barBg);
  EXPECT_EQ(BackgroundOfLine(1), bar.itemBg);
}

TEST_F(LightBarTest, CursorKeysHomeAndEndMoveTheBarAroundTheEnds) {
  struct Case {
    std::string keys;
    int chosen;
  };
  const Case cases[] = {
      {kDown + "\r", 1},
      {kDown + kDown + kDown + "\r", 0},  // past the last to the first
      {kUp + "\r", 2},                    // before the first to the last
      {kEnd + kUp + "\r", 1},
      {kEnd + kHome + "\r", 0},
      {"h", 1},                           // a hot key chooses at once
      {kDown + "Q", 2},
  };
  for (const Case& c : cases) {
    testing_fakes::DoorFixture fresh;
    fresh.line().Type(500, c.keys);
    EXPECT_EQ(LightBarMenu(bar), c.chosen) << c.keys;
  }
}

TEST_F(LightBarTest, TheBarIsDrawnWhereItMovesTo) {
  fixture.line().Type(500, kDown + kDown);
  fixture.line().Type(5000, "\r");
  LightBarMenu(bar);
  EXPECT_EQ(BackgroundOfLine(0), bar.itemBg);
  EXPECT_EQ(BackgroundOfLine(2), bar.barBg);
}

TEST_F(LightBarTest, EscapeOrTheTimeOutChooseNothing) {
  fixture.line().Type(500, "\x1b");
  EXPECT_EQ(LightBarMenu(bar), -1);
  EXPECT_EQ(fixture.state().answer, "-1");
  bar.timeout = 10;
  EXPECT_EQ(LightBarMenu(bar), -1);
  EXPECT_TRUE(fixture.state().answerTimedOut);
}

TEST_F(LightBarTest, APlainCallerGetsANumberedListAndAnswersWithAKey) {
  fixture.state().ansiTerminal = false;
  fixture.line().Type(500, "7");  // no such line
  fixture.line().Type(600, "2");
  EXPECT_EQ(LightBarMenu(bar), 1);
  EXPECT_EQ(fixture.state().answer, "2");
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(sent, "Menu\r\n1) Play\r\n2) High scores\r\n3) Quit\r\nYour choice: \a2\r\n");
}

TEST(LightBarHotKeyTest, TheFirstLetterOrDigit) {
  EXPECT_EQ(LightBarHotKey("play"), 'P');
  EXPECT_EQ(LightBarHotKey(" - 3 lives"), '3');
  EXPECT_EQ(LightBarHotKey("---"), 0);
}

}  // namespace
}  // namespace door
