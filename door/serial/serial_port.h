// The door's serial driver: the operations through which the door core reaches
// the caller, over whichever line backend the mode asks for, with the receive
// buffer and the carrier-loss event the door arms around its own hang-up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/line.h"
#include "platform/utf8.h"

namespace door::serial {

// The door's serial driver (Door::port), over the line backend its mode chose.
class SerialPort {
 public:
  // Chooses the backend; the port is opened later by ComOpen.
  void Attach(platform::Line* line) { line_ = line; }

  // Opens port `port`. In channel (FOSSIL) mode `irqOrStatus` receives the
  // driver's status word; otherwise it is the interrupt line and only kept.
  // Opening arms nothing; the door arms the carrier-loss event itself. A
  // device that cannot be opened again after an earlier open is a lost
  // carrier, not a failure: the port reset of the input loop meets it when
  // the caller's device vanished with him.
  void ComOpen(int port, int& irqOrStatus, int speed, int flowControl,
               bool fossil);
  void ComClose();
  void ComPurgeInput();
  int ComCharsWaiting();
  // What ComCharsWaiting would count of the bytes already taken from the
  // line, without asking the line again.
  int ComBuffered() const { return static_cast<int>(received_.size() - head_); }
  int ComReadChar();
  int ComNoCarrier();
  void ComSetDtr(int raised);
  // Ends the call on a BBS's channel where the channel allows it; false
  // when only the BBS can end it.
  bool ComEndCall();

  // Sends every byte in order. The bytes are gathered and go out together
  // at the next ComFlush, so what the door says between two waits costs the
  // line as few writes as it takes at once; a large send (a whole screen
  // file) goes out as it grows. A lost carrier is raised from the write.
  void ComSend(std::string_view bytes);

  // Writes what ComSend gathered. The door calls it before it waits for
  // anything (a key, a pause, a program it runs) and before it ends; the
  // port's own operations that end or reset the call flush first too.
  void ComFlush();
  bool flushPending() const { return !pending_.empty(); }

  // A caller whose terminal reads UTF-8. Everything ComSend sends then goes
  // out as UTF-8, the door's CP437 taken as its screen takes it: the bytes
  // the screen acts on (ESC and its sequences, CR, LF, BS, BEL, ...) stay
  // controls, every other byte goes as its glyph. What the caller types
  // arrives as the CP437 bytes of its characters; a character CP437 lacks,
  // and input that is no UTF-8, make no byte. One character is one column
  // either way. Kept when the port is closed and opened again. A caller
  // taken as CP437 may still type UTF-8 (through a BBS that translates only
  // the door's output): the characters CP437 has arrive as their bytes, and
  // every other byte as it came. A character's bytes are taken together only
  // when they arrive together, as a terminal sends them.
  void SetUtf8(bool on);
  bool utf8() const { return utf8_; }

  // The handler the carrier-loss event runs; it is raised once, by ComSend
  // or ComCharsWaiting, while armed.
  void SetCarrierLostHandler(std::function<void()> handler) {
    handler_ = std::move(handler);
  }
  void ArmCarrierLost(bool armed) { armed_ = armed; }
  bool armed() const { return armed_; }
  bool isOpen() const { return open_; }

 private:
  void Fill();
  bool Carrier();
  void RaiseCarrierLost();

  platform::Line* line_ = nullptr;
  bool open_ = false;
  bool armed_ = false;
  bool raised_ = false;
  bool openedBefore_ = false;
  bool gone_ = false;  // reopened after the device went away
  std::function<void()> handler_;
  std::string received_;
  std::size_t head_ = 0;
  bool utf8_ = false;
  platform::Utf8KeyDecoder decoder_;  // a character cut between two reads
  platform::Cp437KeyDecoder cp437Decoder_;  // the same, for a CP437 caller
  std::string pending_;  // sent, not yet written (as UTF-8 for such a caller)
};

}  // namespace door::serial
