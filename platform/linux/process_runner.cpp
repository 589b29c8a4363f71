// The process runner. The child reports a failure to start (a missing
// directory, an exec that failed) through a close-on-exec pipe, so that the
// parent can tell "did not start" (-1) from a command that exited 127.
// Everything the child needs (its environment, its command line) is built
// before fork, so that the child only calls what is safe there.
#include "platform/linux/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/linux/fd_io.h"
#include "platform/linux/line_relay.h"
#include "platform/linux/signals.h"

extern char** environ;

namespace platform::posix {
namespace {

constexpr int kChildSignals[] = {SIGPIPE, SIGHUP, SIGTERM, SIGINT, SIGQUIT};

// The child's environment: the door's own, with the command's variables
// added or replacing the ones of the same name.
class Environment {
 public:
  explicit Environment(const Command& command) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
      std::string text = *entry;
      if (!Replaced(command, text)) texts_.push_back(std::move(text));
    }
    for (const auto& [name, value] : command.environment)
      texts_.push_back(name + "=" + value);
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  char* const* get() { return pointers_.data(); }

 private:
  static bool Replaced(const Command& command, const std::string& text) {
    for (const auto& variable : command.environment) {
      const std::string& name = variable.first;
      if (text.size() > name.size() && text.compare(0, name.size(), name) == 0 &&
          text[name.size()] == '=')
        return true;
    }
    return false;
  }

  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

// A DOS program name: letters, digits and the few marks DOS allowed, with an
// extension ("ONP.BAT"), never a path.
bool DosProgramName(const std::string& word) {
  if (word.find('.') == std::string::npos) return false;
  for (char c : word) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                 (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

// The program a command line names, as the DOS command interpreter found
// it: a DOS program name in the command's directory in any letter case (by
// the file layer's one rule, as FileExists finds it), else on the search
// path by its exact name, as the shell looks there.
struct Program {
  std::string word;   // the DOS program name; empty: the line names none
  std::string here;   // its name in the command's directory; empty: not there
  bool onPath = false;
  std::size_t rest = std::string::npos;  // where the arguments start
  bool missing() const { return !word.empty() && here.empty() && !onPath; }
};

// PATH as the program will have it: the command's own, else the door's.
std::string SearchPath(const Command& command) {
  for (const auto& [name, value] : command.environment)
    if (name == "PATH") return value;
  const char* path = std::getenv("PATH");
  return path == nullptr ? std::string() : std::string(path);
}

bool OnSearchPath(const std::string& word, const std::string& path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = start == end ? "." : path.substr(start, end - start);
    if (FileExistsAsSpelled(dir + "/" + word)) return true;
    start = end + 1;
  }
  return false;
}

Program ProgramOf(const Command& command) {
  Program program;
  if (command.interactive && command.line.empty()) return program;
  const std::string& line = command.line;
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return program;
  std::size_t end = line.find_first_of(" \t", start);
  std::string word = line.substr(start, end - start);
  if (!DosProgramName(word)) return program;
  program.word = word;
  program.rest = end;
  std::string name = FindInDirectory(command.directory, word);
  const std::string dir = command.directory.empty() ? "." : command.directory;
  if (!name.empty() && FileExistsAsSpelled(dir + "/" + name)) {
    program.here = name;
  } else {
    program.onPath = OnSearchPath(word, SearchPath(command));
  }
  return program;
}

// The command interpreter looked in the current directory before the search
// path, so a program named there in any letter case runs from there: as a
// program when it may be executed, otherwise as a batch file of the shell.
// Every other line goes to the shell as it is.
std::string ShellLine(const Command& command, const Program& program) {
  const std::string& line = command.line;
  if (program.here.empty()) return line;
  std::string rest = program.rest == std::string::npos ? "" : line.substr(program.rest);
  std::string path = (command.directory.empty() ? "." : command.directory) + "/" + program.here;
  bool executable = access(path.c_str(), X_OK) == 0;
  return (executable ? "./" : "/bin/sh ./") + program.here + rest;
}

// Every descriptor above standard error closes at exec: the program gets
// none of the door's files, sockets or pipes, nor any the BBS left open.
void CloseAtExecAbove2() {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */) == 0) return;
#endif
  struct rlimit limit {};
  int top = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536
                ? static_cast<int>(limit.rlim_cur)
                : 65536;
  for (int fd = 3; fd < top; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// The terminal whose foreground the program's group is to take: the
// program's standard input when that is the door's own controlling
// terminal and the door is in its foreground (a BBS that runs the door on
// a pseudo-terminal). Otherwise a program reading it from a group of its
// own would be stopped. -1: none.
int ForegroundToHand(int programIn) {
  int fd = programIn >= 0 ? programIn : 0;
  if (isatty(fd) != 1) return -1;
  pid_t foreground = tcgetpgrp(fd);
  return foreground > 0 && foreground == getpgrp() ? fd : -1;
}

// tcsetpgrp() from a group in the background, with SIGTTOU held off.
void SetForeground(int fd, pid_t group) {
  sigset_t ttou;
  sigset_t saved;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &saved);
  tcsetpgrp(fd, group);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
}

// Runs in the child between fork and exec: only async-signal-safe calls.
// `relayEnd` is the program's end of the relay's socket pair (-1: none).
// `terminal` is the terminal whose foreground the child takes (-1: none).
[[noreturn]] void StartChild(const Command& command, const char* shell,
                             const char* line, char* const* env, int in,
                             int out, int errorOut, int relayEnd, int report,
                             int terminal) {
  if (!command.interactive) {
    setpgid(0, 0);
    if (terminal >= 0) SetForeground(terminal, getpid());
  }
  for (int sig : kChildSignals) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (command.privateFiles) umask(077);
  if (command.offLine) {
    setpgid(0, 0);
    int nothing = open("/dev/null", O_RDWR);
    int shown = out >= 0 ? out : nothing;
    if (nothing >= 0) dup2(nothing, 0);
    if (shown >= 0) {
      dup2(shown, 1);
      dup2(shown, 2);
    }
    // Nothing else of the door's goes with it (the close-at-exec below):
    // not the caller's socket or tty, not the console's terminal beyond its
    // output.
  } else if (command.interactive && (in != 0 || out != 1)) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
  } else if (!command.interactive) {
    const ProgramLine& caller = command.callerLine;
    int programIn = relayEnd >= 0 ? relayEnd : caller.in;
    int programOut = relayEnd >= 0 ? relayEnd : caller.out;
    if (programIn >= 0) dup2(programIn, 0);
    if (programOut >= 0) dup2(programOut, 1);
    if (errorOut == PosixProcessRunner::kNowhere) {
      int nothing = open("/dev/null", O_WRONLY);
      if (nothing >= 0) dup2(nothing, 2);
      if (nothing > 2) close(nothing);
    } else if (errorOut >= 0) {
      dup2(errorOut, 2);
    }
    // The caller's socket is the program's only as its standard input and
    // output (and not at all behind a relay).
    for (int fd : {caller.in, caller.out, relayEnd}) {
      if (fd > 2) close(fd);
    }
  }
  CloseAtExecAbove2();
  if (command.directory.empty() || chdir(command.directory.c_str()) == 0) {
    if (command.interactive && command.line.empty()) {
      char* const argv[] = {const_cast<char*>(shell), nullptr};
      execve(shell, argv, env);
    } else {
      char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                            const_cast<char*>(line), nullptr};
      execve("/bin/sh", argv, env);
    }
  }
  int error = errno;
  [[maybe_unused]] ssize_t n = write(report, &error, sizeof error);
  _exit(127);
}

// True when the child got as far as exec (the report pipe closed empty).
bool Started(int report) {
  int error = 0;
  ssize_t n;
  do {
    n = read(report, &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  return n == 0;
}

int Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sleeps in poll() until the child ends. A hang-up or termination from the
// BBS meanwhile is passed on to the child once (a transfer to a caller who
// has gone cannot finish); the door notices it itself when the child is
// gone. So is the caller's hang-up on a line the child was given: the
// descriptor is watched for it (the child reads it, the door does not), or
// the relay finds it. Without a process descriptor (an old kernel) the wait
// looks for the child's end once a second while it relays, and otherwise
// simply waits.
int AwaitExit(pid_t pid, bool passOnStop, const ProgramLine& caller,
              LineRelay* relay, bool ownGroup, bool& hungUp) {
  int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidFd < 0 && relay == nullptr) return Reap(pid);
  bool passed = !passOnStop;
  bool watchCaller = relay == nullptr && caller.in >= 0;
  auto passOn = [&] {
    if (!passed) {
      kill(ownGroup ? -pid : pid, SIGHUP);
      hungUp = true;
    }
    passed = true;
  };
  int status = -1;
  for (;;) {
    if (!passed && StopSignalled()) passOn();
    pollfd fds[3 + LineRelay::kEntries] = {
        {pidFd, POLLIN, 0},
        {passed ? -1 : SignalWakeFd(), POLLIN, 0},
        {watchCaller ? caller.in : -1, POLLRDHUP, 0}};
    if (relay != nullptr) relay->Watch(fds + 3);
    int count = relay != nullptr ? 3 + LineRelay::kEntries : 3;
    int ready = poll(fds, count, pidFd < 0 ? 1000 : -1);
    if (ready < 0 && errno != EINTR) break;
    if (pidFd < 0) {
      int raw = 0;
      pid_t done = waitpid(pid, &raw, WNOHANG);
      if (done == pid) {
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        if (relay != nullptr) relay->Finish();
        return status;
      }
    }
    if (ready <= 0) continue;
    if ((fds[0].revents & POLLIN) != 0) break;
    if ((fds[1].revents & POLLIN) != 0) DrainSignalWake();
    if (fds[2].revents != 0) {
      watchCaller = false;
      passOn();
    }
    if (relay != nullptr && relay->Move(fds + 3)) passOn();
  }
  if (relay != nullptr) relay->Finish();
  if (pidFd >= 0) close(pidFd);
  return Reap(pid);
}

// An off-line program's wait: it may finish what it does whatever the
// caller does, but once the door is told to stop it has `graceMs` more,
// then its process group gets SIGTERM and, a second later, SIGKILL. Without
// a process descriptor the wait looks for its end ten times a second.
std::int64_t MonotonicMillis() {
  timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

int AwaitOffLine(pid_t pid, int graceMs) {
  int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  std::int64_t deadline = -1;
  int stage = 0;  // 0 running, 1 told to stop, 2 terminated, 3 killed
  for (;;) {
    std::int64_t now = MonotonicMillis();
    if (stage == 0 && StopSignalled()) {
      stage = 1;
      deadline = now + std::max(0, graceMs);
    }
    if (stage >= 1 && stage < 3 && now >= deadline) {
      kill(-pid, stage == 1 ? SIGTERM : SIGKILL);
      ++stage;
      deadline = now + 1000;
    }
    int timeout = pidFd < 0 ? 100 : -1;
    if (stage >= 1 && stage < 3) {
      std::int64_t left = std::max<std::int64_t>(0, deadline - now);
      timeout = timeout < 0 ? static_cast<int>(left)
                            : std::min(timeout, static_cast<int>(left));
    }
    pollfd fds[2] = {{pidFd, POLLIN, 0},
                     {stage == 0 ? SignalWakeFd() : -1, POLLIN, 0}};
    int ready = poll(fds, 2, timeout);
    if (ready < 0 && errno != EINTR) break;
    if (pidFd < 0) {
      int raw = 0;
      if (waitpid(pid, &raw, WNOHANG) == pid)
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      continue;
    }
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) break;
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) DrainSignalWake();
  }
  if (pidFd >= 0) close(pidFd);
  return Reap(pid);
}

// After a hang-up passed on to a program's group: the rest of the group (a
// sender started by the shell) is given a few seconds to go, then killed,
// and the door goes on only once it has gone, so that nothing still reads
// the files the door is about to move or remove. The door is the subreaper
// of its programs' children, so a sender whose shell has gone is the
// door's to reap, and a group that has ended leaves no zombie behind to
// look alive. Checked every 20 ms, and only on this way out.
void AwaitGroupEnd(pid_t group) {
  constexpr int kGraceTurns = 150;  // 3 s
  constexpr int kKillTurns = 250;   // 5 s more at most
  const timespec turn{0, 20'000'000};
  for (int i = 0; i < kGraceTurns + kKillTurns; ++i) {
    while (waitpid(-group, nullptr, WNOHANG) > 0) {
    }
    if (kill(-group, 0) != 0) return;
    if (i == kGraceTurns) kill(-group, SIGKILL);
    nanosleep(&turn, nullptr);
  }
}

// Like system(): while the child runs, a Ctrl-C or Ctrl-\ on the terminal
// is the child's, not the door's.
class HoldInterrupts {
 public:
  HoldInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInt_);
    sigaction(SIGQUIT, &ignore, &savedQuit_);
  }
  ~HoldInterrupts() {
    sigaction(SIGINT, &savedInt_, nullptr);
    sigaction(SIGQUIT, &savedQuit_, nullptr);
  }

 private:
  struct sigaction savedInt_ {};
  struct sigaction savedQuit_ {};
};

}  // namespace

void PosixProcessRunner::SetConsole(int in, int out) {
  consoleIn_ = in;
  consoleOut_ = out;
}

bool FindsProgram(const Command& command) { return !ProgramOf(command).missing(); }

bool PosixProcessRunner::Finds(const Command& command) { return FindsProgram(command); }

// A missing program is said where its own complaint would have gone (the
// shell's "not found" before), and nothing is started for it.
void PosixProcessRunner::NotFound(const Command& command, const std::string& word) {
  const int fd = command.offLine ? consoleOut_ : errorOut_ == -1 ? 2 : errorOut_;
  if (fd < 0) return;
  const std::string text = word + ": not found\n";
  [[maybe_unused]] ssize_t n = write(fd, text.data(), text.size());
}

int PosixProcessRunner::Run(const Command& command) {
  if (command.interactive && consoleIn_ < 0) return -1;
  const Program program = ProgramOf(command);
  if (program.missing()) {
    NotFound(command, program.word);
    return kNotFound;
  }
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
  std::string line = ShellLine(command, program);
  Environment env(command);
  const ProgramLine& caller = command.callerLine;
  bool relayed = !command.interactive && caller.codec != nullptr &&
                 caller.in >= 0 && caller.out >= 0;
  // The relay's pair: the door's end [0], the program's [1].
  int pair[2] = {-1, -1};
  if (relayed && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
    return -1;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    for (int fd : pair) {
      if (fd >= 0) close(fd);
    }
    return -1;
  }
  HoldInterrupts hold;
  static const bool subreaper = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  (void)subreaper;
  // A program off the caller's line never takes his terminal's foreground.
  const int terminal = command.interactive || relayed || command.offLine
                           ? -1
                           : ForegroundToHand(caller.in);
  pid_t pid = fork();
  if (pid == 0) {
    StartChild(command, shell, line.c_str(), env.get(), consoleIn_,
               consoleOut_, errorOut_, pair[1], report[1], terminal);
  }
  // Set on both sides of the fork, so that the group exists whichever
  // runs first.
  if (pid > 0 && !command.interactive) setpgid(pid, pid);
  close(report[1]);
  if (pair[1] >= 0) close(pair[1]);
  bool started = pid > 0 && Started(report[0]);
  close(report[0]);
  if (pid < 0) {
    if (pair[0] >= 0) close(pair[0]);
    return -1;
  }
  if (command.offLine) {
    setpgid(pid, pid);  // as the child does, whichever comes first
    int status = AwaitOffLine(pid, command.stopGraceMs);
    return started ? status : -1;
  }
  std::optional<LineRelay> relay;
  if (relayed) relay.emplace(caller, pair[0]);
  ProgramLine watched = command.interactive ? ProgramLine{} : caller;
  bool hungUp = false;
  int status = AwaitExit(pid, !command.interactive, watched,
                         relay ? &*relay : nullptr, !command.interactive, hungUp);
  if (hungUp) AwaitGroupEnd(pid);
  if (terminal >= 0) SetForeground(terminal, getpgrp());
  return started ? status : -1;
}

}  // namespace platform::posix
