/*
 * Works out the caller's screen size from the record, the terminal's cursor report and a fixed
 * default, in that order, each filling only what is still zero. Zero stands for unknown
 * throughout, so a question that fails or is not asked simply leaves the default to apply.
 */
#include "door/screen_size.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "door/display.h"
#include "door/door.h"
#include "door/timing.h"

namespace door {
namespace {

constexpr platform::Millis kAnswerMs = 2000;
// Sizes beyond these are no terminal's answer.
constexpr int kMaxRows = 500;
constexpr int kMaxCols = 500;

// Reads ESC [ rows ; cols R; what else the caller sent meanwhile is kept for
// the key reader.
ScreenSize ReadReport() {
  Door& d = Current();
  platform::Clock& clock = TheClock();
  // Set once for the whole answer, so bytes that trickle in do not extend the wait.
  const platform::Millis deadline = clock.Now() + kAnswerMs;
  std::string report;  // from its ESC on
  for (;;) {
    while (d.port.ComCharsWaiting() > 0) {
      char ch = static_cast<char>(d.port.ComReadChar());
      if (report.empty() && ch != '\x1b') {
        d.callerKeysAhead += ch;
        continue;
      }
      report += ch;
      // An ESC not followed by '[' is taken as the caller's typing, and both bytes go back to the
      // keys.
      if (report.size() == 2 && ch != '[') {
        d.callerKeysAhead += report;
        report.clear();
      } else if (ch == 'R') {
        // In ESC [25;80R the semicolon is at index 4: two characters from index 2 give 25, and
        // atoi stops at the R after 80.
        std::size_t semi = report.find(';');
        if (semi == std::string::npos) return {};
        int rows = std::atoi(report.substr(2, semi - 2).c_str());
        int cols = std::atoi(report.substr(semi + 1).c_str());
        if (rows < 1 || rows > kMaxRows || cols < 1 || cols > kMaxCols) return {};
        return {rows, cols};
      } else if (report.size() > 16) {
        report.clear();
      }
    }
    platform::Millis now = clock.Now();
    if (now >= deadline || clock.StopRequested()) return {};
    d.port.ComFlush();
    // The pause is given all the time left, so a quick answer depends on it ending early when
    // bytes arrive.
    Pause(deadline - now);
  }
}

}  // namespace

ScreenSize ScreenSizeInRecord(const DoorState& state, const dropfile::CallerRecord& caller) {
  ScreenSize size;
  size.rows = state.screenRows > 0 ? state.screenRows : std::max(0, int{caller.pageLength});
  size.cols = std::max(0, state.screenColumns);
  return size;
}

ScreenSize AskScreenSize() {
  Door& d = Current();
  DoorState& s = d.state;
  if (s.localMode) return {};
  // Sent straight to the port, this leaves the tracked row and column alone, and they still say
  // where to return.
  d.port.ComSend("\x1b[999;999H\x1b[6n");
  ScreenSize size = ReadReport();
  PrintText("", {.row = s.row, .col = s.col});  // back where the door was
  return size;
}

ScreenSize CallerScreenSize() {
  DoorState& s = State();
  ScreenSize size = ScreenSizeInRecord(s, Caller());
  if ((size.rows == 0 || size.cols == 0) && s.ansiTerminal && !s.localMode) {
    ScreenSize asked = AskScreenSize();
    if (size.rows == 0) size.rows = asked.rows;
    if (size.cols == 0) size.cols = asked.cols;
  }
  if (size.rows == 0) size.rows = kDefaultScreenSize.rows;
  if (size.cols == 0) size.cols = kDefaultScreenSize.cols;
  return size;
}

}  // namespace door
