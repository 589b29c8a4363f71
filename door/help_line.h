// The sysop's key help, shown on the two status rows of the local console
// in place of the status line, with the current state of the three toggles.
#pragma once

namespace door {

// Shows the help line, or puts the status line back when it is shown.
void ShowHelpLine();

}  // namespace door
