// Lines are built against the local screen model, so that they cross and
// join whatever frames were drawn before; then printed to both screens.
#include "door/lines.h"

#include <algorithm>

#include "door/display.h"
#include "door/door.h"
#include "dropfile/number.h"

namespace door {
namespace {

// Caps by frame (1 single, 2 double) and line (1 single, 2 double):
// horizontal left/right, vertical top/bottom.
struct Caps {
  std::uint8_t first, last;
};
// Indexed by frame, then by line, each 0 for single and 1 for double. A single line joined to a
// double frame is [1][0]: 199 at the left end and 182 at the right.
constexpr Caps kHorizontalCaps[2][2] = {{{195, 180}, {198, 181}},
                                        {{199, 182}, {204, 185}}};
constexpr Caps kVerticalCaps[2][2] = {{{194, 193}, {210, 208}},
                                      {{209, 207}, {203, 202}}};

void DrawHorizontal(LineSpec line, const LineChars& chars) {
  // A line too long is cut so that it ends in column 79: from column 70, a length of 20 becomes
  // 10. From column 80 nothing is left, and the return below keeps front() and back() off an empty
  // string.
  if (line.col + line.length > 80) line.length = 80 - line.col;
  if (line.length <= 0) return;
  const platform::VideoScreen& screen = Current().console.screen();
  std::string text;
  // The whole row is read from the screen model before any of it is printed. The caps then replace
  // whatever crossing was found at the ends.
  for (int i = 0; i < line.length; ++i)
    text += static_cast<char>(
        CrossingOf(true, chars, screen.At(line.row, line.col + i).ch));
  if (line.joinStyle != 0) {
    text.front() = static_cast<char>(chars.firstCap);
    text.back() = static_cast<char>(chars.lastCap);
  }
  PrintText(text,
            {.fg = line.fg, .bg = line.bg, .row = line.row, .col = line.col});
}

void DrawVertical(LineSpec line, const LineChars& chars) {
  // The last row drawn is kCallerRows - 1. DrawLine keeps the starting row at or above that one,
  // so at least one row remains after the cut.
  if (line.row + line.length > kCallerRows)
    line.length = kCallerRows - line.row;
  const platform::VideoScreen& screen = Current().console.screen();
  for (int i = 0; i < line.length; ++i) {
    std::uint8_t ch =
        CrossingOf(false, chars, screen.At(line.row + i, line.col).ch);
    if (line.joinStyle != 0 && i == 0) ch = chars.firstCap;
    if (line.joinStyle != 0 && i == line.length - 1) ch = chars.lastCap;
    PrintText(
        std::string(1, static_cast<char>(ch)),
        {.fg = line.fg, .bg = line.bg, .row = line.row + i, .col = line.col});
  }
}

void DirectionError() {
  NewLines(1);
  PrintText("Invalid Direction! Must be H or V string variable.",
            {.fg = 12, .blink = true, .newline = true, .centre = true});
}

}  // namespace

LineChars LineCharsOf(bool horizontal, int joinStyle, int lineStyle) {
  // Any style outside the listed ones falls back to a single line with single-frame caps: join 2
  // with line style 3 gives 196 with 195 and 180. Join style 0 gets caps here too, but the drawing
  // functions do not use them.
  bool listed =
      joinStyle >= 0 && joinStyle <= 2 && (lineStyle == 1 || lineStyle == 2);
  bool doubleLine = listed && lineStyle == 2;
  int frame = listed && joinStyle == 2 ? 1 : 0;
  Caps caps = (horizontal ? kHorizontalCaps : kVerticalCaps)[frame][doubleLine];
  std::uint8_t ch =
      horizontal ? (doubleLine ? 205 : 196) : (doubleLine ? 186 : 179);
  return {ch, caps.first, caps.last, doubleLine};
}

std::uint8_t CrossingOf(bool horizontal, const LineChars& chars,
                        std::uint8_t existing) {
  // A horizontal line crosses vertical frame lines, and the other way round.
  std::uint8_t doubleFrame = horizontal ? 186 : 205;
  std::uint8_t singleFrame = horizontal ? 179 : 196;
  // Only plain line characters count as crossings; over a corner, a junction or text the line's
  // own character is used. A single horizontal line over 186 gives 215, a double one gives 206.
  if (existing == doubleFrame)
    return chars.doubleLine ? 206 : (horizontal ? 215 : 216);
  if (existing == singleFrame)
    return chars.doubleLine ? (horizontal ? 216 : 215) : 197;
  return chars.line;
}

void DrawLine(const LineSpec& spec) {
  DoorState& s = State();
  // The cursor is saved before anything is printed and put back by the empty print at the end,
  // also after a direction error.
  int row = s.row;
  int col = s.col;
  std::string direction = dropfile::Upper(dropfile::Trim(spec.direction));
  LineSpec line = spec;
  // Two cells at least, so that both caps have a place before the line is cut at the screen edge.
  line.length = std::max(line.length, 2);
  line.row = std::clamp(line.row, 1, kCallerRows - 1);
  line.col = std::clamp(line.col, 1, 80);
  bool horizontal = direction == "H";
  LineChars chars = LineCharsOf(horizontal, line.joinStyle, line.lineStyle);
  if (horizontal) {
    DrawHorizontal(line, chars);
  } else if (direction == "V") {
    LocalConsole::Hold hold(Current().console);
    DrawVertical(line, chars);
  } else {
    DirectionError();
  }
  PrintText("", {.row = row, .col = col});
}

}  // namespace door
