// The renderer: compares two frames of the video screen and writes what a
// real terminal needs to go from one to the other. It keeps track of where
// the terminal's cursor is and which attribute it has, so that it moves and
// sets colours only when it must.
#include "platform/screen_render.h"

#include <string_view>
#include <utility>

#include "platform/cp437.h"

namespace platform {
namespace {

// PC colour number to ANSI colour number (the mapping is its own inverse:
// only red and blue change places).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The bytes a CP437 terminal acts on instead of showing; raw output sends a
// blank for them.
bool TerminalActsOn(std::uint8_t ch) {
  return ch == 0 || ch == 7 || ch == 8 || ch == 9 || ch == 10 || ch == 12 ||
         ch == 13 || ch == 27;
}

// The one full SGR sequence for a PC attribute, starting from a reset so
// that nothing left over from before can show through.
std::string Sgr(std::uint8_t attr) {
  std::string sgr = "\x1b[0";
  if (attr & 0x08) sgr += ";1";
  if (attr & 0x80) sgr += ";5";
  sgr += ";3" + std::to_string(kAnsiColour[attr & 0x07]);
  sgr += ";4" + std::to_string(kAnsiColour[(attr >> 4) & 0x07]);
  return sgr + "m";
}

// The terminal as far as the output so far has brought it.
class Painter {
 public:
  Painter(int row, int col, RenderOptions options)
      : row_(row), col_(col), options_(options) {}

  void MoveTo(int row, int col) {
    if (row == row_ && col == col_) return;
    out_ += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
    row_ = row;
    col_ = col;
  }

  // After the last column the terminal waits to wrap, so where its cursor
  // stands is unknown (0) until the next move.
  void Put(int row, int col, Cell cell) {
    MoveTo(row, col);
    if (cell.attr != attr_) out_ += Sgr(cell.attr);
    attr_ = cell.attr;
    out_ += Glyph(cell.ch);
    col_ = col == kScreenCols ? 0 : col + 1;
  }

  void Append(std::string_view text) { out_ += text; }
  std::string Take() { return std::move(out_); }

 private:
  std::string Glyph(std::uint8_t ch) const {
    if (options_.utf8) return Cp437ToUtf8(ch);
    return std::string(1, TerminalActsOn(ch) ? ' ' : static_cast<char>(ch));
  }

  std::string out_;
  int row_;
  int col_;
  int attr_ = -1;  // unknown: the first cell always sets it
  RenderOptions options_;
};

// Cells that differ from `last`, or every cell when there is none.
void PaintCells(Painter& painter, const VideoScreen* last,
                const VideoScreen& next) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell& cell = next.At(row, col);
      if (!last || last->At(row, col) != cell) painter.Put(row, col, cell);
    }
  }
}

}  // namespace

// Changed cells that stand next to each other go out as one run: the
// painter's cursor is already in place for the second, so no move is sent.
std::string RenderFrame(const std::optional<VideoScreen>& last,
                        const VideoScreen& next, const RenderOptions& options) {
  Painter painter(last ? last->cursorRow : 1, last ? last->cursorCol : 1,
                  options);
  if (!last) painter.Append("\x1b[0m\x1b[2J\x1b[H");
  PaintCells(painter, last ? &*last : nullptr, next);
  painter.MoveTo(next.cursorRow, next.cursorCol);
  if (!last || last->cursorVisible != next.cursorVisible) {
    painter.Append(next.cursorVisible ? "\x1b[?25h" : "\x1b[?25l");
  }
  return painter.Take();
}

}  // namespace platform
