// Only the two lines that change are drawn again when the bar moves, so a
// move costs the line a few dozen bytes.
#include "door/light_bar.h"

#include <algorithm>
#include <cctype>

#include "door/boxit.h"
#include "door/caller_key.h"
#include "door/display.h"
#include "door/door.h"

namespace door {
namespace {

// A given width is used as it is. Otherwise it is the longest item plus a blank on each side:
// items of 4 and 6 characters give 8.
int InnerWidth(const LightBar& bar) {
  if (bar.width > 0) return bar.width;
  std::size_t longest = 0;
  for (const std::string& item : bar.items) longest = std::max(longest, item.size());
  return static_cast<int>(longest) + 2;
}

void DrawItem(const LightBar& bar, int index, bool chosen) {
  int width = InnerWidth(bar);
  std::string text = " " + bar.items[index];
  // Pads or cuts to the inner width, so the bar's colour fills the whole line and a long item
  // stays off the right border. With width 8, "Play" becomes " Play" and three blanks.
  text.resize(width, ' ');
  State().suppressMarkup = true;
  PrintText(text, {.fg = chosen ? bar.barFg : bar.itemFg,
                   .bg = chosen ? bar.barBg : bar.itemBg,
                   .row = bar.top + 1 + index,
                   .col = bar.left + 1});
}

// The line whose hot key is `letter`; -1 when none has it.
int ItemOfKey(const LightBar& bar, char letter) {
  // The first of several items with the same hot key wins. Zero is kept out because LightBarHotKey
  // returns it for an item without a letter or digit, which would otherwise match.
  for (std::size_t i = 0; i < bar.items.size(); ++i)
    if (letter != 0 && LightBarHotKey(bar.items[i]) == letter) return static_cast<int>(i);
  return -1;
}

// The answer depends on the form shown: the hot key for the light bar, the number counted from 1
// for the plain list. The returned index counts from 0 in both.
int Chosen(const LightBar& bar, int index, bool ansi) {
  State().answer = ansi ? std::string(1, LightBarHotKey(bar.items[index]))
                        : std::to_string(index + 1);
  return index;
}

int Refused() {
  State().answer = "-1";
  return -1;
}

// The plain form: a numbered list and one key, a number or a hot key.
int PlainMenu(const LightBar& bar) {
  // Starts the list on a fresh line, without adding an empty one when the cursor is already in the
  // first column.
  if (State().col > 1) NewLines(1);
  if (!bar.title.empty()) PrintText(bar.title, {.fg = bar.borderFg, .newline = true});
  for (std::size_t i = 0; i < bar.items.size(); ++i) {
    State().suppressMarkup = true;
    PrintText(std::to_string(i + 1) + ") " + bar.items[i], {.fg = 15, .newline = true});
  }
  PrintText("Your choice: ", {.fg = 15});
  for (;;) {
    int code = ReadCallerKey(bar.timeout);
    if (code == 0 || code == kKeyEscape) {
      NewLines(1);
      return Refused();
    }
    char letter = KeyLetter(code);
    // One key can name only items 1 to 9; a tenth is reached by its hot key alone.
    int index = letter >= '1' && letter <= '9' ? letter - '1' : -1;
    // A digit past the end of the list may still be a hot key. With three items "7" gives index 6,
    // is dropped here, and then matches an item such as "7 Wonders".
    if (index >= static_cast<int>(bar.items.size())) index = -1;
    if (index < 0) index = ItemOfKey(bar, letter);
    if (index >= 0) {
      PrintText(std::string(1, letter), {.fg = 14, .newline = true});
      return Chosen(bar, index, false);
    }
    PrintText("", {.beep = true});
  }
}

}  // namespace

// The first letter or digit counts, upper-cased, so "(q)uit" gives 'Q' and "--" gives 0.
char LightBarHotKey(const std::string& item) {
  for (char ch : item)
    if (std::isalnum(static_cast<unsigned char>(ch)))
      return static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return 0;
}

int LightBarMenu(const LightBar& bar) {
  DoorState& s = State();
  // Must come before the clamp below, whose upper bound would be -1 for an empty list.
  if (bar.items.empty()) return Refused();
  if (!s.ansiTerminal) return PlainMenu(bar);
  const int count = static_cast<int>(bar.items.size());
  const int width = InnerWidth(bar);
  // The border lies one cell outside the items. With top 5, left 10, three items and width 8, the
  // items fill rows 6 to 8 and columns 11 to 18, and the box ends at row 9, column 19.
  BoxIt({.top = bar.top, .left = bar.left, .bottom = bar.top + count + 1,
         .right = bar.left + width + 1, .style = bar.style,
         .borderFg = bar.borderFg, .borderBg = bar.borderBg,
         .fillFg = bar.itemFg, .fillBg = bar.itemBg, .titleFg = bar.borderFg,
         .titleBg = bar.borderBg},
        bar.title);
  // A start outside the list is moved to the nearest item.
  int current = std::clamp(bar.start, 0, count - 1);
  for (int i = 0; i < count; ++i) DrawItem(bar, i, i == current);
  for (;;) {
    // Drawing an item leaves the cursor behind its text, so it is put back at the start of the
    // chosen line before each wait.
    PrintText("", {.row = bar.top + 1 + current, .col = bar.left + 1});
    int code = ReadCallerKey(bar.timeout);
    if (code == 0 || code == kKeyEscape) return Refused();
    if (code == kKeyEnter) return Chosen(bar, current, true);
    int next = current;
    // The arrows wrap round: up from the first item goes to the last, and down from the last to
    // the first.
    if (code == kKeyUp) next = current == 0 ? count - 1 : current - 1;
    else if (code == kKeyDown) next = current == count - 1 ? 0 : current + 1;
    else if (code == kKeyHome || code == kKeyPageUp) next = 0;
    else if (code == kKeyEnd || code == kKeyPageDown) next = count - 1;
    else if (int index = ItemOfKey(bar, KeyLetter(code)); index >= 0) {
      // A hot key chooses at once, with the bar moved there first. The plain drawing must come
      // before the highlighted one: when the key names the current item, both draw the same line
      // and the last one stays.
      DrawItem(bar, current, false);
      DrawItem(bar, index, true);
      return Chosen(bar, index, true);
    } else {
      PrintText("", {.beep = true});
    }
    // Nothing is sent when the bar stays put, as with Home on the first item, an arrow in a list
    // of one, or a refused key.
    if (next != current) {
      DrawItem(bar, current, false);
      DrawItem(bar, next, true);
      current = next;
    }
  }
}

}  // namespace door
