// Byte images of the PCBoard records for the tests: a caller's PCBOARD.SYS,
// user-file record and USERS.SYS with every field the door reads filled in,
// and the bytes around them filled with NULs and high bytes, so that a
// writer that touches a byte it does not own shows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dropfile::testdata {

inline void Put(std::string& image, std::size_t offset,
                std::string_view bytes) {
  image.replace(offset, bytes.size(), bytes);
}

inline std::string Le16(int value) {
  return {static_cast<char>(value & 0xFF),
          static_cast<char>((value >> 8) & 0xFF)};
}

// `text` filled out to `width` with `fill`.
inline std::string Padded(const std::string& text, std::size_t width,
                          char fill) {
  return text + std::string(width - text.size(), fill);
}

inline int Le16At(const std::string& image, std::size_t offset) {
  return static_cast<unsigned char>(image[offset]) |
         (static_cast<unsigned char>(image[offset + 1]) << 8);
}

// Bytes no field of the door covers, with NULs and high bytes, so that a
// writer that touches them shows.
inline std::string Filler(std::size_t n) {
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>(0xF0 + i % 16);
  bytes[0] = '\0';
  return bytes;
}

inline std::string PcbSysImage() {
  std::string r = Filler(128);
  Put(r, 0, "-1");
  Put(r, 2, " 0");
  Put(r, 4, "-1");
  Put(r, 6, " 0");
  Put(r, 8, " ");
  Put(r, 9, "-1");
  Put(r, 11, "Y");
  Put(r, 13, "38400");
  Put(r, 18, "14400");
  Put(r, 23, Le16(17));
  Put(r, 25, Padded("JOHN", 15, '\0'));
  Put(r, 52, Le16(14 * 60 + 35));
  Put(r, 54, Le16(3));
  Put(r, 56, "14:35");
  Put(r, 80, "  AB");
  Put(r, 84, Padded("JOHN Q PUBLIC", 25, ' '));
  Put(r, 109, Le16(60));
  r[111] = 3;
  r[125] = '2';
  return r;
}

inline std::string UserRecordImage() {
  std::string r = Filler(400);
  Put(r, 25, Padded("SPRINGFIELD, IL", 24, '\0'));
  Put(r, 61, "217-555-0199 ");
  Put(r, 74, "217-555-0101 ");
  Put(r, 87, "240315");
  Put(r, 98, "Y");
  Put(r, 99, "Z");
  Put(r, 101, "240201");
  r[107] = static_cast<char>(110);
  Put(r, 108, Le16(42));
  r[110] = 23;
  Put(r, 111, Le16(12));
  Put(r, 113, Le16(345));
  Put(r, 123, Padded("NICE CALLER", 30, ' '));
  Put(r, 185, "251231");
  return r;
}

inline std::string UsersSysImage(int version, char aliasFlag = '1') {
  std::string r = Filler(version >= 1500 ? 285 : 258);
  Put(r, 0, Le16(version));
  r[39] = 0;
  Put(r, 40, Padded("JOHN Q PUBLIC", 26, '\0'));
  Put(r, 66, Padded("SPRINGFIELD, IL", 25, ' '));
  Put(r, 104, "217-555-0199  ");
  Put(r, 118, "217-555-0101  ");
  Put(r, 132, Le16(45000));
  Put(r, 134, "09:00 ");
  r[140] = 1;
  Put(r, 141, "Z");
  Put(r, 145, Le16(110));
  Put(r, 147, Le16(42));
  r[149] = 23;
  Put(r, 150, Le16(12));
  Put(r, 152, Le16(345));
  Put(r, 158, Padded("NICE CALLER", 31, '\0'));
  Put(r, 220, Le16(15));
  Put(r, 222, Le16(46000));
  if (version >= 1500) {
    r[258] = aliasFlag;
    Put(r, 259, Padded("JQP", 26, '\0'));
  }
  return r;
}

}  // namespace dropfile::testdata
