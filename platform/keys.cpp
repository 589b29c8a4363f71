// Key decoding: what xterm, the Linux console, tmux, GNU screen and rxvt
// send for a key, turned into the code a PC keyboard would give. Each
// decoder answers complete, partial or not mine; whether a lone ESC is the
// Escape key is settled by the caller's timer, never here.
#include "platform/keys.h"

#include <algorithm>
#include <cstdint>

#include "platform/cp437.h"

namespace platform {
namespace {

using Status = KeyDecode::Status;

constexpr char kEsc = 0x1B;
constexpr int kDelete = 127;
constexpr int kBackspace = 8;
constexpr int kEscapeKey = 27;
// Longer parameter strings are no key; they are swallowed instead of being
// waited on forever.
constexpr std::size_t kMaxParamBytes = 16;

// The PC's scan codes of the letter keys, a to z, which Alt sends.
constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                 36, 37, 38, 50, 49, 24, 25, 16, 19,
                                 31, 20, 22, 47, 17, 45, 21, 44};

KeyDecode Complete(std::size_t consumed, int code) {
  return {Status::kComplete, consumed, code};
}

KeyDecode Partial() { return {Status::kPartial}; }

bool IsParamByte(char ch) { return ch >= 0x30 && ch <= 0x3F; }

// The key named by a sequence's final letter, as ESC [ and ESC O both use:
// arrows (lower case is rxvt's shifted or controlled form), Home, End, F1-F4.
int LetterKey(char final) {
  switch (final) {
    case 'A':
    case 'a': return ExtendedKey(kScanUp);
    case 'B':
    case 'b': return ExtendedKey(kScanDown);
    case 'C':
    case 'c': return ExtendedKey(kScanRight);
    case 'D':
    case 'd': return ExtendedKey(kScanLeft);
    case 'H': return ExtendedKey(kScanHome);
    case 'F': return ExtendedKey(kScanEnd);
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return ExtendedKey(kScanF1 + (final - 'P'));
    default: return 0;
  }
}

// The key of ESC [ n ~ (VT220 numbering; 16 is a gap between F5 and F6).
int NumberedKey(int n) {
  switch (n) {
    case 1:
    case 7: return ExtendedKey(kScanHome);
    case 4:
    case 8: return ExtendedKey(kScanEnd);
    case 2: return ExtendedKey(kScanInsert);
    case 3: return ExtendedKey(kScanDelete);
    case 5: return ExtendedKey(kScanPageUp);
    case 6: return ExtendedKey(kScanPageDown);
    default: break;
  }
  if (n >= 11 && n <= 15) return ExtendedKey(kScanF1 + (n - 11));
  if (n >= 17 && n <= 21) return ExtendedKey(kScanF1 + 5 + (n - 17));
  return 0;
}

// The first parameter of `params` ("15;2" gives 15); -1 unless the string is
// plain digits and ';' (private forms such as mouse reports are no key).
int FirstParam(std::string_view params) {
  if (params.find_first_not_of("0123456789;") != params.npos) return -1;
  int value = 0;
  for (char ch : params.substr(0, params.find(';'))) {
    value = std::min(value * 10 + (ch - '0'), 9999);
  }
  return value;
}

// The key of a parsed sequence. Modifier parameters (ESC [1;5A, ESC [15;2~)
// are left out: the PC codes here have no modified forms. rxvt ends its
// modified numbered keys with ^, $ or @ instead of ~.
int SequenceKey(std::string_view params, char final) {
  int first = FirstParam(params);
  if (first < 0) return 0;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    return NumberedKey(first);
  }
  return LetterKey(final);
}

// ESC [ or ESC O, parameter bytes, then one final byte.
KeyDecode DecodeSequence(std::string_view bytes) {
  std::size_t end = 2;
  while (end < bytes.size() && IsParamByte(bytes[end])) ++end;
  if (end - 2 > kMaxParamBytes) return Complete(end, 0);
  if (end == bytes.size()) return Partial();
  char final = bytes[end];
  if (final < 0x20 || final > 0x7E) return Complete(end, 0);  // broken off
  return Complete(end + 1, SequenceKey(bytes.substr(2, end - 2), final));
}

// The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
KeyDecode DecodeLinuxFunctionKey(std::string_view bytes) {
  if (bytes.size() < 4) return Partial();
  char final = bytes[3];
  bool known = final >= 'A' && final <= 'E';
  return Complete(4, known ? ExtendedKey(kScanF1 + (final - 'A')) : 0);
}

// What follows an ESC: a sequence, Alt with a letter, or else the ESC was
// the Escape key pressed just before the next key.
KeyDecode DecodeEscape(std::string_view bytes) {
  if (bytes.size() < 2) return Partial();
  char next = bytes[1];
  if (next == '[' && bytes.size() > 2 && bytes[2] == '[') {
    return DecodeLinuxFunctionKey(bytes);
  }
  if (next == '[' || next == 'O') return DecodeSequence(bytes);
  char lower = static_cast<char>(next | 0x20);  // ASCII letters: either case
  if (lower >= 'a' && lower <= 'z') {
    return Complete(2, ExtendedKey(kLetterScan[lower - 'a']));
  }
  return Complete(1, kEscapeKey);
}

// The length of the UTF-8 sequence that `lead` starts; 1 for a byte that
// starts none.
std::size_t Utf8Length(std::uint8_t lead) {
  if (lead >= 0xC0 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  return 1;
}

// A UTF-8 character becomes its CP437 code (0 when the code page has none).
// A broken sequence gives its first byte as it is: that is what a terminal
// that sends CP437 itself means by it.
KeyDecode DecodeUtf8(std::string_view bytes) {
  auto lead = static_cast<std::uint8_t>(bytes[0]);
  std::size_t length = Utf8Length(lead);
  if (length == 1) return Complete(1, lead);
  char32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return Partial();
    auto byte = static_cast<std::uint8_t>(bytes[i]);
    if ((byte & 0xC0) != 0x80) return Complete(1, lead);
    cp = cp << 6 | (byte & 0x3F);
  }
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  int code = cp < kShortest[length] ? -1 : UnicodeToCp437(cp);
  return Complete(length, code < 0 ? 0 : code);
}

}  // namespace

KeyDecode DecodeKey(std::string_view bytes) {
  if (bytes.empty()) return {Status::kNotMine};
  auto first = static_cast<std::uint8_t>(bytes[0]);
  if (first == kEsc) return DecodeEscape(bytes);
  if (first == kDelete) return Complete(1, kBackspace);  // the PC's Backspace
  if (first >= 0xC0) return DecodeUtf8(bytes);
  return Complete(1, first);
}

}  // namespace platform
