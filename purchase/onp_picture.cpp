// The picture both payment forms draw on: the cyan frame with the date and
// the payee, the service line above it, and the amount box.
#include "purchase/onp_picture.h"

#include "door/boxit.h"
#include "door/door_core.h"
#include "purchase/dates.h"
#include "purchase/onp_fields.h"
#include "purchase/screens.h"

namespace purchase {

void DrawPictureFrame() {
  ShowHeading();
  door::BoxIt({.top = 5, .left = 4, .bottom = 17, .right = 75, .style = 1, .borderFg = 0,
               .borderBg = 3, .fillFg = 0, .fillBg = 3, .shadow = 0});
  PutOnPicture("DATE: " + ShortDateText(door::LocalNow()), 7, 55);
  door::PrintText("}PAY TO THE ORDER OF:} {" + door::State().bbsName + "{",
                  {.fg = 15, .bg = 3, .row = 13, .col = 7, .markup = true});
}

void DrawServiceLine() {
  door::PrintText("All Service by Corvane Business Services, Inc.",
                  {.fg = 3, .bg = 0, .row = 3, .centre = true});
}

std::string AmountText(std::string_view amount) {
  // Always two cent digits: 5 cents is $.05, not $.5 (which reads as 50).
  std::string digits(amount);
  if (!digits.empty() && digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  const std::size_t split = digits.size() >= 2 ? digits.size() - 2 : 0;
  return "$" + digits.substr(0, split) + "." + digits.substr(split);
}

void DrawAmountBox(std::string_view amount, std::string_view itemName) {
  door::BoxIt({.top = 12, .left = 60, .bottom = 14, .right = 71, .style = 2, .borderFg = 15,
               .borderBg = 3, .fillFg = 0, .fillBg = 3, .shadow = 3});
  PutOnPicture(AmountText(amount), 13, 62);
  PutOnPicture("FOR: " + std::string(itemName), 14, 7);
}

}  // namespace purchase
