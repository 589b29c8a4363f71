// Receive buffering and the carrier-loss event over a line backend.
#include "door/serial/serial_port.h"

#include <array>

namespace door::serial {

void SerialPort::ComOpen(int port, int& irqOrStatus, int speed,
                         int flowControl, bool fossil) {
  if (line_ == nullptr) return;
  platform::LineOptions options{.port = port,
                                .irq = fossil ? 0 : irqOrStatus,
                                .speed = speed,
                                .flowControl = flowControl,
                                .channel = fossil};
  int status = line_->Open(options);
  if (fossil) irqOrStatus = status;
  open_ = true;
  raised_ = false;
  received_.clear();
  head_ = 0;
}

void SerialPort::ComClose() {
  if (!open_) return;
  line_->Close();
  open_ = false;
}

void SerialPort::ComPurgeInput() {
  if (!open_) return;
  line_->DiscardInput();
  received_.clear();
  head_ = 0;
}

// Moves whatever the backend holds into the receive buffer, without waiting.
void SerialPort::Fill() {
  std::array<std::uint8_t, 512> chunk;
  for (;;) {
    std::size_t n = line_->Read(chunk);
    if (n == 0) break;
    if (head_ == received_.size()) {
      received_.clear();
      head_ = 0;
    }
    received_.append(reinterpret_cast<const char*>(chunk.data()), n);
    if (n < chunk.size()) break;
  }
}

int SerialPort::ComCharsWaiting() {
  if (!open_) return 0;
  Fill();
  if (!line_->Carrier()) RaiseCarrierLost();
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
  return line_->Carrier() ? 0 : 1;
}

void SerialPort::ComSetDtr(int raised) {
  if (open_) line_->SetDtr(raised != 0);
}

void SerialPort::ComSend(std::string_view bytes) {
  if (!open_ || bytes.empty()) return;
  if (!line_->Write(bytes)) RaiseCarrierLost();
}

void SerialPort::RaiseCarrierLost() {
  if (!armed_ || raised_ || !handler_) return;
  raised_ = true;
  handler_();
}

}  // namespace door::serial
