// A menu the sysop draws in a file, answered with one key: the ANSI form of
// the file for a caller whose terminal shows it, the plain form for the rest,
// and the caller's key taken at once, without Enter.
#pragma once

#include <string>
#include <string_view>

namespace door {

// The parameters of ShowHotKeyMenu.
struct HotKeyMenu {
  // The menu file without its ending: "MAIN" shows MAIN.ANS to an ANSI
  // caller and MAIN.ASC (or else MAIN.TXT) to the others; a path with an
  // ending of its own is shown as it is to everyone.
  std::string file{};
  // The keys the menu takes, in any case. Empty: the keys the plain form of
  // the file shows in brackets, "[A]" or "(A)" (MenuKeysIn).
  std::string keys{};
  std::string prompt = "Your choice: ";  // after the file; colour marks allowed
  int promptFg = 15;
  // Where the prompt goes; 0: on the line after the file (an ANSI screen
  // that moves its cursor about should name the place).
  int promptRow = 0;  // row of the prompt; 0: the line after the file
  int promptCol = 0;  // its column; 0: the tracked one
  int timeout = 0;        // seconds; 0: none
  bool clearFirst = true;
};

// The file of `menu` that a caller with (or without) ANSI sees; empty when
// neither form exists.
std::string MenuFileFor(const HotKeyMenu& menu, bool ansi);

// The keys a menu's text offers: every single character between "[" and "]"
// or "(" and ")", upper-cased, each once, in order. Colour sequences are
// skipped.
std::string MenuKeysIn(std::string_view text);

// Shows the menu file and the prompt, and waits for one of its keys; other
// keys are refused with a bell. Returns the key chosen, upper-cased, and
// leaves it in DoorState::answer, echoed after the prompt. The time-out
// returns 0 and answers "-1". A menu with no file shows "File not found!"
// and waits for one of its keys all the same; a menu without keys (none
// given, none in the file) takes any key but a blank.
char ShowHotKeyMenu(const HotKeyMenu& menu);

}  // namespace door
