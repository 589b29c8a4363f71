// A one-liner wall shared by all nodes: every caller reads the last lines
// written and may add one. A line is added under the framework's node lock,
// so two nodes writing at once both get theirs on the wall; what callers do
// goes to the door's activity log; the door's own settings follow the
// framework's lines in its configuration file:
//   title = The Example Wall
//   wall lines = 10
//   page seconds = 30
// and the caller may page the sysop, who answers into the chat.
#include <algorithm>
#include <string>
#include <vector>

#include <door/door.h>
#include <door/door_core.h>
#include <door/platform/files.h>
#include <door/platform/linux/posix_system.h>
#include <door/platform/text_lines.h>

namespace {

constexpr const char* kWallFile = "WALL.DAT";
constexpr const char* kWallLock = "WALL.LCK";
constexpr std::size_t kWallKept = 100;  // lines the file keeps

struct WallSettings {
  std::string title;
  int lines;
  int pageSeconds;
};

std::vector<std::string> WallLines() {
  if (!platform::FileExists(kWallFile)) return {};
  return platform::SplitLines(platform::ReadFile(kWallFile));
}

// Waits for the wall's lock as long as another node holds it; the door's
// limits and the carrier are watched meanwhile.
void TakeWallLock(platform::NodeLock& lock) {
  door::Door& d = door::Current();
  if (lock.Take(kWallLock)) return;
  door::PrintText("Another caller is writing; one moment...", {.fg = 15, .newline = true});
  while (!lock.Held()) {
    if (door::TheClock().StopRequested()) door::CarrierLost();
    if (!d.state.localMode && d.port.ComNoCarrier()) door::CarrierLost();
    door::Pause(60'000);
  }
}

// Adds the caller's line: read, added to and written back whole while this
// node holds the lock, so no node's line is lost to another's.
void AddToWall(const std::string& text) {
  platform::NodeLock& lock = door::Current().system.nodeLock();
  TakeWallLock(lock);
  try {
    std::vector<std::string> lines = WallLines();
    lines.push_back(door::Caller().userFullName + ": " + text);
    if (lines.size() > kWallKept) lines.erase(lines.begin(), lines.end() - kWallKept);
    std::string content;
    for (const std::string& line : lines) content += line + "\r\n";
    platform::ReplaceFile(kWallFile, content);
  } catch (...) {
    lock.Release();
    throw;
  }
  lock.Release();
}

void ShowWall(const WallSettings& settings) {
  door::ClearScreen(0);
  door::PrintText(settings.title, {.fg = 14, .row = 1, .newline = true, .centre = true});
  door::NewLines(1);
  std::vector<std::string> lines = WallLines();
  std::size_t first = lines.size() > static_cast<std::size_t>(settings.lines)
                          ? lines.size() - settings.lines
                          : 0;
  if (lines.empty()) door::PrintText("Nobody has written on the wall yet.", {.fg = 7, .newline = true});
  for (std::size_t i = first; i < lines.size(); ++i) {
    door::State().suppressMarkup = true;
    door::PrintText(lines[i], {.fg = 15, .newline = true});
  }
  door::NewLines(1);
}

void WriteOnTheWall() {
  door::PrintText("Your line:", {.fg = 11, .newline = true});
  std::vector<std::string> line;
  door::DoorState& s = door::State();
  bool saved = door::EditText({.top = s.row, .rows = 1, .width = 60, .maxLines = 1,
                               .fg = 15, .bg = 1, .timeout = 120},
                              line);
  if (!saved || line.empty()) return;
  AddToWall(line[0]);
  door::LogActivity("wrote on the wall");
}

void RunWallDoor() {
  door::DoorState& s = door::State();
  s.programTitle = "WALL DOOR";
  s.programVersion = " 1.0";
  s.idleLimitSeconds = 240;
  door::DoorStart();
  const door::DoorSettings read = door::ReadDoorSettings();
  const WallSettings settings{read.Text("title", "THE WALL"),
                              std::clamp(read.Number("wall lines", 10), 1, 15),
                              std::clamp(read.Number("page seconds", 30), 5, 120)};
  for (const std::string& error : read.errors)
    door::SayOnConsole("DOOR.CFG, settings " + error);
  door::DetectTerminal();
  door::LogActivity("came to the wall");
  for (;;) {
    ShowWall(settings);
    door::PrintText("[W]rite on the wall, [P]age the sysop, [Q]uit: ", {.fg = 15});
    char key = door::KeyLetter(door::ReadCallerKey(120));
    door::NewLines(1);
    if (key == 'W') {
      WriteOnTheWall();
    } else if (key == 'P') {
      door::LogActivity("paged the sysop");
      if (door::PageSysop("from the wall", settings.pageSeconds))
        door::LogActivity("chatted with the sysop");
    } else if (key == 'Q' || key == 0) {
      door::LogActivity("left the wall");
      door::DoorExit("Y");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::posix::PosixSystem system;
  return door::RunDoor(system, door::CommandLineOf(argc, argv), RunWallDoor);
}
