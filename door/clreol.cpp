// Erase-in-line on both screens. The local console interprets the sequence
// itself; the caller gets it after a positioning print, so that the caller's
// cursor is where the erase must start.
#include "door/clreol.h"

#include <string>

#include "door/display.h"
#include "door/door.h"

namespace door {

void ClrEol(int row, int col, int bg) {
  if (row < 1 || row > kCallerRows || col < 1 || col > 80) return;
  Door& d = Current();
  DoorState& s = d.state;
  std::string erase =
      AttributeSequence(15, bg, false, s.colourAllowed) + "\x1b[0K";
  if (s.localScreen) {
    // No line break after it: the cursor is put back below anyway, and a
    // break on row 23 would scroll the console's text rows.
    LocalConsole::Hold hold(d.console);
    d.console.MoveCursor(row, col);
    d.console.Write(erase);
  }
  // A terminal without ANSI can neither be positioned nor erased: it would
  // show the sequence as text, so it gets nothing and its cursor stays.
  if (!s.localMode && s.ansiTerminal) {
    PrintText("", {.row = row, .col = col});
    d.port.ComSend(erase);
  }
  PrintText("", {});
}

}  // namespace door
