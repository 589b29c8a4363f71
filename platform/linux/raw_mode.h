// Raw mode as an object: it remembers the terminal settings it found and puts
// them back when it goes, and meanwhile keeps them in the signal registry so
// that a crash or exit() puts them back too.
#pragma once

#include <termios.h>

namespace platform::posix {

// How the terminal is set in raw mode.
struct RawOptions {
  int speed = 0;             // bits per second; 0 keeps the speed found
  int flowControl = 0;       // bit 0: XON/XOFF, bit 1: RTS/CTS
  bool neverHangUp = false;  // clear HUPCL, also in the settings put back
};

// The termios speed constant for `bitsPerSecond`; B0 when there is none.
speed_t SpeedConstant(int bitsPerSecond);

// A terminal in raw mode while this object lives.
class RawMode {
 public:
  // Takes `fd` into raw mode when it is a terminal; otherwise does nothing.
  explicit RawMode(int fd, const RawOptions& options = {});
  ~RawMode();
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

  // True when `fd` is a terminal whose settings this guard holds.
  bool terminal() const { return terminal_; }

  // Puts the found settings back (for a shell, or on close).
  void Restore();

  // Takes the terminal into raw mode again after Restore().
  void Apply();

  // The settings found, and the raw ones put in their place.
  const termios& found() const { return found_; }
  const termios& raw() const { return raw_; }

 private:
  int fd_;
  bool terminal_ = false;
  bool applied_ = false;
  termios found_{};
  termios raw_{};
};

}  // namespace platform::posix
