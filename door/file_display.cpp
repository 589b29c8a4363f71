// File display. The text goes to the console device and the line as it is,
// not through PrintText: an ANSI screen must reach both screens byte for
// byte, and a plain file's lines carry no colour marks. The file is read a
// piece at a time and each piece goes out as it is read, so a screen file
// of any size costs the door a piece's memory, and no line is copied more
// than once on its way. A console that is not there (no terminal behind
// the model) gets nothing: as with a local screen switched off, nobody
// would see it.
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

// How much of the file is read at once.
constexpr std::size_t kPiece = 16 * 1024;
constexpr char kCtrlZ = 26;

// Hands the lines of `file`, from where it stands, to `onLine(text, ends)` as DOS text
// reads them (platform::SplitLines), one piece of the file at a time: a
// piece up to its last line end is split whole; what follows it waits for
// the next piece. A line longer than a piece comes in parts, `ends` false
// on all but its last (trailing CRs wait with the rest, as an LF may follow
// them). `onLine` returns false to stop. A Ctrl-Z ends the text.
template <typename OnLine>
void ForEachLine(platform::FileReader& file, OnLine&& onLine) {
  std::string carry;
  for (bool atEnd = false; !atEnd;) {
    std::string piece = file.Read(kPiece);
    atEnd = piece.size() < kPiece;
    if (std::size_t z = piece.find(kCtrlZ); z != std::string::npos) {
      piece.resize(z);
      atEnd = true;
    }
    if (carry.empty()) {
      carry = std::move(piece);
    } else {
      carry += piece;
    }
    std::size_t cut = atEnd ? carry.size() : carry.rfind('\n');
    bool lastEnds = true;
    if (cut == std::string::npos) {
      if (carry.size() < kPiece) continue;
      cut = carry.find_last_not_of('\r');
      cut = cut == std::string::npos ? 0 : cut + 1;
      lastEnds = false;
    } else if (!atEnd) {
      ++cut;
    }
    std::vector<std::string> lines =
        platform::SplitLines(std::string_view(carry).substr(0, cut));
    carry.erase(0, cut);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!onLine(std::string_view(lines[i]), lastEnds || i + 1 < lines.size()))
        return;
    }
  }
}

// Whether ESC "[" and one of the letters that make an ANSI screen (either
// case) stand at `at`.
bool MoveAt(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size() || text[at] != '\x1b' || text[at + 1] != '[')
    return false;
  switch (text[at + 2]) {
    case 'A': case 'B': case 'C': case 'D': case 'S':
    case 'a': case 'b': case 'c': case 'd': case 's':
      return true;
    default:
      return false;
  }
}

// IsAnsiScreen for a whole file, read a piece at a time and only as far as
// the first move. None of the bytes of a move ends a line, so looking in
// the text is looking in its lines.
bool FileIsAnsiScreen(platform::FileReader& file) {
  std::string tail;  // the last two bytes of the piece before
  for (;;) {
    std::string piece = file.Read(kPiece);
    const bool atEnd = piece.size() < kPiece || piece.find(kCtrlZ) != std::string::npos;
    piece.resize(std::min(piece.size(), piece.find(kCtrlZ)));
    std::string text = tail + piece;
    for (std::size_t at = text.find('\x1b'); at != std::string::npos;
         at = text.find('\x1b', at + 1)) {
      if (MoveAt(text, at)) return true;
    }
    if (atEnd) return false;
    tail = text.substr(text.size() < 2 ? 0 : text.size() - 2);
  }
}

// Whether anybody sees the local console: it is switched on and a
// terminal stands behind it.
bool ConsoleShown() {
  Door& d = Current();
  return d.state.localScreen && d.console.attached();
}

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

  // `n` characters put in a row: each goes where the cursor is and moves
  // it on, or leaves it full at column 80, the next one wrapping first.
  void Put(std::size_t n) {
    while (n > 0) {
      if (full) NextRow();
      const auto room = static_cast<std::size_t>(80 - col);  // before column 80
      if (n <= room) {
        col += static_cast<int>(n);
        return;
      }
      col = 80;
      full = true;  // the one at column 80
      n -= room + 1;
    }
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
    // Colours, by far the most of a drawing, move nothing: their numbers
    // are not read.
    if (final == 'm') return;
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
        std::size_t end = i + 1;
        while (end < line.size() && static_cast<unsigned char>(line[end]) >= 32) ++end;
        Put(end - i);
        i = end - 1;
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

// Both screens get `bytes` as they are (the console only when shown).
void ToBothScreens(std::string_view bytes, bool console) {
  Door& d = Current();
  if (console) d.console.Write(bytes);
  if (!d.state.localMode) d.port.ComSend(bytes);
}

// The whole screen at once, its lines ended as the editor drew them: CR LF
// between lines, none after one that reached column 80, where the
// terminal's own wrap ends it. A line after such a one that does not begin
// with a character gets its row by position, so that both kinds of wrap
// agree. The character 0 after it lets the caller's terminal settle the
// last sequence.
void ShowAnsiScreen(platform::FileReader& file) {
  Door& d = Current();
  DoorState& s = d.state;
  const bool console = ConsoleShown();
  LocalConsole::Hold hold(d.console);
  ScreenCursor cursor;
  std::size_t lines = 0;
  bool lineStart = true;
  ForEachLine(file, [&](std::string_view text, bool ends) {
    if (lineStart && lines > 0) {
      if (!cursor.full) {
        ToBothScreens("\r\n", console);
        cursor.NextRow();
      } else if (!StartsWithText(text) && cursor.rowKnown && cursor.row < 24) {
        cursor.MoveTo(cursor.row + 1, 1);
        ToBothScreens("\x1b[" + std::to_string(cursor.row) + ";1H", console);
      }
    }
    if (lineStart) ++lines;
    ToBothScreens(text, console);
    cursor.Feed(text);
    lineStart = ends;
    return true;
  });
  if (!s.localMode) d.port.ComSend(std::string_view("\0", 1));
  s.row = static_cast<int>(std::clamp<std::size_t>(lines, 1, kCallerRows));
}

// Pages of 21 lines; the page prompt comes only when more lines follow, so
// a file that fits stays on the screen. "E" at the prompt stops.
void ShowPlainFile(platform::FileReader& file) {
  Door& d = Current();
  DoorState& s = d.state;
  std::size_t shown = 0;
  bool lineStart = true;
  ForEachLine(file, [&](std::string_view text, bool ends) {
    if (lineStart && shown > 0 && shown % kPageLines == 0) {
      PagePrompt();
      if (dropfile::Upper(dropfile::Trim(State().answer)) == "E") return false;
      ClearScreen(0);
    }
    const bool console = ConsoleShown();
    LocalConsole::Hold hold(d.console);
    if (console && lineStart) d.console.SetColour(15, 0);
    ToBothScreens(text, console);
    if (ends) {
      if (console) d.console.Write("\r\n");
      if (!s.localMode) d.port.ComSend(std::string_view("\0\r\n", 3));
      s.row = std::min(s.row + 1, kCallerRows);
      s.col = 1;
      ++shown;
    }
    lineStart = ends;
    return true;
  });
}

}  // namespace

bool IsAnsiScreen(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    for (std::size_t at = line.find('\x1b'); at != std::string::npos;
         at = line.find('\x1b', at + 1)) {
      if (MoveAt(line, at)) return true;
    }
  }
  return false;
}

void ShowTextFile(std::string& path, bool pauseAtEnd, bool clearFirst) {
  path = dropfile::Trim(path);
  // Found once and opened once: the look for a move and the showing read
  // the same open file.
  const std::string native = platform::NativePath(path);
  if (!platform::FileExistsAsSpelled(native)) {
    FileNotFound();
    return;
  }
  if (clearFirst) {
    ClearScreen(0);
  } else {
    PrintText("", {.row = 1, .col = 1});
  }
  platform::FileReader file(native);
  const bool ansi = FileIsAnsiScreen(file);
  file.Rewind();
  if (ansi) {
    ShowAnsiScreen(file);
  } else {
    ShowPlainFile(file);
  }
  if (pauseAtEnd) PressEnter();
}

void ShowTextFile(std::string_view path, bool pauseAtEnd, bool clearFirst) {
  std::string copy(path);
  ShowTextFile(copy, pauseAtEnd, clearFirst);
}

}  // namespace door
