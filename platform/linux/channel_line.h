// The channel a BBS hands a native door: the caller on standard input and
// standard output (a socket, a pipe or a pseudo-terminal). The descriptors'
// flags are shared with the BBS and are left as they are; input is read only
// when poll() says it is there.
#pragma once

#include <termios.h>

#include <memory>

#include "platform/line.h"
#include "platform/linux/raw_mode.h"
#include "platform/linux/real_clock.h"

namespace platform::posix {

class ChannelLine final : public platform::Line {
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

 private:
  static constexpr int kIn = 0;
  static constexpr int kOut = 1;

  void LoseCarrier();

  RealClock* clock_;
  bool open_ = false;
  bool lost_ = false;
  bool inSocket_ = false;
  bool outSocket_ = false;
  int privateOut_ = -1;  // standard output opened again, non-blocking
  bool hungUp_ = false;  // output speed set to 0 by SetDtr(false)
  termios beforeHangUp_{};
  int lentFlags_[2] = {-1, -1};  // the descriptors' status flags when lent
  std::unique_ptr<RawMode> raw_;
};

}  // namespace platform::posix
