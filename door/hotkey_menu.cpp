// The menu file is shown by the framework's file display, so an ANSI menu
// reaches the caller byte for byte and a plain one in pages; the keys are
// read one at a time by ReadCallerKey.
#include "door/hotkey_menu.h"

#include <cctype>

#include "door/caller_key.h"
#include "door/display.h"
#include "door/door.h"
#include "door/file_display.h"
#include "dropfile/number.h"
#include "platform/files.h"
#include "platform/text_lines.h"

namespace door {
namespace {

// A dot counts only after the last slash, so "menus.old/MAIN" has no ending, while
// "menus/MAIN.ANS" has one.
bool HasEnding(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  std::size_t dot = path.rfind('.');
  return dot != std::string_view::npos &&
         (slash == std::string_view::npos || dot > slash);
}

std::string FirstThatExists(std::initializer_list<std::string> paths) {
  for (const std::string& path : paths)
    if (platform::FileExists(path)) return path;
  return {};
}

std::string KeysOfMenu(const HotKeyMenu& menu) {
  // Keys given by the menu win over the brackets in its file. They are upper-cased because they
  // are compared with an upper-case letter; the cast keeps toupper defined for characters above
  // 127.
  if (!menu.keys.empty()) {
    std::string keys;
    for (char ch : menu.keys)
      keys += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return keys;
  }
  // The plain form is read even when the caller was shown the ANSI one. A menu with only a .ANS
  // file therefore yields no keys here and takes any key but a blank.
  std::string plain = MenuFileFor(menu, false);
  if (plain.empty()) return {};
  try {
    return MenuKeysIn(platform::ReadFile(plain));
  } catch (const platform::FileError&) {
    return {};
  }
}

// The content decides, not the ending, so a plain file and an unreadable one both get no extra
// line after them.
bool IsAnsiFile(const std::string& path) {
  try {
    return IsAnsiScreen(platform::SplitLines(platform::ReadFile(path)));
  } catch (const platform::FileError&) {
    return false;
  }
}

}  // namespace

std::string MenuFileFor(const HotKeyMenu& menu, bool ansi) {
  std::string file = dropfile::Trim(menu.file);
  if (file.empty()) return {};
  // A path with its own ending is taken or refused as it stands; no other ending is tried.
  if (HasEnding(file)) return platform::FileExists(file) ? file : std::string();
  if (ansi) {
    std::string found = FirstThatExists({file + ".ANS"});
    if (!found.empty()) return found;
  }
  // An ANSI caller comes here too when the .ANS file is absent. The order matters: .ASC wins when
  // both exist.
  return FirstThatExists({file + ".ASC", file + ".TXT"});
}

std::string MenuKeysIn(std::string_view text) {
  std::string keys;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      // Skips to the byte from 0x40 to 0x7e that closes the sequence. In "\x1b[1;33m[X]" that is
      // the "m" at index 6, and the loop's own step then lands on the "[" of "[X]". An unfinished
      // sequence runs to the end of the text and ends the loop.
      std::size_t end = i + 2;
      while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7e)) ++end;
      i = end;
      continue;
    }
    // A key needs three characters, so nothing further can match; "cut [Z" stops here at its
    // bracket.
    if (i + 2 >= text.size()) break;
    bool open = text[i] == '[' || text[i] == '(';
    char close = text[i] == '[' ? ']' : ')';
    auto key = static_cast<unsigned char>(text[i + 1]);
    // The third character must close the same kind of bracket, which rules out "[AB]" and "[A)".
    // The comparison with a blank rules out "[ ]" and control characters.
    if (open && key > ' ' && text[i + 2] == close) {
      char upper = static_cast<char>(std::toupper(key));
      if (keys.find(upper) == std::string::npos) keys += upper;
      i += 2;
    }
  }
  return keys;
}

char ShowHotKeyMenu(const HotKeyMenu& menu) {
  DoorState& s = State();
  std::string file = MenuFileFor(menu, s.ansiTerminal);
  if (menu.clearFirst) ClearScreen(0);
  if (file.empty()) {
    ShowTextFile(dropfile::Trim(menu.file) + (s.ansiTerminal ? ".ANS" : ".ASC"),
                 false, false);
  } else {
    ShowTextFile(file, false, false);
    // An ANSI screen leaves the cursor at the end of its last line.
    if (IsAnsiFile(file)) NewLines(1);
  }
  const std::string keys = KeysOfMenu(menu);
  PrintText(menu.prompt, {.fg = menu.promptFg, .row = menu.promptRow,
                          .col = menu.promptCol, .markup = true});
  for (;;) {
    int code = ReadCallerKey(menu.timeout);
    // A zero code ends the menu only together with answerTimedOut; otherwise it goes through the
    // letter test like other codes.
    if (code == 0 && s.answerTimedOut) {
      s.answer = "-1";
      NewLines(1);
      return 0;
    }
    char letter = KeyLetter(code);
    bool offered = keys.empty() ? letter > ' ' : keys.find(letter) != std::string::npos;
    if (letter != 0 && letter != ' ' && offered) {
      s.answer = std::string(1, letter);
      // Set just before the echo, so that the key is printed as typed and not read as part of a
      // colour mark.
      s.suppressMarkup = true;
      PrintText(s.answer, {.fg = 14, .newline = true});
      return letter;
    }
    PrintText("", {.beep = true});
  }
}

}  // namespace door
