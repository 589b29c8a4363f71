// The notices shown once the caller has chosen how to pay: the retailer's
// terms for a card, the banking service's for a bank draft. The retailer's
// address and telephone numbers come from the configuration.
#pragma once

#include <string>
#include <vector>

#include "purchase/purchase.h"

namespace purchase {

// The retailer's telephone line of the configuration holds the voice number
// and then the BBS number, parted by a "/" or a wide gap; labels such as
// "Voice", "Data" or "(BBS)" may be written or left out.
struct RetailerPhones {
  std::string voice;
  std::string bbs;
};
RetailerPhones RetailerPhonesOf(const ApplicationSettings& settings);

// The card notice's retailer line: the street, then the city line.
std::string RetailerAddressOf(const ApplicationSettings& settings);

// One line of a notice, centred: its row (0: the row after the line before),
// colour, whether it carries colour marks, and its text.
struct NoticeLine {
  int row;
  int fg;
  bool markup;
  std::string text;
};

// The heading, then the lines of a notice.
void ShowNoticeLines(const std::vector<NoticeLine>& lines);

// Each returns on a key or after 90 seconds.
void ShowCardNotice(const ApplicationSettings& settings);
void ShowDraftNotice(const ApplicationSettings& settings);

}  // namespace purchase
