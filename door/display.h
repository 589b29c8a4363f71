// Everything the caller sees goes through here: text at the tracked cursor in
// its colours and marks, mirrored on the local console and sent on the line;
// line breaks with the row bookkeeping; the screen clear; terminal detection.
#pragma once

#include <string>
#include <string_view>

#include "door/markup.h"

namespace door {

// The ten parameters of PrintText besides the text.
struct Print {
  int fg = 15;
  int bg = 0;
  bool blink = false;
  bool beep = false;     // a BEL follows the text on the line
  int row = 0;           // 0: the current row
  int col = 0;           // 0: the current column
  bool newline = false;  // one line break after the text
  bool centre = false;   // centre the visible text (overrides col)
  int caseMode = 0;      // 1 upper-case, -1 lower-case the text
  bool markup = false;   // interpret the colour marks
};

// Prints `text`. With caseMode 1 or -1 the caller's variable is changed too.
void PrintText(std::string& text, const Print& p);
void PrintText(std::string_view text, const Print& p);

// `count` line breaks on both screens; the row never passes 23.
void NewLines(int count);

// Clears both screens to background `bg` (reduced to 0-7 and written back)
// and homes the cursor.
void ClearScreen(int& bg);
inline void ClearScreen(int&& bg) {
  int value = bg;
  ClearScreen(value);
}

// The attribute pair for the door's colour rule.
AnsiPair AnsiColour(int fg, int bg);

// Sends `bytes` to the caller: gathered by the serial driver with all the
// door says until it next waits (WaitForAnything) or lends the line or the
// console (transfer.h), and written then.
void SendToCaller(std::string_view bytes);

// Asks the caller's terminal for its cursor position; an answer means ANSI.
// A terminal that answered the first request is then asked whether it reads
// UTF-8 (one that answered only the second is CP437): one character of
// two UTF-8 bytes is written at column 1 and the position asked again; a
// terminal that moved one column reads UTF-8, one that moved two (a byte a
// column) or did not answer reads CP437. The character is erased again. A
// silent or plain terminal is CP437. DOOR_UTF8 settles it without asking,
// and DOOR_ANSI settles ANSI without asking anything.
void DetectTerminal();

// The environment variable that settles the caller's character set without
// asking the terminal: "1" UTF-8, "0" CP437; unset or any other value asks.
inline constexpr std::string_view kUtf8Variable = "DOOR_UTF8";

// 1 or 0 when kUtf8Variable settles the character set (or, without it, the
// drop file names it: DoorState::dropFileUtf8), -1 when neither does.
int ForcedUtf8();

// The environment variable that settles ANSI without asking the terminal,
// for a node whose callers' terminals never answer the cursor-position
// request: "1" ANSI, "0" plain text; unset or any other value asks.
inline constexpr std::string_view kAnsiVariable = "DOOR_ANSI";

// 1 or 0 when kAnsiVariable settles ANSI, -1 when it does not.
int ForcedAnsi();

// Sets the caller's character set: DoorState.utf8Terminal and the line's
// translation both ways.
void SetCallerUtf8(bool utf8);

}  // namespace door
