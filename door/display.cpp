// Caller output: one write to the console and one send on the line for each
// text, the cursor position included, so the caller's screen can be redrawn at
// any place without relying on the terminal's own cursor. The serial driver
// gathers the sends and writes them when the door next waits or lends the
// line (WaitForAnything, RunOnConsole), so a screen of many texts, or the
// echo of a paste, costs the line one write.
#include "door/display.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "door/door.h"
#include "door/status_line.h"
#include "door/timing.h"
#include "platform/cp437.h"

namespace door {
namespace {

constexpr std::string_view kReset = "\x1b[0m";

void ApplyCase(std::string& text, int caseMode) {
  // The text is CP437: its accented letters change case too.
  if (caseMode == 1) {
    for (char& ch : text) ch = platform::Cp437Upper(ch);
  } else if (caseMode == -1) {
    for (char& ch : text) ch = platform::Cp437Lower(ch);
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

void SendToCaller(std::string_view bytes) { Current().port.ComSend(bytes); }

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
  // ESC [2J clears; a VT100-style terminal (a telnet or ssh client) leaves
  // the cursor where it was, so ESC [H homes it, as ANSI.SYS does by itself.
  std::string clear = AttributeSequence(15, bg, false, s.colourAllowed) + "\x1b[2J\x1b[H";
  if (!s.localMode) d.port.ComSend(s.ansiTerminal ? clear : "\f");
  if (s.localScreen) {
    LocalConsole::Hold hold(d.console);
    if (s.ansiTerminal) {
      d.console.Write(clear);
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

namespace {

// What came back to a cursor-position request within its time: the answer
// is ESC "[" row ";" col "R".
struct CursorReport {
  bool answered = false;  // a "[" came: the terminal speaks ANSI
  bool complete = false;  // the answer came up to its "R"
  int row = 0;
  int col = 0;
};

// Reads the answer to a request just sent, for at most `ms`. The rest of
// the answer is read up to its "R" (or the time), so an answer that comes
// in pieces never turns into the caller's first keys.
CursorReport ReadCursorReport(platform::Millis ms) {
  Door& d = Current();
  platform::Clock& clock = d.system.clock();
  platform::Millis deadline = clock.Now() + ms;
  CursorReport report;
  std::string numbers;
  for (;;) {
    while (d.port.ComCharsWaiting() > 0) {
      int ch = d.port.ComReadChar();
      if (!report.answered) {
        report.answered = ch == '[';
        continue;
      }
      if (ch == 'R') {
        report.complete = true;
        std::size_t semicolon = numbers.find(';');
        if (semicolon != std::string::npos) {
          report.row = std::atoi(numbers.substr(0, semicolon).c_str());
          report.col = std::atoi(numbers.substr(semicolon + 1).c_str());
        }
        return report;
      }
      if (numbers.size() < 16) numbers += static_cast<char>(ch);
    }
    platform::Millis now = clock.Now();
    if (now >= deadline || clock.StopRequested()) return report;
    Pause(deadline - now);
  }
}

// The two UTF-8 bytes of "e" with an acute accent. A UTF-8 terminal shows
// them as one character; a CP437 terminal (or any that reads a byte as a
// character) shows two.
constexpr std::string_view kTwoByteCharacter = "\xC3\xA9";

// Writes the character at column 1 of the cursor's row `row`, asks where the
// cursor went, and erases it again. Column 2 means UTF-8. Starting at column
// 1 keeps a terminal's last column, where a wrap waits, out of the count.
bool TerminalReadsUtf8(int row) {
  Door& d = Current();
  std::string home = "\x1b[" + std::to_string(std::max(row, 1)) + ";1H";
  d.port.ComPurgeInput();
  d.port.ComSend(home + std::string(kTwoByteCharacter) + "\x1b[6n");
  CursorReport report = ReadCursorReport(2000);
  d.port.ComSend(home + "  " + home);
  return report.complete && report.col == 2;
}

}  // namespace

int ForcedUtf8() {
  std::string value = Current().system.GetEnv(kUtf8Variable);
  if (value == "1") return 1;
  if (value == "0") return 0;
  // A drop file that names the caller's character set (BBSDEV.DRP) settles
  // it as well, unless the sysop did.
  return Current().state.dropFileUtf8;
}

int ForcedAnsi() {
  std::string value = Current().system.GetEnv(kAnsiVariable);
  if (value == "1") return 1;
  if (value == "0") return 0;
  return -1;
}

void SetCallerUtf8(bool utf8) {
  Door& d = Current();
  d.state.utf8Terminal = utf8;
  d.port.SetUtf8(utf8);
}

// Two tries of the cursor-position request; the first "[" is enough to know
// the terminal. An ANSI terminal whose answer to the first came whole is
// then asked about UTF-8, unless DOOR_UTF8 settles it. One that kept the
// first request unanswered is slow or odd, and is taken as CP437 without
// another 2 seconds of asking.
void DetectTerminal() {
  Door& d = Current();
  DoorState& s = d.state;
  if (s.localMode) {
    s.ansiTerminal = true;
    return;
  }
  // Unless settled, the question is asked in raw bytes.
  int forced = ForcedUtf8();
  SetCallerUtf8(forced == 1);
  // DOOR_ANSI settles ANSI without a question, for a terminal that never
  // answers one (nor, then, the UTF-8 question: DOOR_UTF8 settles that).
  if (int ansi = ForcedAnsi(); ansi >= 0) {
    s.ansiTerminal = ansi == 1;
    return;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    d.port.ComPurgeInput();
    d.port.ComSend("\x1b[6n");
    CursorReport report = ReadCursorReport(2000);
    if (report.answered) {
      s.ansiTerminal = true;
      if (forced < 0)
        SetCallerUtf8(attempt == 0 && report.complete && TerminalReadsUtf8(report.row));
      d.port.ComPurgeInput();
      return;
    }
  }
}

}  // namespace door
