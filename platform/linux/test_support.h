// Helpers for the tests of the OS adapters: a pseudo-terminal pair, a TCP
// connection on the loopback address, a scratch directory, environment
// variables set for one test, standard input, output or error swapped for
// one block, a pipe, a file's or a line's whole content, and reading what the other end of
// a descriptor has been sent.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace platform::posix::test_support {

// A pseudo-terminal: the master end for the test, the slave path for the
// code under test, and a second slave descriptor to look at its settings.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master_);
    unlockpt(master_);
    slavePath_ = ptsname(master_);
    slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~Pty() {
    CloseMaster();
    if (slave_ >= 0) close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }
  const std::string& slavePath() const { return slavePath_; }

  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  termios SlaveSettings() const {
    termios settings{};
    tcgetattr(slave_, &settings);
    return settings;
  }

  speed_t SlaveOutputSpeed() const {
    termios settings = SlaveSettings();
    return cfgetospeed(&settings);
  }

  void SendToSlave(const std::string& bytes) const {
    [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size());
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

// A TCP connection on the loopback address: the door's end and the
// caller's (-1 both when it could not be made).
struct TcpPair {
  TcpPair() {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        listen(listener, 1) == 0 &&
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (connect(caller, reinterpret_cast<sockaddr*>(&address), length) == 0)
        door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    close(listener);
  }
  ~TcpPair() {
    if (door >= 0) close(door);
    HangUp();
  }
  TcpPair(const TcpPair&) = delete;
  TcpPair& operator=(const TcpPair&) = delete;
  void HangUp() {
    if (caller >= 0) close(caller);
    caller = -1;
  }
  int door = -1;
  int caller = -1;
};

// The whole content of the file at `path`; empty when there is none.
inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything `line` (a line backend) has for us now.
template <typename Line>
std::string ReadAll(Line& line) {
  std::string got;
  std::uint8_t buffer[64];
  while (std::size_t n = line.Read(buffer)) {
    got.append(reinterpret_cast<char*>(buffer), n);
  }
  return got;
}

// Reads from `fd` until `wanted` has appeared, or two seconds pass without
// anything arriving (a generous bound, never a measurement).
inline std::string ReadUntil(int fd, const std::string& wanted) {
  std::string got;
  while (got.find(wanted) == std::string::npos) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, 2000) <= 0) break;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// Everything readable on `fd` within `waitMs`.
inline std::string ReadAvailable(int fd, int waitMs) {
  std::string got;
  pollfd entry{fd, POLLIN, 0};
  while (poll(&entry, 1, waitMs) > 0 && (entry.revents & POLLIN)) {
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
    waitMs = 0;
  }
  return got;
}

// A fresh directory under /tmp, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/platform-linux-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }

 private:
  std::string path_;
};

// An environment variable set (or unset, for nullopt) until the end of scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Standard input and output replaced by `in` and `out` until the end of
// scope (-1 leaves that one closed). Test output is flushed first, so none
// of it lands on the replacement.
class SwapStdio {
 public:
  SwapStdio(int in, int out) {
    std::fflush(stdout);
    savedIn_ = dup(0);
    savedOut_ = dup(1);
    Put(in, 0);
    Put(out, 1);
  }
  ~SwapStdio() {
    std::fflush(stdout);
    dup2(savedIn_, 0);
    dup2(savedOut_, 1);
    close(savedIn_);
    close(savedOut_);
  }
  SwapStdio(const SwapStdio&) = delete;
  SwapStdio& operator=(const SwapStdio&) = delete;

 private:
  static void Put(int fd, int target) {
    if (fd < 0) {
      close(target);
    } else {
      dup2(fd, target);
    }
  }

  int savedIn_;
  int savedOut_;
};

// Standard error replaced by `fd` until the end of scope.
class SwapStderr {
 public:
  explicit SwapStderr(int fd) : saved_(dup(2)) {
    std::fflush(stderr);
    dup2(fd, 2);
  }
  ~SwapStderr() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
  }
  SwapStderr(const SwapStderr&) = delete;
  SwapStderr& operator=(const SwapStderr&) = delete;

 private:
  int saved_;
};

// A pipe the test reads from what the code under test writes.
class Pipe {
 public:
  Pipe() {
    if (pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  }
  ~Pipe() {
    for (int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int reader() const { return fds_[0]; }
  int writer() const { return fds_[1]; }

 private:
  int fds_[2];
};

// Runs `act` with standard input and output swapped and returns its result
// once they are back.
template <typename Act>
auto WithStdio(int in, int out, Act act) {
  SwapStdio swap(in, out);
  return act();
}

// The scheduler's state of a process or thread (`R` running, `S` asleep in
// the kernel, `Z` gone, ...), from /proc; 0 when there is none.
inline char TaskState(pid_t task) {
  std::ifstream stat("/proc/" + std::to_string(task) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');  // the name may hold blanks
  return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

// Waits until `task` sleeps in the kernel with `unread` holding bytes it
// wrote that nobody has read: a writer that has filled its descriptor and
// waits for room. False after `ms` (a generous bound, never a measurement).
inline bool WaitUntilBlockedWriting(pid_t task, int unread, int ms = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  int seen = 0;
  // Asleep twice in a row, a millisecond apart: not a passing page fault.
  while (seen < 2) {
    int pending = 0;
    const bool asleep = ioctl(unread, FIONREAD, &pending) == 0 && pending > 0 &&
                        TaskState(task) == 'S';
    seen = asleep ? seen + 1 : 0;
    if (std::chrono::steady_clock::now() > deadline) return false;
    usleep(1000);
  }
  return true;
}

}  // namespace platform::posix::test_support
