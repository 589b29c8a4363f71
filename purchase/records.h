// A confirmed purchase turned into records and grants: the charge record,
// the new expiry in the BBS's files, the level and time granted, the log
// entry; the receipt; the completion notice.
#pragma once

#include <string>
#include <string_view>

#include "purchase/purchase.h"

namespace purchase {

// Writes SYSOP.CHG, moves the expiry, raises the level, sets the time
// credit, writes ONLINE.LOG.
void RecordTransaction(PurchaseRun& run);

// Asks the receipt question and writes RECEIPT.TXT on "Y". Returns the
// answer, upper case, trimmed, empty taken as "N".
std::string OfferReceipt(PurchaseRun& run);

// The completion notice of the method, then the closing file.
void ShowCompletion(const PurchaseRun& run, std::string_view closingFile,
                    std::string_view checkNumber, std::string_view method);

}  // namespace purchase
