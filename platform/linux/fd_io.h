// Small pieces of descriptor I/O shared by the line and console backends:
// writing everything to a descriptor that may be full or non-blocking, and
// asking poll() whether input is there.
#pragma once

#include <functional>
#include <string_view>

namespace platform::posix {

// Writes all of `bytes` to `fd`, sleeping in poll() while it cannot take
// more. After a signal, or a second without progress, `carryOn` decides
// whether to keep trying. False when the bytes could not all go out.
bool WriteFully(int fd, std::string_view bytes,
                const std::function<bool()>& carryOn);

struct InputState {
  bool readable = false;  // a read will not block
  bool hungUp = false;    // hang-up, error or a closed descriptor
};

// What poll() says of `fd` within `timeoutMs` (0: right now).
InputState PollInput(int fd, int timeoutMs);

}  // namespace platform::posix
