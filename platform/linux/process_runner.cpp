// The process runner. The child reports a failure to start (a missing
// directory, an exec that failed) through a close-on-exec pipe, so that the
// parent can tell "did not start" (-1) from a command that exited 127.
#include "platform/linux/process_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform::posix {
namespace {

constexpr int kChildSignals[] = {SIGPIPE, SIGHUP, SIGTERM, SIGINT, SIGQUIT};

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartChild(const Command& command, const char* shell, int in,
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
      execl(shell, shell, static_cast<char*>(nullptr));
    } else {
      execl("/bin/sh", "sh", "-c", command.line.c_str(),
            static_cast<char*>(nullptr));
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

int AwaitExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  HoldInterrupts hold;
  pid_t pid = fork();
  if (pid == 0) StartChild(command, shell, consoleIn_, consoleOut_, report[1]);
  close(report[1]);
  bool started = pid > 0 && Started(report[0]);
  close(report[0]);
  if (pid < 0) return -1;
  int status = AwaitExit(pid);
  return started ? status : -1;
}

}  // namespace platform::posix
