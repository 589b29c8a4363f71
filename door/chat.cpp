// Chat runs its own InputField inside the one that was waiting when the
// sysop pressed the key, so the call's limits and the carrier watch go on.
// The shell hands the terminal back in its normal mode while it runs.
#include "door/chat.h"

#include <string>

#include "door/display.h"
#include "door/door.h"
#include "door/input.h"
#include "door/prompts.h"
#include "door/scrsave.h"
#include "door/status_line.h"
#include "door/timing.h"
#include "door/transfer.h"

namespace door {
namespace {

constexpr std::uint8_t kDark = platform::MakeAttr(7, 0);

// What the caller was looking at, and where the door was in it.
struct Interrupted {
  SavedScreen screen;
  int row;
  int col;
  std::string answer;
};

Interrupted Save() {
  const DoorState& s = State();
  Interrupted saved{{}, s.row, s.col, s.answer};
  ScreenSave(saved.screen, 0, true);
  return saved;
}

void Restore(const Interrupted& saved) {
  ReplayScreen(saved.screen);
  PrintText("", {.row = saved.row, .col = saved.col});
  State().answer = saved.answer;
}

std::string HourMinute() { return CurrentTimeText().substr(0, 5); }

// Lines typed by both sides until the sysop's Escape ends the field.
void ChatLines() {
  Door& d = Current();
  DoorState& s = d.state;
  s.answer.clear();
  while (s.answer != "\x1b") {
    d.console.MoveCursor(s.row, s.col);
    InputField({.echoFg = 10,
                .echoBg = 0,
                .prompt = "",
                .promptFg = 11,
                .promptBg = 0});
  }
  s.answer.clear();
}

// The chat's minutes go back to the caller, so chatting costs no time.
void CreditChat(std::int64_t startMinuteMs) {
  State().sysopTimeAdjust -= MinutesSince(startMinuteMs);
  UpdateStatus();
}

// The console shows a chat even when the sysop had switched it off; off
// again afterwards, it is left blank.
void SwitchLocalScreen(bool on) {
  Door& d = Current();
  d.state.localScreen = on;
  if (!on) d.console.ClearRows(1, platform::kScreenRows, kDark);
  d.console.SetCursorVisible(on);
}

// The whole console is the shell's while it runs, in its normal mode.
void RunShell() {
  Door& d = Current();
  d.console.ClearRows(1, platform::kScreenRows, kDark);
  d.console.MoveCursor(1, 1);
  RunOnConsole({.line = "", .directory = "", .interactive = true});
  d.console.ClearRows(1, platform::kScreenRows, kDark);
}

}  // namespace

void SysopChat() {
  DoorState& s = State();
  if (s.inChat) return;
  bool localScreen = s.localScreen;
  SwitchLocalScreen(true);
  Interrupted saved = Save();
  ClearScreen(0);
  PrintText("Sysop CHAT active at " + HourMinute(),
            {.fg = 15, .newline = true});
  const std::int64_t startMinute = NowMinuteStartMs();
  s.inChat = true;
  s.row = 3;
  s.col = 1;
  ChatLines();
  NewLines(2);
  PrintText("Sysop CHAT ended at " + HourMinute(), {.fg = 15, .newline = true});
  CreditChat(startMinute);
  s.inChat = false;
  SwitchLocalScreen(localScreen);
  PressEnter();
  Restore(saved);
}

void SysopShell() {
  Interrupted saved = Save();
  NewLines(1);
  PrintText("Sysop has exited to DOS ...", {.fg = 12, .newline = true});
  NewLines(1);
  RunShell();
  NoteActivity();
  ClearScreen(0);
  NewLines(2);
  PrintText("I'm back. Thanks for waiting!",
            {.fg = 11, .newline = true, .centre = true});
  PressEnter();
  Restore(saved);
}

}  // namespace door
