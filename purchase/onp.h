// The payment forms: the choice of method, the card and check forms on
// their pictures, the review and the correction menu.
#pragma once

#include "purchase/purchase.h"

namespace purchase {

// Sets payment.paymentMethod to "C" or "P", or ends the door.
void ChoosePaymentMethod(PurchaseRun& run);

// The review screen: sets payment.reviewAnswer ("Y", "N").
void ReviewPayment(PurchaseRun& run);

// Corrections after a review answered "N": may set reviewAnswer to "R".
// True when the caller asked to start again ("E", or the menu timed out):
// the loop then begins a fresh purchase.
bool CorrectionMenu(PurchaseRun& run);

}  // namespace purchase
