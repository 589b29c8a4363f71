// The catalogue: the sysop's screen of items, the item number, the item's
// record from the data file, and the rules of who may buy it.
#pragma once

#include "dropfile/caller_record.h"
#include "purchase/purchase.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "purchase/list_input.h"

namespace purchase {

// Returns with the chosen item loaded into `run` and confirmed, or ends the
// door when the caller quits.
void SelectItem(PurchaseRun& run);

// What an item's values may not exceed for this caller and this BBS.
struct ItemLimits {
  std::int32_t expiryDay = 0;  // the caller's expiry now (a day serial)
  std::int32_t today = 0;
  std::int32_t lastDay = 0;     // the last expiry a two-digit year can say
  std::int32_t maxLevel = 0;    // the highest level the drop file can hold
};

// The last expiry a purchase may give in `currentYear`: what a two-digit
// year can say (49 years on), and no later than the DOS date of the BBS's
// user file can (2107).
std::int32_t LastSellableExpiry(int currentYear);

// The highest security level the drop file of `kind` hands back whole:
// PCBOARD.SYS keeps it in a byte, the others in 16 bits.
std::int32_t MaxGrantedLevel(dropfile::DropFileKind kind);

// Records 1 to `count` of the data file into the run's item; the last one
// read stays. Each record is nine values ending its line: a value short or
// over would shift every value after it (the next item's name would become
// a packet command). Throws CatalogueFault naming the record and the value.
struct CatalogueFault {
  long record;
  std::string what;
  int code;  // the error code, kept for the exit's error-log line
};
void LoadItem(PurchaseRun& run, ListReader& in, long count);

// Empty when the loaded item may be sold as the data file describes it;
// otherwise what is wrong, naming the value.
std::string ItemFault(const PurchaseRun& run, const ItemLimits& limits);

}  // namespace purchase
