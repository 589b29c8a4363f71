// The tty device backend of the caller's line.
#include "platform/linux/device_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files.h"
#include "platform/linux/fd_io.h"
#include "platform/linux/signals.h"

namespace platform::posix {

std::string DevicePathFor(int port) {
  std::string name = "DOOR_COM" + std::to_string(port);
  const char* path = std::getenv(name.c_str());
  if (path != nullptr && *path != '\0') return path;
  return "/dev/ttyS" + std::to_string(port - 1);
}

DeviceLine::DeviceLine(RealClock* clock) : clock_(clock) {
  InstallSignalHandling();
}

DeviceLine::~DeviceLine() { Close(); }

int DeviceLine::Open(const LineOptions& options) {
  Close();
  std::string path = DevicePathFor(options.port);
  fd_.reset(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd_)
    throw platform::FileError{platform::ErrorCodeFor(errno, path), path};
  path_ = path;
  lost_ = false;
  drained_ = false;
  raw_ = std::make_unique<RawMode>(
      fd_.get(), RawOptions{.speed = options.speed,
                      .flowControl = options.flowControl,
                      .neverHangUp = true});
  if (clock_ != nullptr) clock_->AddWatch(fd_.get());
  return 0;
}

void DeviceLine::Close() {
  if (!fd_) return;
  if (clock_ != nullptr) clock_->RemoveWatch(fd_.get());
  raw_.reset();
  fd_.reset();
}

void DeviceLine::LoseCarrier() {
  if (!lost_ && clock_ != nullptr) clock_->RemoveWatch(fd_.get());
  lost_ = true;
}

// Non-blocking: nothing there is EAGAIN, while end of file and EIO are the
// tty's ways of saying the caller has gone.
// A read that leaves the input dry is the last until the door has waited
// again, which new input ends at once.
std::size_t DeviceLine::Read(std::span<std::uint8_t> buffer) {
  if (!fd_ || lost_ || buffer.empty()) return 0;
  if (drained_ && clock_ != nullptr && clock_->waits() == drainedAt_) return 0;
  ssize_t n = read(fd_.get(), buffer.data(), buffer.size());
  if (n > 0) {
    if (static_cast<std::size_t>(n) < buffer.size()) NoteDrained();
    return static_cast<std::size_t>(n);
  }
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    NoteDrained();
    return 0;
  }
  LoseCarrier();
  return 0;
}

void DeviceLine::NoteDrained() {
  if (clock_ == nullptr) return;
  drained_ = true;
  drainedAt_ = clock_->waits();
}

void DeviceLine::DiscardInput() {
  if (fd_) tcflush(fd_.get(), TCIFLUSH);
}

// The device is open non-blocking, so a full output waits in poll() with
// the signal pipe, never in write().
bool DeviceLine::Write(std::string_view bytes) {
  if (!Carrier()) return false;
  if (WriteFully(fd_.get(), bytes, [this] { return Carrier(); },
                 {.nonBlocking = true}))
    return true;
  LoseCarrier();
  return false;
}

bool DeviceLine::Carrier() {
  if (!fd_ || lost_ || StopSignalled()) return false;
  int status = 0;
  if (ioctl(fd_.get(), TIOCMGET, &status) == 0) return (status & TIOCM_CD) != 0;
  // Without modem leads (ENOTTY, EINVAL: a pseudo-terminal) the carrier is
  // the device itself: it holds until the device hangs up. Any other
  // failure (EIO from a hung-up tty) is the caller gone.
  if ((errno == ENOTTY || errno == EINVAL) && !PollInput(fd_.get(), 0).hungUp)
    return true;
  LoseCarrier();
  return false;
}

// A transfer program opens the device itself and sets it up its own way;
// the door's raw settings go back once it has ended.
void DeviceLine::Reclaim() {
  if (!fd_) return;
  if (raw_->terminal()) {
    while (tcsetattr(fd_.get(), TCSANOW, &raw_->raw()) != 0 && errno == EINTR) {
    }
  }
  drained_ = false;
  if (PollInput(fd_.get(), 0).hungUp) LoseCarrier();
}

// A device without a DTR lead is hung up the POSIX way: output speed 0.
// Raising DTR again puts the raw settings back.
void DeviceLine::SetDtr(bool raised) {
  if (!fd_) return;
  int dtr = TIOCM_DTR;
  if (ioctl(fd_.get(), raised ? TIOCMBIS : TIOCMBIC, &dtr) == 0) return;
  termios settings = raw_->raw();
  if (!raised) cfsetospeed(&settings, B0);
  if (raw_->terminal()) tcsetattr(fd_.get(), TCSANOW, &settings);
}

}  // namespace platform::posix
