// The video screen's grid operations. Every position is clamped onto the
// screen first, so a caller's arithmetic slip lands on an edge cell and never
// outside the array.
#include "platform/video_screen.h"

#include <algorithm>

namespace platform {
namespace {

int ClampRow(int row) { return std::clamp(row, 1, kScreenRows); }
int ClampCol(int col) { return std::clamp(col, 1, kScreenCols); }
int Index(int row, int col) {
  return (ClampRow(row) - 1) * kScreenCols + (ClampCol(col) - 1);
}

}  // namespace

Cell& VideoScreen::At(int row, int col) { return cells_[Index(row, col)]; }

const Cell& VideoScreen::At(int row, int col) const {
  return cells_[Index(row, col)];
}

void VideoScreen::ClearRows(int top, int bottom, std::uint8_t attr) {
  top = ClampRow(top);
  bottom = ClampRow(bottom);
  for (int row = top; row <= bottom; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) At(row, col) = {' ', attr};
  }
}

void VideoScreen::ScrollUp(int top, int bottom, std::uint8_t attr) {
  top = ClampRow(top);
  bottom = ClampRow(bottom);
  if (top > bottom) return;
  auto first = cells_.begin() + Index(top, 1);
  auto last = cells_.begin() + Index(bottom, 1);
  std::copy(first + kScreenCols, last + kScreenCols, first);
  ClearRows(bottom, bottom, attr);
}

std::string VideoScreen::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= kScreenCols; ++col) {
    text.push_back(static_cast<char>(At(row, col).ch));
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace platform
