// Runs a door program on each kind of line a BBS hands a native door: a
// pseudo-terminal, a socket pair or two pipes on standard input and output
// (channel mode), a TCP connection on 127.0.0.1 handed over as descriptor
// kTcpHandle (named in DOOR32.SYS; the door speaks telnet on it), or a
// pseudo-terminal named as the COM port (device mode).
// The test plays the caller at the other end and can hang up either way: a
// signal from the BBS, or the line simply closing.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <thread>
#include <vector>

namespace line_harness {

enum class LineKind { kPty, kSocketPair, kPipe, kDevicePty, kTcp };

// The descriptor a door on LineKind::kTcp finds its caller's socket on.
inline constexpr int kTcpHandle = 5;

// DOOR32.SYS of a telnet call on kTcpHandle, for a door on LineKind::kTcp.
inline std::string TcpDoor32Sys() {
  return "2\n" + std::to_string(kTcpHandle) +
         "\n38400\nTest BBS\n1\nAlice Smith\nalice\n50\n60\n1\n1\n";
}

// A connection on the loopback address: the door's end and the caller's
// (both -1 when it could not be made).
inline std::pair<int, int> LoopbackConnection() {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int door = -1, caller = -1;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
      listen(listener, 1) == 0 &&
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(caller, reinterpret_cast<sockaddr*>(&address), length) == 0) {
      door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
  }
  close(listener);
  if (door < 0 && caller >= 0) close(caller);
  if (door < 0) caller = -1;
  return {door, caller};
}

inline const char* NameOf(LineKind kind) {
  switch (kind) {
    case LineKind::kPty: return "pty";
    case LineKind::kSocketPair: return "socketpair";
    case LineKind::kPipe: return "pipe";
    case LineKind::kDevicePty: return "device-pty";
    case LineKind::kTcp: return "tcp-telnet";
  }
  return "?";
}

class LineDoor {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts `argv` in `dir` on a line of `kind`, with `env` added to the
  // environment and DOOR_CONSOLE removed. In device mode DOOR_COM1 names the
  // pseudo-terminal and the door's own standard input and output are
  // /dev/null. Standard error goes to `dir`/stderr.log.
  LineDoor(LineKind kind, std::vector<std::string> argv, const std::string& dir,
           std::map<std::string, std::string> env = {})
      : kind_(kind) {
    int childIn = -1, childOut = -1;
    int devSlave = -1;
    int tcpDoor = -1;
    std::string devicePath;
    switch (kind) {
      case LineKind::kPty:
      case LineKind::kDevicePty: {
        winsize size{25, 80, 0, 0};
        int slave = -1;
        if (openpty(&in_, &slave, nullptr, nullptr, &size) != 0) return;
        fcntl(in_, F_SETFD, FD_CLOEXEC);
        out_ = in_;
        if (kind == LineKind::kPty) {
          childIn = childOut = slave;
        } else {
          devicePath = ttyname(slave);
          devSlave = slave;  // held until the door has opened the device
          childIn = childOut = open("/dev/null", O_RDWR | O_CLOEXEC);
        }
        break;
      }
      case LineKind::kSocketPair: {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
        in_ = out_ = fds[0];
        childIn = childOut = fds[1];
        break;
      }
      case LineKind::kTcp: {
        auto [door, caller] = LoopbackConnection();
        if (door < 0) return;
        tcpDoor = door;
        in_ = out_ = caller;
        childIn = childOut = open("/dev/null", O_RDWR | O_CLOEXEC);
        break;
      }
      case LineKind::kPipe: {
        int toDoor[2], fromDoor[2];
        if (pipe2(toDoor, O_CLOEXEC) != 0 || pipe2(fromDoor, O_CLOEXEC) != 0) return;
        in_ = toDoor[1];
        out_ = fromDoor[0];
        childIn = toDoor[0];
        childOut = fromDoor[1];
        break;
      }
    }
    if (!devicePath.empty()) env["DOOR_COM1"] = devicePath;
    std::string log = dir + "/stderr.log";
    pid_ = fork();
    if (pid_ == 0) {
      // A session of its own and no controlling terminal: the line's
      // closing sends no signal, as on a BBS that keeps the terminal from
      // its doors.
      setsid();
      dup2(childIn, 0);
      dup2(childOut, 1);
      // The socket stays open across the exec, where DOOR32.SYS says.
      if (tcpDoor == kTcpHandle) fcntl(kTcpHandle, F_SETFD, 0);
      if (tcpDoor >= 0 && tcpDoor != kTcpHandle) dup2(tcpDoor, kTcpHandle);
      int err = kind == LineKind::kPty
                    ? childOut
                    : open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      if (chdir(dir.c_str()) != 0) _exit(126);
      unsetenv("DOOR_CONSOLE");
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> args;
      for (std::string& arg : argv) args.push_back(arg.data());
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    if (childIn >= 0) close(childIn);
    if (childOut >= 0 && childOut != childIn) close(childOut);
    if (tcpDoor >= 0) close(tcpDoor);
    slave_ = devSlave;
  }

  ~LineDoor() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    CloseLine();
    if (slave_ >= 0) close(slave_);
  }

  LineDoor(const LineDoor&) = delete;
  LineDoor& operator=(const LineDoor&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The caller's end where the door's output arrives (for a caller that
  // reads and times it itself).
  int callerOutput() const { return out_; }
  LineKind kind() const { return kind_; }

  // Reads until `needle` has appeared in the output from byte `from` on
  // (true) or `ms` passed.
  bool WaitFor(const std::string& needle, int ms = 5000, std::size_t from = 0) {
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (output_.find(needle, from) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - Clock::now()).count();
      if (left <= 0) return false;
      ReadSome(static_cast<int>(left));
    }
    // The door has the device open by now: the test lets go of it, so that
    // only the master's closing can end the call.
    if (slave_ >= 0) {
      close(slave_);
      slave_ = -1;
    }
    return true;
  }

  void Type(const std::string& bytes) {
    if (in_ >= 0 && write(in_, bytes.data(), bytes.size()) < 0) return;
  }

  void Signal(int sig) { kill(pid_, sig); }

  // Output that someone else read from callerOutput() (a receiver's relay)
  // and hands back.
  void Seen(const std::string& bytes) { output_ += bytes; }

  // The caller goes: the pseudo-terminal's master or the socket is closed;
  // of two pipes, the one to the door (its output is still read, so the
  // door cannot learn of the hang-up from a failed write).
  void CloseLine() {
    if (in_ >= 0) close(in_);
    if (out_ >= 0 && out_ != in_ && kind_ != LineKind::kPipe) close(out_);
    if (out_ == in_) out_ = -1;
    in_ = -1;
  }

  // Closes the rest of the line as well.
  void CloseOutput() {
    CloseLine();
    if (out_ >= 0) close(out_);
    out_ = -1;
  }

  // Waits for the end of the process while reading the output when
  // `keepReading`; its exit code, or -1 on a time-out or a death by signal.
  int WaitExit(int ms, bool keepReading = true) {
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        ended_ = Clock::now();
        while (keepReading && ReadSome(20)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (Clock::now() >= deadline) return -1;
      if (keepReading && out_ >= 0) {
        ReadSome(1);
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
  }

  // When WaitExit saw the process gone (to a millisecond).
  Clock::time_point ended() const { return ended_; }
  const std::string& output() const { return output_; }

 private:
  bool ReadSome(int ms) {
    if (out_ < 0) return false;
    pollfd fd{out_, POLLIN, 0};
    if (poll(&fd, 1, ms) <= 0) return false;
    char buffer[8192];
    ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) {
      // A pseudo-terminal's master reads EIO while no slave is open.
      if (!(fd.revents & POLLIN)) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return false;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  LineKind kind_;
  pid_t pid_ = -1;
  int in_ = -1;   // the caller's keys go here
  int out_ = -1;  // the door's output comes from here
  int slave_ = -1;
  bool exited_ = false;
  Clock::time_point ended_{};
  std::string output_;
};

// Waits, when needed, until the wall clock is at least `margin` seconds
// away from the next half minute, when the input loop wakes anyway to
// redraw the status line: a hang-up that the door misses until its next
// timed wake then shows as seconds, not as luck.
inline void AwayFromTheHalfMinute(int margin = 5) {
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    int toNext = 30 - local.tm_sec % 30;
    if (toNext > margin) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(
        toNext * 1000 - now.tv_nsec / 1000000 + 100));
  }
}

}  // namespace line_harness
