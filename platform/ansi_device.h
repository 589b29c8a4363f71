// An ANSI console driver over a video screen: text and escape sequences in,
// cells, attribute and cursor out, as ANSI.SYS interprets them. The door's
// local console writes through one; tests rebuild the caller's screen from the
// bytes on the line with another.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video_screen.h"

namespace platform {

// An ANSI console driver drawing on the video screen it was given.
class AnsiDevice {
 public:
  explicit AnsiDevice(VideoScreen& screen);

  // Interprets `bytes`; a sequence may be split across calls.
  void Write(std::string_view bytes);

  // Rows that scroll; the rows below `bottom` are left alone (the status
  // line lives there). Defaults to 1..25.
  void SetScrollRegion(int top, int bottom);
  int scrollTop() const { return top_; }
  int scrollBottom() const { return bottom_; }

  // The attribute that text is written in.
  std::uint8_t attr() const { return attr_; }
  void SetAttr(std::uint8_t attr) {
    attr_ = plain_ = attr;
    reverse_ = concealed_ = false;
  }

  // Moves the cursor, clamped to the screen.
  void MoveCursor(int row, int col);

  // Draws `ch` at the cursor as text, even the code of a control character:
  // a terminal that received the glyph itself rather than the byte. A
  // sequence under way is abandoned, as a character inside one does.
  void Draw(std::uint8_t ch);

  // Called for each BEL; none by default.
  std::function<void()> onBell;

  // Called with the answer a terminal would send back (the cursor position
  // report to ESC [6n); none by default.
  std::function<void(const std::string&)> onReply;

  // The screen it draws on.
  VideoScreen& screen() { return screen_; }

 private:
  using Params = std::vector<int>;

  void Feed(std::uint8_t byte);
  void SequenceByte(std::uint8_t byte);
  bool Control(std::uint8_t ch);
  void Put(std::uint8_t ch);
  void Dispatch(char final);

  // Control characters, one handler each.
  void Backspace();
  void Tab();
  void LineFeed();
  void FormFeed();
  void CarriageReturn();

  // Control sequences (ESC [ ... final), one handler each.
  void MoveBy(int rows, int cols);
  void EraseInDisplay(int mode);
  void EraseInLine(int mode);
  void SelectGraphicRendition(const Params& params);
  void GraphicRendition(int code);
  void ReportStatus(int what);

  void Blank(int row, int fromCol, int toCol);
  std::uint8_t Rendition() const;

  VideoScreen& screen_;
  std::uint8_t attr_ = 0x07;
  // The colours and flags that SGR sets; attr_ is made from them, with
  // reverse and concealed applied.
  std::uint8_t plain_ = 0x07;
  bool reverse_ = false;
  bool concealed_ = false;
  int top_ = 1;
  int bottom_ = kScreenRows;
  int savedRow_ = 1;
  int savedCol_ = 1;
  bool pendingWrap_ = false;
  enum class Mode { kText, kEscape, kCsi } mode_ = Mode::kText;
  std::string params_;
};

}  // namespace platform
