// The raw-mode guard. Raw here means what a door needs of a line or a
// keyboard: no echo, no line editing, no signals from keys, no output
// processing, eight data bits, and a read that returns as soon as one byte is
// there.
#include "platform/linux/raw_mode.h"

#include <cerrno>

#include "platform/linux/signals.h"

namespace platform::posix {
namespace {

struct SpeedEntry {
  int bitsPerSecond;
  speed_t constant;
};

constexpr SpeedEntry kSpeeds[] = {
    {300, B300},     {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},   {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

// The settings raw mode asks for, built from the ones found so that speed,
// CLOCAL and whatever else the BBS chose stay as they were.
termios MakeRaw(const termios& found, const RawOptions& options) {
  termios raw = found;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (options.speed != 0 && SpeedConstant(options.speed) != B0) {
    cfsetispeed(&raw, SpeedConstant(options.speed));
    cfsetospeed(&raw, SpeedConstant(options.speed));
  }
  if (options.flowControl & 1) raw.c_iflag |= IXON | IXOFF;
  if (options.flowControl & 2) raw.c_cflag |= CRTSCTS;
  if (options.neverHangUp) raw.c_cflag &= ~HUPCL;
  return raw;
}

}  // namespace

speed_t SpeedConstant(int bitsPerSecond) {
  for (const SpeedEntry& entry : kSpeeds) {
    if (entry.bitsPerSecond == bitsPerSecond) return entry.constant;
  }
  return B0;
}

RawMode::RawMode(int fd, const RawOptions& options) : fd_(fd) {
  if (tcgetattr(fd_, &found_) != 0) return;
  terminal_ = true;
  // Putting the found settings back must not drop the caller either.
  if (options.neverHangUp) found_.c_cflag &= ~HUPCL;
  raw_ = MakeRaw(found_, options);
  Apply();
}

RawMode::~RawMode() { Restore(); }

void RawMode::Apply() {
  if (!terminal_ || applied_) return;
  RegisterRawTerminal(fd_, found_);
  while (tcsetattr(fd_, TCSANOW, &raw_) != 0 && errno == EINTR) {
  }
  applied_ = true;
}

void RawMode::Restore() {
  if (!terminal_ || !applied_) return;
  while (tcsetattr(fd_, TCSANOW, &found_) != 0 && errno == EINTR) {
  }
  UnregisterRawTerminal(fd_);
  applied_ = false;
}

}  // namespace platform::posix
