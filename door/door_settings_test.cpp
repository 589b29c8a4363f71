// The door's own settings: key = value lines after the framework's in the
// configuration file, read by the same calls a door uses at start.
#include "door/door_settings.h"

#include <gtest/gtest.h>

#include "door/door_core.h"
#include "testing/scripted_call.h"

namespace door {
namespace {

TEST(ParseDoorSettingsTest, KeysInAnyCaseValuesTrimmedCommentsAndBlanksLeftOut) {
  // The bad lines are the eighth and ninth entries; the comments and the blank before them are
  // counted, which the expected error texts rely on.
  DoorSettings s = ParseDoorSettings({"; the wall's settings", "", "Wall Lines = 12",
                                      "# another comment", "title=The Wall ",
                                      "bell = yes", "MAX = 3.5", "odd line",
                                      " = no key", "title = The Wall II"});
  EXPECT_EQ(s.Text("WALL LINES"), "12");
  EXPECT_EQ(s.Number("wall lines", 0), 12);
  EXPECT_EQ(s.Text("Title"), "The Wall II") << "the last value counts";
  EXPECT_TRUE(s.Flag("bell", false));
  // 3.5 lies midway between 3 and 4 and goes to the even 4; plain truncation would give 3.
  EXPECT_EQ(s.Number("max", 0), 4) << "the number rule: halves to even";
  EXPECT_EQ(s.Number("missing", 7), 7);
  EXPECT_EQ(s.Number("title", 7), 7) << "no digits: the default";
  EXPECT_EQ(s.Text("missing", "default"), "default");
  EXPECT_EQ(s.errors, (std::vector<std::string>{"line 8: no \"=\"", "line 9: no key before \"=\""}));
}

TEST(ParseDoorSettingsTest, FlagsReadTheUsualWordsAndKeepTheDefaultOtherwise) {
  DoorSettings s = ParseDoorSettings({"a = Y", "b = off", "c = 0", "d = maybe", "e = TRUE"});
  // Each recognised word is asked for with the opposite default, so a pass cannot come from the
  // fallback.
  EXPECT_TRUE(s.Flag("a", false));
  EXPECT_FALSE(s.Flag("b", true));
  EXPECT_FALSE(s.Flag("c", true));
  // "maybe" is neither yes nor no, so both defaults must come back unchanged.
  EXPECT_TRUE(s.Flag("d", true));
  EXPECT_FALSE(s.Flag("d", false));
  EXPECT_TRUE(s.Flag("e", false));
}

TEST(ReadDoorSettingsTest, ADoorReadsTheLinesAfterTheFrameworksAndClosesTheFile) {
  testing_fakes::ScriptedCall call;
  call.WriteFile("DOOR.CFG", testing_fakes::ConfigText("DOOR.SYS") + "wall lines = 9\r\n");
  call.WriteFile("DOOR.SYS", testing_fakes::DoorSysText());
  DoorSettings settings;
  // Starts true, so the final false can only have been set inside the run.
  bool open = true;
  call.Run("DOOR.CFG /FD", [&] {
    DoorState& s = State();
    s.programTitle = "WALL";
    s.programVersion = " 1.0";
    s.idleLimitSeconds = 240;
    DoorStart();
    settings = ReadDoorSettings();
    // Taken before DoorExit, which closes the configuration file itself and would hide whether
    // ReadDoorSettings had done so.
    open = Current().config.isOpen();
    // Does not return, so the results leave the lambda through variables captured by reference.
    DoorExit("N");
  });
  EXPECT_EQ(settings.Number("Wall Lines", 0), 9);
  EXPECT_TRUE(settings.errors.empty());
  EXPECT_FALSE(open);
}

}  // namespace
}  // namespace door
