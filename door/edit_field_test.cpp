// The editing field: a table of key scripts on free text and on pictures,
// the fixed characters of a picture kept in place, the field drawn on the
// caller's screen, and the plain terminal's entry at the end.
#include "door/edit_field.h"

#include <gtest/gtest.h>

#include "door/caller_key.h"
#include "door/display.h"
#include "door/widget_test_support.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

using widget_test::kDelete;
using widget_test::kEnd;
using widget_test::kHome;
using widget_test::kInsert;
using widget_test::kLeft;
using widget_test::kRight;

const std::string kDate = "##/##/####";
const std::string kPhone = "(###) ###-####";

class EditFieldTest : public ::testing::Test {
 protected:
  EditFieldTest() { fixture.state().doorStartMinute = fixture.state().logonMinute = 14 * 60; }

  const platform::VideoScreen& caller() { return fixture.line().callerScreen; }

  testing_fakes::DoorFixture fixture;
};

TEST_F(EditFieldTest, KeysEditTheTextAsTheCallerMeansThem) {
  struct Case {
    Field field;
    std::string keys;
    std::string answer;
  };
  const Case cases[] = {
      {{.width = 10}, "hello\r", "hello"},
      {{.width = 12, .initial = "world"}, kHome + "hello \r", "hello world"},
      {{.width = 10, .initial = "world"}, kHome + "hello \r", "helloworld"},  // full
      {{.width = 10, .initial = "abcd"}, kLeft + kLeft + "X\r", "abXcd"},
      {{.width = 10, .initial = "abcd"}, kHome + kInsert + "XY\r", "XYcd"},  // overwrite
      {{.width = 10, .initial = "abcd"}, kHome + kDelete + kRight + "\x08\r", "cd"},
      {{.width = 10, .initial = "abcd"}, kHome + kEnd + "\x7f\x7f\r", "ab"},
      {{.width = 4}, "abcdef\r", "abcd"},                  // full: refused
      {{.width = 4, .initial = "abcd"}, kHome + "x\r", "abcd"},  // no room to insert
      {{.width = 8, .digitsOnly = true}, "1a2-3\r", "123"},
      {{.width = 8, .upperCase = true}, "Smith\r", "SMITH"},
      {{.picture = kDate}, "12252026\r", "12/25/2026"},
      {{.picture = kDate}, "1a2/2\r", "12/2"},
      {{.picture = kDate}, "12\r", "12"},                   // no "/" after the last digit             // letters and "/" refused
      {{.picture = kDate, .initial = "12/25/2026"}, kHome + kRight + kRight + kInsert + "3\r",
       "12/35/2026"},  // the cursor steps over the "/"
      {{.picture = kDate, .initial = "12/25/2026"}, "\x08\x08\x08\x08\x08\r", "12/2"},
      {{.picture = kDate, .initial = "01012000"}, kHome + kDelete + "\r", "10/12/000"},
      {{.picture = kPhone}, "2175550100\r", "(217) 555-0100"},
      {{.picture = "!!-###"}, "ab123\r", "AB-123"},
      {{.picture = "AA###"}, "a1b23\r", "ab23"},
      {{.width = 10, .initial = "keep"}, "more\x1b", "keep"},  // Escape: the initial value
  };
  for (const Case& c : cases) {
    testing_fakes::DoorFixture fresh;
    fresh.line().Type(100, c.keys);
    int ended = EditField(c.field);
    EXPECT_EQ(fresh.state().answer, c.answer) << c.keys;
    EXPECT_EQ(ended, c.keys.back() == '\x1b' ? kKeyEscape : kKeyEnter) << c.keys;
  }
}

TEST_F(EditFieldTest, TheFieldIsDrawnInItsColoursWithThePictureInPlace) {
  fixture.line().Type(100, "217");
  fixture.line().Type(5000, "\r");
  EditField({.row = 4, .col = 10, .picture = kPhone, .fg = 14, .bg = 1});
  EXPECT_EQ(caller().RowText(4), std::string(9, ' ') + "(217)    -");
  const auto cell = caller().At(4, 15);  // the blank after ")"
  EXPECT_EQ(cell.attr, platform::MakeAttr(14, 1));
  EXPECT_EQ(fixture.state().answer, "(217");
  EXPECT_EQ(caller().cursorRow, 4);
  EXPECT_EQ(caller().cursorCol, 16) << "the cursor steps over \") \"";
}

TEST_F(EditFieldTest, UpDownAndTabEndAFormsFieldOnlyWhenAsked) {
  fixture.line().Type(100, "ab\x1b[Bc\r");
  EXPECT_EQ(EditField({.width = 5}), kKeyEnter);
  EXPECT_EQ(fixture.state().answer, "abc") << "Down does nothing in a lone field";
  fixture.line().Type(fixture.clock().Elapsed() + 100, "xy\t");
  EXPECT_EQ(EditField({.width = 5, .moveKeysEnd = true}), kKeyTab);
  EXPECT_EQ(fixture.state().answer, "xy");
}

TEST_F(EditFieldTest, TheTimeOutAnswersMinusOne) {
  fixture.line().Type(100, "12");
  EXPECT_EQ(EditField({.width = 5, .timeout = 30}), 0);
  EXPECT_EQ(fixture.state().answer, "-1");
  EXPECT_TRUE(fixture.state().answerTimedOut);
}

TEST_F(EditFieldTest, APlainTerminalEditsAtTheEndWithBackspaces) {
  fixture.state().ansiTerminal = false;
  fixture.line().Type(100, "1225" + kLeft + "\x08\x08" "31\r");
  EditField({.picture = kDate, .initial = ""});
  EXPECT_EQ(fixture.state().answer, "12/31");
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(sent.find('\x1b'), std::string::npos) << "no ANSI";
  // A "/" comes with the digit before it and goes with it; Left does
  // nothing on a plain terminal.
  EXPECT_EQ(sent, "1" "2/" "2" "5/" "\b \b\b \b" "\b \b" "3" "1/" "\r\n");
  EXPECT_EQ(caller().RowText(1), "12/31/");
}

TEST(FieldTextOfTest, AnInitialValueFillsThePicturesPlaces) {
  EXPECT_EQ(FieldTextOf({.picture = kDate}, "12/25/2026"), "12/25/2026");
  EXPECT_EQ(FieldTextOf({.picture = kDate}, "12252026"), "12/25/2026");
  EXPECT_EQ(FieldTextOf({.picture = kPhone}, "217-555-0100"), "(217) 555-0100");
  EXPECT_EQ(FieldTextOf({.width = 3}, "abcdef"), "abc");
  EXPECT_EQ(FieldAccepts({.picture = kDate}, 2, '1'), 0) << "the \"/\" takes nothing";
  EXPECT_EQ(FieldAccepts({.picture = "!"}, 0, 'q'), 'Q');
}

}  // namespace
}  // namespace door
