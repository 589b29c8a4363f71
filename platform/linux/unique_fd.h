// An open file descriptor with one owner: closed when its owner goes, unless
// it was handed on (release) first. What every open in platform/linux is
// kept in, so that no path out of a function leaves a descriptor open.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

// One open descriptor and its close; -1 when it holds none. Moves, never
// copies.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  // The descriptor (-1 when none), still owned.
  int get() const { return fd_; }
  // Whether a descriptor is held.
  explicit operator bool() const { return fd_ >= 0; }
  // Hands the descriptor on: the caller closes it now.
  int release() { return std::exchange(fd_, -1); }
  // Closes the one held (its error unasked) and holds `fd` instead.
  void reset(int fd = -1) {
    const int old = std::exchange(fd_, fd);
    if (old >= 0) ::close(old);
  }
  // Closes the one held and says how that went: 0, or the errno value (a
  // write the kernel reports only at the close, on a network file system).
  int Close() {
    const int old = release();
    return old < 0 || ::close(old) == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

}  // namespace platform
