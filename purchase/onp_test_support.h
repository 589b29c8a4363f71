// What the payment-form tests and the whole-payment tests both look at: the
// payment picture as it must stand on the caller's screen, row by row and in
// its colours, and how often a text went down the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video_screen.h"

namespace purchase_test {

// `count` copies of CP437 character `code`.
inline std::string Cp(int code, int count = 1) {
  return std::string(count, static_cast<char>(code));
}

// `line` as an 80-column line with `text` placed at column `col`.
inline std::string Put(std::string line, int col, const std::string& text) {
  line.resize(80, ' ');
  line.replace(col - 1, text.size(), text);
  return line;
}

// A line as a screen row reads back: without its trailing blanks.
inline std::string Trimmed(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// How many times `part` stands in `text`, overlaps included.
inline int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// Rows 3 to 17 of a payment picture of $25.00 to "Test BBS" before any value:
// the credit line, the frame from row 5, column 4 to row 17, column 75, the
// date, the payee, the amount box and `item`. Indexed by row; 0 to 2 unused.
inline std::vector<std::string> EmptyPicture(const std::string& item) {
  std::vector<std::string> rows(18, std::string(80, ' '));
  rows[3] = Put("", 17, "All Service by Corvane Business Services, Inc.");
  rows[5] = Put("", 4, Cp(218) + Cp(196, 70) + Cp(191));
  for (int row = 6; row <= 16; ++row) rows[row] = Put(Put("", 4, Cp(179)), 75, Cp(179));
  rows[17] = Put("", 4, Cp(192) + Cp(196, 70) + Cp(217));
  rows[7] = Put(rows[7], 55, "DATE: 12-22-26");
  rows[12] = Put(rows[12], 60, Cp(201) + Cp(205, 10) + Cp(187));
  rows[13] = Put(Put(rows[13], 7, "PAY TO THE ORDER OF: Test BBS"), 60,
                 Cp(186) + " $25.00   " + Cp(186));
  rows[14] = Put(Put(rows[14], 7, "FOR: " + item), 60, Cp(200) + Cp(205, 10) + Cp(188));
  return rows;
}

// The colours inside the frame: black on cyan, the payee white and yellow,
// the amount box's frame white and its shadow dark grey.
inline std::uint8_t PictureAttr(int row, int col) {
  using platform::MakeAttr;
  if (row == 13 && col >= 7 && col <= 27) return MakeAttr(15, 3);
  if (row == 13 && col >= 28 && col <= 35) return MakeAttr(14, 3);
  bool amountFrame =
      row >= 12 && row <= 14 && col >= 60 && col <= 71 && (row != 13 || col == 60 || col == 71);
  if (amountFrame) return MakeAttr(15, 3);
  bool amountShadow =
      (row >= 13 && row <= 14 && col >= 72 && col <= 73) || (row == 15 && col >= 62 && col <= 73);
  if (amountShadow) return MakeAttr(8, 3);
  return MakeAttr(0, 3);
}

}  // namespace purchase_test
