// The text is a list of lines and a cursor; each key changes it and the rows
// from the first one changed to the end of the area are drawn again (one row
// for typing within a line).
#include "door/text_editor.h"

#include <algorithm>

#include "door/caller_key.h"
#include "door/display.h"
#include "door/door.h"
#include "door/input.h"
#include "dropfile/number.h"

namespace door {
namespace {

// Edits a small text by one of two routes, picked by whether the caller's terminal has ANSI. With
// ANSI, an Editor works on its own copy of the lines: a key changes the copy or the cursor, the
// edit marks the first line it touched, and Draw repaints from that mark. Without ANSI, the text
// is gathered from one prompt after another. On both routes the passed-in lines are overwritten
// only on saving, so an abort or a time-out leaves them as they were.
constexpr int kSave = 26;  // Ctrl-Z

// An all-blank line has no last non-blank, so npos + 1 wraps to 0 and the whole line is erased;
// "ab  " is erased from 2 on. Blanks must go first, since the second loop drops only lines that
// are truly empty. A text of nothing but blanks ends as no lines at all.
void TrimEnd(std::vector<std::string>& lines) {
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
}

// Between keys `lines` holds at least one line, `line` is a valid index into it and `col` lies
// between 0 and that line's length, the end included. `e` is a reference, so the parameters must
// outlive the editor.
struct Editor {
  const TextEditor& e;
  std::vector<std::string> lines;
  int line = 0;      // the cursor
  int col = 0;
  int first = 0;     // the first line the area shows
  int dirtyFrom = 0; // the first line to draw again; -1: none
  int width;
  int rows;

  // Width and rows are cut to what is left of the screen: left 70 with width 72 gives 11 columns.
  // The inner max keeps the upper bound from falling below 1, which std::clamp requires. Starting
  // lines that are too long are cut, not wrapped, and those beyond maxLines are dropped from the
  // copy.
  Editor(const TextEditor& editor, const std::vector<std::string>& text)
      : e(editor), lines(text),
        width(std::clamp(editor.width, 1, std::max(1, 80 - editor.left + 1))),
        rows(std::clamp(editor.rows, 1, std::max(1, kCallerRows - editor.top + 1))) {
    if (lines.empty()) lines.emplace_back();
    for (std::string& l : lines)
      if (static_cast<int>(l.size()) > width) l.resize(width);
    if (static_cast<int>(lines.size()) > std::max(e.maxLines, 1)) lines.resize(std::max(e.maxLines, 1));
  }

  std::string& Current() { return lines[line]; }
  int Length() const { return static_cast<int>(lines[line].size()); }
  bool Room() const { return static_cast<int>(lines.size()) < std::max(e.maxLines, 1); }
  // Keeps the smallest line marked since the last Draw, so a later mark cannot hide an earlier
  // one.
  void Changed(int from) { dirtyFrom = dirtyFrom < 0 ? from : std::min(dirtyFrom, from); }

  void Refuse() { PrintText("", {.beep = true}); }

  // Keeps the cursor's line inside the area.
  void Scroll() {
    if (line < first) {
      first = line;
      Changed(first);
    } else if (line >= first + rows) {
      first = line - rows + 1;
      Changed(first);
    }
  }

  void Draw() {
    Scroll();
    if (dirtyFrom >= 0) {
      for (int r = std::max(dirtyFrom, first); r < first + rows; ++r) {
        std::string text = r < static_cast<int>(lines.size()) ? lines[r] : std::string();
        // Padding with blanks wipes what the row showed before, also on rows past the end of the
        // text.
        text.resize(width, ' ');
        State().suppressMarkup = true;
        PrintText(text, {.fg = e.fg, .bg = e.bg, .row = e.top + r - first, .col = e.left});
      }
      dirtyFrom = -1;
    }
    // On a full line col can equal width, one past the area, so the cursor is shown on the last
    // column.
    PrintText("", {.row = e.top + line - first, .col = e.left + std::min(col, width - 1)});
  }

  // After a line grew past the width: its last word goes to the front of a
  // new line below, and the cursor with it when it was in that word.
  bool Wrap() {
    if (Length() <= width) return true;
    // Gives up before anything is changed, which lets Type restore the line and column by itself.
    if (!Room()) return false;
    std::string moved = WrapOff(Current(), width);
    int kept = Length();
    lines.insert(lines.begin() + line + 1, moved);
    Changed(line);
    // With width 5, "ab cde" and the cursor at 6, "ab " stays (kept is 3), "cde" moves down and
    // the cursor lands at column 3 of the new line.
    if (col > kept) {
      col -= kept;
      ++line;
    }
    return true;
  }

  void Type(char ch) {
    std::string before = Current();
    int beforeCol = col;
    Current().insert(static_cast<std::size_t>(col), 1, ch);
    ++col;
    if (!Wrap()) {
      Current() = before;
      col = beforeCol;
      return Refuse();
    }
    Changed(line);
  }

  bool Enter() {
    if (!Room()) return false;
    std::string rest = Current().substr(static_cast<std::size_t>(col));
    Current().resize(static_cast<std::size_t>(col));
    lines.insert(lines.begin() + line + 1, rest);
    Changed(line);
    ++line;
    col = 0;
    return true;
  }

  // Joins line `at` + 1 onto line `at` when the two fit on one.
  bool Join(int at) {
    if (at + 1 >= static_cast<int>(lines.size())) return false;
    if (static_cast<int>(lines[at].size() + lines[at + 1].size()) > width) return false;
    lines[at] += lines[at + 1];
    lines.erase(lines.begin() + at + 1);
    Changed(at);
    return true;
  }

  void Backspace() {
    if (col > 0) {
      Current().erase(static_cast<std::size_t>(--col), 1);
      Changed(line);
      return;
    }
    if (line == 0) return;
    // Taken before Join lengthens that line: "cd" joined onto "ab" puts the cursor at 2, between
    // the two parts.
    int joinCol = static_cast<int>(lines[line - 1].size());
    if (!Join(line - 1)) return Refuse();
    --line;
    col = joinCol;
  }

  void Delete() {
    if (col < Length()) {
      Current().erase(static_cast<std::size_t>(col), 1);
      Changed(line);
    } else if (!Join(line)) {
      Refuse();
    }
  }

  void Move(int code) {
    int last = static_cast<int>(lines.size()) - 1;
    if (code == kKeyUp && line > 0) --line;
    else if (code == kKeyDown && line < last) ++line;
    else if (code == kKeyLeft) {
      if (col > 0) --col;
      else if (line > 0) col = static_cast<int>(lines[--line].size());
    } else if (code == kKeyRight) {
      if (col < Length()) ++col;
      else if (line < last) { ++line; col = 0; }
    } else if (code == kKeyHome) col = 0;
    else if (code == kKeyEnd) col = Length();
    else if (code == kKeyPageUp) line = std::max(0, line - rows);
    else if (code == kKeyPageDown) line = std::min(last, line + rows);
    // Up, Down and the page keys keep the column, which may lie past the end of a shorter line.
    col = std::min(col, Length());
  }
};

// The plain form: a numbered prompt a line.
bool EditPlain(const TextEditor& e, std::vector<std::string>& lines) {
  DoorState& s = State();
  const int maxLines = std::max(e.maxLines, 1);
  if (s.col > 1) NewLines(1);
  if (maxLines > 1)
    PrintText("Enter your text. /S on a line of its own saves, /A aborts.",
              {.fg = 11, .newline = true});
  std::vector<std::string> text;
  for (;;) {
    std::string prompt = maxLines > 1
        ? (std::to_string(text.size() + 1) + ": ")
        : std::string();
    InputField({.maxLen = std::clamp(e.width, 1, 79), .timeout = e.timeout,
                .prompt = prompt, .promptFg = 14});
    if (s.answerTimedOut) return false;
    // Only the copy used for the comparison is trimmed and upper-cased, so " /s " saves too, while
    // ordinary text is stored as typed. With a single line there are no commands, and "/A" is
    // text.
    std::string command = dropfile::Upper(dropfile::Trim(s.answer));
    if (maxLines > 1 && command == "/A") return false;
    if (maxLines > 1 && command == "/S") break;
    text.push_back(s.answer);
    if (static_cast<int>(text.size()) >= maxLines) break;
  }
  TrimEnd(text);
  lines = std::move(text);
  return true;
}

}  // namespace

std::string WrapOff(std::string& line, int width) {
  if (static_cast<int>(line.size()) <= width) return {};
  std::size_t blank = line.rfind(' ', static_cast<std::size_t>(width));
  std::string moved;
  // A blank at the very start counts as none, since breaking there would leave a line holding just
  // that blank. So "abcdef" at width 5 becomes "abcde" and "f".
  if (blank == std::string::npos || blank == 0) {
    moved = line.substr(static_cast<std::size_t>(width));
    line.resize(static_cast<std::size_t>(width));
  } else {
    moved = line.substr(blank + 1);
    line.resize(blank + 1);
  }
  return moved;
}

bool EditText(const TextEditor& e, std::vector<std::string>& lines) {
  DoorState& s = State();
  if (!s.ansiTerminal) return EditPlain(e, lines);
  Editor editor(e, lines);
  editor.line = static_cast<int>(editor.lines.size()) - 1;
  editor.col = editor.Length();
  editor.Draw();
  for (;;) {
    int code = ReadCallerKey(e.timeout);
    if (code == 0 && s.answerTimedOut) return false;
    if (code == kKeyEscape) return false;
    if (code == kSave || (code == kKeyEnter && e.maxLines <= 1)) {
      TrimEnd(editor.lines);
      lines = std::move(editor.lines);
      return true;
    }
    if (code == kKeyEnter) {
      if (!editor.Enter()) editor.Refuse();
    } else if (code == kKeyBackspace) {
      editor.Backspace();
    } else if (code == kKeyDelete) {
      editor.Delete();
    } else if (code >= 32 && code <= 255) {
      editor.Type(static_cast<char>(code));
    } else if (code > 255) {
      editor.Move(code);
    } else {
      // Other control codes change nothing, so no redraw is needed.
      continue;
    }
    editor.Draw();
  }
}

}  // namespace door
