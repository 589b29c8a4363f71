// The field is a row of places, each fixed (a picture's own characters) or
// open; a blank open place is empty. Typing, Delete and Backspace move the
// open places' characters along among themselves, so a picture's fixed
// characters never move. On ANSI the whole field is drawn again after each
// key (it is at most a line); a plain terminal gets what changed at the end
// of the entry, erased with backspaces and typed again.
#include "door/edit_field.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "door/caller_key.h"
#include "door/display.h"
#include "door/door.h"
#include "door/input.h"

namespace door {
namespace {

bool IsPictureSlot(char ch) { return ch == '#' || ch == 'A' || ch == '!' || ch == 'X'; }

struct Places {
  const Field& field;
  std::string text;         // one character a place, blank: empty
  std::vector<bool> open;   // the places that take a character

  explicit Places(const Field& f) : field(f) {
    if (f.picture.empty()) {
      text.assign(static_cast<std::size_t>(std::max(f.width, 1)), ' ');
      open.assign(text.size(), true);
    } else {
      text = f.picture;
      for (char& ch : text) {
        open.push_back(IsPictureSlot(ch));
        if (open.back()) ch = ' ';
      }
    }
  }

  std::size_t size() const { return text.size(); }

  // The first open place at or after `at` (size() when none), and the last
  // one before `at` (npos when none).
  std::size_t NextOpen(std::size_t at) const {
    while (at < size() && !open[at]) ++at;
    return at;
  }
  std::size_t PreviousOpen(std::size_t at) const {
    while (at > 0) {
      if (open[--at]) return at;
    }
    return std::string::npos;
  }
  // Just after the last filled open place (the first open place when none).
  std::size_t End() const {
    for (std::size_t at = size(); at > 0; --at)
      if (open[at - 1] && text[at - 1] != ' ') return NextOpen(at);
    return NextOpen(0);
  }
  bool Filled(std::size_t at) const { return open[at] && text[at] != ' '; }

  // Moves the open places' characters from `at` on one place left.
  void PullLeft(std::size_t at) {
    std::size_t to = at;
    for (std::size_t from = NextOpen(at + 1); from < size(); from = NextOpen(from + 1)) {
      text[to] = text[from];
      to = from;
    }
    if (to < size()) text[to] = ' ';
  }
  // Moves them one place right to make room at `at`; false when the last
  // open place is full.
  bool PushRight(std::size_t at) {
    std::size_t last = PreviousOpen(size());
    if (last == std::string::npos || text[last] != ' ') return false;
    for (std::size_t to = last; to != std::string::npos && to > at;) {
      std::size_t from = PreviousOpen(to);
      if (from == std::string::npos || from < at) break;
      text[to] = text[from];
      to = from;
    }
    return true;
  }

  // Up to the last place filled, the fixed characters before it included;
  // a picture filled to its last place whole.
  std::string Answer() const {
    std::size_t last = PreviousOpen(size());
    if (last != std::string::npos && Filled(last)) return text;
    for (std::size_t at = size(); at > 0; --at)
      if (Filled(at - 1)) return text.substr(0, at);
    return {};
  }

  // What a plain terminal shows: up to the end, and the fixed characters
  // that follow it.
  std::string Shown() const {
    std::size_t end = End();
    return text.substr(0, end);
  }
};

char Accepts(const Field& field, char picture, char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c < 32) return 0;
  bool upper = field.upperCase || picture == '!';
  if (field.picture.empty()) {
    if (field.digitsOnly && !std::isdigit(c)) return 0;
  } else if (picture == '#') {
    if (!std::isdigit(c)) return 0;
  } else if (picture == 'A') {
    if (!std::isalpha(c)) return 0;
  } else if (!IsPictureSlot(picture)) {
    return 0;
  }
  return upper ? static_cast<char>(std::toupper(c)) : ch;
}

struct Editor {
  const Field& field;
  Places places;
  std::size_t cursor = 0;
  bool insert;
  bool ansi;
  int row, col;
  std::string shown;  // plain: what the caller's screen shows of the field

  explicit Editor(const Field& f)
      : field(f), places(f), insert(f.insert), ansi(State().ansiTerminal),
        row(f.row > 0 ? f.row : State().row), col(f.col > 0 ? f.col : State().col) {
    places.text = FieldTextOf(f, f.initial);
    cursor = places.End();  // past the last place when all are filled
  }

  void Draw() {
    DoorState& s = State();
    if (ansi) {
      s.suppressMarkup = true;
      PrintText(places.text, {.fg = field.fg, .bg = field.bg, .row = row, .col = col});
      PrintText("", {.row = row, .col = col + static_cast<int>(cursor)});
      return;
    }
    std::string now = places.Shown();
    std::size_t same = 0;
    while (same < now.size() && same < shown.size() && now[same] == shown[same]) ++same;
    EraseBack(shown.size() - same);
    if (same < now.size()) {
      s.suppressMarkup = true;
      PrintText(now.substr(same), {.fg = 15});
    }
    shown = now;
  }

  // Takes back the last `count` characters a plain terminal shows.
  void EraseBack(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) EraseBeforeCursor();
  }

  void Type(char ch) {
    std::size_t at = places.NextOpen(cursor);
    if (!ansi) at = places.End();
    if (at >= places.size()) return Refuse();
    char fits = Accepts(field, field.picture.empty() ? 'X' : field.picture[at], ch);
    if (fits == 0) return Refuse();
    if (insert && places.Filled(at) && !places.PushRight(at)) return Refuse();
    places.text[at] = fits;
    std::size_t next = places.NextOpen(at + 1);
    cursor = next < places.size() ? next : at;
    if (next >= places.size() && ansi) cursor = places.size();  // past the last
  }

  void Refuse() { PrintText("", {.beep = true}); }

  void Backspace() {
    std::size_t from = ansi ? std::min(cursor, places.size()) : places.End();
    std::size_t at = places.PreviousOpen(from);
    if (at == std::string::npos) return;
    places.PullLeft(at);
    cursor = at;
  }

  void Delete() {
    if (cursor < places.size() && places.open[cursor]) places.PullLeft(cursor);
  }

  void Move(int code) {
    std::size_t end = places.End();
    if (code == kKeyLeft) {
      std::size_t at = places.PreviousOpen(cursor);
      if (at != std::string::npos) cursor = at;
    } else if (code == kKeyRight) {
      if (cursor < end) cursor = places.NextOpen(cursor + 1);
      if (cursor > end) cursor = end;
    } else if (code == kKeyHome) {
      cursor = places.NextOpen(0);
    } else if (code == kKeyEnd) {
      cursor = end;
    }
    if (cursor >= places.size()) {
      // Past the last place only when it is full: there is nowhere to type.
      std::size_t last = places.PreviousOpen(places.size());
      cursor = (last != std::string::npos && !places.Filled(last)) ? last : places.size();
    }
  }
};

bool EndsField(const Field& field, int code) {
  return field.moveKeysEnd && (code == kKeyUp || code == kKeyDown || code == kKeyTab);
}

}  // namespace

char FieldAccepts(const Field& field, std::size_t at, char ch) {
  if (field.picture.empty())
    return at < static_cast<std::size_t>(std::max(field.width, 1)) ? Accepts(field, 'X', ch) : 0;
  return at < field.picture.size() ? Accepts(field, field.picture[at], ch) : 0;
}

std::string FieldTextOf(const Field& field, std::string_view initial) {
  Places places(field);
  if (field.picture.empty()) {
    for (std::size_t i = 0; i < initial.size() && i < places.size(); ++i) {
      char fits = Accepts(field, 'X', initial[i]);
      places.text[i] = fits != 0 ? fits : ' ';
    }
    return places.text;
  }
  // A value written with the picture's fixed characters goes place for
  // place; any other value fills the open places in order.
  bool asPicture = initial.size() == places.size();
  for (std::size_t i = 0; asPicture && i < initial.size(); ++i)
    asPicture = places.open[i] || initial[i] == field.picture[i];
  std::size_t at = places.NextOpen(0);
  for (std::size_t i = 0; i < initial.size() && at < places.size(); ++i) {
    if (asPicture && !places.open[i]) continue;
    char fits = Accepts(field, field.picture[at], initial[i]);
    if (fits == 0) continue;
    places.text[at] = fits;
    at = places.NextOpen(at + 1);
  }
  return places.text;
}

int EditField(const Field& field) {
  DoorState& s = State();
  Editor editor(field);
  if (!editor.ansi && s.col != editor.col && field.col > 0) PrintText("", {.col = editor.col});
  editor.Draw();
  for (;;) {
    int code = ReadCallerKey(field.timeout);
    if (code == 0 && s.answerTimedOut) {
      s.answer = "-1";
      return 0;
    }
    if (code == kKeyEnter || EndsField(field, code)) {
      s.answer = editor.places.Answer();
      if (!editor.ansi && code == kKeyEnter) NewLines(1);
      return code;
    }
    if (code == kKeyEscape) {
      Places initial(field);
      initial.text = FieldTextOf(field, field.initial);
      s.answer = initial.Answer();
      if (!editor.ansi) NewLines(1);
      return code;
    }
    if (code == kKeyBackspace) {
      editor.Backspace();
    } else if (code == kKeyDelete && editor.ansi) {
      editor.Delete();
    } else if (code == kKeyInsert) {
      editor.insert = !editor.insert;
    } else if (editor.ansi && (code == kKeyLeft || code == kKeyRight ||
                               code == kKeyHome || code == kKeyEnd)) {
      editor.Move(code);
    } else if (code >= 32 && code <= 255) {
      editor.Type(static_cast<char>(code));
    } else {
      continue;
    }
    editor.Draw();
  }
}

}  // namespace door
