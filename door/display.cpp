// Caller output: one write to the console and one send on the line for each
// text, the cursor position included, so the caller's screen can be redrawn at
// any place without relying on the terminal's own cursor. Only the echo of
// keys that arrived together is gathered into one send (CallerHold).
#include "door/display.h"

#include <algorithm>
#include <cctype>

#include "door/door.h"
#include "door/status_line.h"
#include "door/timing.h"

namespace door {
namespace {

constexpr std::string_view kReset = "\x1b[0m";

// What open CallerHolds keep back; one door runs at a time.
struct Held {
  int holds = 0;
  std::string bytes;
};
Held held;

void ApplyCase(std::string& text, int caseMode) {
  if (caseMode == 1) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  } else if (caseMode == -1) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
}

void Show(const std::string& text, const door::Print& p) {
  Door& d = Current();
  DoorState& s = d.state;
  if (p.row != 0) s.row = p.row;
  if (p.col != 0) s.col = p.col;
  MarkedText marked = ApplyMarkup(
      text, {.fg = p.fg, .bg = p.bg, .blink = p.blink, .markup = p.markup,
             .suppressSpans = s.suppressMarkup,
             .colourAllowed = s.colourAllowed});
  s.row = std::clamp(s.row, 1, kCallerRows);
  s.col = std::clamp(s.col, 1, 80);
  int length = static_cast<int>(marked.plain.size());
  if (p.centre && length <= 80) s.col = 80 - length <= 1 ? 1 : (80 - length) / 2;
  std::string line;
  if (s.ansiTerminal) {
    line = "\x1b[" + std::to_string(s.row) + ";" + std::to_string(s.col) + "f";
    line += s.colourAllowed ? marked.coloured : marked.plain;
    line += kReset;
  } else {
    line = marked.plain;
  }
  if (s.localScreen) {
    LocalConsole::Hold hold(d.console);
    d.console.MoveCursor(s.row, s.col);
    d.console.Write(line);
  }
  if (p.beep) line += '\a';
  if (!s.localMode) SendToCaller(line);
  s.col = std::min(80, s.col + length);
  if (p.newline) NewLines(1);
  d.console.SetColour(15, 0);
  s.suppressMarkup = false;
}

}  // namespace

void PrintText(std::string& text, const door::Print& p) {
  ApplyCase(text, p.caseMode);
  Show(text, p);
}

void PrintText(std::string_view text, const door::Print& p) {
  std::string copy(text);
  ApplyCase(copy, p.caseMode);
  Show(copy, p);
}

void SendToCaller(std::string_view bytes) {
  if (held.holds > 0) {
    held.bytes += bytes;
  } else {
    Current().port.ComSend(bytes);
  }
}

CallerHold::CallerHold() { ++held.holds; }

CallerHold::~CallerHold() {
  if (!open_) return;
  if (--held.holds == 0) held.bytes.clear();
}

void CallerHold::Release() {
  if (!open_) return;
  open_ = false;
  if (--held.holds > 0) return;
  std::string bytes = std::move(held.bytes);
  held.bytes.clear();
  Current().port.ComSend(bytes);
}

void NewLines(int count) {
  Door& d = Current();
  DoorState& s = d.state;
  for (int i = 0; i < count; ++i) {
    if (!s.localMode) SendToCaller("\r\n");
    if (s.localScreen) d.console.Write("\r\n");
    ++s.row;
  }
  // Past the caller's last row the terminal gets one more line break, once.
  if (s.row > kCallerRows) {
    if (!s.localMode) SendToCaller("\r\n");
    s.row = kCallerRows;
  }
  if (count >= 1) s.col = 1;
}

void ClearScreen(int& bg) {
  Door& d = Current();
  DoorState& s = d.state;
  s.row = 1;
  s.col = 1;
  if (bg >= 32) bg = 0;
  bg %= 8;
  if (bg < 0) bg = 0;
  std::string clear = AttributeSequence(15, bg, false, s.colourAllowed) + "\x1b[2J";
  if (!s.localMode) d.port.ComSend(s.ansiTerminal ? clear : "\f");
  if (s.localScreen) {
    LocalConsole::Hold hold(d.console);
    if (s.ansiTerminal) {
      d.console.Write(clear + "\r\n");
    } else {
      d.console.ClearRows(1, kCallerRows, platform::MakeAttr(7, 0));
      d.console.MoveCursor(1, 1);
    }
    UpdateStatus();
  }
}

AnsiPair AnsiColour(int fg, int bg) {
  return door::AnsiColour(fg, bg, State().colourAllowed);
}

// Two tries of the cursor-position request. The answer (ESC "[" row ";" col
// "R") starts with "[", and the first "[" is enough to know the terminal;
// the rest of the answer is read up to its "R" (or the try's 2 seconds), so
// an answer that comes in pieces never turns into the caller's first keys.
void DetectTerminal() {
  Door& d = Current();
  DoorState& s = d.state;
  if (s.localMode) {
    s.ansiTerminal = true;
    return;
  }
  platform::Clock& clock = d.system.clock();
  for (int attempt = 0; attempt < 2; ++attempt) {
    d.port.ComPurgeInput();
    d.port.ComSend("\x1b[6n");
    platform::Millis deadline = clock.Now() + 2000;
    bool answered = false;
    for (;;) {
      while (d.port.ComCharsWaiting() > 0) {
        int ch = d.port.ComReadChar();
        if (ch == '[') answered = true;
        if (answered && ch == 'R') {
          s.ansiTerminal = true;
          d.port.ComPurgeInput();
          return;
        }
      }
      platform::Millis now = clock.Now();
      if (now >= deadline || clock.StopRequested()) break;
      Pause(deadline - now);
    }
    if (answered) {
      s.ansiTerminal = true;
      d.port.ComPurgeInput();
      return;
    }
  }
}

}  // namespace door
