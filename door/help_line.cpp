// The help rows are direct cell writes like the status line; the arrow
// glyphs are the PC's characters 24-27, which the console renders as arrows.
#include "door/help_line.h"

#include <string>

#include "door/door.h"
#include "door/status_line.h"

namespace door {
namespace {

constexpr std::uint8_t kBar = platform::MakeAttr(0, 7);
constexpr std::uint8_t kNode = platform::MakeAttr(14, 4);
constexpr char kUp = 24, kDown = 25, kRight = 26, kLeft = 27;

// PCBoard has the sysop's next-action flags; the other kinds get the
// longer labels.
std::string KeyLabels(dropfile::DropFileKind kind) {
  using dropfile::DropFileKind;
  if (kind == DropFileKind::PcboardSys || kind == DropFileKind::UsersSys)
    return std::string("ALT-N = NEXT   ALT-X = DOS    ") + kUp + " = Time+   " +
           kDown + " = Time-   " + kRight + " = Level+   " + kLeft +
           " = Level-";
  return std::string(" ") + kUp + " = Add Time     " + kDown +
         " = Subtract Time     " + kRight + " = Add Level     " + kLeft +
         " = Subtract Level ";
}

void DrawHelp(Door& d) {
  const DoorState& s = d.state;
  LocalConsole::Hold hold(d.console);
  d.console.ClearRows(24, 25, kBar);
  std::string node = std::to_string(s.node);
  if (s.node < 10) node += ' ';
  d.console.PutText(24, 1, node, kNode);
  d.console.PutText(24, 3, KeyLabels(s.dropFileKind), kBar);
  d.console.PutText(25, 1,
                    "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump"
                    "  F9=Display  F10=Chat",
                    kBar);
  d.console.PutText(25, 12, s.printerToggle ? "Y" : "N", kBar);
  d.console.PutText(25, 24, s.pageBell ? "Y" : "N", kBar);
  d.console.PutText(25, 47, s.callerAlarm ? "Y" : "N", kBar);
  d.console.SetColour(15, 0);
  d.console.MoveCursor(s.row, s.col);
}

}  // namespace

void ShowHelpLine() {
  Door& d = Current();
  DoorState& s = d.state;
  if (!s.helpLineShown) {
    s.helpLineShown = true;
    if (s.localScreen) DrawHelp(d);
    return;
  }
  s.helpLineShown = false;
  if (s.localScreen) UpdateStatus();
}

}  // namespace door
