// A confirmed purchase turned into records and grants: the charge record,
// the new expiry in the BBS's files, the level and time granted, the log
// entry. The records are built as strings by the pure functions below and
// written in one call each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "purchase/purchase.h"

namespace purchase {

// Writes SYSOP.CHG, moves the expiry, raises the level, adds the time
// credit, hands the drop file back, writes ONLINE.LOG; takes the purchase's
// moment and invoice number first. False when the purchase was refused
// before anything was written (the caller has been told he was not
// charged, the sysop why).
bool RecordTransaction(PurchaseRun& run);

// The files a journal may name, as this door's configuration has them.
JournalFiles JournalFilesOf(const PurchaseRun& run);

// What the records need besides the run: who bought, where, and when.
struct RecordContext {
  std::string userFullName;
  std::string bbsName;
  std::string sysopName;
  platform::CivilTime now;
};

// The SYSOP.CHG line: 25 quoted fields, a double quote in a value written
// as an apostrophe, ended by CR LF.
std::string SysopChgLine(const PurchaseRun& run, const RecordContext& context);

// The day serial in print form + "hh:mm:ss": " 35231 14:05:09".
std::string InvoiceNumber(const platform::CivilTime& now);

// "Invoice Number: " + the invoice number.
std::string InvoiceLine(const platform::CivilTime& now);

// The ONLINE.LOG entry, its lines ended by CR LF.
std::string OnlineLogEntry(const PurchaseRun& run, const RecordContext& context);

// The expiry rules of a purchase: the caller's expiry day and the text kept
// for it (`expirationDate`) before, the item's days, the moment of the
// purchase (a day serial with the time as fraction), and whether the BBS
// writes years first (PCBoard's "YYMMDD").
struct NewExpiry {
  std::int32_t expiryDay;
  std::string text;
};
NewExpiry ExpiryAfterPurchase(std::int32_t expiryDay,
                              std::string_view expirationDate,
                              float subscriptionDays, double now,
                              bool yearFirst);

}  // namespace purchase
