// Descriptor I/O helpers. Nothing here sets O_NONBLOCK: a descriptor shared
// with the BBS keeps the flags it came with, so both kinds are handled.
#include "platform/linux/fd_io.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/linux/signals.h"

namespace platform::posix {
namespace {

constexpr int kPatienceMs = 1000;
constexpr short kTrouble = POLLHUP | POLLERR | POLLNVAL;

// Sleeps until `fd` can take more output. False when the write must give
// up: `fd` or the watched input hung up, or `carryOn` says so after a
// signal or a second of waiting.
bool AwaitRoom(int fd, const std::function<bool()>& carryOn,
               const WriteWatch& watch) {
  for (;;) {
    pollfd fds[3] = {{fd, POLLOUT, 0},
                     {SignalWakeFd(), POLLIN, 0},
                     {watch.hangUpFd, 0, 0}};  // poll skips a negative fd
    int ready = poll(fds, 3, kPatienceMs);
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0) {
      if (fds[2].revents & kTrouble) return false;
      if (fds[1].revents & POLLIN) {
        if (!carryOn()) return false;
        DrainSignalWake();  // a stop that carryOn did not count
        continue;
      }
      if (fds[0].revents & kTrouble) return false;
      if (fds[0].revents & POLLOUT) return true;
    }
    if (!carryOn()) return false;
  }
}

}  // namespace

bool WriteFully(int fd, std::string_view bytes,
                const std::function<bool()>& carryOn,
                const WriteWatch& watch) {
  const bool known = watch.socket || watch.nonBlocking;
  int flags = known ? O_NONBLOCK : fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  const bool blocking = !(flags & O_NONBLOCK);
  bool needRoom = blocking;
  while (!bytes.empty()) {
    if (needRoom && !AwaitRoom(fd, carryOn, watch)) return false;
    std::size_t piece = blocking ? std::min<std::size_t>(bytes.size(), PIPE_BUF)
                                 : bytes.size();
    ssize_t n = watch.socket
                    ? send(fd, bytes.data(), piece, MSG_DONTWAIT | MSG_NOSIGNAL)
                    : write(fd, bytes.data(), piece);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      // What is left after a short write waits for room: writing it at once
      // could block.
      needRoom = blocking || static_cast<std::size_t>(n) < piece;
    } else if (n < 0 && errno == EINTR) {
      if (!carryOn()) return false;
      needRoom = true;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      needRoom = true;
    } else {
      return false;
    }
  }
  return true;
}

InputState PollInput(int fd, int timeoutMs) {
  pollfd entry{fd, POLLIN, 0};
  int ready = poll(&entry, 1, timeoutMs);
  if (ready < 0 && errno == EBADF) return {.readable = false, .hungUp = true};
  if (ready <= 0) return {};
  return {.readable = (entry.revents & POLLIN) != 0,
          .hungUp = (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0};
}

}  // namespace platform::posix
