// The ANSI console driver: a byte-at-a-time state machine (text, after ESC,
// inside ESC [) whose control functions each have a small handler below.
// It follows ANSI.SYS, with xterm's deferred wrap at the right margin so
// that a full 80-column line does not push the cursor down a row early.
#include "platform/ansi_device.h"

#include <algorithm>
#include <optional>

namespace platform {
namespace {

constexpr std::size_t kMaxParamChars = 32;
constexpr int kMaxParamValue = 9999;
constexpr int kTabWidth = 8;

// ANSI numbers colours red-green-blue as bits 0-1-2; the PC has them as
// blue-green-red, so red and blue change places.
constexpr std::uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The numbers of a parameter string, empty fields as 0; nothing for a
// private or malformed one (anything but digits and ';').
std::optional<std::vector<int>> ParseParams(std::string_view text) {
  std::vector<int> params(1, 0);
  for (char ch : text) {
    if (ch == ';') {
      params.push_back(0);
    } else if (ch >= '0' && ch <= '9') {
      params.back() = std::min(params.back() * 10 + (ch - '0'), kMaxParamValue);
    } else {
      return std::nullopt;
    }
  }
  return params;
}

// Parameter `i`, or `fallback` when it is missing or 0.
int Param(const std::vector<int>& params, std::size_t i, int fallback) {
  return i < params.size() && params[i] != 0 ? params[i] : fallback;
}

}  // namespace

AnsiDevice::AnsiDevice(VideoScreen& screen) : screen_(screen) {}

void AnsiDevice::Write(std::string_view bytes) {
  for (char ch : bytes) Feed(static_cast<std::uint8_t>(ch));
}

void AnsiDevice::SetScrollRegion(int top, int bottom) {
  if (top < 1 || top >= bottom || bottom > kScreenRows) return;
  top_ = top;
  bottom_ = bottom;
  int row = std::clamp(screen_.cursorRow, top_, bottom_);
  if (row != screen_.cursorRow) MoveCursor(row, screen_.cursorCol);
}

void AnsiDevice::MoveCursor(int row, int col) {
  screen_.cursorRow = std::clamp(row, 1, kScreenRows);
  screen_.cursorCol = std::clamp(col, 1, kScreenCols);
  pendingWrap_ = false;
}

void AnsiDevice::Feed(std::uint8_t byte) {
  switch (mode_) {
    case Mode::kText:
      if (!Control(byte)) Put(byte);
      break;
    case Mode::kEscape:  // only ESC [ means anything; the pair is dropped
      mode_ = byte == '[' ? Mode::kCsi : Mode::kText;
      params_.clear();
      break;
    case Mode::kCsi: SequenceByte(byte); break;
  }
}

// Parameter and intermediate bytes are gathered (beyond the limit only one
// more, which marks the string as too long) until the final byte; a byte
// that cannot be in a sequence abandons it and is taken as it comes.
void AnsiDevice::SequenceByte(std::uint8_t byte) {
  if (byte >= 0x20 && byte <= 0x3F) {
    if (params_.size() <= kMaxParamChars) {
      params_.push_back(static_cast<char>(byte));
    }
    return;
  }
  mode_ = Mode::kText;
  if (byte >= 0x40 && byte <= 0x7E) {
    if (params_.size() <= kMaxParamChars) Dispatch(static_cast<char>(byte));
  } else {
    Feed(byte);
  }
}

// The control characters that act; false for the rest, which are drawn.
bool AnsiDevice::Control(std::uint8_t ch) {
  switch (ch) {
    case 0:  // NUL: padding
      return true;
    case 7:
      if (onBell) onBell();
      return true;
    case 8: Backspace(); return true;
    case 9: Tab(); return true;
    case 10: LineFeed(); return true;
    case 12: FormFeed(); return true;
    case 13: CarriageReturn(); return true;
    case 27: mode_ = Mode::kEscape; return true;
    default: return false;
  }
}

void AnsiDevice::Draw(std::uint8_t ch) {
  mode_ = Mode::kText;
  Put(ch);
}

// A printable byte: a wrap left pending by the last column happens first.
void AnsiDevice::Put(std::uint8_t ch) {
  if (pendingWrap_) {
    CarriageReturn();
    LineFeed();
  }
  screen_.At(screen_.cursorRow, screen_.cursorCol) = {ch, attr_};
  if (screen_.cursorCol == kScreenCols) {
    pendingWrap_ = true;
  } else {
    ++screen_.cursorCol;
  }
}

// BS: one column left, erasing nothing.
void AnsiDevice::Backspace() { MoveBy(0, -1); }

// HT: to the next tab stop (columns 9, 17, ... ), never past the last column.
void AnsiDevice::Tab() {
  int col = (screen_.cursorCol - 1) / kTabWidth * kTabWidth + kTabWidth + 1;
  MoveCursor(screen_.cursorRow, col);
}

// LF: one row down, scrolling the region when the cursor is on its bottom row.
void AnsiDevice::LineFeed() {
  pendingWrap_ = false;
  if (screen_.cursorRow == bottom_) {
    screen_.ScrollUp(top_, bottom_, attr_);
  } else if (screen_.cursorRow < kScreenRows) {
    ++screen_.cursorRow;
  }
}

// FF: clears the scroll region and homes the cursor to its top.
void AnsiDevice::FormFeed() { EraseInDisplay(2); }

// CR: back to column 1.
void AnsiDevice::CarriageReturn() { MoveCursor(screen_.cursorRow, 1); }

void AnsiDevice::Dispatch(char final) {
  auto parsed = ParseParams(params_);
  if (!parsed) return;  // private modes (ESC [ ? ...) and the like
  const Params& p = *parsed;
  switch (final) {
    case 'H':
    case 'f': MoveCursor(Param(p, 0, 1), Param(p, 1, 1)); break;  // CUP, HVP
    case 'A': MoveBy(-Param(p, 0, 1), 0); break;                  // CUU
    case 'B': MoveBy(Param(p, 0, 1), 0); break;                   // CUD
    case 'C': MoveBy(0, Param(p, 0, 1)); break;                   // CUF
    case 'D': MoveBy(0, -Param(p, 0, 1)); break;                  // CUB
    case 'J': EraseInDisplay(p[0]); break;                        // ED
    case 'K': EraseInLine(p[0]); break;                           // EL
    case 'm': SelectGraphicRendition(p); break;                   // SGR
    case 's':                                                     // SCP
      savedRow_ = screen_.cursorRow;
      savedCol_ = screen_.cursorCol;
      break;
    case 'u': MoveCursor(savedRow_, savedCol_); break;  // RCP
    case 'n': ReportStatus(p[0]); break;                // DSR
    default: break;  // unknown functions are swallowed, never shown
  }
}

// CUU, CUD, CUF, CUB: relative moves that stop at the screen's edges.
void AnsiDevice::MoveBy(int rows, int cols) {
  MoveCursor(screen_.cursorRow + rows, screen_.cursorCol + cols);
}

// ED: erases within the scroll region only, so the status line below it
// survives a caller's clear screen.
void AnsiDevice::EraseInDisplay(int mode) {
  int row = screen_.cursorRow;
  if (mode == 0 && row <= bottom_) {
    Blank(row, screen_.cursorCol, kScreenCols);
    if (row < bottom_) {
      screen_.ClearRows(std::max(row + 1, top_), bottom_, attr_);
    }
  } else if (mode == 1 && row >= top_) {
    if (row > top_) screen_.ClearRows(top_, std::min(row - 1, bottom_), attr_);
    if (row <= bottom_) Blank(row, 1, screen_.cursorCol);
  } else if (mode == 2) {
    screen_.ClearRows(top_, bottom_, attr_);
    MoveCursor(top_, 1);
  }
}

// EL: 0 from the cursor to the end of the line, 1 from its start to the
// cursor, 2 all of it.
void AnsiDevice::EraseInLine(int mode) {
  int row = screen_.cursorRow;
  if (mode == 0) Blank(row, screen_.cursorCol, kScreenCols);
  if (mode == 1) Blank(row, 1, screen_.cursorCol);
  if (mode == 2) Blank(row, 1, kScreenCols);
}

// SGR: each number in turn changes the rendition; attr_ follows.
void AnsiDevice::SelectGraphicRendition(const Params& params) {
  for (int code : params) GraphicRendition(code);
  attr_ = Rendition();
}

void AnsiDevice::GraphicRendition(int code) {
  if (code >= 30 && code <= 37) {
    plain_ = static_cast<std::uint8_t>((plain_ & 0xF8) | kPcColour[code - 30]);
  } else if (code >= 40 && code <= 47) {
    plain_ =
        static_cast<std::uint8_t>((plain_ & 0x8F) | kPcColour[code - 40] << 4);
  } else if (code == 0) {
    plain_ = 0x07;
    reverse_ = concealed_ = false;
  } else if (code == 1) {
    plain_ |= 0x08;  // bold is the PC's bright foreground
  } else if (code == 2 || code == 22) {
    plain_ &= 0xF7;
  } else if (code == 5 || code == 6) {
    plain_ |= 0x80;
  } else if (code == 25) {
    plain_ &= 0x7F;
  } else if (code == 7 || code == 27) {
    reverse_ = code == 7;
  } else if (code == 8 || code == 28) {
    concealed_ = code == 8;
  } else if (code == 39) {
    plain_ = static_cast<std::uint8_t>((plain_ & 0xF8) | 7);
  } else if (code == 49) {
    plain_ &= 0x8F;
  }
}

// The attribute of the current rendition: reverse swaps the colours (the
// bright bit stays with the foreground), concealed paints text in the
// background colour.
std::uint8_t AnsiDevice::Rendition() const {
  int fg = plain_ & 0x0F;
  int bg = (plain_ >> 4) & 0x07;
  if (reverse_) {
    bg = fg & 0x07;
    fg = ((plain_ >> 4) & 0x07) | (plain_ & 0x08);
  }
  if (concealed_) fg = bg;
  return MakeAttr(fg, bg, (plain_ & 0x80) != 0);
}

// DSR: 6 asks where the cursor is; other reports are not given.
void AnsiDevice::ReportStatus(int what) {
  if (what != 6 || !onReply) return;
  onReply("\x1b[" + std::to_string(screen_.cursorRow) + ";" +
          std::to_string(screen_.cursorCol) + "R");
}

// Erasing writes blanks in the current attribute, as ANSI.SYS does.
void AnsiDevice::Blank(int row, int fromCol, int toCol) {
  for (int col = fromCol; col <= toCol; ++col) {
    screen_.At(row, col) = {' ', attr_};
  }
}

}  // namespace platform
