// The value layout of the payment pictures as data, so that it can be read
// and tested as a table.
#include "purchase/onp_layout.h"

#include <algorithm>

namespace purchase {

std::string FitOnPicture(std::string_view text, int row, int col) {
  int last = 73;  // a blank before the frame's inside edge at 74
  if (row == 7 || row == 8) last = col < 55 ? 53 : last;  // names: the date at 55
  if (row == 10 && col < 31) last = 29;                // the street: "PH." at 31
  if (row >= 12 && row <= 14 && col < 60) last = 58;   // the amount box at 60
  const int room = std::max(0, last - col + 1);
  return std::string(text.substr(0, std::min(text.size(), static_cast<std::size_t>(room))));
}

std::string CityLine(const PaymentRecord& p) {
  return p.city + "," + p.state + "," + p.country + "  " + p.zip;
}

PictureText CheckNumberText(const PaymentRecord& p) {
  return {6, p.checkNumber.size() > 4 ? 40 : 55, "CHECK NO: " + p.checkNumber};
}

// A personal check names its holders on rows 7 and 8 (a lone blank when
// there is no second person); a business check, and every card, shows the
// company (if any) on row 7 and the holder on row 8.
std::vector<PictureText> ReviewLayout(const PaymentRecord& p) {
  std::vector<PictureText> out;
  if (p.accountType == "P") {
    out.push_back({7, 7, p.firstName + " " + p.lastName});
    out.push_back({8, 7, p.jointFirstName + " " + p.jointLastName});
  } else {
    out.push_back({7, 7, p.companyName});
    out.push_back({8, 7, p.firstName + " " + p.lastName});
  }
  out.push_back({10, 7, p.street});
  out.push_back({10, 31, "PH. " + p.phone});
  out.push_back({11, 7, CityLine(p)});
  if (p.paymentMethod != "P") {
    out.push_back(CheckNumberText(p));
    out.push_back({16, 22, p.accountNumber});
    out.push_back({16, 9, p.routingNumber});
  } else {
    out.push_back({16, 62, p.cardExpiry});
    out.push_back({16, 22, p.cardNumber});
  }
  out.push_back({9, 7, p.driverLicense.empty() ? p.ssn : p.driverLicense});
  return out;
}

}  // namespace purchase
