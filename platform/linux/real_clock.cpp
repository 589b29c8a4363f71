// The real clock. A watched descriptor that hangs up or fails stays "ready"
// for poll() forever; it is reported by one wait and then left out, so that a
// door which has not yet read the loss does not spin.
#include "platform/linux/real_clock.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <climits>

#include "platform/linux/signals.h"

namespace platform::posix {
namespace {

constexpr short kTrouble = POLLHUP | POLLERR | POLLNVAL;

int PollTimeout(Millis timeout) {
  if (timeout <= 0) return 0;
  return static_cast<int>(std::min<Millis>(timeout, INT_MAX));
}

}  // namespace

RealClock::RealClock() { InstallSignalHandling(); }

Millis RealClock::Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Millis>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

CivilTime RealClock::Local() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return {.year = local.tm_year + 1900,
          .month = local.tm_mon + 1,
          .day = local.tm_mday,
          .hour = local.tm_hour,
          .minute = local.tm_min,
          .second = local.tm_sec};
}

// Sleeps in one poll(); a signal (EINTR) or the wake pipe ends it early, and
// the caller re-checks whatever it waits for.
void RealClock::Wait(Millis timeout) {
  ++waits_;
  std::vector<pollfd>& fds = fds_;
  fds.clear();
  if (SignalWakeFd() >= 0) fds.push_back({SignalWakeFd(), POLLIN, 0});
  for (const Watch& watch : watches_) {
    if (!watch.hungUp) fds.push_back({watch.fd, POLLIN, 0});
  }
  if (poll(fds.data(), fds.size(), PollTimeout(timeout)) <= 0) return;
  if (!fds.empty() && fds[0].fd == SignalWakeFd() && fds[0].revents != 0)
    DrainSignalWake();
  for (const pollfd& fd : fds) {
    if (!(fd.revents & kTrouble)) continue;
    for (Watch& watch : watches_) {
      if (watch.fd == fd.fd) watch.hungUp = true;
    }
  }
}

bool RealClock::StopRequested() { return StopSignalled(); }

void RealClock::AddWatch(int fd) {
  RemoveWatch(fd);
  watches_.push_back({fd, false});
}

void RealClock::RemoveWatch(int fd) {
  std::erase_if(watches_, [fd](const Watch& watch) { return watch.fd == fd; });
}

}  // namespace platform::posix
