// The sample door's program entry: the real machine, then the door.
#include <door/platform/linux/posix_system.h>

#include "hello_door.h"

int main(int argc, char** argv) {
  platform::posix::PosixSystem system;
  return door::RunDoor(system, door::CommandLineOf(argc, argv),
                       examples::RunSampleDoor);
}
