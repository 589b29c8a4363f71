// The relay between the caller's line and a program the door runs, when the
// line speaks a protocol (telnet) the program does not: the program gets one
// end of a socket pair, and the relay moves the bytes between the other end
// and the line through the line's codec while the process runner waits.
#pragma once

#include <poll.h>

#include <cstddef>
#include <string>

#include "platform/line.h"

namespace platform::posix {

// The bytes between the caller's line and the program's end of a socket
// pair, through the line's codec, moved only as poll() reports room or
// data: neither side's reads or writes ever block the door. Each direction
// holds at most kHeld bytes before it stops reading its source, so a slow
// side slows the other, and nothing grows without bound.
class LineRelay {
 public:
  static constexpr std::size_t kHeld = 1 << 16;
  static constexpr int kEntries = 3;

  // `program` is the relay's end of the pair; the relay closes it.
  LineRelay(const ProgramLine& caller, int program);
  ~LineRelay();
  LineRelay(const LineRelay&) = delete;
  LineRelay& operator=(const LineRelay&) = delete;

  // Fills the kEntries poll entries from `fds` on: the caller's input, his
  // output, the program's end (an entry with nothing to wait for is -1).
  void Watch(pollfd* fds) const;

  // Moves what poll() said may move. Returns true when the caller has just
  // been found gone (the relay is over; the program's end is closed).
  bool Move(const pollfd* fds);

  // After the program's end: whatever it wrote last still goes out, as
  // long as the caller takes it within a few seconds.
  void Finish();

 private:
  static constexpr int kStalls = 5;  // seconds without progress at the end

  void Gone();
  void CloseProgram();
  void FromCaller();
  bool FromProgram();  // true when it read something
  void SendToCaller();
  void SendToProgram();
  LineCodec& codec() { return *caller_.codec; }

  ProgramLine caller_;
  int program_;
  bool inSocket_;
  bool outSocket_;
  std::string toProgram_;
  std::string toCaller_;
  bool callerGone_ = false;
  bool programEnded_ = false;
  bool programClosedInput_ = false;
};

}  // namespace platform::posix
