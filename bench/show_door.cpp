// A door that shows one text file to the caller and then waits at a prompt,
// for measuring the file display: SHOW_FILE names the file.
#include <cstdlib>

#include "door/door_core.h"
#include "door/file_display.h"
#include "platform/linux/posix_system.h"

int main(int argc, char** argv) {
  platform::posix::PosixSystem system;
  return door::RunDoor(system, door::CommandLineOf(argc, argv), [] {
    door::State().programTitle = "SHOW DOOR";
    door::State().programVersion = " 1.0";
    door::State().idleLimitSeconds = 3600;
    door::DoorStart();
    door::CloseConfigFile();
    door::DetectTerminal();
    const char* file = std::getenv("SHOW_FILE");
    door::ShowTextFile(file != nullptr ? file : "", false, true);
    for (;;) door::InputField({.prompt = "shown> ", .promptRow = 1, .promptCol = 1});
  });
}
