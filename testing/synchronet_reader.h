// What Synchronet makes of the files a door hands back, parsed the way its
// reader after a native door parses them (its moduserdat(), read in its
// public source): C's fgets into a fixed buffer, atoi and atol, a hex reader
// that stops only at a blank or the string's end, a flag reader that takes
// every letter. Tests check a write-back with this, never with the door's
// own reader, which is kinder than Synchronet's.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace synchronet_reader {

// The pieces successive fgets(buffer, size) calls return: up to size - 1
// bytes, ending after the first LF; the last piece as the file ends.
inline std::vector<std::string> FgetsPieces(const std::string& bytes, std::size_t size) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = at;
    while (end < bytes.size() && end - at < size - 1) {
      if (bytes[end++] == '\n') break;
    }
    pieces.push_back(bytes.substr(at, end - at));
    at = end;
  }
  return pieces;
}

// Its ASCII-hex reader: every byte until a blank or the end is a digit,
// worth its low four bits, plus 9 when bit 6 is set (so a LF is worth 10).
inline unsigned long long Ahtoul(const std::string& text) {
  unsigned long long value = 0;
  for (unsigned char ch : text) {
    const unsigned l = ch | 0x20u;
    if (l == 0x20u) break;
    value = (l & 0xFu) + ((l >> 6) & 1u) * 9u + value * 16u;
  }
  return value;
}

// A flag string: each letter A-Z, either case, sets its bit.
inline std::uint32_t Aftou32(const std::string& text) {
  std::uint32_t flags = 0;
  for (unsigned char ch : text) {
    const int upper = std::toupper(ch);
    if (upper >= 'A' && upper <= 'Z') flags |= 1u << (upper - 'A');
  }
  return flags;
}

inline bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

constexpr int kSysopLevel = 90;  // a level at or above it is never taken

// MODUSER.DAT as Synchronet applies it, line by line (81-byte buffer).
struct ModUser {
  long credits = 0;                          // 1
  std::optional<int> level;                  // 2, only digits below 90
  std::optional<unsigned long long> expiry;  // 8, Unix time, only a hex digit first
  long minutes = 0;                          // 9
};

inline ModUser ReadModUserDat(const std::string& bytes) {
  const std::vector<std::string> line = FgetsPieces(bytes, 81);
  auto at = [&line](std::size_t n) -> const std::string* {
    return n <= line.size() ? &line[n - 1] : nullptr;
  };
  ModUser out;
  if (const std::string* s = at(1)) out.credits = std::atol(s->c_str());
  if (const std::string* s = at(2)) {
    const int level = std::atoi(s->c_str());
    if (!s->empty() && IsDigit((*s)[0]) && level < kSysopLevel) out.level = level;
  }
  if (const std::string* s = at(8)) {
    if (!s->empty() && std::isxdigit(static_cast<unsigned char>((*s)[0])))
      out.expiry = Ahtoul(*s);
  }
  if (const std::string* s = at(9)) out.minutes = std::atol(s->c_str());
  return out;
}

// DOOR.SYS as Synchronet takes it back (128-byte buffer), for its DOOR.SYS
// drop type.
struct DoorSysBack {
  std::optional<int> level;            // 15, only digits below 90
  std::optional<std::uint32_t> flags;  // 23, replaces the caller's flags
  std::optional<std::string> expiry;   // 25, MM/DD/YY or MM-DD-YY
  std::optional<long> creditMinutes;   // 42, only a digit first
};

inline DoorSysBack ReadDoorSys(const std::string& bytes) {
  const std::vector<std::string> line = FgetsPieces(bytes, 128);
  auto at = [&line](std::size_t n) -> const std::string* {
    return n <= line.size() ? &line[n - 1] : nullptr;
  };
  DoorSysBack out;
  if (const std::string* s = at(15)) {
    const int level = std::atoi(s->c_str());
    if (!s->empty() && IsDigit((*s)[0]) && level < kSysopLevel) out.level = level;
  }
  if (const std::string* s = at(23)) out.flags = Aftou32(*s);
  if (const std::string* s = at(25)) {
    const std::string& d = *s;
    auto sep = [&d](std::size_t i) { return d[i] == '/' || d[i] == '-'; };
    if (d.size() >= 8 && IsDigit(d[0]) && IsDigit(d[1]) && sep(2) && IsDigit(d[3]) &&
        IsDigit(d[4]) && sep(5) && IsDigit(d[6]) && IsDigit(d[7]))
      out.expiry = d.substr(0, 8);
  }
  if (const std::string* s = at(42)) {
    if (!s->empty() && IsDigit((*s)[0])) out.creditMinutes = std::atol(s->c_str());
  }
  return out;
}

}  // namespace synchronet_reader
