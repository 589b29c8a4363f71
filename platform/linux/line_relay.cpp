// The relay between the caller's line and a program's socket pair.
#include "platform/linux/line_relay.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>

#include "platform/linux/fd_io.h"
#include "platform/linux/signals.h"

namespace platform::posix {
namespace {

// Whether `fd` is a socket (sent to with send(), which never raises SIGPIPE).
bool IsSocket(int fd) {
  struct stat info {};
  // A descriptor that fstat() refuses counts as no socket, so it is served with read() and
  // write().
  return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

bool Transient(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

LineRelay::LineRelay(const ProgramLine& caller, int program)
    : caller_(caller), program_(program),
      inSocket_(IsSocket(caller.in)), outSocket_(IsSocket(caller.out)) {}

LineRelay::~LineRelay() { CloseProgram(); }

void LineRelay::Watch(pollfd* fds) const {
  // A hang-up is asked for even while toProgram_ is full and reading is paused.
  short in = callerGone_ ? 0 : POLLRDHUP;
  if (!callerGone_ && toProgram_.size() < kHeld) in |= POLLIN;
  // poll() skips a negative descriptor and sets its revents to 0, so Move() does nothing for that
  // entry.
  fds[0] = {callerGone_ ? -1 : caller_.in, in, 0};
  fds[1] = {callerGone_ || toCaller_.empty() ? -1 : caller_.out, POLLOUT, 0};
  short program = 0;
  // The limit is checked before a read, not after: with 65535 bytes held, one more read of up to
  // 16384 is still taken.
  if (!programEnded_ && toCaller_.size() < kHeld) program |= POLLIN;
  if (!toProgram_.empty()) program |= POLLOUT;
  fds[2] = {program_ < 0 || program == 0 ? -1 : program_, program, 0};
}

bool LineRelay::Move(const pollfd* fds) {
  // A caller already gone gives false, so Move() reports the loss once.
  if (callerGone_) return false;
  // Input goes before the hang-up flags, so bytes sent just before the end are still read; a later
  // read of 0 then ends the relay.
  if (fds[0].revents & POLLIN) {
    FromCaller();
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)) {
    Gone();
  }
  if (!callerGone_ && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)))
    SendToCaller();
  // Either step above may have called Gone(), which closes program_, so both are tested again.
  if (!callerGone_ && program_ >= 0) {
    if (fds[2].revents & POLLOUT) SendToProgram();
    if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) FromProgram();
  }
  return callerGone_;
}

void LineRelay::Finish() {
  // Drains the socket past kHeld, until it is empty or at its end.
  while (!callerGone_ && !programEnded_ && program_ >= 0 && FromProgram()) {
  }
  int stalls = 0;
  if (!callerGone_ && !toCaller_.empty()) {
    WriteFully(caller_.out, toCaller_,
               [&stalls] { return !StopSignalled() && ++stalls < kStalls; },
               {.hangUpFd = caller_.in, .socket = outSocket_});
  }
  CloseProgram();
}

void LineRelay::Gone() {
  callerGone_ = true;
  toCaller_.clear();
  toProgram_.clear();
  CloseProgram();  // the program reads the end of its input
}

void LineRelay::CloseProgram() {
  if (program_ >= 0) close(program_);
  // The -1 makes a second call harmless: Gone(), Finish() and the destructor may each come here.
  program_ = -1;
}

void LineRelay::FromCaller() {
  char buffer[16384];
  ssize_t n = inSocket_ ? recv(caller_.in, buffer, sizeof buffer, MSG_DONTWAIT)
                        : read(caller_.in, buffer, sizeof buffer);
  if (n > 0) {
    // The codec also gets toCaller_, since its answers to protocol commands go back to the caller.
    codec().FromCaller(std::string_view(buffer, std::size_t(n)), toProgram_, toCaller_);
    // The codec still runs once the program has closed its input, so commands are answered while
    // the data is dropped.
    if (programClosedInput_) toProgram_.clear();
  } else if (n == 0 || !Transient(errno)) {
    Gone();
  }
}

bool LineRelay::FromProgram() {
  char buffer[16384];
  ssize_t n = recv(program_, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n > 0) {
    codec().ToCaller(std::string_view(buffer, std::size_t(n)), toCaller_);
    return true;
  }
  // Only the end or a lasting error counts; an empty socket leaves the program running.
  if (n == 0 || !Transient(errno)) programEnded_ = true;
  return false;
}

void LineRelay::SendToCaller() {
  // A descriptor that is no socket may block: one pipe's worth at a time,
  // and only when poll() said there is room.
  std::size_t size = outSocket_ ? toCaller_.size()
                                : std::min<std::size_t>(toCaller_.size(), PIPE_BUF);
  ssize_t n = outSocket_
                  ? send(caller_.out, toCaller_.data(), size, MSG_DONTWAIT | MSG_NOSIGNAL)
                  : write(caller_.out, toCaller_.data(), size);
  if (n > 0) {
    // A short write keeps the rest for the next POLLOUT.
    toCaller_.erase(0, std::size_t(n));
  } else if (n < 0 && !Transient(errno)) {
    Gone();
  }
}

void LineRelay::SendToProgram() {
  ssize_t n = send(program_, toProgram_.data(), toProgram_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (n > 0) {
    toProgram_.erase(0, std::size_t(n));
  } else if (n < 0 && !Transient(errno)) {
    toProgram_.clear();  // it closed its input: what it would not read goes
    programClosedInput_ = true;
  }
}

}  // namespace platform::posix
