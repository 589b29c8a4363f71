// The door's spine: the program entry and the purchase cycle.
#pragma once

#include "purchase/purchase.h"

namespace purchase {

// The program entry: identity, start-up, settings, expiry, banner, block
// list, introduction, then the purchase cycle. Never returns.
[[noreturn]] void RunMercador();

// The purchase cycle from NEW to FINISH. Never returns.
[[noreturn]] void PurchaseLoop(PurchaseRun& run);

}  // namespace purchase
