// The BBS channel backend of the caller's line.
#include "platform/linux/channel_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/fd_io.h"
#include "platform/linux/signals.h"

namespace platform::posix {
namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFL) != -1; }

bool IsSocket(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

// Standard output opened a second time, non-blocking, so that no write can
// hold the door past a stop request or a hang-up: the flags of descriptor 1
// itself belong to the BBS as well and stay as they are. Only a terminal or
// a pipe is opened again (a file would be written from its start); a socket
// is written with MSG_DONTWAIT instead, and one already non-blocking needs
// nothing. -1 when there is nothing to do or the open fails.
int PrivateOutput() {
  struct stat info {};
  if (fstat(1, &info) != 0) return -1;
  if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode)) return -1;
  int flags = fcntl(1, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK)) return -1;
  return open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

ChannelLine::ChannelLine(RealClock* clock) : clock_(clock) {
  InstallSignalHandling();
}

ChannelLine::~ChannelLine() {
  Close();
  raw_.reset();
  if (privateOut_ >= 0) close(privateOut_);
}

int ChannelLine::Open(const LineOptions&) {
  Close();
  if (!IsOpen(kIn) || !IsOpen(kOut)) return 0;
  open_ = true;
  lost_ = false;
  hungUp_ = false;
  inSocket_ = IsSocket(kIn);
  outSocket_ = IsSocket(kOut);
  if (!raw_) raw_ = std::make_unique<RawMode>(kIn);
  if (privateOut_ < 0 && !outSocket_) privateOut_ = PrivateOutput();
  if (clock_ != nullptr) clock_->AddWatch(kIn);
  return platform::kChannelReady;
}

// The terminal stays raw until the door ends: the input loop closes and
// reopens the line at idle moments, and a terminal in its normal mode would
// echo the caller's keys back to him meanwhile.
void ChannelLine::Close() {
  if (!open_) return;
  if (clock_ != nullptr) clock_->RemoveWatch(kIn);
  open_ = false;
}

void ChannelLine::LoseCarrier() {
  if (!lost_ && clock_ != nullptr) clock_->RemoveWatch(kIn);
  lost_ = true;
}

// Reads only what poll() reports, so a blocking descriptor never blocks; a
// socket is read with MSG_DONTWAIT besides, in case another process took
// the bytes first.
std::size_t ChannelLine::Read(std::span<std::uint8_t> buffer) {
  if (!open_ || lost_ || buffer.empty()) return 0;
  InputState state = PollInput(kIn, 0);
  if (!state.readable) {
    if (state.hungUp) LoseCarrier();
    return 0;
  }
  ssize_t n = inSocket_ ? recv(kIn, buffer.data(), buffer.size(), MSG_DONTWAIT)
                        : read(kIn, buffer.data(), buffer.size());
  if (n > 0) return static_cast<std::size_t>(n);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    return 0;
  }
  LoseCarrier();
  return 0;
}

void ChannelLine::DiscardInput() {
  if (!open_) return;
  if (isatty(kIn)) {
    tcflush(kIn, TCIFLUSH);
    return;
  }
  std::uint8_t scrap[4096];
  while (Read(scrap) > 0) {
  }
}

// While the output is full the write sleeps with the signal pipe and the
// caller's input in the same poll: a stop request or the input's hang-up
// ends it at once.
bool ChannelLine::Write(std::string_view bytes) {
  if (!Carrier()) return false;
  int out = privateOut_ >= 0 ? privateOut_ : kOut;
  if (WriteFully(out, bytes, [this] { return Carrier(); },
                 {.hangUpFd = kIn, .socket = outSocket_}))
    return true;
  LoseCarrier();
  return false;
}

bool ChannelLine::Carrier() { return open_ && !lost_ && !StopSignalled(); }

// A program on the line gets it as the door has it, in raw mode: a terminal
// in its normal mode would echo the protocol's bytes back to the caller's
// end and hold them in lines. Whatever the program changes (its own
// settings, non-blocking descriptors) is put back when it has ended.
void ChannelLine::Lend() {
  if (!open_) return;
  lentFlags_[0] = fcntl(kIn, F_GETFL);
  lentFlags_[1] = fcntl(kOut, F_GETFL);
}

void ChannelLine::Reclaim() {
  if (!open_) return;
  if (raw_ && raw_->terminal()) {
    while (tcsetattr(kIn, TCSANOW, &raw_->raw()) != 0 && errno == EINTR) {
    }
  }
  if (lentFlags_[0] != -1) fcntl(kIn, F_SETFL, lentFlags_[0]);
  if (lentFlags_[1] != -1) fcntl(kOut, F_SETFL, lentFlags_[1]);
  lentFlags_[0] = lentFlags_[1] = -1;
  if (PollInput(kIn, 0).hungUp) LoseCarrier();
}

// Ends the connection where the channel can be ended: a socket is shut
// down, a terminal gets output speed 0 (and its speed back when DTR rises
// again); a pipe cannot be hung up.
void ChannelLine::SetDtr(bool raised) {
  if (!open_) return;
  if (outSocket_) {
    if (!raised) shutdown(kOut, SHUT_RDWR);
    return;
  }
  if (raised) {
    if (hungUp_) tcsetattr(kOut, TCSANOW, &beforeHangUp_);
    hungUp_ = false;
    return;
  }
  termios settings{};
  if (hungUp_ || tcgetattr(kOut, &settings) != 0) return;
  beforeHangUp_ = settings;
  cfsetospeed(&settings, B0);
  hungUp_ = tcsetattr(kOut, TCSANOW, &settings) == 0;
}

// A socket is ended by its shutdown, and a serial terminal (one with modem
// leads) by output speed 0; a pseudo-terminal or a pipe stays connected
// until the BBS ends the call.
bool ChannelLine::EndCall() {
  if (!open_) return false;
  SetDtr(false);
  if (outSocket_) return true;
  int leads = 0;
  return isatty(kOut) && ioctl(kOut, TIOCMGET, &leads) == 0;
}

}  // namespace platform::posix
