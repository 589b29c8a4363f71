// The one way a charge record reaches SYSOP.CHG.
#include "purchase/charge_file.h"

#include <optional>

#include "door/door.h"
#include "door/door_core.h"
#include "platform/files.h"
#include "platform/private_files.h"
#include "purchase/seal.h"
#include "purchase/settings.h"
#include "platform/text_lines.h"

namespace purchase {
namespace {

// Strips the whole run of trailing CRs and LFs, so "a,b\r\n\r\n" becomes "a,b" and a record of
// nothing but line ends becomes empty. The result is a view into the caller's text and lives no
// longer than it.
std::string_view WithoutLineEnd(std::string_view record) {
  while (!record.empty() && (record.back() == '\n' || record.back() == '\r'))
    record.remove_suffix(1);
  return record;
}

constexpr std::string_view kMadeOwnerOnly =
    "SYSOP.CHG COULD BE READ BY OTHERS: IT IS NOW THE OWNER'S ONLY";

}  // namespace

// Reports each outcome on the console and returns, where CheckChargeFile throws for the same
// symbolic link.
void SecureChargeFile(std::string_view homeDir) {
  const std::string file = InDir(homeDir, kChargeFile);
  if (platform::IsSymbolicLink(file)) {
    door::SayOnConsole("SYSOP.CHG IS A SYMBOLIC LINK: NO PURCHASE IS RECORDED UNTIL IT IS A FILE");
    return;
  }
  try {
    const std::optional<unsigned> mode = platform::FileMode(file);
    // The mask 077 keeps the group and other bits: 0640 leaves 040 and the file is tightened, 0600
    // leaves 0 and nothing is done. No mode to read also ends here.
    if (!mode || (*mode & 077) == 0) return;
    platform::MakeOwnerOnly(file);
    door::SayOnConsole(kMadeOwnerOnly);
  } catch (const platform::FileError&) {
    door::SayOnConsole("SYSOP.CHG CAN BE READ BY OTHERS, AND THE DOOR MAY NOT CHANGE THAT");
  }
}

// The digest is taken from the record as stored, sealed or clear, so a mark can be matched to its
// line in the charge file.
std::string LocalMarkLine(std::string_view storedRecord, std::string_view invoice) {
  return RecordDigest(storedRecord) + " " + std::string(invoice) + "\r\n";
}

// A key file of any other kind than a regular one that holds a key (a
// directory, a link to nothing) is no key: nothing goes in the clear.
std::string StoredChargeRecord(std::string_view homeDir, std::string_view record) {
  const std::string keyFile = InDir(homeDir, kPublicKeyFile);
  // Only when nothing at all bears the key file's name does the record stay in the clear; every
  // later failure throws.
  if (!platform::AnythingNamed(keyFile)) return std::string(WithoutLineEnd(record));
  if (!platform::FileExists(keyFile)) throw platform::FileError{platform::kBadFileName, keyFile};
  const auto key = ParsePublicKey(platform::ReadFile(keyFile));
  if (!key) throw platform::FileError{platform::kBadFileName, keyFile};
  return SealRecord(WithoutLineEnd(record), *key);
}

namespace {

// Digests every line afresh, since this file holds records; TakenDigestsHold compares lines
// directly, since its file holds the digests themselves.
bool LinesHold(const std::string& path, std::string_view digest) {
  if (!platform::FileExists(path)) return false;
  for (const std::string& line : platform::SplitLines(platform::ReadFile(path)))
    if (RecordDigest(line) == digest) return true;
  return false;
}

bool TakenDigestsHold(const std::string& path, std::string_view digest) {
  if (!platform::FileExists(path)) return false;
  for (const std::string& line : platform::SplitLines(platform::ReadFile(path)))
    if (line == digest) return true;
  return false;
}

}  // namespace

// Takes no lock itself; AppendLateCharge calls it with the charge lock already held.
bool ChargeHeld(std::string_view homeDir, std::string_view digest) {
  return LinesHold(InDir(homeDir, kChargeFile), digest) ||
         LinesHold(InDir(homeDir, kChargesInTransitFile), digest) ||
         TakenDigestsHold(InDir(homeDir, kTakenDigestsFile), digest);
}

// Returns false, writing nothing, when the charge is already held. The digest must be that of the
// stored line, because ChargeHeld recomputes it from the file's lines to spot a repeat.
bool AppendLateCharge(std::string_view homeDir, std::string_view stored, std::string_view digest) {
  CheckChargeFile(homeDir);
  // Held until return, so the search and the append are one step for others taking this lock;
  // otherwise two runs could both miss the charge and both add it.
  platform::FileLock lock(InDir(homeDir, kChargeLockFile));
  if (ChargeHeld(homeDir, digest)) return false;
  if (platform::AppendFile(InDir(homeDir, kChargeFile),
                           std::string(WithoutLineEnd(stored)) + "\r\n",
                           {.ownerOnly = true, .durable = true}))
    door::SayOnConsole(kMadeOwnerOnly);
  return true;
}

void CheckChargeFile(std::string_view homeDir) {
  const std::string file = InDir(homeDir, kChargeFile);
  if (platform::IsSymbolicLink(file)) throw platform::FileError{platform::kBadFileName, file};
}

void AppendChargeRecord(std::string_view homeDir, std::string_view record,
                        std::string_view invoice, bool localRun) {
  // The record is put in its stored form first, so a bad key file throws before any mark or charge
  // is written.
  AppendStoredChargeRecord(homeDir, StoredChargeRecord(homeDir, record), invoice, localRun);
}

// Appends without looking for a duplicate, and adds the line end itself, so the stored record must
// come without one.
void AppendStoredChargeRecord(std::string_view homeDir, std::string_view storedRecord,
                              std::string_view invoice, bool localRun) {
  const std::string stored(storedRecord);
  CheckChargeFile(homeDir);
  platform::FileLock lock(InDir(homeDir, kChargeLockFile));
  // The mark first: a run killed between the two leaves a mark of nothing,
  // never a test record that looks like a sale.
  if (localRun)
    platform::AppendFile(InDir(homeDir, kLocalMarksFile), LocalMarkLine(stored, invoice), {.ownerOnly = true, .durable = true});
  if (platform::AppendFile(InDir(homeDir, kChargeFile), stored + "\r\n", {.ownerOnly = true, .durable = true}))
    door::SayOnConsole(kMadeOwnerOnly);
}

}  // namespace purchase
