// A menu of lines in a framed box with a bar of colour on the chosen line:
// the cursor keys, Home and End move the bar, Enter takes its line, and each
// line's hot key takes that line at once. A caller without ANSI gets the
// lines as a numbered list and answers with a key.
#pragma once

#include <string>
#include <vector>

namespace door {

// The parameters of LightBarMenu.
struct LightBar {
  std::vector<std::string> items{};  // one line each, no colour marks
  int top = 5;        // the box's top-left corner; the lines start inside it
  int left = 20;
  int width = 0;      // the inner width; 0: the longest line and a blank each side
  int style = 2;      // BoxIt's frame styles
  int borderFg = 11;
  int borderBg = 1;   // the frame's colours: foreground above, background
  int itemFg = 15;    // the lines not chosen
  int itemBg = 1;     // their background
  int barFg = 0;      // the chosen line
  int barBg = 3;
  std::string title{};  // in the top line of the frame; empty: none
  int start = 0;      // the line the bar starts on
  int timeout = 0;    // seconds; 0: none
};

// A line's hot key: the first letter or digit of it, upper-cased; 0 when it
// has none.
char LightBarHotKey(const std::string& item);

// Draws the box (its frame on rows top to top + lines + 1, which must lie
// within the caller's rows 1-23) and lets the caller choose. Returns the index of the line
// chosen (0 for the first), and leaves its hot key (or its number, from 1,
// on a plain terminal) in DoorState::answer; -1 when the caller pressed
// Escape or the time-out passed (the answer then "-1").
int LightBarMenu(const LightBar& bar);

}  // namespace door
