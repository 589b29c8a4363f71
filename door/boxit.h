// Framed boxes in the PC's line-drawing characters: four frame styles, an
// optional title set into the top line, an optional fill, and a shadow made
// from what the local screen already shows beside and below the box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace door {

// The parameters of BoxIt besides the title.
struct Box {
  int top = 1;  // the frame occupies rows top..bottom, columns left..right
  int left = 1;
  int bottom = 3;
  int right = 3;
  int style =
      1;  // 1 single, 2 double, 3 double sides, 4 double top; else blank
  int borderFg = 15;
  int borderBg = 0;
  int fillFg = 0;  // the inside is filled only when fillFg or fillBg is not 0
  int fillBg = 0;
  int fillChar = ' ';  // a CP437 character code
  int shadow = -1;     // 0-7: a shadow in that background; other values: none
  int titleFg = 15;
  int titleBg = 0;
};

// The CP437 characters of one frame style.
struct BoxChars {
  std::uint8_t topLeft, topRight, bottomLeft, bottomRight;
  std::uint8_t vertical, horizontal;
  std::uint8_t titleLeft, titleRight;  // the brackets either side of a title
  friend bool operator==(const BoxChars&, const BoxChars&) = default;
};

// Styles 1-4 as the table of frames gives them; any other style is blanks.
BoxChars BoxCharsOf(int style);

// The attribute a shadow gives a cell that shows `attr`: background
// `shadow`, the foreground dimmed (9-15 lose 8, anything else becomes 8).
std::uint8_t ShadowAttr(std::uint8_t attr, int shadow);

// Draws the box on both screens. A title longer than the inner width minus 4
// is dropped, and the caller's `title` is emptied.
void BoxIt(const Box& box, std::string& title);
void BoxIt(const Box& box, std::string_view title = {});

}  // namespace door
