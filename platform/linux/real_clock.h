// The machine's clock: a monotonic millisecond count, the local time of day,
// and a wait that sleeps in poll() on the line, the local keyboard and the
// signal pipe, so a door waiting at a prompt costs no CPU.
#pragma once

#include <vector>

#include "platform/clock.h"

namespace platform::posix {

class RealClock final : public platform::Clock {
 public:
  RealClock();

  Millis Now() override;
  CivilTime Local() override;
  void Wait(Millis timeout) override;
  bool StopRequested() override;

  // Lines and consoles name the descriptors whose input ends a wait.
  void AddWatch(int fd);
  void RemoveWatch(int fd);

 private:
  struct Watch {
    int fd;
    bool hungUp;  // reported once; not polled again until re-added
  };
  std::vector<Watch> watches_;
};

}  // namespace platform::posix
