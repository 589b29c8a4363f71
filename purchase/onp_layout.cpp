// The value layout of the payment pictures as data, so that it can be read
// and tested as a table.
#include "purchase/onp_layout.h"

namespace purchase {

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
