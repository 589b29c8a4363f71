// Colour sequences and span marks, as tables.
#include "door/markup.h"

#include <gtest/gtest.h>

namespace door {
namespace {

// Compares complete byte strings, so the order and repetition of sequences count as much as the
// colours. The cases climb from the colour pair through the blinking sequence to whole marked
// texts, each level built from the one before.
const std::string E = "\x1b";

TEST(AnsiColourTest, MapsEveryColourAndFallsBackToWhiteOnBlack) {
  struct Case { int fg, bg; bool allowed; std::string sequence; };
  // PC and ANSI number the colours differently: PC 4 is ANSI red, 31, and PC 1 is ANSI blue, 44.
  // Foreground and background fall back separately when out of range.
  const Case cases[] = {
      {0, 0, true, E + "[0;30;40m"},  {4, 1, true, E + "[0;31;44m"},
      {6, 6, true, E + "[0;33;43m"},  {14, 4, true, E + "[1;33;41m"},
      {15, 7, true, E + "[1;37;47m"}, {99, 9, true, E + "[1;37;40m"},
      {-1, -1, true, E + "[1;37;40m"}, {2, 3, false, E + "[1;37;40m"},
  };
  for (const Case& c : cases) {
    AnsiPair pair = AnsiColour(c.fg, c.bg, c.allowed);
    EXPECT_EQ(pair.prefix + pair.suffix, c.sequence) << c.fg << "/" << c.bg;
  }
}

TEST(AnsiColourTest, BlinkReplacesTheIntensityDigitOrDoublesBrightColours) {
  EXPECT_EQ(AttributeSequence(4, 0, true, true), E + "[5;31;40m");
  EXPECT_EQ(AttributeSequence(12, 0, true, true), E + "[1;31;40m" + E + "[5;31;40m");
  EXPECT_EQ(AttributeSequence(12, 0, false, true), E + "[1;31;40m");
}

TEST(MarkupTest, SpansPrefixesAndUnpairedMarks) {
  const std::string R = E + "[0m";
  // The base sequence for 15 on 0. It opens each coloured text and returns after each span,
  // because the reset before it also drops the base colour.
  const std::string W = E + "[1;37;40m";
  struct Case { std::string text, coloured, plain; };
  // "*" takes 8 off the mark's colour: "@" is 11, so "*@" gives 3, code 36. With "%*{" the 14
  // becomes 6, which is not bright, so the blinking sequence is sent once. A mark without a
  // partner stays as text.
  const Case cases[] = {
      {"Press ^ENTER^ now", W + "Press " + R + E + "[1;31;40mENTER" + R + W + " now",
       "Press ENTER now"},
      {"%}ENTER}", W + R + E + "[1;37;40m" + E + "[5;37;40mENTER" + R + W, "ENTER"},
      {"*@dim@", W + R + E + "[0;36;40mdim" + R + W, "dim"},
      {"%*{x{", W + R + E + "[5;33;40mx" + R + W, "x"},
      {"*%{x{", W + R + E + "[5;33;40mx" + R + W, "x"},
      {"mail me @ home", W + "mail me @ home", "mail me @ home"},
      // A mark inside a span opens a span of its own; after it the base
      // colour returns.
      {"^a@b@c^", W + R + E + "[1;31;40ma" + R + E + "[1;36;40mb" + R + W + "c" + R + W,
       "abc"},
  };
  for (const Case& c : cases) {
    MarkedText out = ApplyMarkup(c.text, {.fg = 15, .bg = 0, .markup = true});
    EXPECT_EQ(out.coloured, c.coloured) << c.text;
    EXPECT_EQ(out.plain, c.plain) << c.text;
  }
}

TEST(MarkupTest, WithoutMarkupOrWithSpansSuppressedTheTextStays) {
  MarkedText off = ApplyMarkup("a^b^", {.markup = false});
  EXPECT_EQ(off.plain, "a^b^");
  EXPECT_EQ(off.coloured, E + "[1;37;40ma^b^");
  MarkedText suppressed = ApplyMarkup("a^b^", {.markup = true, .suppressSpans = true});
  EXPECT_EQ(suppressed.coloured, E + "[1;37;40ma^b^");
}

TEST(MarkupTest, TheSpanKeepsTheCallsBackground) {
  MarkedText out = ApplyMarkup("^x^", {.fg = 7, .bg = 1, .markup = true});
  // The span's own sequence must carry 44m again, since the reset before it clears the background
  // too.
  EXPECT_EQ(out.coloured, E + "[0;37;44m" + E + "[0m" + E + "[1;31;44mx" + E + "[0m" + E +
                              "[0;37;44m");
}

}  // namespace
}  // namespace door
