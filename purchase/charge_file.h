// SYSOP.CHG, the charge records the sysop processes, and the files beside it
// that keep it safe: a lock that the door's appends and the sysop's sales
// tool share, the public key that seals each record when the sysop has put
// one there, and the marks of the records that LOCAL test runs wrote. The
// 25 fields of a record stay exactly as they are; what is added lives in
// the files beside it.
#pragma once

#include <string>
#include <string_view>

namespace purchase {

struct HomeFiles;  // purchase/home_files.h

// The files of the door's home, by name.
inline constexpr std::string_view kChargeFile = "SYSOP.CHG";
inline constexpr std::string_view kChargeLockFile = "SYSOP.LCK";
inline constexpr std::string_view kPublicKeyFile = "SYSOP.PUB";
inline constexpr std::string_view kLocalMarksFile = "SYSOP.LOC";
// The records a take is moving out (the sales tool's).
inline constexpr std::string_view kChargesInTransitFile = "SYSOP.TAK";

// Appends one charge record (its CR LF included) under the lock: sealed to
// the public key when the home holds one, and marked as a test when the run
// is LOCAL. SYSOP.CHG is created owner-only; an existing one that others may
// read is made owner-only, and the console says so. A public key file that
// holds no key is refused before anything is written: a record is never
// written in the clear where the sysop asked for it sealed.
void AppendChargeRecord(std::string_view homeDir, std::string_view record,
                        std::string_view invoice, bool localRun);

// The two halves of that: the record as SYSOP.CHG is to store it (sealed
// when the home holds a public key, without its line end), worked out before
// anything is written so that its digest can be journalled first; and the
// append of that stored line under the lock.
std::string StoredChargeRecord(const HomeFiles& home, std::string_view record);
void AppendStoredChargeRecord(const HomeFiles& home, std::string_view stored,
                              std::string_view invoice, bool localRun);

// Whether the charge record with this digest is on the disk: in SYSOP.CHG,
// in the records a take has in transit, or among those takes moved out.
bool ChargeHeld(const HomeFiles& home, std::string_view digest);
bool ChargeHeld(std::string_view homeDir, std::string_view digest);

// The next start's append of a charge a dead call did not make: under the
// lock, only when ChargeHeld is still false; true when it appended. The
// file is flushed either way.
bool AppendLateCharge(const HomeFiles& home, std::string_view stored,
                      std::string_view digest);

// A SYSOP.CHG that is a symbolic link is refused: records would go where
// the link points and stay there after a take. Error 64 (Bad file name).
void CheckChargeFile(const HomeFiles& home);

// The digests of the records takes have moved out, one a line.
inline constexpr std::string_view kTakenDigestsFile = "SYSOP.TKD";

// At the door's start: an existing SYSOP.CHG that others may read is made
// owner-only, and the console says so (once: it stays so). A file this
// process may not change is said on the console too; the door goes on.
void SecureChargeFile(const HomeFiles& home);

// The line of the marks file for a stored record: its digest and invoice.
std::string LocalMarkLine(std::string_view storedRecord, std::string_view invoice);

}  // namespace purchase
