// The sysop's grant command: GRANT.BAT, for a BBS that reads nothing back
// from the door (or keeps its users where no drop file reaches), run after
// each purchase's records with the grant in its environment.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "purchase/purchase.h"

namespace purchase {

// Runs GRANT.BAT, once the purchase's records are all written, when there
// is one (the door's directory in any letter case, then PATH by its exact
// name), on no line of the caller's, and waits for it; then lets the
// purchase's journal go (or keeps it for the packet's delivery, or for the
// next start when something is left to do). A failure goes to ONLINE.LOG
// and the console, never to the caller. A LOCAL test purchase runs none
// (the console says so): its grants are the sysop's own.
void RunGrantCommand(PurchaseRun& run);

// Whether GRANT.BAT is there to run.
bool GrantCommandFound(const std::string& homeDir);

// GRANT.BAT run with this environment: its exit status (-1: it did not
// start or was stopped), or kGrantBatMissing when there is none.
inline constexpr int kGrantBatMissing = -2;
int RunGrantBat(const std::string& homeDir,
                const std::vector<std::pair<std::string, std::string>>& environment);

// The grant as GRANT.BAT gets it: (name, value) pairs, every value data.
std::vector<std::pair<std::string, std::string>> GrantEnvironment(
    const PurchaseRun& run);

// The ONLINE.LOG line for a grant command that failed: `status` as the
// runner gave it (-1: it did not start or was stopped).
std::string GrantFailureLine(const PurchaseRun& run, int status);

}  // namespace purchase
