// The receipt the caller may take home and the completion notice at the
// end of the call. The receipt travels over the line and lives on the
// caller's disk, so it never shows a whole card or account number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "purchase/delivery.h"
#include "purchase/purchase.h"
#include "purchase/records.h"

namespace purchase {

// The receipt question. Returns the answer, upper case and trimmed, empty
// taken as "N"; with "Y" the receipt goes into the packet directory (the
// node lock taken first), and "N" comes back when it could not (the caller
// has been told). A delivery given up asks nothing: "N".
std::string OfferReceipt(PurchaseRun& run, PacketDelivery& delivery);

// The completion notice of the method, then the closing file.
void ShowCompletion(const PurchaseRun& run, std::string_view closingFile,
                    std::string_view checkNumber, std::string_view method);

// The 19 receipt lines (without line ends): card and account numbers cut to
// their last four digits, the amount in dollars and cents.
std::vector<std::string> ReceiptLines(const PurchaseRun& run,
                                      const RecordContext& context);

// "1995" -> "19.95", "500" -> "5.00".
std::string DollarsText(std::string_view cents);

// All but the last four characters of a number hidden.
std::string LastFourOnly(std::string_view number);

}  // namespace purchase
