// Descriptor I/O helpers. Nothing here sets O_NONBLOCK: a descriptor shared
// with the BBS keeps the flags it came with, so both kinds are handled.
#include "platform/linux/fd_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform::posix {
namespace {

constexpr int kPatienceMs = 1000;

// Sleeps until `fd` can take more output. False when it never will.
bool AwaitWritable(int fd, const std::function<bool()>& carryOn) {
  for (;;) {
    pollfd entry{fd, POLLOUT, 0};
    int ready = poll(&entry, 1, kPatienceMs);
    if (ready > 0) return !(entry.revents & (POLLERR | POLLHUP | POLLNVAL));
    if (ready < 0 && errno != EINTR) return false;
    if (!carryOn()) return false;
  }
}

}  // namespace

bool WriteFully(int fd, std::string_view bytes,
                const std::function<bool()>& carryOn) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      if (!carryOn()) return false;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!AwaitWritable(fd, carryOn)) return false;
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
