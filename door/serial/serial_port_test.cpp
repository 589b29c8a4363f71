// The serial driver over a small scripted line: bytes behind a NUL stay
// counted, a device that cannot be opened again is a lost carrier (and the
// event is raised), and ending a call reports whether the line could.
#include "door/serial/serial_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
  std::size_t Read(std::span<std::uint8_t> buffer) override {
    std::size_t n = std::min(buffer.size(), incoming.size());
    std::copy_n(incoming.begin(), n, buffer.begin());
    incoming.erase(0, n);
    return n;
  }
  void DiscardInput() override { incoming.clear(); }
  bool Write(std::string_view bytes) override {
    sent += bytes;
    writes.emplace_back(bytes);
    return !gone;
  }
  bool Carrier() override { return !gone; }
  void SetDtr(bool raised) override { writes.push_back(raised ? "dtr 1" : "dtr 0"); }
  bool EndCall() override { return ends; }
  void Close() override { writes.push_back("close"); }

  std::string incoming;
  std::string sent;
  std::vector<std::string> writes;  // each write, and the DTR changes and closes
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
  p.port.ComFlush();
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

// A UTF-8 caller: every send is translated once, at the driver, and typed
// characters come in as CP437 however the reads cut them.
TEST(SerialPortTest, AUtf8CallerGetsUtf8AndTypesCp437) {
  Port p;
  p.Open();
  p.port.SetUtf8(true);
  p.port.ComSend("\x1b[2;5H\xC9\xCD\xBB\r\n");
  p.port.ComSend("\x01\x07");
  p.port.ComFlush();
  EXPECT_EQ(p.line.sent,
            "\x1b[2;5H\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n"
            "\xE2\x98\xBA\x07");
  p.line.incoming = "a\xC3";
  EXPECT_EQ(p.port.ComReadChar(), 'a');
  EXPECT_EQ(p.port.ComReadChar(), 0) << "half a character is no key";
  p.line.incoming = "\xA9\xE2\x82\xAC" "b";
  EXPECT_EQ(p.port.ComCharsWaiting(), 2) << "the euro makes no key";
  EXPECT_EQ(p.port.ComReadChar(), 0x82);
  EXPECT_EQ(p.port.ComReadChar(), 'b');
}

TEST(SerialPortTest, APurgeDropsAHalfCharacterAndAReopenKeepsUtf8) {
  Port p;
  p.Open();
  p.port.SetUtf8(true);
  p.line.incoming = "\xE2\x95";
  EXPECT_EQ(p.port.ComCharsWaiting(), 0);
  p.port.ComPurgeInput();
  p.line.incoming = "\x94" "c";
  EXPECT_EQ(p.port.ComReadChar(), 'c') << "the rest of the old character is no key";
  p.port.ComClose();
  p.Open();
  EXPECT_TRUE(p.port.utf8());
  p.line.sent.clear();
  p.port.ComSend("\xDB");
  p.port.ComFlush();
  EXPECT_EQ(p.line.sent, "\xE2\x96\x88");
  p.port.SetUtf8(false);
  p.line.sent.clear();
  p.port.ComSend("\xDB");
  p.port.ComFlush();
  EXPECT_EQ(p.line.sent, "\xDB") << "a CP437 caller gets the bytes";
}

// What the door sends between two waits goes out as one write at the flush,
// before anything that ends or resets the call; a send that grows large
// goes out without waiting for the flush.
TEST(SerialPortTest, SendsAreGatheredIntoOneWriteUntilTheFlush) {
  Port p;
  p.Open();
  p.port.ComSend("\x1b[1;1f");
  p.port.ComSend("Hello");
  p.port.ComSend("\r\n");
  EXPECT_TRUE(p.line.writes.empty()) << "nothing is written before the flush";
  p.port.ComFlush();
  p.port.ComFlush();
  EXPECT_EQ(p.line.writes, std::vector<std::string>{"\x1b[1;1fHello\r\n"});
  p.line.writes.clear();
  p.port.ComSend("bye");
  p.port.ComSetDtr(0);
  p.port.ComSend("ATH1");
  p.port.ComClose();
  EXPECT_EQ(p.line.writes, (std::vector<std::string>{"bye", "dtr 0", "ATH1", "close"}));
  p.Open();
  p.line.writes.clear();
  p.line.sent.clear();
  const std::string screen(200 * 1024, 'x');
  p.port.ComSend(screen);
  EXPECT_EQ(p.line.sent, screen) << "a large send goes out at once";
  p.port.ComSend("end");
  EXPECT_EQ(p.line.writes.size(), 1u) << "what follows it waits again";
  p.port.ComFlush();
  EXPECT_EQ(p.line.writes.back(), "end");
}

}  // namespace
}  // namespace door::serial
