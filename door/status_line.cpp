// Rows 24-25 of the console: who is on, how long, and how much time is left.
#include "door/status_line.h"

#include <cstdio>
#include <string>

#include "door/door.h"
#include "door/timing.h"
#include "dropfile/number.h"

namespace door {
namespace {

constexpr std::uint8_t kBar = platform::MakeAttr(0, 7);
constexpr std::uint8_t kNode = platform::MakeAttr(14, 4);
constexpr std::uint8_t kFlag = platform::MakeAttr(0, 7, true);

// The time in the door runs on the monotonic clock; only the minutes before
// it (the logon time the BBS gave) come from the wall clock.
void RecomputeCounters(DoorState& s) {
  s.minutesInDoor = MinutesInDoor();
  s.currentMinute = s.doorStartMinute + s.minutesInDoor;
  s.timeOnMinutes = s.currentMinute - s.logonMinute;
  if (s.timeOnMinutes < 0) s.timeOnMinutes += 1440;
  int left = s.timeLimit - s.sysopTimeAdjust - s.minutesInDoor -
             s.purchaseTimeAdjust;
  s.minutesLeft = left <= 0 ? 0 : left;
}

// A minutes count right-aligned in 3 positions from column 71, or in 4 from
// column 70 when it needs them.
void PutMinutes(LocalConsole& console, int row, int minutes) {
  char text[16];
  if (minutes > 999) {
    std::snprintf(text, sizeof text, "%4d", minutes);
    console.PutText(row, 70, text, kBar);
  } else {
    std::snprintf(text, sizeof text, "%3d", minutes);
    console.PutText(row, 71, text, kBar);
  }
}

bool IsPcboardKind(dropfile::DropFileKind kind) {
  return kind == dropfile::DropFileKind::PcboardSys ||
         kind == dropfile::DropFileKind::UsersSys;
}

void DrawTopRow(Door& d) {
  DoorState& s = d.state;
  std::string node = std::to_string(s.node);
  if (s.node < 10) node += ' ';
  d.console.PutText(24, 1, node, kNode);
  std::string who = "(" + s.baudText +
                    (!s.localMode && s.errorCorrecting ? "E" : "") + ") " +
                    d.caller.userFullName;
  d.console.PutText(24, 3, who, kBar);
  std::string title = s.programTitle + s.programVersion;
  int col = (79 - static_cast<int>(title.size())) / 2;
  int cursor = 3 + static_cast<int>(who.size());
  if (cursor > col) col = cursor + 2;
  d.console.PutText(24, col, title, kBar);
  PutMinutes(d.console, 24, s.timeOnMinutes);
  if (IsPcboardKind(s.dropFileKind))
    d.console.PutText(24, 74, d.caller.sysopNextFlag, kFlag);
  d.console.PutText(24, 75, d.caller.logonTime, kBar);
}

void DrawBottomRow(Door& d) {
  DoorState& s = d.state;
  const dropfile::CallerRecord& c = d.caller;
  d.console.PutText(25, 1, s.ansiTerminal ? "G" : "A", kBar);
  d.console.PutText(25, 3, "(" + c.lastCallDate + ")  ", kBar);
  // Sec(entry level)=current level, so the sysop sees what the keys changed.
  d.console.PutText(25, 15,
                    "Sec(" + dropfile::NumberText(d.entrySecurityLevel) +
                        ")=" + dropfile::NumberText(c.securityLevel),
                    kBar);
  std::string times = "Times On=" + TimesOnText(c.timesOn) + "  Up:Dn=" +
                      dropfile::NumberText(c.uploads) + ":" +
                      dropfile::NumberText(c.downloads);
  d.console.PutText(25, 27, times, kBar);
  d.console.PutText(25, 60, "HOME=Help", kBar);
  PutMinutes(d.console, 25, s.minutesLeft);
  d.console.PutText(25, 75, CurrentTimeText().substr(0, 5), kBar);
}

}  // namespace

std::string TimesOnText(int timesOn) {
  if (timesOn < 10 && timesOn >= 0) return " " + std::to_string(timesOn) + " ";
  std::string digits = std::to_string(timesOn);
  if (timesOn < 1000) return digits;
  return digits.substr(0, digits.size() - 3) + "," +
         digits.substr(digits.size() - 3);
}

void UpdateStatus() {
  Door& d = Current();
  DoorState& s = d.state;
  RecomputeCounters(s);
  if (!s.localScreen) return;
  s.helpLineShown = false;  // the status line replaces the help line
  LocalConsole::Hold hold(d.console);
  d.console.ClearRows(24, 25, kBar);
  DrawTopRow(d);
  DrawBottomRow(d);
  d.console.SetColour(15, 0);
  d.console.MoveCursor(s.row, s.col);
}

}  // namespace door
