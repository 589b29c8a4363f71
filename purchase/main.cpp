// mercador's program entry: the real machine, then the door.
#include "door/door.h"
#include "door/door_core.h"
#include "platform/linux/posix_system.h"
#include "purchase/flow.h"

int main(int argc, char** argv) {
  platform::posix::PosixSystem system;
  return door::RunDoor(system, door::CommandLineOf(argc, argv),
                       purchase::RunMercador);
}
