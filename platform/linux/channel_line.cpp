// The BBS channel backend of the caller's line.
#include "platform/linux/channel_line.h"

#include <fcntl.h>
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

}  // namespace

ChannelLine::ChannelLine(RealClock* clock) : clock_(clock) {
  InstallSignalHandling();
}

ChannelLine::~ChannelLine() {
  Close();
  raw_.reset();
}

int ChannelLine::Open(const LineOptions&) {
  Close();
  if (!IsOpen(kIn) || !IsOpen(kOut)) return 0;
  open_ = true;
  lost_ = false;
  hungUp_ = false;
  inSocket_ = IsSocket(kIn);
  if (!raw_) raw_ = std::make_unique<RawMode>(kIn);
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

bool ChannelLine::Write(std::string_view bytes) {
  if (!Carrier()) return false;
  if (WriteFully(kOut, bytes, [this] { return Carrier(); })) return true;
  LoseCarrier();
  return false;
}

bool ChannelLine::Carrier() { return open_ && !lost_ && !StopSignalled(); }

// A program on the line gets the terminal as the BBS gave it, as a shell
// would; whatever it changes (its own raw mode, non-blocking descriptors)
// is put back when it has ended.
void ChannelLine::Lend() {
  if (!open_) return;
  lentFlags_[0] = fcntl(kIn, F_GETFL);
  lentFlags_[1] = fcntl(kOut, F_GETFL);
  if (raw_) raw_->Restore();
}

void ChannelLine::Reclaim() {
  if (!open_) return;
  if (raw_) raw_->Apply();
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
  if (IsSocket(kOut)) {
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

}  // namespace platform::posix
