// A hot-key menu door: the sysop's menu file (MENU.ANS for ANSI callers,
// MENU.ASC for the others) answered with one key, and a light-bar menu drawn
// in a box. The menu files are looked for in the door's directory, where the
// BBS starts it.
#include <string>

#include <door/door.h>
#include <door/door_core.h>
#include <door/prompts.h>
#include <door/dropfile/number.h>
#include <door/platform/linux/posix_system.h>

namespace {

// The light-bar menu and what came of it.
void PickAColour() {
  door::LightBar bar{.items = {"Red", "Green", "Blue", "Back to the menu"},
                     .top = 8, .left = 28, .title = "Colours", .timeout = 120};
  door::ClearScreen(0);
  door::PrintText("Choose with the cursor keys and Enter, or a letter:",
                  {.fg = 15, .row = 5, .centre = true});
  int chosen = door::LightBarMenu(bar);
  if (chosen < 0 || chosen == 3) return;
  door::NewLines(1);
  door::PrintText("You chose " + bar.items[chosen] + ".",
                  {.fg = 14, .row = door::State().ansiTerminal ? 16 : 0,
                   .newline = true, .centre = true});
  door::PressEnter();
}

void ShowTimeLeft() {
  door::NewLines(1);
  door::PrintText("You have" + dropfile::PrintNumber(door::State().minutesLeft) +
                      "minutes left.",
                  {.fg = 11, .newline = true});
  door::PressEnter();
}

void RunMenuDoor() {
  door::DoorState& s = door::State();
  s.programTitle = "MENU DOOR";
  s.programVersion = " 1.0";
  s.idleLimitSeconds = 240;
  door::DoorStart();
  door::CloseConfigFile();  // no settings of its own
  door::DetectTerminal();   // before the clear, which needs its answer
  for (;;) {
    // The keys are those the menu file shows in brackets.
    char key = door::ShowHotKeyMenu({.file = "MENU",
                                     .promptRow = s.ansiTerminal ? 12 : 0,
                                     .promptCol = s.ansiTerminal ? 24 : 0,
                                     .timeout = 120});
    switch (key) {
      case 'L': PickAColour(); break;
      case 'T': ShowTimeLeft(); break;
      case 'G': door::DoorExit("G");
      default: door::DoorExit("Y");  // Q, or no key within two minutes
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::posix::PosixSystem system;
  return door::RunDoor(system, door::CommandLineOf(argc, argv), RunMenuDoor);
}
