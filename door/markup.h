// Colours as the caller's terminal receives them: the ANSI attribute of a PC
// colour pair, blinking, and the inline colour marks of displayed texts.
#pragma once

#include <string>
#include <string_view>

namespace door {

// The two halves of one ANSI attribute sequence: ESC + "[1;33;" and "44m".
struct AnsiPair {
  std::string prefix;
  std::string suffix;
};

// With colour not allowed every pair is bright white on black.
AnsiPair AnsiColour(int fg, int bg, bool colourAllowed);

// The whole attribute sequence, with blinking added when asked.
std::string AttributeSequence(int fg, int bg, bool blink, bool colourAllowed);

// The colour of a mark character, or -1 when `ch` is no mark.
int MarkColour(char ch);

// A displayed text with its colour marks turned into ANSI colour, and without.
struct MarkedText {
  std::string coloured;  // attribute sequence, text, spans in their colours
  std::string plain;     // what the caller sees without colour
};

// How a marked text is turned into colour: the colours it starts in, and
// whether its marks are read.
struct MarkupOptions {
  int fg = 15;
  int bg = 0;
  bool blink = false;
  bool markup = false;          // interpret the colour marks
  bool suppressSpans = false;   // marks stay in the coloured copy
  bool colourAllowed = true;
};

// The coloured and the plain copy of `text`.
MarkedText ApplyMarkup(std::string_view text, const MarkupOptions& options);

}  // namespace door
