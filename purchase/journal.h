// The journal of a purchase being recorded: a small file in JOURNAL\ of the
// door's home, written before the charge, that says what the purchase
// grants and which of its steps are done, and is removed when all are. A
// journal that is still there when the door starts (on any node) belongs to
// a call that died or failed in the middle: the door then finishes what the
// BBS's files still allow, and tells the sysop.
//
// The file is text, one `key=value` a line: the purchase (`invoice`,
// `caller`, `item`, `amount` in cents, `node`, `when`), where its records go
// and how long those files were before (`charge.file`, `charge.size`, the
// `charge.digest` of the stored line,
// `log.file`, `log.size`, `log.line` once a line of the ONLINE.LOG entry),
// the grants (`expiry.text`, `expiry.serial`, `doorsys.file`, `users.file`,
// `users.offset`, `users.stamp`, `level`, `minutes`, `dropfile.file`,
// `packet=yes` for an item with a packet), then a
// `done=<step>` line for each step as it is done. It holds no payment data:
// a purchase whose charge record never reached SYSOP.CHG is not charged
// later, it is reported.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace purchase {

// The steps of the record step, in the order they are done. The drop file
// and the BBS's DOOR.SYS come before the charge: they are the grants that a
// later start may be unable to make (the call is over, the BBS has read
// them), so the caller is never charged without them.
inline constexpr std::string_view kStepDropFile = "dropfile";
inline constexpr std::string_view kStepDoorSys = "doorsys";
inline constexpr std::string_view kStepCharge = "charge";
inline constexpr std::string_view kStepUsers = "users";
inline constexpr std::string_view kStepLog = "log";
// A packet item's delivery has begun: its lock's note tells of it now.
inline constexpr std::string_view kStepDelivery = "delivery";

// The journal's directory in the door's home.
inline constexpr std::string_view kJournalDir = "JOURNAL";

struct PurchaseJournal {
  std::string invoice;  // the number after "Invoice Number: "
  std::string caller;
  std::string item;
  std::string amount;   // cents, as in the charge record
  int node = 0;
  std::string when;     // "MM-DD-YYYY hh:mm:ss"
  std::string chargeFile;
  std::int64_t chargeSize = 0;
  std::string chargeDate;  // the charge record's date field, "MM-DD-YYYY"
  // The digest of the line as SYSOP.CHG stores it (a sealed one cannot be
  // read by fields); empty in a journal written before it was kept.
  std::string chargeDigest;
  std::string logFile;
  std::int64_t logSize = 0;
  std::vector<std::string> logLines;  // the ONLINE.LOG entry, its lines
  std::string expiryText;   // empty: the purchase moves no expiry
  std::int32_t expirySerial = 0;
  std::string doorSysFile;  // the BBS's DOOR.SYS; empty: none to write
  std::string userFile;     // SFUSERS.DAT; empty: none to write
  std::int64_t userOffset = 0;
  bool userStamp = false;   // whether the record's expiry field changes
  std::uint32_t stamp = 0;
  std::int32_t level = 0;   // the caller's level after the purchase
  bool levelRaised = false;
  int minutes = 0;          // the purchase's bonus minutes
  std::string dropFile;     // empty: no drop file to hand back
  bool packet = false;      // the item has a packet to be sent
  std::set<std::string, std::less<>> done;

  bool Done(std::string_view step) const { return done.find(step) != done.end(); }
};

// The journal's text without any `done` line.
std::string JournalText(const PurchaseJournal& journal);

// A journal's text read back: unknown keys and an unfinished last line (one
// a kill cut short) are left out.
PurchaseJournal ParseJournal(std::string_view text);

// The line that marks `step` done.
std::string DoneLine(std::string_view step);

// The grants of a journal as a caller reads them: "security level 50, 30
// more minutes, expiry 01-10-28"; empty when it grants none of them.
std::string GrantsText(const PurchaseJournal& journal);

// True when `text` (SYSOP.CHG from where it ended before the charge) holds
// the charge record of the journal's purchase: the line whose digest the
// journal keeps, sealed or not; for a journal without one, a line whose
// amount, caller, date and item fields are the journal's.
bool HoldsCharge(const std::string& text, const PurchaseJournal& journal);

// Finishes the journals in the door's home that nobody holds: what was not
// done is done where the BBS's files still allow it (the expiry in the
// user file, and in DOOR.SYS while it is still the caller's; the ONLINE.LOG
// entry), the rest is reported; the sysop's console and ONLINE.LOG say what
// was done late. A purchase whose charge is not in SYSOP.CHG is reported as
// not charged. Nothing here ends the door: a journal that cannot be
// finished stays for the next start.
void FinishUnfinishedPurchases(const std::string& homeDir);

// The console line and the report on the BBS's log for the sysop.
void TellSysop(const std::string& text);

}  // namespace purchase
