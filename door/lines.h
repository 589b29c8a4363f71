// Horizontal and vertical lines in the PC's line-drawing characters that
// join the frames already on the screen: end caps that meet a single or a
// double frame, and crossings where the line passes over a frame's line.
#pragma once

#include <cstdint>
#include <string>

namespace door {

// The parameters of DrawLine.
struct LineSpec {
  int row = 1;
  int col = 1;
  int length = 2;
  std::string direction = "H";  // "H" or "V", either case
  int joinStyle = 0;  // 0 plain ends; 1 ends join a single, 2 a double frame
  int lineStyle = 1;  // 1 single, 2 double
  int extra1 = 0;     // accepted and ignored
  int extra2 = 0;
  int fg = 15;
  int bg = 0;
};

// The line character and the two end caps (left and right, or top and
// bottom) of one kind of line. Pairs of styles the table does not list give
// a single line with the caps for a single frame.
struct LineChars {
  std::uint8_t line, firstCap, lastCap;
  bool doubleLine;
  friend bool operator==(const LineChars&, const LineChars&) = default;
};
LineChars LineCharsOf(bool horizontal, int joinStyle, int lineStyle);

// What a cell showing `existing` becomes when the line passes over it: a
// crossing where it shows the other direction's frame line, else the line.
std::uint8_t CrossingOf(bool horizontal, const LineChars& chars,
                        std::uint8_t existing);

// Draws the line on both screens; the tracked cursor is left where it was.
// A direction other than H or V shows an error instead.
void DrawLine(const LineSpec& line);

}  // namespace door
