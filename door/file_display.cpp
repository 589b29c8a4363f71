// File display. The text goes to the console device and the line as it is,
// not through PrintText: an ANSI screen must reach both screens byte for
// byte, and a plain file's lines carry no colour marks.
#include "door/file_display.h"

#include <algorithm>

#include "door/display.h"
#include "door/door.h"
#include "door/prompts.h"
#include "door/timing.h"
#include "dropfile/number.h"
#include "platform/files.h"
#include "platform/text_lines.h"

namespace door {
namespace {

void FileNotFound() {
  NewLines(1);
  PrintText("File not found!",
            {.fg = 12, .beep = true, .newline = true, .centre = true});
  Delay(2);
}

// The whole screen at once; the character 0 after it lets the caller's
// terminal settle the last sequence.
void ShowAnsiScreen(const std::vector<std::string>& lines) {
  Door& d = Current();
  DoorState& s = d.state;
  std::string screen;
  for (const std::string& line : lines) screen += line;
  if (s.localScreen) d.console.Write(screen);
  if (!s.localMode) d.port.ComSend(screen + '\0');
  s.row = std::clamp(static_cast<int>(lines.size()), 1, kCallerRows);
}

void ShowPlainLine(const std::string& line) {
  Door& d = Current();
  DoorState& s = d.state;
  if (s.localScreen) {
    LocalConsole::Hold hold(d.console);
    d.console.SetColour(15, 0);
    d.console.Write(line + "\r\n");
  }
  if (!s.localMode) d.port.ComSend(line + '\0' + "\r\n");
  s.row = std::min(s.row + 1, kCallerRows);
  s.col = 1;
}

// Pages of 21 lines; the page prompt comes only when more lines follow, so
// a file that fits stays on the screen. "E" at the prompt stops.
void ShowPlainFile(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bool pageFull = i > 0 && i % kPageLines == 0;
    if (pageFull) {
      PagePrompt();
      if (dropfile::Upper(dropfile::Trim(State().answer)) == "E") return;
      ClearScreen(0);
    }
    ShowPlainLine(lines[i]);
  }
}

}  // namespace

bool IsAnsiScreen(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::string upper = dropfile::Upper(line);
    for (std::string_view move :
         {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[S"})
      if (upper.find(move) != std::string::npos) return true;
  }
  return false;
}

void ShowTextFile(std::string& path, bool pauseAtEnd, bool clearFirst) {
  path = dropfile::Trim(path);
  if (!platform::FileExists(path)) {
    FileNotFound();
    return;
  }
  if (clearFirst) {
    ClearScreen(0);
  } else {
    PrintText("", {.row = 1, .col = 1});
  }
  std::vector<std::string> lines =
      platform::SplitLines(platform::ReadFile(path));
  if (IsAnsiScreen(lines)) {
    ShowAnsiScreen(lines);
  } else {
    ShowPlainFile(lines);
  }
  if (pauseAtEnd) PressEnter();
}

void ShowTextFile(std::string_view path, bool pauseAtEnd, bool clearFirst) {
  std::string copy(path);
  ShowTextFile(copy, pauseAtEnd, clearFirst);
}

}  // namespace door
