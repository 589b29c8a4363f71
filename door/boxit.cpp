// Boxes are printed piece by piece through PrintText, so both screens get
// them and the local screen model ends up holding them; the shadow reads that
// model, so a box drawn over earlier drawings shades what is really there.
#include "door/boxit.h"

#include <algorithm>

#include "door/display.h"
#include "door/door.h"
#include "door/scrsave.h"

namespace door {
namespace {

std::string Run(int count, std::uint8_t ch) {
  return std::string(static_cast<std::size_t>(std::max(count, 0)),
                     static_cast<char>(ch));
}

std::string Chars(std::initializer_list<std::uint8_t> chars) {
  std::string text;
  for (std::uint8_t ch : chars) text += static_cast<char>(ch);
  return text;
}

Print BorderAt(const Box& b, int row, int col) {
  return {.fg = b.borderFg, .bg = b.borderBg, .row = row, .col = col};
}

// Prints cells `from`..`to` of `row` again as the local screen shows them,
// in the shadow colours; neighbouring cells that come out alike share a print.
void Shade(const Box& b, int row, int from, int to) {
  if (row > kCallerRows) return;  // the status rows are not the caller's
  const platform::VideoScreen& screen = Current().console.screen();
  auto shaded = [&](int col) {
    return ShadowAttr(screen.At(row, col).attr, b.shadow);
  };
  to = std::min(to, 80);
  for (int start = from, col = from; start <= to; start = col) {
    std::uint8_t attr = shaded(start);
    std::string run;
    for (; col <= to && shaded(col) == attr; ++col)
      run += static_cast<char>(PrintableChar(screen.At(row, col).ch));
    PrintText(run,
              {.fg = attr & 0x0F, .bg = b.shadow, .row = row, .col = start});
  }
}

bool HasShadow(const Box& b) { return b.shadow >= 0 && b.shadow <= 7; }

// The top frame line; a title sits between its brackets, off centre by one
// to the left when the remainder is odd.
void DrawTop(const Box& b, const BoxChars& c, int inner,
             const std::string& title) {
  if (title.empty()) {
    PrintText(
        Chars({c.topLeft}) + Run(inner, c.horizontal) + Chars({c.topRight}),
        BorderAt(b, b.top, b.left));
    return;
  }
  std::string t = " " + title + " ";
  int rest = inner - static_cast<int>(t.size());
  int n = rest / 2 - 1;
  PrintText(Chars({c.topLeft}) + Run(n, c.horizontal) + Chars({c.titleLeft}),
            BorderAt(b, b.top, b.left));
  PrintText(t, {.fg = b.titleFg, .bg = b.titleBg});
  PrintText(Chars({c.titleRight}) + Run(n + rest % 2, c.horizontal) +
                Chars({c.topRight}),
            {.fg = b.borderFg, .bg = b.borderBg});
}

void DrawSide(const Box& b, const BoxChars& c, int inner, bool filling,
              int row) {
  PrintText(Chars({c.vertical}), BorderAt(b, row, b.left));
  if (filling)
    PrintText(Run(inner, static_cast<std::uint8_t>(b.fillChar)),
              {.fg = b.fillFg, .bg = b.fillBg});
  PrintText(Chars({c.vertical}), BorderAt(b, row, b.right));
  if (HasShadow(b)) Shade(b, row, b.right + 1, b.right + 2);
}

void DrawBottom(const Box& b, const BoxChars& c, int inner) {
  PrintText(
      Chars({c.bottomLeft}) + Run(inner, c.horizontal) + Chars({c.bottomRight}),
      BorderAt(b, b.bottom, b.left));
  if (!HasShadow(b)) return;
  Shade(b, b.bottom, b.right + 1, b.right + 2);
  Shade(b, b.bottom + 1, b.left + 2, b.right + 2);
}

}  // namespace

BoxChars BoxCharsOf(int style) {
  switch (style) {
    case 1:
      return {218, 191, 192, 217, 179, 196, 180, 195};
    case 2:
      return {201, 187, 200, 188, 186, 205, 181, 198};
    case 3:
      return {214, 183, 211, 189, 186, 196, 180, 195};
    case 4:
      return {213, 184, 212, 190, 179, 205, 181, 198};
    default:
      return {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  }
}

std::uint8_t ShadowAttr(std::uint8_t attr, int shadow) {
  int fg = attr & 0x0F;
  return platform::MakeAttr(fg >= 9 ? fg - 8 : 8, shadow);
}

void BoxIt(const Box& box, std::string& title) {
  Door& d = Current();
  LocalConsole::Hold hold(d.console);
  int inner = box.right - box.left - 1;
  if (static_cast<int>(title.size()) > inner - 4) title.clear();
  BoxChars chars = BoxCharsOf(box.style);
  bool filling = box.fillFg != 0 || box.fillBg != 0;
  DrawTop(box, chars, inner, title);
  for (int row = box.top + 1; row < box.bottom; ++row)
    DrawSide(box, chars, inner, filling, row);
  DrawBottom(box, chars, inner);
  // Text written to the console next stays in the fill colours.
  if (filling) d.console.SetColour(box.fillFg, box.fillBg);
}

void BoxIt(const Box& box, std::string_view title) {
  std::string copy(title);
  BoxIt(box, copy);
}

}  // namespace door
