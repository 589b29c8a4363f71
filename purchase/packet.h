// The registration packet: built for the buyer by the item's own command,
// then sent with the receipt through the sysop's ONP.BAT.
#pragma once

#include <string>
#include <string_view>

#include "purchase/delivery.h"
#include "purchase/purchase.h"

namespace purchase {

// Asks for the caller's BBS name, writes CUSTOM.LST and runs the item's
// packet command, all under the node lock of `delivery`; nothing for an
// item without a packet. A packet that could not be made (a fault, a
// command that failed) leaves the delivery given up.
void PrepareCustomPacket(PurchaseRun& run, PacketDelivery& delivery);

enum class DownloadResult {
  kNoProtocol,   // no A, B or C at the first menu: nothing was sent
  kDelivered,    // ONP.BAT said the transfer went through
  kUndelivered,  // it did not, and the caller gave up: kept for the sysop
};

// The protocol menu and the transfer through ONP.BAT, whose exit status
// says whether it went through (0) or not; then the line is let go quiet
// before the next screen. A transfer that failed may be tried again with
// any protocol; the delivery ends either way but with kNoProtocol. A
// delivery given up asks nothing and is kUndelivered.
DownloadResult DownloadPacket(PurchaseRun& run, std::string_view receiptAnswer,
                              PacketDelivery& delivery);

}  // namespace purchase
