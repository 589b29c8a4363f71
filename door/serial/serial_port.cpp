// Receive buffering and the carrier-loss event over a line backend.
#include "door/serial/serial_port.h"

#include <array>

#include "platform/files.h"

namespace door::serial {
namespace {

// Gathered output goes out once it reaches this size even before a wait: a
// screen file of any length costs no more memory than this.
constexpr std::size_t kFlushAt = 64 * 1024;
// Room kept for gathering between flushes; more is given back.
constexpr std::size_t kKeptRoom = 2 * kFlushAt;

}  // namespace

void SerialPort::ComOpen(int port, int& irqOrStatus, int speed,
                         int flowControl, bool fossil) {
  if (line_ == nullptr) return;
  platform::LineOptions options{.port = port,
                                .irq = fossil ? 0 : irqOrStatus,
                                .speed = speed,
                                .flowControl = flowControl,
                                .channel = fossil};
  int status = 0;
  gone_ = false;
  try {
    status = line_->Open(options);
  } catch (const platform::FileError&) {
    // A device that was open before and cannot be opened again has gone
    // with the caller (a modem unplugged, a pseudo-terminal closed): the
    // port is open without carrier. The first open still fails.
    if (!openedBefore_) throw;
    gone_ = true;
  }
  if (fossil) irqOrStatus = status;
  open_ = true;
  openedBefore_ = true;
  raised_ = false;
  received_.clear();
  head_ = 0;
  decoder_ = {};
  cp437Decoder_ = {};
  pending_.clear();
}

void SerialPort::ComClose() {
  if (!open_) return;
  ComFlush();
  if (!gone_) line_->Close();
  open_ = false;
}

void SerialPort::ComPurgeInput() {
  if (!open_) return;
  if (!gone_) line_->DiscardInput();
  received_.clear();
  head_ = 0;
  decoder_ = {};
  cp437Decoder_ = {};
}

// Moves whatever the backend holds into the receive buffer, without waiting.
void SerialPort::Fill() {
  if (gone_) return;
  std::array<std::uint8_t, 512> chunk;
  for (;;) {
    std::size_t n = line_->Read(chunk);
    if (n == 0) break;
    if (head_ == received_.size()) {
      received_.clear();
      head_ = 0;
    }
    std::string_view bytes(reinterpret_cast<const char*>(chunk.data()), n);
    if (utf8_) {
      decoder_.Feed(bytes, received_);
    } else {
      cp437Decoder_.Feed(bytes, received_);
    }
    if (n < chunk.size()) break;
  }
  // A CP437 caller's key is never kept waiting for the next one.
  if (!utf8_) cp437Decoder_.Flush(received_);
}

int SerialPort::ComCharsWaiting() {
  if (!open_) return 0;
  Fill();
  if (!Carrier()) RaiseCarrierLost();
  return static_cast<int>(received_.size() - head_);
}

int SerialPort::ComReadChar() {
  if (!open_) return 0;
  if (head_ == received_.size()) Fill();
  if (head_ == received_.size()) return 0;
  return static_cast<std::uint8_t>(received_[head_++]);
}

int SerialPort::ComNoCarrier() {
  if (!open_) return 0;
  return Carrier() ? 0 : 1;
}

void SerialPort::ComSetDtr(int raised) {
  if (!open_) return;
  ComFlush();
  if (!gone_) line_->SetDtr(raised != 0);
}

bool SerialPort::ComEndCall() {
  if (!open_) return false;
  ComFlush();
  return gone_ || line_->EndCall();
}

void SerialPort::ComSend(std::string_view bytes) {
  if (!open_ || bytes.empty()) return;
  if (utf8_) {
    platform::AppendUtf8Output(pending_, bytes, platform::Cp437Bytes::kScreen);
  } else {
    pending_.append(bytes);
  }
  if (pending_.size() >= kFlushAt) ComFlush();
}

void SerialPort::ComFlush() {
  if (!open_ || pending_.empty()) return;
  bool sent = !gone_ && line_->Write(pending_);
  pending_.clear();
  if (pending_.capacity() > kKeptRoom) std::string().swap(pending_);
  if (!sent) RaiseCarrierLost();
}

void SerialPort::SetUtf8(bool on) {
  utf8_ = on;
  decoder_ = {};
  cp437Decoder_ = {};
}

bool SerialPort::Carrier() { return !gone_ && line_->Carrier(); }

void SerialPort::RaiseCarrierLost() {
  if (!armed_ || raised_ || !handler_) return;
  raised_ = true;
  handler_();
}

}  // namespace door::serial
