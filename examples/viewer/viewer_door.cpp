// A file viewer door: the text files of its FILES directory in a light-bar
// menu, the one chosen shown a page at a time by the caller's own screen
// length (from the drop file, else asked of his terminal), or, with the
// letter N, all at once until he presses a key.
#include <string>
#include <vector>

#include <door/door.h>
#include <door/door_core.h>
#include <door/prompts.h>
#include <door/platform/files.h>
#include <door/platform/linux/posix_system.h>

namespace {

constexpr const char* kFilesDir = "FILES";

void RunViewerDoor() {
  door::DoorState& s = door::State();
  s.programTitle = "VIEWER DOOR";
  s.programVersion = " 1.0";
  s.idleLimitSeconds = 240;
  door::DoorStart();
  door::CloseConfigFile();
  door::DetectTerminal();
  // Asked once: the terminal's answer holds for the call.
  const door::ScreenSize screen = door::CallerScreenSize();
  const std::vector<std::string> files = platform::FilesEndingIn(kFilesDir, ".TXT");
  for (;;) {
    door::ClearScreen(0);
    door::PrintText("Your screen: " + std::to_string(screen.cols) + " x " +
                        std::to_string(screen.rows),
                    {.fg = 11, .row = 2, .col = 2, .newline = true});
    door::LightBar bar{.top = 4, .left = 4, .title = "Files", .timeout = 120};
    bar.items = files;
    bar.items.push_back("Quit");
    int chosen = door::LightBarMenu(bar);
    if (chosen < 0 || chosen == static_cast<int>(files.size())) door::DoorExit("Y");
    const std::string path = std::string(kFilesDir) + "/" + files[chosen];
    door::PrintText("P = page by page, N = non-stop (a key stops it): ",
                    {.fg = 15, .row = s.ansiTerminal ? 20 : 0, .col = s.ansiTerminal ? 2 : 0});
    int key = door::ReadCallerKey(60);
    if (door::KeyLetter(key) == 'N') {
      door::ClearScreen(0);
      door::ShowFileUntilKey(path);
    } else {
      door::PageFile(path, {.rows = screen.rows});
    }
    door::PressEnter();
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::posix::PosixSystem system;
  return door::RunDoor(system, door::CommandLineOf(argc, argv), RunViewerDoor);
}
