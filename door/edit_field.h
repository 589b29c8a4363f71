// One line of entry with full editing: the cursor keys, Home and End, insert
// and overwrite, Delete and Backspace, an initial value, and a mask that
// takes only what fits (digits, letters, upper case) or a picture with fixed
// characters in place, such as a date "##/##/####" or a telephone number
// "(###) ###-####". A caller without ANSI edits at the end of the entry only.
#pragma once

#include <string>
#include <string_view>

namespace door {

// The parameters of EditField.
//
// A picture holds one character per place: "#" a digit, "A" a letter, "!"
// any character made upper case, "X" any character; every other character
// is fixed and shown as it is (the cursor steps over it). Without a
// picture the field takes up to `width` characters, only digits with
// `digitsOnly`; `upperCase` upper-cases what is typed either way.
struct Field {
  int row = 0;  // where the field starts; 0: the tracked cursor
  int col = 0;
  int width = 20;           // without a picture; a picture is its own width
  std::string picture{};
  bool digitsOnly = false; // without a picture: only digits
  bool upperCase = false;  // what is typed becomes upper case
  std::string initial{};    // shown and edited; in a picture, its places in order
  int fg = 15;              // the field's colours (ANSI)
  int bg = 1;
  bool insert = true;       // starts in insert mode; Insert switches
  bool moveKeysEnd = false; // Up, Down and Tab end the field (for forms)
  int timeout = 0;          // seconds; 0: none
};

// Whether `ch` may stand at place `at` of the field (a fixed place takes
// nothing), and what it becomes there (upper case); 0 when it may not.
char FieldAccepts(const Field& field, std::size_t at, char ch);

// The field's text for `initial`: the picture with the initial value's
// characters in its places as far as they fit, or the value cut to the width.
std::string FieldTextOf(const Field& field, std::string_view initial);

// Lets the caller edit the field and returns the key that ended it: Enter,
// Escape (the answer is then the initial value again), with `moveKeysEnd`
// Up, Down or Tab, or 0 on the time-out (the answer "-1"). The text is left
// in DoorState::answer up to the last place filled (a picture's fixed
// characters before it included; a picture filled to its end whole); a field
// left empty answers "".
int EditField(const Field& field);

}  // namespace door
