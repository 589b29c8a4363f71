// With ANSI the prompts are drawn on row 23 over a cleared line and wiped
// again afterwards, the cursor put back; plain terminals get them as text on
// a line of their own.
#include "door/prompts.h"

#include <string>

#include "door/clreol.h"
#include "door/display.h"
#include "door/door.h"
#include "door/input.h"

namespace door {
namespace {

struct Position {
  int row, col;
};

Position Tracked() { return {State().row, State().col}; }

void Restore(Position p) {
  ClrEol(kCallerRows, 1, 0);
  State().row = p.row;
  State().col = p.col;
}

// An entry that only the given ending finishes, shown nowhere and without
// the line break at its end.
void WaitForEntry(int maxLen, bool autoEnter) {
  State().skipNextNewline = true;
  InputField(
      {.maxLen = maxLen, .autoEnter = autoEnter, .prompt = "", .echo = false});
}

}  // namespace

void PressEnter() {
  DoorState& s = State();
  if (s.row == kCallerRows) NewLines(1);
  bool ansi = s.ansiTerminal;
  Position before = Tracked();
  if (ansi) {
    ClrEol(kCallerRows, 1, 0);
    PrintText(" Press <%}ENTER}> to Continue ",
              {.fg = 12, .row = kCallerRows, .centre = true, .markup = true});
  } else {
    if (s.row < kCallerRows) NewLines(1);
    PrintText(std::string(27, ' ') + " Press <ENTER> to Continue ", {.fg = 15});
  }
  WaitForEntry(80, false);
  if (ansi) Restore(before);
}

void PagePrompt() {
  DoorState& s = State();
  if (s.row == kCallerRows) {
    NewLines(1);
  } else {
    ClrEol(kCallerRows, 1, 0);
  }
  bool ansi = s.ansiTerminal;
  Position before = Tracked();
  if (ansi) {
    PrintText(" Press (%}ENTER}) to Continue or (%}E}) to Exit ",
              {.fg = 12, .row = kCallerRows, .centre = true, .markup = true});
  } else {
    if (s.row < kCallerRows) NewLines(1);
    PrintText(std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit",
              {.fg = 15, .newline = true});
  }
  WaitForEntry(1, true);
  if (ansi) Restore(before);
}

}  // namespace door
