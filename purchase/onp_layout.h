// Where the payment's values stand on the picture of the check or the card:
// the forms write each value there as it is accepted, the review writes
// them all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "purchase/purchase.h"

namespace purchase {

struct PictureText {
  int row;
  int col;
  std::string text;
  friend bool operator==(const PictureText&, const PictureText&) = default;
};

// What of `text` fits the picture at row `row`, column `col`: up to the
// blank before the frame's inside edge (column 74), or the blank before
// what stands to its right (the date at 55 on row 7, "PH." at 31 on row 10, the amount
// box at 60 on rows 12 to 14). The value itself is kept whole.
std::string FitOnPicture(std::string_view text, int row, int col);

// city + "," + state + "," + country + "  " + zip.
std::string CityLine(const PaymentRecord& p);

// "CHECK NO: " + number, and its column: 55, or 40 for a number longer
// than 4 characters.
PictureText CheckNumberText(const PaymentRecord& p);

// The values the review writes, in the order it writes them.
std::vector<PictureText> ReviewLayout(const PaymentRecord& p);

}  // namespace purchase
