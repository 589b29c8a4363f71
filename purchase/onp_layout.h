// Where the payment's values stand on the picture of the check or the card:
// the forms write each value there as it is accepted, the review writes
// them all.
#pragma once

#include <string>
#include <vector>

#include "purchase/purchase.h"

namespace purchase {

struct PictureText {
  int row;
  int col;
  std::string text;
  friend bool operator==(const PictureText&, const PictureText&) = default;
};

// city + "," + state + "," + country + "  " + zip.
std::string CityLine(const PaymentRecord& p);

// "CHECK NO: " + number, and its column: 55, or 40 for a number longer
// than 4 characters.
PictureText CheckNumberText(const PaymentRecord& p);

// The values the review writes, in the order it writes them.
std::vector<PictureText> ReviewLayout(const PaymentRecord& p);

}  // namespace purchase
