// The node lock. flock() belongs to the open file, not to the process, so
// the helper that waits for it in the kernel takes it for the door as well;
// once the helper has gone the door's descriptor alone holds it, and
// closing that descriptor (or the door's end, however it comes) gives it
// back.
#include "platform/linux/node_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files.h"
#include "platform/linux/files_internal.h"

namespace platform::posix {
namespace {

// Closes every descriptor above standard error but `keep` and `also`: the
// helper must hold no other open file, or a lock on it (another lock file
// of the same process above all) would live on in the helper.
void CloseAllBut(int keep, int also) {
  const unsigned low = static_cast<unsigned>(std::min(keep, also));
  const unsigned high = static_cast<unsigned>(std::max(keep, also));
#ifdef SYS_close_range
  if ((low <= 3 || syscall(SYS_close_range, 3U, low - 1, 0U) == 0) &&
      (high <= low + 1 || syscall(SYS_close_range, low + 1, high - 1, 0U) == 0) &&
      syscall(SYS_close_range, high + 1, ~0U, 0U) == 0)
    return;
#endif
  struct rlimit limit {};
  const unsigned top = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536
                           ? static_cast<unsigned>(limit.rlim_cur)
                           : 65536;
  for (unsigned fd = 3; fd < top; ++fd)
    if (fd != low && fd != high) close(static_cast<int>(fd));
}

// Runs in the helper between fork and _exit: only async-signal-safe calls.
[[noreturn]] void AwaitLock(int fd, int wake) {
  CloseAllBut(fd, wake);
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) _exit(1);
  }
  [[maybe_unused]] ssize_t n = write(wake, "L", 1);
  _exit(0);
}

void Reap(pid_t pid) {
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool PosixNodeLock::Take(const std::string& path) {
  if (held_ || wake_) return Held();
  if (!fd_) {
    std::string native = NativePath(path);
    fd_.reset(open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd_) throw FileError{ErrorCodeFor(errno, path), native};
  }
  if (TryNow()) return true;
  StartWaiter();
  return Held();
}

// A file system that keeps no locks cannot share one: the door goes on as
// it did before there was a lock.
bool PosixNodeLock::TryNow() {
  while (flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return false;
    break;
  }
  held_ = true;
  return true;
}

void PosixNodeLock::StartWaiter() {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw FileError{ErrorCodeFor(errno, ""), "pipe"};
  UniqueFd readEnd(pipeFds[0]);
  UniqueFd writeEnd(pipeFds[1]);
  pid_t pid = fork();
  if (pid == 0) {
    readEnd.reset();
    AwaitLock(fd_.get(), writeEnd.get());
  }
  writeEnd.reset();
  if (pid < 0) throw FileError{ErrorCodeFor(errno, ""), "fork"};
  waiter_ = pid;
  wake_ = std::move(readEnd);
  if (clock_ != nullptr) clock_->AddWatch(wake_.get());
}

bool PosixNodeLock::Held() {
  if (held_) return true;
  if (!wake_) return false;
  pollfd fd{wake_.get(), POLLIN, 0};
  if (poll(&fd, 1, 0) <= 0) return false;
  char byte = 0;
  ssize_t n = read(wake_.get(), &byte, 1);
  if (n < 0 && errno == EINTR) return false;
  StopWaiter();
  // A helper that ended without the lock (a signal of the BBS's to the
  // whole group): the lock is still to be had, or waited for again.
  if (n == 1 || TryNow()) {
    held_ = true;
  } else {
    StartWaiter();
  }
  return held_;
}

void PosixNodeLock::StopWaiter() {
  if (waiter_ > 0) {
    kill(waiter_, SIGKILL);
    Reap(waiter_);
  }
  waiter_ = -1;
  if (wake_ && clock_ != nullptr) clock_->RemoveWatch(wake_.get());
  wake_.reset();
}

// A helper stopped after it took the lock took it for this open file, so
// closing the file gives it back in every case.
void PosixNodeLock::Release() {
  StopWaiter();
  fd_.reset();
  held_ = false;
}

}  // namespace platform::posix

namespace platform::posix {

std::string PosixNodeLock::ReadNote() {
  std::string note;
  if (!fd_) return note;
  char buffer[4096];
  for (off_t at = 0;;) {
    ssize_t n = pread(fd_.get(), buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError{ErrorCodeFor(errno, "lock file"), "lock file"};
    if (n == 0) break;
    note.append(buffer, std::size_t(n));
    at += n;
  }
  return note;
}

// In place, on the locked file itself (a rename would leave the lock on a
// file no other node opens), and on disk before the holder goes on.
void PosixNodeLock::WriteNote(const std::string& note) {
  if (!fd_) return;
  int error = 0;
  const int fd = fd_.get();
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) < 0 || !files_internal::WriteAll(fd, note) ||
      fdatasync(fd) != 0)
    error = errno;
  if (error != 0) throw FileError{ErrorCodeFor(error, "lock file"), "lock file"};
}

}  // namespace platform::posix
