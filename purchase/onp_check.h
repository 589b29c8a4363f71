// The bank-draft side of the payment: the check picture, the bank details
// with the routing number's checksum, and the identification step that every
// review of a check runs first.
#pragma once

#include <string_view>

#include "purchase/purchase.h"

namespace purchase {

// The check form: fills in the check's fields of run.payment.
void CheckForm(PurchaseRun& run);

// The heading and the picture of a check, its bank-line marks included.
void DrawCheckImage();

// Check number, routing number, account number, each written onto the
// picture. A third start of the routing question in one pass ends the door.
void AskBankDetails(PurchaseRun& run);

// The routing transit number rules: digits only, the first two a range the
// banking system assigns (01-12, 21-32, 61-72, 80), a digit sum above 0 and
// the 3-7-1 weighted sum a multiple of 10.
bool RoutingNumberValid(std::string_view number);
bool AssignedRoutingPrefix(int prefix);

// A driver licence or a social security number; returns at once for cards.
void AskIdentification(PaymentRecord& p);

}  // namespace purchase
