// The example doors run for real, as a BBS runs a native door: channel mode
// on a pseudo-terminal, the drop file as Linux BBS programs write it, the
// caller's keys typed as his terminal sends them, the files they leave
// looked at afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/pty_harness.h"

namespace {

using pty_harness::Lines;
using pty_harness::PtyDoor;
using pty_harness::RemoteDoorSys;
using pty_harness::ScratchDir;

const std::string kExamples = SOURCE_DIR "/examples/";
const std::string kDown = "\x1b[B";

class ExampleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("door.cfg", "door.sys\nTest BBS\nPat\nSysop\n");
    dir.Write("door.sys", RemoteDoorSys());
  }

  // Copies the example's files (its screens, its FILES directory) into the
  // door's directory.
  void CopyFiles(const std::string& example, const std::vector<std::string>& names) {
    for (const std::string& name : names)
      std::filesystem::copy(kExamples + example + "/" + name, dir.path() + "/" + name,
                            std::filesystem::copy_options::recursive);
  }

  // Starts an example door and answers its terminal check as a CP437 ANSI
  // terminal.
  std::unique_ptr<PtyDoor> Start(const std::string& program) {
    auto door = std::make_unique<PtyDoor>(
        std::vector<std::string>{std::string(BIN_DIR) + "/" + program, "DOOR.CFG", "/FD"},
        dir.path());
    EXPECT_TRUE(door->started());
    EXPECT_TRUE(pty_harness::AnswerAsCp437Terminal(*door));
    return door;
  }

  // Waits for `text` in what the door sent after the position `from`.
  static bool After(PtyDoor& door, std::size_t from, const std::string& text) {
    return door.WaitFor(text, 5000, from);
  }

  ScratchDir dir;
};

TEST_F(ExampleRun, MenuDoorTakesHotKeysAndALightBarChoice) {
  CopyFiles("menu", {"MENU.ANS", "MENU.ASC"});
  auto door = Start("menu-door");
  ASSERT_TRUE(door->WaitFor("Your choice: "));
  EXPECT_NE(door->output().find("THE EXAMPLE MENU DOOR"), std::string::npos);
  std::size_t mark = door->output().size();
  door->Type("l");
  ASSERT_TRUE(After(*door, mark, "Colours"));
  ASSERT_TRUE(After(*door, mark, "Back to the menu"));
  door->Type(kDown + "\r");
  ASSERT_TRUE(After(*door, mark, "You chose Green."));
  ASSERT_TRUE(After(*door, mark, "to Continue"));
  mark = door->output().size();
  door->Type("\r");
  ASSERT_TRUE(After(*door, mark, "Your choice: "));
  door->Type("g");
  EXPECT_TRUE(door->WaitFor("Thanks for calling, ALICE!"));
  EXPECT_EQ(door->WaitExit(), 62);
}

// A terminal that never answers the check is a plain one: the menu's ASCII
// form, and no ANSI sequence after the check.
TEST_F(ExampleRun, MenuDoorShowsThePlainFormToAPlainTerminal) {
  CopyFiles("menu", {"MENU.ANS", "MENU.ASC"});
  PtyDoor door({std::string(BIN_DIR) + "/menu-door", "DOOR.CFG", "/FD"}, dir.path());
  ASSERT_TRUE(door.WaitFor("Your choice: ", 10000));
  std::string shown = door.output().substr(door.output().rfind("\x1b[6n") + 4);
  EXPECT_NE(shown.find("  [T]  The time you have left"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
  door.Type("t");
  // The drop file gives 60 minutes; the terminal's check takes 4 seconds,
  // in which a minute of the clock may turn.
  ASSERT_TRUE(door.WaitFor(" minutes left."));
  const std::string& told = door.output();
  EXPECT_TRUE(told.find("You have 60 minutes left.") != std::string::npos ||
              told.find("You have 59 minutes left.") != std::string::npos)
      << told.substr(told.rfind("You have"));
  ASSERT_TRUE(door.WaitFor("Press <ENTER> to Continue"));
  std::size_t mark = door.output().size();
  door.Type("\r");
  ASSERT_TRUE(After(door, mark, "Your choice: "));
  door.Type("q");
  EXPECT_TRUE(door.WaitFor("Please wait while "));
  EXPECT_EQ(door.WaitExit(), 0);
}

TEST_F(ExampleRun, FormDoorTakesMaskedFieldsAndAMessage) {
  auto door = Start("form-door");
  ASSERT_TRUE(door->WaitFor("Postal code:"));
  door->Type("smith\r");
  door->Type("1225x2026\r");    // the x is refused
  door->Type("2175550100\r");
  door->Type("123ab45\r");      // digits only
  ASSERT_TRUE(door->WaitFor("A message for the sysop"));
  door->Type("Hello sysop\rsee you\x1a");
  ASSERT_TRUE(door->WaitFor("Thank you, your form is sent."));
  door->Type("\r");
  EXPECT_TRUE(door->WaitFor("Please wait while "));
  EXPECT_EQ(door->WaitExit(), 0);
  EXPECT_EQ(Lines(dir.Read("FORMS.TXT")),
            (std::vector<std::string>{"FORM FROM ALICE CALLER", "Your name: SMITH",
                                      "Birth date: 12/25/2026", "Telephone: (217) 555-0100",
                                      "Postal code: 12345", "  Hello sysop", "  see you"}));
}

TEST_F(ExampleRun, ViewerDoorPagesByTheCallersScreen) {
  CopyFiles("viewer", {"FILES"});
  auto door = Start("viewer-door");
  // The drop file gives 24 rows; the columns are asked of the terminal.
  ASSERT_TRUE(door->WaitFor("\x1b[999;999H\x1b[6n"));
  door->Type("\x1b[24;100R");
  ASSERT_TRUE(door->WaitFor("Your screen: 100 x 24"));
  ASSERT_TRUE(door->WaitFor("NEWS.TXT"));
  std::size_t mark = door->output().size();
  door->Type("\r");  // the bar starts on DOORS.TXT
  ASSERT_TRUE(After(*door, mark, "P = page by page"));
  door->Type("p");
  ASSERT_TRUE(After(*door, mark, "-- More --"));
  std::string page = door->output().substr(mark);
  EXPECT_NE(page.find("WHAT A DOOR IS"), std::string::npos);
  EXPECT_EQ(page.find(" 1. A line of the long file"), std::string::npos)
      << "a page is 23 lines of a 24-row screen";
  door->Type("q");
  ASSERT_TRUE(After(*door, mark, "to Continue"));
  mark = door->output().size();
  door->Type("\r");
  ASSERT_TRUE(After(*door, mark, "Quit"));
  door->Type("q");
  EXPECT_TRUE(door->WaitFor("Please wait while "));
  EXPECT_EQ(door->WaitExit(), 0);
}

TEST_F(ExampleRun, WallDoorKeepsEveryNodesLineAndLogsWhatCallersDid) {
  dir.Write("door.cfg", "door.sys\nTest BBS\nPat\nSysop\ntitle = Our Wall\nwall lines = 5\n");
  auto first = Start("wall-door");
  ASSERT_TRUE(first->WaitFor("Our Wall"));
  ASSERT_TRUE(first->WaitFor("Nobody has written on the wall yet."));
  auto second = Start("wall-door");
  ASSERT_TRUE(second->WaitFor("[Q]uit: "));
  ASSERT_TRUE(first->WaitFor("[Q]uit: "));
  first->Type("w");
  second->Type("w");
  ASSERT_TRUE(first->WaitFor("Your line:"));
  ASSERT_TRUE(second->WaitFor("Your line:"));
  std::size_t mark = first->output().size();
  first->Type("first node was here\r");
  second->Type("second node too\r");
  ASSERT_TRUE(After(*first, mark, "first node was here"));
  ASSERT_TRUE(After(*first, mark, "[Q]uit: "));
  first->Type("q");
  EXPECT_TRUE(first->WaitFor("Please wait while "));
  EXPECT_EQ(first->WaitExit(), 0);
  ASSERT_TRUE(second->WaitFor("second node too"));
  second->Type("q");
  EXPECT_EQ(second->WaitExit(), 0);
  std::vector<std::string> wall = Lines(dir.Read("WALL.DAT"));
  std::sort(wall.begin(), wall.end());
  EXPECT_EQ(wall, (std::vector<std::string>{"ALICE CALLER: first node was here",
                                            "ALICE CALLER: second node too"}));
  std::vector<std::string> log = Lines(dir.Read("ACTIVITY.LOG"));
  ASSERT_EQ(log.size(), 6u);
  int wrote = 0;
  for (const std::string& line : log) {
    EXPECT_NE(line.find(" Node 1 ALICE CALLER: "), std::string::npos) << line;
    wrote += line.ends_with("wrote on the wall");
  }
  EXPECT_EQ(wrote, 2);
}

}  // namespace
