// File display. The text goes to the console device and the line as it is,
// not through PrintText: an ANSI screen must reach both screens byte for
// byte, and a plain file's lines carry no colour marks.
#include "door/file_display.h"

#include <algorithm>
#include <string>
#include <string_view>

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

// Where an ANSI screen leaves the cursor, followed line by line from the
// top left, where ShowTextFile starts it. `full` is a character put into
// column 80 with the terminal's wrap still to come: a terminal that wraps
// at once (ANSI.SYS) is already on the next row, one that defers the wrap
// (most of today's) is not, and only a character or a position moves both
// alike.
struct ScreenCursor {
  int row = 1;
  int col = 1;
  bool full = false;
  bool rowKnown = true;  // lost once the screen may have scrolled
  int savedRow = 1;
  int savedCol = 1;

  void Put() {
    if (full) NextRow();
    full = col == 80;
    if (!full) ++col;
  }
  void NextRow() {
    if (row >= 24) rowKnown = false;  // 24 or 25 rows: it may scroll
    row = std::min(row + 1, 25);
    col = 1;
    full = false;
  }
  void MoveTo(int r, int c) {
    row = std::clamp(r, 1, 25);
    col = std::clamp(c, 1, 80);
    full = false;
  }
  void Sequence(char final, std::string_view params) {
    std::size_t semi = params.find(';');
    int first = static_cast<int>(dropfile::NumberValue(params.substr(0, semi)));
    int second = semi == std::string_view::npos
                     ? 0
                     : static_cast<int>(dropfile::NumberValue(params.substr(semi + 1)));
    int count = std::max(first, 1);
    switch (final) {
      case 'H': case 'f': MoveTo(std::max(first, 1), std::max(second, 1)); rowKnown = true; break;
      case 'A': MoveTo(row - count, col); break;
      case 'B': MoveTo(row + count, col); break;
      case 'C': MoveTo(row, col + count); break;
      case 'D': MoveTo(row, col - count); break;
      case 'J': if (first == 2) { MoveTo(1, 1); rowKnown = true; } break;
      case 's': savedRow = row; savedCol = col; break;
      case 'u': MoveTo(savedRow, savedCol); break;
      default: break;  // colours and erasing leave the cursor alone
    }
  }
  void Feed(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto ch = static_cast<unsigned char>(line[i]);
      if (ch == 0x1b) {
        if (i + 1 < line.size() && line[i + 1] == '[') {
          std::size_t end = i + 2;
          while (end < line.size() && (line[end] < 0x40 || line[end] > 0x7e)) ++end;
          if (end == line.size()) return;
          Sequence(line[end], line.substr(i + 2, end - i - 2));
          i = end;
        } else {
          ++i;  // ESC and the one byte after it
        }
      } else if (ch == '\r') {
        MoveTo(row, 1);
      } else if (ch == '\b') {
        MoveTo(row, col - 1);
      } else if (ch == '\t') {
        MoveTo(row, (col - 1) / 8 * 8 + 9);
      } else if (ch >= 32) {
        Put();
      }
    }
  }
};

// Whether the first thing `line` does to the screen is to put a character
// on it (colour codes before it change nothing).
bool StartsWithText(std::string_view line) {
  std::size_t i = 0;
  while (i + 1 < line.size() && line[i] == '\x1b' && line[i + 1] == '[') {
    std::size_t end = i + 2;
    while (end < line.size() && (line[end] < 0x40 || line[end] > 0x7e)) ++end;
    if (end == line.size() || line[end] != 'm') return false;
    i = end + 1;
  }
  return i < line.size() && static_cast<unsigned char>(line[i]) >= 32;
}

// The whole screen at once, its lines ended as the editor drew them: CR LF
// between lines, none after one that reached column 80, where the
// terminal's own wrap ends it. A line after such a one that does not begin
// with a character gets its row by position, so that both kinds of wrap
// agree. The character 0 after it lets the caller's terminal settle the
// last sequence.
void ShowAnsiScreen(const std::vector<std::string>& lines) {
  Door& d = Current();
  DoorState& s = d.state;
  std::string screen;
  ScreenCursor cursor;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      if (!cursor.full) {
        screen += "\r\n";
        cursor.NextRow();
      } else if (!StartsWithText(lines[i]) && cursor.rowKnown && cursor.row < 24) {
        cursor.MoveTo(cursor.row + 1, 1);
        screen += "\x1b[" + std::to_string(cursor.row) + ";1H";
      }
    }
    screen += lines[i];
    cursor.Feed(lines[i]);
  }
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
