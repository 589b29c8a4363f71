// The process runner. The child reports a failure to start (a missing
// directory, an exec that failed) through a close-on-exec pipe, so that the
// parent can tell "did not start" (-1) from a command that exited 127.
// Everything the child needs (its environment, its command line) is built
// before fork, so that the child only calls what is safe there.
#include "platform/linux/process_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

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

// The file of `directory` named `word` in any letter case; empty if none.
std::string FindInDirectory(const std::string& directory, const std::string& word) {
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return {};
  std::string found;
  while (const dirent* entry = readdir(listing)) {
    if (strcasecmp(entry->d_name, word.c_str()) != 0) continue;
    std::string path = (directory.empty() ? "." : directory) + "/" + entry->d_name;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      found = entry->d_name;
      if (entry->d_name == word) break;  // the exact spelling wins
    }
  }
  closedir(listing);
  return found;
}

// The command interpreter looked in the current directory before the search
// path, so a program named there in any letter case runs from there: as a
// program when it may be executed, otherwise as a batch file of the shell.
// Every other line goes to the shell as it is.
std::string ShellLine(const Command& command) {
  const std::string& line = command.line;
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return line;
  std::size_t end = line.find_first_of(" \t", start);
  std::string word = line.substr(start, end - start);
  if (!DosProgramName(word)) return line;
  std::string name = FindInDirectory(command.directory, word);
  if (name.empty()) return line;
  std::string rest = end == std::string::npos ? "" : line.substr(end);
  std::string path = (command.directory.empty() ? "." : command.directory) + "/" + name;
  bool executable = access(path.c_str(), X_OK) == 0;
  return (executable ? "./" : "/bin/sh ./") + name + rest;
}

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartChild(const Command& command, const char* shell,
                             const char* line, char* const* env, int in,
                             int out, int report) {
  for (int sig : kChildSignals) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (command.interactive && (in != 0 || out != 1)) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
  }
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
// gone. Without a process descriptor (an old kernel) it simply waits.
int AwaitExit(pid_t pid, bool passOnStop) {
  int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidFd < 0) return Reap(pid);
  bool passed = !passOnStop;
  for (;;) {
    if (!passed && StopSignalled()) {
      kill(pid, SIGHUP);
      passed = true;
    }
    pollfd fds[2] = {{pidFd, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    int count = passed || fds[1].fd < 0 ? 1 : 2;
    int ready = poll(fds, count, -1);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) break;
    if (count == 2 && (fds[1].revents & POLLIN) != 0) DrainSignalWake();
  }
  close(pidFd);
  return Reap(pid);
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

int PosixProcessRunner::Run(const Command& command) {
  if (command.interactive && consoleIn_ < 0) return -1;
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
  std::string line = ShellLine(command);
  Environment env(command);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  HoldInterrupts hold;
  pid_t pid = fork();
  if (pid == 0) {
    StartChild(command, shell, line.c_str(), env.get(), consoleIn_,
               consoleOut_, report[1]);
  }
  close(report[1]);
  bool started = pid > 0 && Started(report[0]);
  close(report[0]);
  if (pid < 0) return -1;
  int status = AwaitExit(pid, !command.interactive);
  return started ? status : -1;
}

}  // namespace platform::posix
