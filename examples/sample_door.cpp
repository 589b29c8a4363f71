// The sample door's program entry: the real machine, then the door.
#include "examples/sample_door.h"
#include "platform/linux/posix_system.h"

int main(int argc, char** argv) {
  platform::posix::PosixSystem system;
  return door::RunDoor(system, door::CommandLineOf(argc, argv),
                       examples::RunSampleDoor);
}
