// The modem line: the tty device named by DOOR_COM<n> (by default
// /dev/ttyS<n-1>), opened non-blocking, in raw mode with the flow control the
// door asks for, and never hung up by closing it. Carrier comes from the
// modem's CD lead, or for a device without modem leads (a pseudo-terminal)
// holds until a read reports the hang-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/line.h"
#include "platform/linux/raw_mode.h"
#include "platform/linux/real_clock.h"
#include "platform/linux/unique_fd.h"

namespace platform::posix {

// The device path for COM port `port`.
std::string DevicePathFor(int port);

// The modem line on a tty device.
class DeviceLine final : public platform::Line {
 public:
  // `clock` (may be null) is woken by input on the line.
  explicit DeviceLine(RealClock* clock = nullptr);
  ~DeviceLine() override;

  int Open(const LineOptions& options) override;
  void Close() override;
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  void DiscardInput() override;
  bool Write(std::string_view bytes) override;
  bool Carrier() override;
  void SetDtr(bool raised) override;
  std::string DeviceName() const override { return fd_ ? path_ : ""; }
  void Reclaim() override;

 private:
  void LoseCarrier();
  void NoteDrained();

  RealClock* clock_;
  UniqueFd fd_;
  std::string path_;  // the device opened
  bool lost_ = false;
  // The last read left the input dry during wait number drainedAt_.
  bool drained_ = false;
  std::uint64_t drainedAt_ = 0;
  std::unique_ptr<RawMode> raw_;
};

}  // namespace platform::posix
