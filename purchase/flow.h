// The door's spine: the program entry, the purchase cycle, and the small
// screens every step shares (the heading, the banner, paged files, the
// farewell rule).
#pragma once

#include <string_view>

#include "purchase/purchase.h"

namespace purchase {

// The program entry: identity, start-up, settings, expiry, banner, block
// list, introduction, then the purchase cycle. Never returns.
[[noreturn]] void RunMercador();

// The purchase cycle from NEW to FINISH. Never returns.
[[noreturn]] void PurchaseLoop(PurchaseRun& run);

// Clears the screen and draws the heading bar and the credit bar.
void ShowHeading();

// The raised blue start-up panel, then a 2-second wait.
void ShowBanner();

// A text file page by page under the heading; the closing prompt waits up to
// `finalTimeout` seconds.
void ShowPagedFile(std::string_view path, int finalTimeout);

// Shows the notice to a refused caller and ends the door.
[[noreturn]] void ShowBlockedNotice(std::string_view path);

// Empties every text of the current purchase but the review answer.
void ClearPurchase(PurchaseRun& run);

// The NOTALLOW rule: ends the door with a hang-up for callers at or below
// the configured level; returns otherwise.
void Farewell(const PurchaseRun& run);

}  // namespace purchase
