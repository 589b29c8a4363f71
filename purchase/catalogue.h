// The catalogue: the sysop's screen of items, the item number, the item's
// record from the data file, and the rules of who may buy it.
#pragma once

#include "purchase/purchase.h"

namespace purchase {

// Returns with the chosen item loaded into `run` and confirmed, or ends the
// door when the caller quits.
void SelectItem(PurchaseRun& run);

}  // namespace purchase
