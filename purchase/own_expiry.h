// The door's own record of the expiries it sold, for hosts that keep none:
// ENiGMA½ writes the same 01/01/99 in every DOOR.SYS, and DORINFOx.DEF,
// DOOR32.SYS and the other drop files without an expiry line say nothing.
// On such a host every purchase would count from today and no expiry window
// would ever stop a repeat, so the door keeps, in its own directory, each
// caller's expiry as its purchases left it, by the host's user number and
// name. One line a caller:
//
//   <user number> <expiry YYYY-MM-DD> <last change YYYY-MM-DDThh:mm:ss> <name>
//
// the name last, so it may hold blanks. The file is replaced whole under a
// lock (owner-only, flushed), so the nodes of one door directory share it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dropfile/caller_record.h"
#include "platform/clock.h"
#include "purchase/purchase.h"

namespace purchase {

inline constexpr std::string_view kOwnExpiryFile = "EXPIRES.DAT";
inline constexpr std::string_view kOwnExpiryLockFile = "EXPIRES.LCK";

// ENiGMA½'s DOOR.SYS line 25, the same for every caller.
inline constexpr std::string_view kConstantExpiryText = "01/01/99";

// True when the host gives no expiry of its own: a drop file kind without
// an expiry, or a DOOR.SYS with ENiGMA½'s constant. Never for a local test.
bool HostKeepsNoExpiry(dropfile::DropFileKind kind, std::string_view expirationDate);

// One caller's line of the file.
struct OwnExpiry {
  int userNumber = 0;
  std::string name;
  std::int32_t expiryDay = 0;  // a day serial
  std::string changed;         // "YYYY-MM-DDThh:mm:ss"
  bool operator==(const OwnExpiry&) const = default;
};

// The line of one caller, ended by CR LF.
std::string OwnExpiryLine(const OwnExpiry& entry);

// A line read back; nothing when it is not one the door writes.
std::optional<OwnExpiry> ParseOwnExpiryLine(std::string_view line);

// The file's lines: the callers' and, kept as they are, any that are not.
struct OwnExpiryFile {
  std::vector<OwnExpiry> entries;
  std::vector<std::string> otherLines;
  std::vector<int> otherLineNumbers;  // counted from 1
};
OwnExpiryFile ParseOwnExpiryFile(std::string_view text);
std::string OwnExpiryFileText(const OwnExpiryFile& file);

// The caller's line: the same user number and the same name (blanks round
// it and letter case aside).
const OwnExpiry* FindOwnExpiry(const OwnExpiryFile& file, int userNumber, std::string_view name);

// The caller's recorded expiry in the file of `homeDir`; nothing when he has
// none. Throws platform::FileError when the file cannot be read.
std::optional<std::int32_t> ReadOwnExpiry(std::string_view homeDir, int userNumber,
                                          std::string_view name);

// Records `after` as the caller's expiry, the purchase having moved it from
// `before`, and returns what was written. Under the lock the file is read
// again: what another node wrote since is kept, and days another node of
// the same caller added since `before` are added to these. Throws
// platform::FileError.
std::int32_t KeepOwnExpiry(std::string_view homeDir, int userNumber, std::string_view name,
                           std::int32_t before, std::int32_t after, const platform::CivilTime& now);

// At start, after the host's expiry is read: on a host that keeps none, the
// caller's expiry is the door's record of it. A file that cannot be read
// ends the door through the error trap.
void TakeOwnExpiry(PurchaseRun& run);

// After the record step of a purchase that moved the expiry from `before`:
// on a host that keeps none, the new one goes into the door's record. A
// failure is told to the sysop and logged; the purchase stands.
void KeepOwnExpiryAfterPurchase(PurchaseRun& run, std::int32_t before);

}  // namespace purchase
