// The sysop key table: one small action per key, looked up by key code.
// Escape, which ends a chat, is handled by the input loop itself, since it
// must end the chat's field rather than act here.
#include "door/sysop_keys.h"

#include <algorithm>
#include <string>

#include "door/chat.h"
#include "door/door_core.h"
#include "door/help_line.h"
#include "platform/keys.h"

namespace door {
namespace {

using platform::ExtendedKey;

constexpr int F(int n) { return ExtendedKey(platform::kScanF1 + n - 1); }

void AdjustTime(int minutes) {
  State().sysopTimeAdjust += minutes;
  UpdateStatus();
}

void AdjustLevel(int step) {
  std::int32_t& level = Caller().securityLevel;
  level = std::max(level + step, std::min(level, 0));  // Left stops at 0
  UpdateStatus();
}

// A toggle shows the help line at once, so the sysop sees the new value.
void Toggle(bool& flag) {
  flag = !flag;
  State().helpLineShown = false;
  ShowHelpLine();
}

// The PCBoard flag for what happens after the door; a second press clears it.
void NextFlag(char letter) {
  DoorState& s = State();
  using dropfile::DropFileKind;
  if (s.dropFileKind != DropFileKind::PcboardSys &&
      s.dropFileKind != DropFileKind::UsersSys)
    return;
  std::string& flag = Caller().sysopNextFlag;
  flag = flag == std::string(1, letter) ? " " : std::string(1, letter);
  if (s.localScreen) UpdateStatus();
}

struct SysopKey {
  int code;
  void (*action)();
};

constexpr SysopKey kKeys[] = {
    {ExtendedKey(platform::kScanUp), [] { AdjustTime(-5); }},
    {ExtendedKey(platform::kScanDown), [] { AdjustTime(5); }},
    {ExtendedKey(platform::kScanRight), [] { AdjustLevel(1); }},
    {ExtendedKey(platform::kScanLeft), [] { AdjustLevel(-1); }},
    {ExtendedKey(platform::kScanHome), [] { ShowHelpLine(); }},
    {F(3), [] { Toggle(State().printerToggle); }},
    {F(4), [] { Toggle(State().pageBell); }},
    {F(5), [] { SysopShell(); }},
    {F(7), [] { Toggle(State().callerAlarm); }},
    {F(8), [] { DoorExit("Y"); }},
    {F(9), [] { ToggleLocalDisplay(); }},
    {F(10), [] { SysopChat(); }},
    {ExtendedKey(platform::kScanAltX), [] { NextFlag('X'); }},
    {ExtendedKey(platform::kScanAltN), [] { NextFlag('N'); }},
};

}  // namespace

void HandleSysopKey(int code) {
  for (const SysopKey& key : kKeys) {
    if (key.code == code) {
      key.action();
      return;
    }
  }
}

void ToggleLocalDisplay() {
  Door& d = Current();
  DoorState& s = d.state;
  LocalConsole::Hold hold(d.console);
  s.localScreen = !s.localScreen;
  if (!s.localScreen) {
    d.console.ClearRows(1, platform::kScreenRows, platform::MakeAttr(7, 0));
    d.console.SetCursorVisible(false);
    return;
  }
  d.console.ClearRows(24, 25, platform::MakeAttr(0, 7));
  d.console.MoveCursor(1, 1);
  d.console.SetCursorVisible(true);
  UpdateStatus();
}

}  // namespace door
