// The serial driver over a small scripted line: bytes behind a NUL stay
// counted, a device that cannot be opened again is a lost carrier (and the
// event is raised), and ending a call reports whether the line could.
#include "door/serial/serial_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/files.h"

namespace door::serial {
namespace {

class ScriptLine final : public platform::Line {
 public:
  int Open(const platform::LineOptions&) override {
    if (opens++ > 0 && gone)
      throw platform::FileError{platform::kPathNotFound, "/dev/pts/9"};
    return 0;
  }
  void Close() override {}
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    std::size_t n = std::min(buffer.size(), incoming.size());
    std::copy_n(incoming.begin(), n, buffer.begin());
    incoming.erase(0, n);
    return n;
  }
  void DiscardInput() override { incoming.clear(); }
  bool Write(std::string_view bytes) override {
    sent += bytes;
    return !gone;
  }
  bool Carrier() override { return !gone; }
  void SetDtr(bool) override {}
  bool EndCall() override { return ends; }

  std::string incoming;
  std::string sent;
  int opens = 0;
  bool gone = false;
  bool ends = false;
};

struct Port {
  Port() {
    port.Attach(&line);
    port.SetCarrierLostHandler([this] { ++lost; });
  }
  void Open() {
    int irq = 0;
    port.ComOpen(1, irq, 0, 3, false);
  }
  ScriptLine line;
  SerialPort port;
  int lost = 0;
};

TEST(SerialPortTest, BytesBehindANulStayWaiting) {
  Port p;
  p.Open();
  p.line.incoming = std::string("\r\0cd", 4);
  EXPECT_EQ(p.port.ComReadChar(), '\r');
  EXPECT_EQ(p.port.ComReadChar(), 0) << "the NUL reads as nothing";
  EXPECT_EQ(p.port.ComCharsWaiting(), 2);
  EXPECT_EQ(p.port.ComReadChar(), 'c');
}

TEST(SerialPortTest, ADeviceThatCannotBeOpenedAgainIsALostCarrier) {
  Port p;
  p.Open();
  p.port.ArmCarrierLost(true);
  p.line.gone = true;
  p.port.ComClose();
  EXPECT_NO_THROW(p.Open());
  EXPECT_TRUE(p.port.isOpen());
  EXPECT_EQ(p.port.ComNoCarrier(), 1);
  EXPECT_EQ(p.port.ComReadChar(), 0);
  p.port.ComSend("anyone?");
  EXPECT_EQ(p.lost, 1) << "the carrier-loss event";
  EXPECT_EQ(p.line.sent, "") << "nothing goes to a device that is not open";
}

TEST(SerialPortTest, TheFirstOpenStillFails) {
  Port p;
  p.line.gone = true;
  p.line.opens = 1;  // as if it had been opened by someone else before
  EXPECT_THROW(p.Open(), platform::FileError);
}

TEST(SerialPortTest, EndingTheCallSaysWhetherTheLineCould) {
  Port p;
  EXPECT_FALSE(p.port.ComEndCall()) << "not open";
  p.Open();
  EXPECT_FALSE(p.port.ComEndCall()) << "a pseudo-terminal or a pipe";
  p.line.ends = true;
  EXPECT_TRUE(p.port.ComEndCall()) << "a socket";
}

}  // namespace
}  // namespace door::serial
