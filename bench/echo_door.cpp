// A door that echoes whatever the caller types, for measuring the time from
// a key to its echo: one endless field with echo on and no time-out.
#include "door/door_core.h"
#include "platform/linux/posix_system.h"

int main(int argc, char** argv) {
  platform::posix::PosixSystem system;
  return door::RunDoor(system, door::CommandLineOf(argc, argv), [] {
    door::State().programTitle = "ECHO DOOR";
    door::State().programVersion = " 1.0";
    door::State().idleLimitSeconds = 3600;
    door::DoorStart();
    door::CloseConfigFile();
    door::DetectTerminal();
    door::ClearScreen(0);
    for (;;) door::InputField({.prompt = "> ", .promptRow = 1, .promptCol = 1});
  });
}
