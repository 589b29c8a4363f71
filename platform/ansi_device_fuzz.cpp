// Fuzz target for the ANSI device. The first byte picks where the rest is
// cut into chunks, the second the scroll region; the rest is what a caller's
// screen or the local console is sent. The chunks must draw what the whole
// does (the same cells, cursor, attribute, bells and replies); the cursor
// never leaves the screen; every character on it is a blank or one of the
// bytes sent; every reply is a cursor report of a place on the screen. And
// the same bytes without their escapes (text and control characters only)
// never touch a row outside the scroll region, where the status line lives,
// nor move the cursor out of it. Built by fuzz/ with -DDOOR_FUZZ=ON.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ansi_device.h"
#include "platform/video_screen.h"

namespace {

using platform::AnsiDevice;
using platform::kScreenCols;
using platform::kScreenRows;
using platform::VideoScreen;

void Require(bool holds) {
  if (!holds) std::abort();
}

// What a device drew and said.
struct Drawn {
  VideoScreen screen;
  std::uint8_t attr = 0;
  int bells = 0;
  std::vector<std::string> replies;
};

// The rows outside the region carry a mark, so that a change to them shows.
constexpr std::uint8_t kMark = 'S';
constexpr std::uint8_t kMarkAttr = 0x1F;

void MarkOutside(VideoScreen& screen, int top, int bottom) {
  for (int row = 1; row <= kScreenRows; ++row) {
    if (row >= top && row <= bottom) continue;
    for (int col = 1; col <= kScreenCols; ++col) screen.At(row, col) = {kMark, kMarkAttr};
  }
}

bool CursorOnScreen(const VideoScreen& screen) {
  return screen.cursorRow >= 1 && screen.cursorRow <= kScreenRows && screen.cursorCol >= 1 &&
         screen.cursorCol <= kScreenCols;
}

Drawn Draw(std::string_view in, std::size_t step, int top, int bottom) {
  Drawn drawn;
  MarkOutside(drawn.screen, top, bottom);
  AnsiDevice device(drawn.screen);
  device.SetScrollRegion(top, bottom);
  device.onBell = [&] { ++drawn.bells; };
  device.onReply = [&](const std::string& reply) { drawn.replies.push_back(reply); };
  for (std::size_t at = 0; at < in.size(); at += step) {
    device.Write(in.substr(at, step));
    Require(CursorOnScreen(drawn.screen));
  }
  drawn.attr = device.attr();
  return drawn;
}

bool IsCursorReport(const std::string& reply) {
  int row = 0, col = 0;
  char final = 0;
  int length = 0;
  if (std::sscanf(reply.c_str(), "\x1b[%d;%d%c%n", &row, &col, &final, &length) != 3) return false;
  return final == 'R' && length == static_cast<int>(reply.size()) && row >= 1 &&
         row <= kScreenRows && col >= 1 && col <= kScreenCols;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t step = data[0] % 16 + 1;
  // A region of at least two rows, or the whole screen (top 1, bottom 25).
  int top = data[1] % kScreenRows + 1;
  int bottom = top + 1 + (data[1] / kScreenRows) % (kScreenRows - top + 1);
  if (bottom > kScreenRows) top = 1, bottom = kScreenRows;
  const std::string_view in(reinterpret_cast<const char*>(data + 2), size - 2);

  const Drawn whole = Draw(in, in.size() + 1, top, bottom);
  const Drawn chunked = Draw(in, step, top, bottom);
  Require(chunked.screen == whole.screen);
  Require(chunked.attr == whole.attr);
  Require(chunked.bells == whole.bells);
  Require(chunked.replies == whole.replies);

  bool sent[256] = {};
  for (char ch : in) sent[static_cast<std::uint8_t>(ch)] = true;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const std::uint8_t ch = whole.screen.At(row, col).ch;
      const bool outside = row < top || row > bottom;
      Require(ch == ' ' || sent[ch] || (outside && ch == kMark));
    }
  }
  for (const std::string& reply : whole.replies) Require(IsCursorReport(reply));

  std::string text;
  for (char ch : in)
    if (ch != '\x1b') text.push_back(ch);
  const Drawn plain = Draw(text, step, top, bottom);
  Require(plain.replies.empty());
  Require(plain.screen.cursorRow >= top && plain.screen.cursorRow <= bottom);
  for (int row = 1; row <= kScreenRows; ++row) {
    if (row >= top && row <= bottom) continue;
    for (int col = 1; col <= kScreenCols; ++col)
      Require(plain.screen.At(row, col) == platform::Cell{kMark, kMarkAttr});
  }
  return 0;
}
