// The one way a charge record reaches SYSOP.CHG.
#include "purchase/charge_file.h"

#include <optional>

#include "door/door.h"
#include "door/door_core.h"
#include "platform/files.h"
#include "platform/private_files.h"
#include "purchase/seal.h"
#include "purchase/home_files.h"
#include "platform/text_lines.h"

namespace purchase {
namespace {

std::string_view WithoutLineEnd(std::string_view record) {
  while (!record.empty() && (record.back() == '\n' || record.back() == '\r'))
    record.remove_suffix(1);
  return record;
}

constexpr std::string_view kMadeOwnerOnly =
    "SYSOP.CHG COULD BE READ BY OTHERS: IT IS NOW THE OWNER'S ONLY";

}  // namespace

void SecureChargeFile(const HomeFiles& home) {
  const std::string& file = home.chargeFile;
  if (platform::IsSymbolicLink(file)) {
    door::SayOnConsole("SYSOP.CHG IS A SYMBOLIC LINK: NO PURCHASE IS RECORDED UNTIL IT IS A FILE");
    return;
  }
  try {
    const std::optional<unsigned> mode = platform::FileMode(file);
    if (!mode || (*mode & 077) == 0) return;
    platform::MakeOwnerOnly(file);
    door::SayOnConsole(kMadeOwnerOnly);
  } catch (const platform::FileError&) {
    door::SayOnConsole("SYSOP.CHG CAN BE READ BY OTHERS, AND THE DOOR MAY NOT CHANGE THAT");
  }
}

std::string LocalMarkLine(std::string_view storedRecord, std::string_view invoice) {
  return RecordDigest(storedRecord) + " " + std::string(invoice) + "\r\n";
}

// A key file of any other kind than a regular one that holds a key (a
// directory, a link to nothing) is no key: nothing goes in the clear.
std::string StoredChargeRecord(const HomeFiles& home, std::string_view record) {
  const std::string& keyFile = home.publicKey;
  if (!platform::AnythingNamed(keyFile)) return std::string(WithoutLineEnd(record));
  if (!platform::FileExists(keyFile)) throw platform::FileError{platform::kBadFileName, keyFile};
  const auto key = ParsePublicKey(platform::ReadFile(keyFile));
  if (!key) throw platform::FileError{platform::kBadFileName, keyFile};
  return SealRecord(WithoutLineEnd(record), *key);
}

namespace {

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

bool ChargeHeld(const HomeFiles& home, std::string_view digest) {
  return LinesHold(home.chargeFile, digest) || LinesHold(home.chargesInTransit, digest) ||
         TakenDigestsHold(home.takenDigests, digest);
}

bool ChargeHeld(std::string_view homeDir, std::string_view digest) {
  return ChargeHeld(HomeFilesIn(homeDir), digest);
}

bool AppendLateCharge(const HomeFiles& home, std::string_view stored, std::string_view digest) {
  CheckChargeFile(home);
  platform::FileLock lock(home.chargeLock);
  if (ChargeHeld(home, digest)) return false;
  if (platform::AppendFile(home.chargeFile, std::string(WithoutLineEnd(stored)) + "\r\n",
                           {.ownerOnly = true, .durable = true}))
    door::SayOnConsole(kMadeOwnerOnly);
  return true;
}

void CheckChargeFile(const HomeFiles& home) {
  if (platform::IsSymbolicLink(home.chargeFile))
    throw platform::FileError{platform::kBadFileName, home.chargeFile};
}

void AppendChargeRecord(std::string_view homeDir, std::string_view record,
                        std::string_view invoice, bool localRun) {
  const HomeFiles home = HomeFilesIn(homeDir);
  AppendStoredChargeRecord(home, StoredChargeRecord(home, record), invoice, localRun);
}

void AppendStoredChargeRecord(const HomeFiles& home, std::string_view storedRecord,
                              std::string_view invoice, bool localRun) {
  const std::string stored(storedRecord);
  CheckChargeFile(home);
  platform::FileLock lock(home.chargeLock);
  // The mark first: a run killed between the two leaves a mark of nothing,
  // never a test record that looks like a sale.
  if (localRun)
    platform::AppendFile(home.localMarks, LocalMarkLine(stored, invoice), {.ownerOnly = true, .durable = true});
  if (platform::AppendFile(home.chargeFile, stored + "\r\n", {.ownerOnly = true, .durable = true}))
    door::SayOnConsole(kMadeOwnerOnly);
}

}  // namespace purchase
