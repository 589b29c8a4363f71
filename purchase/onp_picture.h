// The picture both payment forms draw on: the cyan frame with the date and
// the payee, the service line above it, and the amount box that the check,
// the card and the review share.
#pragma once

#include <string>
#include <string_view>

namespace purchase {

// What the card and the check picture share: the heading, the cyan frame
// from row 5, column 4 to row 17, column 75, the date and the payee.
void DrawPictureFrame();

// The service line above both pictures, at row 3.
void DrawServiceLine();

// "$" + dollars + "." + two cent digits: 2500 shows as $25.00, 50 as $.50,
// 5 as $.05.
std::string AmountText(std::string_view amount);

// The amount box and the item line on the picture.
void DrawAmountBox(std::string_view amount, std::string_view itemName);

}  // namespace purchase
