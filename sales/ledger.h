// The sales ledger: the door's files read into one list of purchases. A
// purchase is its ONLINE.LOG entry joined to its SYSOP.CHG record (by date,
// caller, item, amount and method, as the record carries no invoice), and
// told apart by what the files beside them say: a LOCAL test run, a packet
// kept undelivered, a journal of a purchase not finished, a take that
// moved its record out. What does not add up is flagged, never guessed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "purchase/seal.h"
#include "platform/key_value.h"

namespace sales {

// One ONLINE.LOG entry.
struct LogEntry {
  std::string caller;
  std::string invoice;      // as after "Invoice Number: ", trimmed
  std::int32_t day = 0;     // the invoice's day serial
  std::string time;         // "hh:mm:ss"
  std::string item;
  std::string amount;       // cents digits
  std::string method;       // "C", "P" or ""
  std::string methodValue;  // the check number or the card's expiry
};

// One SYSOP.CHG line as the view sees it.
struct ChargeLine {
  int number = 0;              // from 1
  std::string stored;          // as in the file, line end left off
  bool sealed = false;
  bool opened = false;         // sealed, and opened with the key
  bool wrongKey = false;       // sealed to another key than the one given
  std::vector<std::string> fields;  // plain or opened; empty if unreadable
};

// A packet kept for the sysop, or a purchase left unfinished.
struct SideNote {
  std::string path;
  platform::KeyValueLines values;
};

// Everything the view reads, already out of the files.
struct LedgerInput {
  std::vector<ChargeLine> charges;
  std::vector<LogEntry> log;
  std::set<std::string> localDigests;   // SYSOP.LOC's first words
  std::set<std::string> localInvoices;  // and its invoices
  std::vector<SideNote> journals;
  std::vector<SideNote> undelivered;
  std::string lastTake;                 // "YYYY-MM-DD hh:mm:ss", or empty
  std::map<std::string, bool> itemHasPacket;  // from the catalogue
};

struct Purchase {
  std::string date;      // "YYYY-MM-DD"
  std::string time;      // "hh:mm:ss", empty without a log entry
  std::string invoice;
  std::string caller;
  std::string item;
  std::string amount;    // cents digits
  std::string method;    // "C", "P" or ""
  std::string number;    // the card or account number, whole; empty if unknown
  std::string packet;    // "delivered", "undelivered: <folder>", ...
  bool local = false;
  std::vector<std::string> flags;
};

struct Ledger {
  std::vector<Purchase> purchases;   // in date and time order
  std::vector<std::string> problems; // flags about no one purchase
  int sealedUnopened = 0;
  int localCharges = 0;
};

Ledger BuildLedger(const LedgerInput& input);

// The ONLINE.LOG entries of a log's text; lines of other shapes (notes the
// door adds) are passed over.
std::vector<LogEntry> ParseOnlineLog(std::string_view text);

// The 25 quoted fields of a plain SYSOP.CHG line, or as many as it has;
// empty when the line is not of quoted fields at all.
std::vector<std::string> ChargeFields(std::string_view line);

// SYSOP.CHG's lines, each opened with the key when it is sealed and a key
// is given.
std::vector<ChargeLine> ParseChargeFile(std::string_view text,
                                        const std::optional<purchase::KeyPair>& key);

// "MM-DD-YYYY" (the record's date) as "YYYY-MM-DD"; empty when it is not one.
std::string IsoOfRecordDate(std::string_view text);

// A day serial as "YYYY-MM-DD".
std::string IsoOfDay(std::int32_t day);

}  // namespace sales
