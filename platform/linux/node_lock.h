// The node lock on a POSIX system: flock() on the lock file. A lock that is
// taken waits in a small helper process that shares the open file (and so
// takes the lock for the door when it gets it) and says so through a pipe
// the clock watches: the door sleeps in its usual wait, wakes at once for a
// hang-up, and spends no CPU meanwhile.
#pragma once

#include <sys/types.h>

#include "platform/linux/real_clock.h"
#include "platform/linux/unique_fd.h"
#include "platform/node_lock.h"

namespace platform::posix {

// The node lock on flock(), woken through the clock.
class PosixNodeLock final : public platform::NodeLock {
 public:
  explicit PosixNodeLock(RealClock* clock) : clock_(clock) {}
  ~PosixNodeLock() override { Release(); }
  PosixNodeLock(const PosixNodeLock&) = delete;
  PosixNodeLock& operator=(const PosixNodeLock&) = delete;

  bool Take(const std::string& path) override;
  bool Held() override;
  void Release() override;
  std::string ReadNote() override;
  void WriteNote(const std::string& note) override;

 private:
  bool TryNow();
  void StartWaiter();
  void StopWaiter();

  RealClock* clock_;
  UniqueFd fd_;
  bool held_ = false;
  pid_t waiter_ = -1;
  UniqueFd wake_;  // the waiter writes one byte here once it has the lock
};

}  // namespace platform::posix
