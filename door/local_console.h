// The sysop's local console as the door draws on it: an ANSI console device
// over the 80 x 25 video screen (rows 1-23 scroll, rows 24-25 hold the status
// line), direct cell writes, and the real terminal brought in line after each.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/ansi_device.h"
#include "platform/console.h"
#include "platform/video_screen.h"

namespace door {

// The rows that are the caller's screen; rows 24 and 25 hold the status line.
inline constexpr int kCallerRows = 23;

// The sysop's local console: what the door draws there, and the keys typed on it.
class LocalConsole {
 public:
  LocalConsole();

  // The terminal behind the screen model (never null: headless by default).
  void SetBackend(platform::Console* backend);
  platform::Console& backend() { return *backend_; }
  // Whether a terminal stands behind the model (false: headless, the
  // model's own default or one the system handed over).
  bool attached() const { return backend_->Shows(); }

  // Text and ANSI sequences through the console device.
  void Write(std::string_view text);

  // Cells written directly, as the video BIOS does; the cursor stays.
  void PutText(int row, int col, std::string_view cp437, std::uint8_t attr);

  // The cursor (1-based row and column), the colour of what is written next
  // (PC colours) and whether the cursor shows.
  void MoveCursor(int row, int col);
  void SetColour(int fg, int bg) { device_.SetAttr(platform::MakeAttr(fg, bg)); }
  void SetCursorVisible(bool visible);

  // Blanks rows `top`..`bottom` in `attr`.
  void ClearRows(int top, int bottom, std::uint8_t attr);

  // Sounds the console's bell.
  void Bell() { backend_->Bell(); }

  // The next local key (0: none): first what the keyboard buffer holds.
  int ReadKey();

  // Moves the keys the terminal has into the keyboard buffer, as the PC's
  // keyboard interrupt does, so that a pause does not leave them pending.
  void BufferKeys();

  // The 80 x 25 model of what the console shows.
  const platform::VideoScreen& screen() const { return screen_; }
  platform::VideoScreen& screen() { return screen_; }

  // Shows the model on the real terminal (unless a Hold is open).
  void Refresh() {
    if (holds_ == 0) backend_->Show(screen_);
  }

  // Draws a group of changes as one update of the real terminal.
  class Hold {
   public:
    explicit Hold(LocalConsole& console) : console_(console) {
      ++console_.holds_;
    }
    ~Hold() {
      if (--console_.holds_ == 0) console_.Refresh();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    LocalConsole& console_;
  };

 private:
  int holds_ = 0;
  std::deque<int> keys_;
  platform::VideoScreen screen_;
  platform::AnsiDevice device_;
  platform::HeadlessConsole headless_;
  platform::Console* backend_ = &headless_;
};

}  // namespace door
