// The purchase application's settings and the caller's expiry: what the door
// learns at start-up before it shows the first screen.
#pragma once

#include <string>
#include <string_view>

#include "purchase/list_input.h"
#include "purchase/purchase.h"

namespace purchase {

// The 13 settings in one list-input pass, then the optional retailer block:
// up to three whole lines (street, city line, telephone line), blanks and
// enclosing quotes removed. A value that is not a number where a number
// belongs is FormatError 13; too few values, FormatError 62.
ApplicationSettings ParseSettings(ListReader& in);

// Reads the settings from the configuration file: the lines after the
// framework's own while it is still open, or, for a local test run, from
// the file named on the command line. Closes it. A fault goes to the trap.
void ReadSettings(PurchaseRun& run);

// Sets expirationDate (as read) and the run's ExpiryDay from the BBS's files
// the drop file kind gives: the BBS directory's DOOR.SYS for SFDOORS.DAT, the
// drop file's own line for DOOR.SYS and the PCBoard kinds; none otherwise.
void ReadExpiry(PurchaseRun& run);

// The expiry text the window rules use for an expiry as read: the never
// mark "12-31-99" (kept as it is), a text that is no date and a month of 0
// give today.
struct Expiry {
  std::string expirationDate;  // what the caller's record keeps
  std::string effectiveText;   // what ExpiryDay is taken from
};
Expiry ExpiryOf(std::string_view lineRead, std::string_view todayText, int currentYear);

}  // namespace purchase
