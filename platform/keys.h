// Decoding what a terminal sends for a key into the PC's key codes: an
// ordinary key is its character, an extended key its scan code times 256.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Scan codes of the extended keys the door knows.
enum ScanCode : int {
  kScanAltX = 45,
  kScanAltN = 49,
  kScanF1 = 59,  // F1..F10 are 59..68
  kScanHome = 71,
  kScanUp = 72,
  kScanPageUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPageDown = 81,
  kScanInsert = 82,
  kScanDelete = 83,
};

// The key code of the extended key with scan code `scan`.
constexpr int ExtendedKey(int scan) { return scan * 256; }

// What DecodeKey found at the start of the bytes.
struct KeyDecode {
  // A whole key, the start of one, or no key.
  enum class Status { kComplete, kPartial, kNotMine } status;
  std::size_t consumed = 0;  // bytes used, when complete
  int code = 0;              // the key code, when complete
};

// Decodes the key at the start of `bytes`. kPartial: a prefix of a known
// sequence (wait a moment for the rest; a lone ESC that stays alone is the
// Escape key, 27). kNotMine: `bytes` is empty.
KeyDecode DecodeKey(std::string_view bytes);

}  // namespace platform
