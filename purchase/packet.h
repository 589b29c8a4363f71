// The registration packet: built for the buyer by the item's own command,
// then sent with the receipt through the sysop's ONP.BAT.
#pragma once

#include <string>
#include <string_view>

#include "purchase/purchase.h"

namespace purchase {

// Asks for the caller's BBS name, writes CUSTOM.LST and runs the item's
// packet command; nothing for an item without a packet.
void PrepareCustomPacket(PurchaseRun& run);

// The protocol menu and the transfer. Returns the protocol answer, trimmed
// and upper case; after "A", "B" or "C" the packet directory is emptied.
std::string DownloadPacket(PurchaseRun& run, std::string_view receiptAnswer);

}  // namespace purchase
