// The caller's terminal as tests see it: the bytes the door sends, drawn on
// an 80 x 25 screen as an ANSI screen draws them, read either as CP437 (one
// byte, one character) or as UTF-8, as the terminals of today read them. A
// UTF-8 terminal shows a character that has no CP437 cell, and a byte that
// is no UTF-8, as "?" and counts it, so a test can say that none came.
// Kept apart from the door's own translation: it decodes as a terminal
// does, by the rules of UTF-8, and knows nothing of what the door meant.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ansi_device.h"
#include "platform/cp437.h"
#include "platform/video_screen.h"

namespace testing_fakes {

// The caller's terminal, drawing what the door sends on `screen`.
class CallerTerminal {
 public:
  explicit CallerTerminal(platform::VideoScreen& screen) : device_(screen) {}

  // Draws `bytes` as the door sent them.
  void Write(std::string_view bytes) {
    if (!utf8) {
      device_.Write(bytes);
      return;
    }
    for (char ch : bytes) Byte(static_cast<std::uint8_t>(ch));
  }

  // The ANSI device that draws them.
  platform::AnsiDevice& device() { return device_; }

  bool utf8 = false;
  int foreign = 0;    // characters CP437 has no cell for
  int malformed = 0;  // bytes or sequences that are no UTF-8

 private:
  void Byte(std::uint8_t byte) {
    if (needed_ > 0) {
      if ((byte & 0xC0) == 0x80) {
        cp_ = (cp_ << 6) | (byte & 0x3F);
        if (--needed_ == 0) Character();
        return;
      }
      needed_ = 0;  // cut short: one bad character, and this byte anew
      Bad();
    }
    if (byte < 0x80) {
      device_.Write(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      Begin(byte & 0x1F, 1, 0x80);
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      Begin(byte & 0x0F, 2, 0x800);
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      Begin(byte & 0x07, 3, 0x10000);
    } else {
      Bad();
    }
  }

  void Begin(char32_t bits, int needed, char32_t lowest) {
    cp_ = bits;
    needed_ = needed;
    lowest_ = lowest;
  }

  void Character() {
    if (cp_ < lowest_ || cp_ > 0x10FFFF || (cp_ >= 0xD800 && cp_ <= 0xDFFF)) {
      Bad();
      return;
    }
    int cell = platform::UnicodeToCp437(cp_);
    if (cell < 0) {
      ++foreign;
      device_.Draw('?');
    } else {
      device_.Draw(static_cast<std::uint8_t>(cell));
    }
  }

  void Bad() {
    ++malformed;
    device_.Draw('?');
  }

  platform::AnsiDevice device_;
  char32_t cp_ = 0;
  char32_t lowest_ = 0;
  int needed_ = 0;
};

}  // namespace testing_fakes
