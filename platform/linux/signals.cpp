// Signal handlers and the raw-terminal registry. Everything a handler touches
// is a lock-free atomic or a plain array that is written before its slot is
// published, so the handlers call nothing but async-signal-safe functions.
#include "platform/linux/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace platform::posix {
namespace {

constexpr int kRegistrySlots = 8;

struct RawSlot {
  std::atomic<int> fd{-1};
  termios saved{};
};

RawSlot registry[kRegistrySlots];
// The terminals that show their alternate screen, by output descriptor.
struct ScreenSlot {
  std::atomic<int> fd{-1};
};
ScreenSlot alternateScreens[kRegistrySlots];
std::atomic<bool> stopSignalled{false};
std::atomic<int> wakeRead{-1};
std::atomic<int> wakeWrite{-1};

static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};

// What a BBS sends to end a door: a hang-up, a termination, an interrupt.
constexpr int kStopSignals[] = {SIGHUP, SIGTERM, SIGINT};

// A hang-up, termination or interrupt is noted and the poll woken; nothing
// else happens inside the handler, so the door ends through its own orderly
// path.
void OnStopSignal(int) {
  int savedErrno = errno;
  stopSignalled.store(true);
  int fd = wakeWrite.load();
  if (fd >= 0) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(fd, &byte, 1);
  }
  errno = savedErrno;
}

// The terminals get their settings back before the signal takes the process
// down the default way (SA_RESETHAND has already restored that action; the
// raised signal is delivered as the handler returns).
void OnFatalSignal(int sig) {
  LeaveAlternateScreens();
  RestoreRawTerminals();
  raise(sig);
}

// Sets the handler in one call. With `keepIgnored`, a signal the BBS
// started us with ignored (SIGINT for a background job) stays ignored: the
// action found is put back, which is rare.
void SetHandler(int sig, void (*handler)(int), int flags, bool keepIgnored = false) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  struct sigaction before {};
  sigaction(sig, &action, keepIgnored ? &before : nullptr);
  if (keepIgnored && before.sa_handler == SIG_IGN) sigaction(sig, &before, nullptr);
}

void MakeWakePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakeRead.store(fds[0]);
  wakeWrite.store(fds[1]);
}

void RestoreAtExit() {
  LeaveAlternateScreens();
  RestoreRawTerminals();
}

void InstallHandlers() {
  MakeWakePipe();
  // No SA_RESTART: a write blocked on a caller who stopped reading must
  // come back with EINTR so the door can see the stop flag. An interrupt
  // the door was started with ignored (a background job) stays ignored.
  for (int sig : kStopSignals) SetHandler(sig, OnStopSignal, 0, sig == SIGINT);
  SetHandler(SIGPIPE, SIG_IGN, 0);
  for (int sig : kFatalSignals) SetHandler(sig, OnFatalSignal, SA_RESETHAND, true);
  std::atexit(RestoreAtExit);
}

}  // namespace

void InstallSignalHandling() {
  static bool installed = false;
  sigset_t stops;
  sigemptyset(&stops);
  for (int sig : kStopSignals) sigaddset(&stops, sig);
  if (!installed) {
    installed = true;
    // None of them comes in while the handlers change, so one the BBS
    // ignores meets no handler of ours even for a moment.
    sigset_t held = stops;
    for (int sig : kFatalSignals) sigaddset(&held, sig);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &held, &before);
    InstallHandlers();
    // Only now may they come in: one sent before the handlers were in
    // place, or to a door started with them blocked, ends the door in
    // order too. The rest of the mask is the one the door was started with.
    for (int sig : kStopSignals) sigdelset(&before, sig);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return;
  }
  sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

bool StopSignalled() { return stopSignalled.load(); }

void ClearStopSignal() {
  stopSignalled.store(false);
  DrainSignalWake();
}

int SignalWakeFd() { return wakeRead.load(); }

void DrainSignalWake() {
  int fd = wakeRead.load();
  if (fd < 0) return;
  char buffer[64];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

bool RegisterRawTerminal(int fd, const termios& saved) {
  UnregisterRawTerminal(fd);
  for (RawSlot& slot : registry) {
    if (slot.fd.load() != -1) continue;
    slot.saved = saved;
    slot.fd.store(fd);
    return true;
  }
  return false;
}

void UnregisterRawTerminal(int fd) {
  for (RawSlot& slot : registry) {
    if (slot.fd.load() == fd) slot.fd.store(-1);
  }
}

void RestoreRawTerminals() {
  for (RawSlot& slot : registry) {
    int fd = slot.fd.load();
    if (fd >= 0) tcsetattr(fd, TCSANOW, &slot.saved);
  }
}

bool RegisterAlternateScreen(int fd) {
  UnregisterAlternateScreen(fd);
  for (ScreenSlot& slot : alternateScreens) {
    int empty = -1;
    if (slot.fd.compare_exchange_strong(empty, fd)) return true;
  }
  return false;
}

void UnregisterAlternateScreen(int fd) {
  for (ScreenSlot& slot : alternateScreens) {
    int held = fd;
    slot.fd.compare_exchange_strong(held, -1);
  }
}

void LeaveAlternateScreens() {
  static constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
  for (ScreenSlot& slot : alternateScreens) {
    int fd = slot.fd.load();
    if (fd >= 0) [[maybe_unused]] ssize_t n = write(fd, kLeave, sizeof kLeave - 1);
  }
}

}  // namespace platform::posix
