// The channel a BBS hands a native door: the caller on standard input and
// standard output (a socket, a pipe or a pseudo-terminal), or on a socket
// the BBS names by its descriptor (DOOR32.SYS). The descriptors' flags are
// shared with the BBS and are left as they are: a terminal or a pipe is
// opened a second time, non-blocking, for the door's own reads and writes,
// a socket is read and written with MSG_DONTWAIT, and anything else is read
// only when poll() says input is there.
//
// On a TCP socket the caller's client speaks telnet, and the line speaks it
// back, so the door above sees plain bytes: the opening offers, the answers
// to the client's negotiations, commands kept out of the keys, a 255 byte
// doubled on its way out. A BBS's own pass-through is no caller's socket: a
// loopback connection from a BBS that says it relays the caller (telnet
// already handled) carries plain bytes. DOOR_TELNET forces telnet on ("on",
// "yes", "1") or off ("off", "no", "0") on any channel.
#pragma once

#include <sys/socket.h>
#include <termios.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/line.h"
#include "platform/telnet.h"
#include "platform/linux/raw_mode.h"
#include "platform/linux/real_clock.h"
#include "platform/linux/unique_fd.h"

namespace platform::posix {

// An address of this machine's loopback: 127.0.0.0/8, ::1, or 127.x mapped
// into IPv6.
bool IsLoopbackAddress(const sockaddr_storage& address);

// The channel line: the caller on a socket, a pipe or a pseudo-terminal.
class ChannelLine final : public platform::Line, private platform::LineCodec {
 public:
  // `clock` (may be null) is woken by input on the channel.
  explicit ChannelLine(RealClock* clock = nullptr);
  ~ChannelLine() override;

  int Open(const LineOptions& options) override;
  void Close() override;
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  void DiscardInput() override;
  bool Write(std::string_view bytes) override;
  bool Carrier() override;
  bool EndCall() override;
  void SetDtr(bool raised) override;
  void Lend() override;
  void Reclaim() override;
  // A socket the BBS named goes to the program as it is; on telnet the
  // program is relayed through the line's codec instead.
  ProgramLine ForProgram() override;
  // Takes effect at the first Open only; the line keeps its descriptors
  // for the call.
  void UseHandle(int handle) override { handle_ = handle; }
  void UsePassThrough(bool passThrough) override { passThrough_ = passThrough; }

  // Whether the line speaks telnet (since the last Open).
  bool telnet() const { return decoder_ != nullptr; }

 private:
  static constexpr int kStdin = 0;
  static constexpr int kStdout = 1;
  // Reads one Read of a telnet line makes at most while they give no data
  // (only negotiation): a flood of it cannot hold the door in one call.
  static constexpr int kTelnetReadTries = 16;

  void ChooseDescriptors();
  void StartTelnet();
  std::size_t ReadRaw(std::span<std::uint8_t> buffer);
  bool WriteRaw(std::string_view bytes);
  void NoteDrained();
  void LoseCarrier();
  bool PeerClosed() const;
  void FromCaller(std::string_view bytes, std::string& program,
                  std::string& caller) override;
  void ToCaller(std::string_view bytes, std::string& caller) override;

  RealClock* clock_;
  int handle_ = -1;  // the descriptor the BBS named; -1: standard I/O
  bool passThrough_ = false;  // the BBS relays the caller, telnet handled
  bool chosen_ = false;  // in_ and out_ are set for the call
  int in_ = kStdin;
  int out_ = kStdout;
  std::unique_ptr<TelnetDecoder> decoder_;
  bool open_ = false;
  bool lost_ = false;
  bool inSocket_ = false;
  bool outSocket_ = false;
  UniqueFd privateOut_;  // standard output opened again, non-blocking
  UniqueFd privateIn_;   // standard input opened again, non-blocking
  // The last read left the input dry during wait number drainedAt_.
  bool drained_ = false;
  std::uint64_t drainedAt_ = 0;
  bool hungUp_ = false;  // output speed set to 0 by SetDtr(false)
  termios beforeHangUp_{};
  int lentFlags_[2] = {-1, -1};  // the descriptors' status flags when lent
  std::unique_ptr<RawMode> raw_;
};

}  // namespace platform::posix
