// Small pieces of descriptor I/O shared by the line and console backends:
// writing everything to a descriptor that may be full, blocking or not, and
// asking poll() whether input is there.
#pragma once

#include <functional>
#include <string_view>

namespace platform::posix {

// What a write watches besides its own descriptor.
struct WriteWatch {
  int hangUpFd = -1;    // the line's input: its hang-up ends the write
  bool socket = false;  // written with send(MSG_DONTWAIT), never blocking
  // The descriptor is known to be non-blocking (the writer opened it so):
  // its flags need not be asked before each write.
  bool nonBlocking = false;
};

// Writes all of `bytes` to `fd`. While `fd` cannot take more, it sleeps in
// poll() on `fd`, the signal pipe and `watch.hangUpFd`; a stop signal, a
// signal that cuts a write short, or a second without progress asks
// `carryOn` whether to go on, and a hang-up of `watch.hangUpFd` or of `fd`
// ends the write. On a blocking descriptor every piece waits for room first
// and is no larger than a pipe takes at once, so no write starts that could
// block the door past a stop request. False when the bytes could not all go
// out.
bool WriteFully(int fd, std::string_view bytes,
                const std::function<bool()>& carryOn,
                const WriteWatch& watch = {});

struct InputState {
  bool readable = false;  // a read will not block
  bool hungUp = false;    // hang-up, error or a closed descriptor
};

// What poll() says of `fd` within `timeoutMs` (0: right now).
InputState PollInput(int fd, int timeoutMs);

}  // namespace platform::posix
