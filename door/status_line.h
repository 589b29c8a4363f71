// The sysop's two status rows at the foot of the local console, and the time
// counters of the call that they show.
#pragma once

#include <string>

namespace door {

// Recomputes the time counters; when the local screen is on, redraws rows
// 24 and 25.
void UpdateStatus();

// "Times On=" formats: 12,345 / 1,234 / 123 / 12 / " 5 ".
std::string TimesOnText(int timesOn);

}  // namespace door
