// Text files for the caller to read at his own pace: a pager that stops
// after each screenful of the caller's own length, and a display that runs
// on until the caller presses a key.
#pragma once

#include <string_view>

namespace door {

// The parameters of PageFile.
struct Pager {
  int rows = 0;            // the caller's screen rows; 0: CallerScreenSize()
  bool clearFirst = true;
  int fg = 15;             // the text's colour
};

// The lines of text a page of a screen of `rows` rows holds: all but the
// prompt's row (at least 1).
int PageLinesFor(int rows);

// Shows a text file a page at a time, with "-- More --" between pages:
// Enter, Space or any other key shows the next page, Q, N or Escape stops.
// An ANSI screen (as ShowTextFile tells it) goes whole, as its author drew
// it. A missing file is reported as ShowTextFile does. Returns false when
// the caller stopped before the end (or the prompt timed out after the idle
// limit ended the door), true when he saw it all.
bool PageFile(std::string_view path, const Pager& pager = {});

// Shows a text file line after line, with no pauses; a key the caller
// presses stops it after the line going out (the key is used up). Returns
// false when stopped, true at the end of the file.
bool ShowFileUntilKey(std::string_view path, int fg = 15);

}  // namespace door
