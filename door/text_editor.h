// A small full-screen editor for a message or a one-liner: typing with word
// wrap, the cursor keys, Home and End, Backspace and Delete across line
// ends, Ctrl-Z to save and Escape to abort. A caller without ANSI writes
// line by line instead ("/S" saves, "/A" aborts).
#pragma once

#include <string>
#include <vector>

namespace door {

// The parameters of EditText.
struct TextEditor {
  int top = 3;        // the editing area's first row and column (ANSI)
  int left = 1;
  int rows = 15;      // the area's height (ANSI); it scrolls beyond
  int width = 72;     // characters a line; longer lines wrap at a blank
  int maxLines = 50;  // 1: a one-liner, which Enter saves
  int fg = 15;
  int bg = 0;         // the text's colours: foreground above, background
  int timeout = 0;    // seconds without a key that end the editor; 0: none
};

// Where the text goes when a line grows past `width`: the last word moves to
// the next line. Returns the part of `line` that moves (empty when it fits);
// a line without a blank in it is cut at the width.
std::string WrapOff(std::string& line, int width);

// Edits `lines` (the text shown first, changed in place). Returns true when
// the caller saved (the lines then hold the text, the empty lines at its end
// taken off) and false when he aborted or the time-out passed (the lines are
// then as they were; DoorState::answerTimedOut tells the time-out).
bool EditText(const TextEditor& editor, std::vector<std::string>& lines);

}  // namespace door
