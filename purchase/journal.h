// The journal of a purchase being recorded: a small file in JOURNAL\ of the
// door's home, made before the first grant, that says what the purchase
// grants and how far its record step got, and is removed when the step (the
// sysop's GRANT.BAT included) is over. A journal still there when the door
// starts (on any node) belongs to a call that died or failed in the middle:
// the door then rolls the purchase forward to its end, or (when no grant
// had been made yet) back to nothing, and tells the sysop which.
//
// The record step keeps these rules. Each names the function that keeps it
// and the test that kills or fails the door there.
//
//  1. Nothing is written before everything the step needs has been checked:
//     a purchase refused then leaves no file changed and is "not charged".
//     Kept by CheckBeforeCharge (record_files.cpp); failed by
//     RecordStepFault, the rows before the charge (record_step_test.cpp).
//  2. Before the first grant the journal and, beside it, the charge record
//     as SYSOP.CHG is to store it (`<name>.REC`, owner-only: sealed when
//     SYSOP.PUB is there, in the clear otherwise) are on the disk. Kept by
//     CreateJournal (records.cpp); killed at its first file calls by
//     EveryFileCall.KilledAtEach... (record_step_test.cpp).
//  3. The journal says a hand-back has begun ("handback", flushed) before
//     the drop file is touched, and keeps a digest of what the drop file
//     held before, so the next start can tell a hand-back that happened
//     from one that did not. Kept by RecordTransaction (Recording::Reach)
//     and HandedBack; tested by NextStart "killed in the hand-back, after
//     its rename" and "... before its rename" (journal_test.cpp).
//  4. From the hand-back on, the purchase is charged: a start that finds
//     the charge missing appends it from `<name>.REC`, under SYSOP.LCK (the
//     lock a take holds), then makes every grant left. Kept by
//     AppendLateCharge (charge_file.cpp) and FinishJournal; killed by
//     KilledPurchase "waiting to append the charge"
//     (tests/record_kill_test.cpp).
//  5. "Not charged" is said only when no charge record is on the disk: an
//     append that failed after its record reached SYSOP.CHG (a flush of the
//     file or of its directory) is carried on as charged. Kept by
//     RecordTransaction (ChargeHeld); failed at that flush by
//     EveryFileCall.FailedAtEach....
//  6. The stages are marked in order, each once everything before it is
//     done, and every step is safe to do again (the user record's stamp,
//     DOOR.SYS line 25 while it is the caller's, the log entry and the
//     charge looked for before they are added). Kept by Recording and
//     LateStep; killed by KilledPurchase "waiting to append the log entry".
//  7. GRANT.BAT runs once the records are all written, and the journal
//     outlives it: one that did not run to its end (stopped, or never
//     reached) is run by the next start, or the sysop is told it could not
//     be. A LOCAL test purchase runs none. Kept by RunGrantCommand and
//     FinishGrant (grant.cpp, journal.cpp); tested by FaultRun "a hang-up
//     during GRANT.BAT" (tests/fault_run_test.cpp), NextStart.RunsAGrantBat-
//     ThatDidNotRunToItsEnd, SealedPurchaseCall.ALocalTestPurchaseRunsNo-
//     GrantBat.
//  8. A journal's name is its own whatever the node number says (the day,
//     the time, the node, the process and a random part). Kept by
//     JournalName; tested by JournalText.NamesAreUniqueForOneNodeInOneSecond.
//  9. A journal is not trusted: one that does not read is set aside
//     (`.BAD`) and reported, never taken for "nothing was charged"; one
//     naming a file outside the door's own configuration has that file left
//     alone. Kept by ParseJournal and CheckAgainst; tested by
//     NextStartOf.ATamperedJournalIsSetAsideOrHasItsStrangeFileLeftAlone.
// 10. A charge a take has moved out is never appended again: a take notes
//     the digest of each record it moves (SYSOP.TKD). Kept by ChargeHeld
//     and the take's NoteTakenDigests; tested by
//     NextStartOf.AChargeATakeMovedOutIsNotAppendedAgain and
//     TakeTest.TheDigestsOfTheRecordsMovedOutAreKept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "purchase/home_files.h"

namespace purchase {

// How far a purchase's record step got, in the order of its stages. A
// stage is reached only when every one before it is done.
enum class JournalStage {
  kPlanned,      // the journal and the stored record are there; no grant
  kHandingBack,  // the drop file's hand-back has begun
  kHandedBack,   // the drop file carries the grants
  kDoorSys,      // the BBS's DOOR.SYS carries the new expiry
  kCharged,      // the charge record is in SYSOP.CHG
  kUsers,        // the user record carries the new expiry
  kLogged,       // the ONLINE.LOG entry is written
  kGranted,      // GRANT.BAT ran to its end (or there is none to run)
};

// The mark of a stage in the journal ("dropfile", "charge", ...).
std::string_view StageName(JournalStage stage);

// A packet item's delivery has begun: its lock's note tells of it now.
inline constexpr std::string_view kStepDelivery = "delivery";

// The journal's directory in the door's home, and the ending of the stored
// record's file beside each journal.
inline constexpr std::string_view kJournalDir = "JOURNAL";
inline constexpr std::string_view kStoredRecordEnding = ".REC";

struct PurchaseJournal {
  std::string invoice;  // the number after "Invoice Number: "
  std::string caller;
  std::string item;
  std::string amount;   // cents, as in the charge record
  int node = 0;
  std::string when;     // "MM-DD-YYYY hh:mm:ss"
  std::string chargeFile;   // "SYSOP.CHG"
  std::int64_t chargeSize = 0;
  std::string chargeDigest; // of the line as SYSOP.CHG stores it
  std::string logFile;      // "ONLINE.LOG"
  std::int64_t logSize = 0;
  std::vector<std::string> logLines;  // the ONLINE.LOG entry, its lines
  std::string expiryText;   // empty: the purchase moves no expiry
  std::int32_t expirySerial = 0;
  std::string doorSysFile;  // the BBS's DOOR.SYS; empty: none to write
  std::string userFile;     // SFUSERS.DAT; empty: none to write
  std::int64_t userOffset = 0;
  std::optional<std::uint32_t> stamp;  // the user record's new expiry field
  std::optional<std::int32_t> level;   // the level raised to
  int minutes = 0;          // the purchase's bonus minutes
  std::string dropFile;     // empty: no drop file to hand back
  std::string dropFileBefore;  // the digest of what it held before
  bool packet = false;      // the item has a packet to be sent
  // GRANT.BAT's environment; empty: no GRANT.BAT for this purchase.
  std::vector<std::pair<std::string, std::string>> grant;
  JournalStage stage = JournalStage::kPlanned;
  bool deliveryBegun = false;

  bool Reached(JournalStage s) const { return stage >= s; }
  bool operator==(const PurchaseJournal&) const = default;
};

// The journal's text, its marks included.
std::string JournalText(const PurchaseJournal& journal);

// A journal's text read back; an unfinished last line (one a kill cut
// short) is left out. Nothing when the text is not a journal's: an unknown
// key or mark, a number that does not read, a line without "=", or no
// invoice, caller or charge digest.
std::optional<PurchaseJournal> ParseJournal(std::string_view text);

// The line that marks a stage reached, and the delivery's mark.
std::string StageLine(JournalStage stage);
std::string DoneLine(std::string_view step);

// The journal's name for a purchase: the day serial and time, the node, the
// process and a random part, so that no two calls share one.
std::string JournalName(std::int32_t daySerial, const std::string& hhmmss, int node);

// The stored record's file beside a journal.
std::string StoredRecordPath(const std::string& journalPath);

// The grants of a journal as a caller reads them: "security level 50, 30
// more minutes, expiry 01-10-28"; empty when it grants none of them.
std::string GrantsText(const PurchaseJournal& journal);

// True when `text` (SYSOP.CHG, or a part of it) holds the line whose digest
// the journal keeps.
bool HoldsCharge(const std::string& text, const PurchaseJournal& journal);

// The files this door's configuration lets a journal name: the rest are
// left alone (and reported) when a journal is finished.
struct JournalFiles {
  std::string doorSysFile;  // this call's BBS DOOR.SYS; empty: none
  std::string userFile;     // the configured SFUSERS.DAT; empty: none
};

// What in a journal names a file other than the door's own; empty when
// nothing does.
std::vector<std::string> CheckAgainst(const PurchaseJournal& journal, const JournalFiles& files);

// Finishes the journals in the door's home that nobody holds: each is
// rolled forward to its end (the charge appended when SYSOP.CHG lacks it,
// the expiry in the user file and in DOOR.SYS while it is still the
// caller's, the ONLINE.LOG entry, GRANT.BAT) or, when no grant had been
// made, back to nothing; the sysop's console and ONLINE.LOG say which
// ("Completed late" or "Found unfinished"). A journal that does not read is
// set aside and reported. Nothing here ends the door: a journal that
// cannot be finished stays for the next start.
void FinishUnfinishedPurchases(const HomeFiles& home, const JournalFiles& files);

}  // namespace purchase
