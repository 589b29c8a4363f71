// The machine's clock: a monotonic millisecond count, the local time of day,
// and a wait that sleeps in poll() on the line, the local keyboard and the
// signal pipe, so a door waiting at a prompt costs no CPU.
#pragma once

#include <poll.h>

#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace platform::posix {

// The machine's clock, sleeping in poll().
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

  // How many waits have begun. A line that read its input dry knows no
  // more can be there for it until the door has waited again: input that
  // comes meanwhile ends that wait at once.
  std::uint64_t waits() const { return waits_; }

 private:
  struct Watch {
    int fd;
    bool hungUp;  // reported once; not polled again until re-added
  };
  std::vector<Watch> watches_;
  std::vector<pollfd> fds_;  // kept between waits, so a wait allocates nothing
  std::uint64_t waits_ = 0;
};

}  // namespace platform::posix
