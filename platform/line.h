// The caller's line as the door's serial driver sees it: a byte stream with a
// carrier and a DTR lead. Behind it stand the tty device of a modem and the
// channel a BBS hands a native door on its standard input and output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// How a line is opened: the port, its speed and flow control, and whether
// it is the BBS's channel.
struct LineOptions {
  int port = 1;         // 1-15; the tty device DOOR_COM<n> in device mode
  int irq = 0;          // kept for the record; no meaning on this platform
  int speed = 0;        // 0 leaves the line settings as the BBS left them
  int flowControl = 3;  // 3: XON/XOFF plus RTS/CTS
  bool channel = false; // the BBS's channel on standard input and output
};

// The translation between a program's plain bytes and a line whose
// connection has a protocol of its own (telnet): the door relays a program's
// bytes through it while the program has the line.
class LineCodec {
 public:
  virtual ~LineCodec() = default;

  // The caller's bytes as they arrived: what is data for the program is
  // appended to `program`, the answers the line owes the caller to `caller`.
  virtual void FromCaller(std::string_view bytes, std::string& program,
                          std::string& caller) = 0;

  // The program's bytes, made fit for the connection, appended to `caller`.
  virtual void ToCaller(std::string_view bytes, std::string& caller) = 0;
};

// How a program lent the line reaches the caller.
struct ProgramLine {
  int in = -1;   // the caller's input, the program's standard input
  int out = -1;  // the caller's output, the program's standard output
  // Set: the program gets a relay through this instead of the descriptors.
  LineCodec* codec = nullptr;
};

// The status word a channel line answers when it is ready (FOSSIL's 1954h).
inline constexpr int kChannelReady = 0x1954;

// The caller's line: the tty device of a modem, the channel a BBS hands the
// door, or a test's fake.
class Line {
 public:
  virtual ~Line() = default;

  // Opens the line. Returns kChannelReady for a channel whose standard input
  // and output are open (anything else when not); 0 for a device. A device
  // that cannot be opened reports the failure as a platform::FileError.
  virtual int Open(const LineOptions& options) = 0;

  // A channel only: the descriptor the BBS named as the caller's line (a
  // socket, from DOOR32.SYS), taken by the first Open when it is an open
  // socket; -1, or anything else, is standard input and output.
  virtual void UseHandle(int /*handle*/) {}

  // A channel only: the BBS that named the socket says it relays the caller
  // through it with telnet already taken out (a pass-through of its own),
  // so a loopback connection from it carries plain bytes. Set before the
  // first Open.
  virtual void UsePassThrough(bool /*passThrough*/) {}

  // Puts the line settings back as found; never hangs up.
  virtual void Close() = 0;

  // Reads what has arrived, without waiting. Returns the number of bytes
  // stored in `buffer` (0 when nothing is there).
  virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;

  // Discards everything received so far.
  virtual void DiscardInput() = 0;

  // Sends every byte before returning. Returns false when the carrier was
  // lost before all of them went out.
  virtual bool Write(std::string_view bytes) = 0;

  // False once the caller has gone: modem carrier detect dropped, end of
  // file, an error, a hang-up from the pseudo-terminal, or SIGHUP.
  virtual bool Carrier() = 0;

  // Ends the call from the door's side, as far as the line lets it: lowers
  // DTR, which shuts a socket down and gives a terminal output speed 0.
  // True when that ended the call; false when only the BBS at the other end
  // can (a pseudo-terminal or a pipe ignores it).
  virtual bool EndCall() {
    SetDtr(false);
    return true;
  }

  // Lowers (false) or raises (true) DTR; lowering it hangs up.
  virtual void SetDtr(bool raised) = 0;

  // The tty device a program run on the line opens itself; empty when the
  // line is the door's standard input and output.
  virtual std::string DeviceName() const { return {}; }

  // Lends the line to a program the door runs (a file transfer) and takes it
  // back when it has ended: the door's settings of the line come back, and a
  // hang-up meanwhile shows as a lost carrier.
  virtual void Lend() {}
  virtual void Reclaim() {}

  // While lent: the descriptors a program is to use for the caller; -1 for
  // both when it inherits the door's standard input and output or opens
  // DeviceName() itself.
  virtual ProgramLine ForProgram() { return {}; }
};

}  // namespace platform
