// The BBS channel backend of the caller's line.
#include "platform/linux/channel_line.h"

#include <fcntl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/linux/fd_io.h"
#include "platform/linux/signals.h"

namespace platform::posix {
namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFL) != -1; }

bool IsSocket(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

// A TCP socket, over IPv4 or IPv6: the only channel a telnet client is on
// by itself (a pipe, a pseudo-terminal or a local socket carries bytes a
// BBS has already taken out of telnet).
bool IsTcpSocket(int fd) {
  if (!IsSocket(fd)) return false;
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return false;
  if (address.ss_family != AF_INET && address.ss_family != AF_INET6)
    return false;
  int type = 0;
  socklen_t typeLength = sizeof type;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) == 0 &&
         type == SOCK_STREAM;
}

// The far end of a connected socket is on this machine's loopback.
bool PeerIsLoopback(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  return getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
         IsLoopbackAddress(address);
}

// DOOR_TELNET as the sysop set it: on, off, or (unset or anything else)
// left to the kind of channel.
std::optional<bool> TelnetForced() {
  const char* value = std::getenv("DOOR_TELNET");
  if (value == nullptr) return std::nullopt;
  std::string word(value);
  std::transform(word.begin(), word.end(), word.begin(),
                 [](unsigned char ch) { return std::tolower(ch); });
  if (word == "on" || word == "yes" || word == "1") return true;
  if (word == "off" || word == "no" || word == "0") return false;
  return std::nullopt;
}

// Standard output opened a second time, non-blocking, so that no write can
// hold the door past a stop request or a hang-up: the flags of descriptor 1
// itself belong to the BBS as well and stay as they are. Only a terminal or
// a pipe is opened again (a file would be written from its start); a socket
// is written with MSG_DONTWAIT instead, and one already non-blocking needs
// nothing. -1 when there is nothing to do or the open fails.
int PrivateOpen(int fd, int access) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return -1;
  if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode)) return -1;
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK)) return -1;
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  return open(self.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int PrivateOutput() { return PrivateOpen(1, O_WRONLY); }

// Standard input opened again the same way: a read that finds nothing
// returns at once, so input needs no poll() before each read.
int PrivateInput() { return PrivateOpen(0, O_RDONLY); }

}  // namespace

bool IsLoopbackAddress(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
  }
  if (address.ss_family != AF_INET6) return false;
  const in6_addr& v6 = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

ChannelLine::ChannelLine(RealClock* clock) : clock_(clock) {
  InstallSignalHandling();
}

ChannelLine::~ChannelLine() {
  Close();
  raw_.reset();
}

// The socket the BBS named, when it is one; anything else (-1, a closed
// descriptor, a descriptor that is no socket) leaves the caller on
// standard input and output, where BBSes that name no socket put him.
// Chosen at the first Open, for the whole call: a number that was closed
// then may be one of the door's own files by the next port reset.
void ChannelLine::ChooseDescriptors() {
  if (chosen_) return;
  chosen_ = true;
  if (handle_ >= 0 && IsOpen(handle_) && IsSocket(handle_)) {
    in_ = out_ = handle_;
  } else {
    in_ = kStdin;
    out_ = kStdout;
  }
}

int ChannelLine::Open(const LineOptions&) {
  Close();
  ChooseDescriptors();
  if (!IsOpen(in_) || !IsOpen(out_)) return 0;
  open_ = true;
  lost_ = false;
  hungUp_ = false;
  inSocket_ = IsSocket(in_);
  outSocket_ = IsSocket(out_);
  if (!raw_) raw_ = std::make_unique<RawMode>(in_);
  if (!privateOut_ && !outSocket_ && out_ == kStdout) privateOut_.reset(PrivateOutput());
  if (!privateIn_ && !inSocket_ && in_ == kStdin) privateIn_.reset(PrivateInput());
  drained_ = false;
  if (clock_ != nullptr) clock_->AddWatch(in_);
  StartTelnet();
  return platform::kChannelReady;
}

// Telnet starts with the first Open and lasts the call: a port reset closes
// and reopens the line, and the client must not be asked again. Only the
// caller's own connection speaks it: a BBS's pass-through on the loopback
// has none left, and offers sent into it reach the caller as text.
void ChannelLine::StartTelnet() {
  if (decoder_) return;
  const bool callersOwn =
      IsTcpSocket(in_) && !(passThrough_ && PeerIsLoopback(in_));
  if (!TelnetForced().value_or(callersOwn)) return;
  decoder_ = std::make_unique<TelnetDecoder>();
  if (!WriteRaw(TelnetOpening())) LoseCarrier();
}

// The terminal stays raw until the door ends: the input loop closes and
// reopens the line at idle moments, and a terminal in its normal mode would
// echo the caller's keys back to him meanwhile.
void ChannelLine::Close() {
  if (!open_) return;
  if (clock_ != nullptr) clock_->RemoveWatch(in_);
  open_ = false;
}

void ChannelLine::LoseCarrier() {
  if (!lost_ && clock_ != nullptr) clock_->RemoveWatch(in_);
  lost_ = true;
}

// Never blocks: a socket is read with MSG_DONTWAIT, standard input through
// its private non-blocking copy, and anything else only when poll() says
// input is there. A read that leaves the input dry is the last until the
// door has waited again (the wait ends at once on new input), so a key
// costs one read, not a second one that finds nothing.
std::size_t ChannelLine::ReadRaw(std::span<std::uint8_t> buffer) {
  if (drained_ && clock_ != nullptr && clock_->waits() == drainedAt_) return 0;
  ssize_t n = 0;
  if (inSocket_) {
    n = recv(in_, buffer.data(), buffer.size(), MSG_DONTWAIT);
  } else if (privateIn_) {
    n = read(privateIn_.get(), buffer.data(), buffer.size());
  } else {
    InputState state = PollInput(in_, 0);
    if (!state.readable) {
      if (state.hungUp) LoseCarrier();
      return 0;
    }
    n = read(in_, buffer.data(), buffer.size());
  }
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

void ChannelLine::NoteDrained() {
  if (clock_ == nullptr) return;
  drained_ = true;
  drainedAt_ = clock_->waits();
}

// On telnet the caller's data comes out of the decoder (never more bytes
// than were read, so it fits the buffer), and the answers it owes go back
// at once. Bytes that were all negotiation give no data; the next ones
// are tried, a few times, so that 0 means nothing is there.
std::size_t ChannelLine::Read(std::span<std::uint8_t> buffer) {
  if (!open_ || lost_ || buffer.empty()) return 0;
  if (!decoder_) return ReadRaw(buffer);
  for (int tries = 0; tries < kTelnetReadTries; ++tries) {
    std::size_t n = ReadRaw(buffer);
    if (n == 0) return 0;
    std::string data;
    std::string replies;
    decoder_->Feed(
        std::string_view(reinterpret_cast<const char*>(buffer.data()), n),
        data, replies);
    if (!replies.empty() && !WriteRaw(replies)) {
      LoseCarrier();
      return 0;
    }
    if (!data.empty()) {
      std::memcpy(buffer.data(), data.data(), data.size());
      return data.size();
    }
  }
  return 0;
}

void ChannelLine::DiscardInput() {
  if (!open_) return;
  drained_ = false;  // whatever came since the last read goes too
  if (isatty(in_)) {
    tcflush(in_, TCIFLUSH);
    return;
  }
  std::uint8_t scrap[4096];
  while (Read(scrap) > 0) {
  }
}

// While the output is full the write sleeps with the signal pipe and the
// caller's input in the same poll: a stop request or the input's hang-up
// ends it at once.
bool ChannelLine::WriteRaw(std::string_view bytes) {
  int out = privateOut_ ? privateOut_.get() : out_;
  return WriteFully(out, bytes, [this] { return Carrier(); },
                    {.hangUpFd = in_,
                     .socket = outSocket_,
                     .nonBlocking = static_cast<bool>(privateOut_)});
}

bool ChannelLine::Write(std::string_view bytes) {
  if (!Carrier()) return false;
  if (decoder_ ? WriteRaw(TelnetEncode(bytes)) : WriteRaw(bytes)) return true;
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
  lentFlags_[0] = fcntl(in_, F_GETFL);
  lentFlags_[1] = fcntl(out_, F_GETFL);
  if (decoder_) decoder_->SetByteStream(true);
}

// Standard input and output need nothing: the program inherits them. On
// telnet the program cannot speak it, so it is relayed, whatever the
// descriptors are.
ProgramLine ChannelLine::ForProgram() {
  if (!open_ || lost_) return {};
  if (decoder_) return {.in = in_, .out = out_, .codec = this};
  if (in_ == kStdin && out_ == kStdout) return {};
  return {.in = in_, .out = out_};
}

void ChannelLine::FromCaller(std::string_view bytes, std::string& program,
                             std::string& caller) {
  decoder_->Feed(bytes, program, caller);
}

void ChannelLine::ToCaller(std::string_view bytes, std::string& caller) {
  caller += TelnetEncode(bytes);
}

void ChannelLine::Reclaim() {
  if (!open_) return;
  if (raw_ && raw_->terminal()) {
    while (tcsetattr(in_, TCSANOW, &raw_->raw()) != 0 && errno == EINTR) {
    }
  }
  if (lentFlags_[0] != -1) fcntl(in_, F_SETFL, lentFlags_[0]);
  if (lentFlags_[1] != -1) fcntl(out_, F_SETFL, lentFlags_[1]);
  lentFlags_[0] = lentFlags_[1] = -1;
  drained_ = false;
  if (decoder_) decoder_->SetByteStream(false);
  if (PollInput(in_, 0).hungUp || PeerClosed()) LoseCarrier();
}

// A socket whose caller closed his end while a program had it: the program
// (or the relay) has read the end of the stream, and no read of the door's
// would see it again before the next key it waits for.
bool ChannelLine::PeerClosed() const {
  if (!inSocket_) return false;
  pollfd entry{in_, POLLRDHUP, 0};
  return poll(&entry, 1, 0) > 0 &&
         (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// Ends the connection where the channel can be ended: a socket is shut
// down, a terminal gets output speed 0 (and its speed back when DTR rises
// again); a pipe cannot be hung up.
void ChannelLine::SetDtr(bool raised) {
  if (!open_) return;
  if (outSocket_) {
    if (!raised) shutdown(out_, SHUT_RDWR);
    return;
  }
  if (raised) {
    if (hungUp_) tcsetattr(out_, TCSANOW, &beforeHangUp_);
    hungUp_ = false;
    return;
  }
  termios settings{};
  if (hungUp_ || tcgetattr(out_, &settings) != 0) return;
  beforeHangUp_ = settings;
  cfsetospeed(&settings, B0);
  hungUp_ = tcsetattr(out_, TCSANOW, &settings) == 0;
}

// A socket is ended by its shutdown, and a serial terminal (one with modem
// leads) by output speed 0; a pseudo-terminal or a pipe stays connected
// until the BBS ends the call.
bool ChannelLine::EndCall() {
  if (!open_) return false;
  SetDtr(false);
  if (outSocket_) return true;
  int leads = 0;
  return isatty(out_) && ioctl(out_, TIOCMGET, &leads) == 0;
}

}  // namespace platform::posix
