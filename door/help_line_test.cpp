// The help line: its labels for each kind of drop file, the toggles in their
// brackets, and the swap back to the status line.
#include "door/help_line.h"

#include <gtest/gtest.h>

#include "testing/door_fixture.h"

namespace door {
namespace {

using dropfile::DropFileKind;

const char kUp = 24, kDown = 25, kRight = 26, kLeft = 27;

class HelpLineTest : public ::testing::Test {
 protected:
  // Both times are minutes of the day: 14 * 60 = 840, which is 14:00.
  HelpLineTest() { fixture.state().doorStartMinute = fixture.state().logonMinute = 14 * 60; }

  const platform::VideoScreen& local() { return fixture.door().console.screen(); }

  testing_fakes::DoorFixture fixture;
};

TEST_F(HelpLineTest, PcboardGetsTheFlagKeysAndTheOthersTheLongLabels) {
  const std::string pcboard = std::string("ALT-N = NEXT   ALT-X = DOS    ") + kUp + " = Time+   " +
                              kDown + " = Time-   " + kRight + " = Level+   " + kLeft + " = Level-";
  // KeyLabels ends this text with a blank, but RowText returns the row without its trailing
  // blanks, so none is expected here.
  const std::string others = std::string(" ") + kUp + " = Add Time     " + kDown +
                             " = Subtract Time     " + kRight + " = Add Level     " + kLeft +
                             " = Subtract Level";
  struct Case {
    DropFileKind kind;
    int node;
    std::string row24;
  };
  // A node below 10 is padded with a blank, so the labels start at column 3 in every case: "3 "
  // and "12" both fill columns 1 and 2.
  const Case cases[] = {
      {DropFileKind::PcboardSys, 12, "12" + pcboard},
      {DropFileKind::UsersSys, 3, "3 " + pcboard},
      {DropFileKind::DoorSys, 1, "1 " + others},
      {DropFileKind::CallInfoBbs, 7, "7 " + others},
  };
  for (const Case& c : cases) {
    fixture.state().dropFileKind = c.kind;
    fixture.state().node = c.node;
    // ShowHelpLine is a toggle. With the flag left set by the previous case, the call would put
    // the status line back instead of drawing the new labels.
    fixture.state().helpLineShown = false;
    ShowHelpLine();
    EXPECT_EQ(local().RowText(24), c.row24) << int(c.kind);
    EXPECT_EQ(local().At(24, 1).attr, platform::MakeAttr(14, 4));
    EXPECT_EQ(local().At(24, 3).attr, platform::MakeAttr(0, 7));
  }
}

TEST_F(HelpLineTest, TheBracketsShowTheTogglesAndHomeAgainBringsTheStatusBack) {
  // Set before the call, because the brackets are filled in only when the help is drawn.
  fixture.state().printerToggle = true;
  fixture.state().callerAlarm = true;
  ShowHelpLine();
  EXPECT_TRUE(fixture.state().helpLineShown);
  EXPECT_EQ(local().RowText(25),
            "  F3=Print[Y]  F4=Page[N]  F5=Shell  F7=Alarm[Y]  F8=Dump  F9=Display  F10=Chat");
  // Two blanks and "F3=Print[" take 11 columns, so the first letter falls on column 12.
  EXPECT_EQ(local().At(25, 12).ch, 'Y');
  EXPECT_EQ(local().At(25, 24).ch, 'N');
  EXPECT_EQ(local().At(25, 47).ch, 'Y');
  ShowHelpLine();
  EXPECT_FALSE(fixture.state().helpLineShown);
  EXPECT_NE(local().RowText(25).find("HOME=Help"), std::string::npos);
}

TEST_F(HelpLineTest, WithTheLocalDisplayOffOnlyTheFlagAlternates) {
  fixture.state().localScreen = false;
  // A copy, since local() returns a reference: the live screen compared with itself would always
  // match.
  platform::VideoScreen before = local();
  ShowHelpLine();
  EXPECT_TRUE(fixture.state().helpLineShown);
  ShowHelpLine();
  EXPECT_FALSE(fixture.state().helpLineShown);
  EXPECT_EQ(local(), before);
}

}  // namespace
}  // namespace door
