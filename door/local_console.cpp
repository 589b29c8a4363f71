// The local console model and its real terminal.
#include "door/local_console.h"

namespace door {

// Keeps one screen in memory that two paths change: Write and MoveCursor go through the ANSI
// device, while PutText and ClearRows set the cells themselves. Both paths end in Refresh, which
// shows the screen on the current backend unless a Hold is open. Keys come from that same backend,
// after those already queued.
LocalConsole::LocalConsole() : device_(screen_) {
  device_.SetScrollRegion(1, kCallerRows);
  device_.onBell = [this] { backend_->Bell(); };
}

void LocalConsole::SetBackend(platform::Console* backend) {
  backend_ = backend != nullptr ? backend : &headless_;
  // A newly attached terminal gets the current screen at once, not at the next change.
  Refresh();
}

int LocalConsole::ReadKey() {
  if (keys_.empty()) return backend_->ReadKey();
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

// The PC's buffer held 15 keys; what comes beyond them is lost, with a bell.
void LocalConsole::BufferKeys() {
  constexpr std::size_t kBufferedKeys = 15;
  for (int key = backend_->ReadKey(); key != 0; key = backend_->ReadKey()) {
    if (keys_.size() < kBufferedKeys) {
      keys_.push_back(key);
    } else {
      backend_->Bell();
    }
  }
}

void LocalConsole::Write(std::string_view text) {
  device_.Write(text);
  Refresh();
}

void LocalConsole::PutText(int row, int col, std::string_view cp437,
                           std::uint8_t attr) {
  if (row < 1 || row > platform::kScreenRows) return;
  for (unsigned char ch : cp437) {
    if (col > platform::kScreenCols) break;
    // Columns left of the screen are skipped but still counted: text put at column -1 loses its
    // first two characters.
    if (col >= 1) screen_.At(row, col) = {ch, attr};
    ++col;
  }
  Refresh();
}

void LocalConsole::MoveCursor(int row, int col) {
  device_.MoveCursor(row, col);
  Refresh();
}

void LocalConsole::SetCursorVisible(bool visible) {
  screen_.cursorVisible = visible;
  Refresh();
}

void LocalConsole::ClearRows(int top, int bottom, std::uint8_t attr) {
  screen_.ClearRows(top, bottom, attr);
  Refresh();
}

}  // namespace door
