// One caller's delivery. The packet command and ONP.BAT know nothing of
// nodes: they use the one packet directory and CUSTOM.LST in the door's
// home, so a node holds the lock from the moment it makes anything there
// until what it made is gone again. The lock file carries a note of the
// delivery under way (who, what, and what the directory held before it), so
// that the next holder can set aside what a node that died left behind.
// Every step comes after the charge: a fault in one is told to the caller
// and the sysop and leaves the purchase to the sysop, never to the trap.
#include "purchase/delivery.h"

#include <algorithm>
#include <cstdio>

#include "door/door.h"
#include "door/door_core.h"
#include "dropfile/number.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/key_value.h"
#include "platform/private_files.h"
#include "platform/text_lines.h"
#include "platform/time_text.h"
#include "purchase/error_locations.h"
#include "purchase/journal.h"
#include "purchase/record_files.h"
#include "purchase/records.h"
#include "purchase/screens.h"
#include "purchase/home_files.h"

namespace purchase {
namespace {

constexpr const char* kBeforeKey = "before=";
// In the lock's note of a packet item's delivery: a paid packet that is
// reported even when nothing of it was made yet.
constexpr const char* kPacketKey = "packet=";

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The value of `key` among key=value lines; empty when absent.
std::string ValueOf(const std::vector<std::string>& lines, std::string_view key) {
  return platform::ParseKeyValueText(platform::JoinLines(lines, "\n")).Get(key);
}

// A plain word to a caller whose purchase stands, then his key.
void TellCaller(const std::vector<std::string>& lines) {
  ShowHeading();
  int row = 5;
  for (const std::string& line : lines)
    door::PrintText(line, {.fg = 15, .bg = 0, .row = row++, .newline = true, .centre = true});
  PressAnyKey(90);
}

// Removes what a write of the door's own left half done in the packet
// directory. Under the lock nobody else writes there, so every such
// temporary is a leftover, whoever its writer was.
void RemoveTemporaries(const std::string& packetDir) {
  for (const std::string& name : platform::ListFiles(packetDir))
    if (platform::IsTemporaryName(name)) platform::RemoveFile(FileIn(packetDir, name));
}

// The files `names` of the packet directory moved into a new private
// folder of UNDELIVERED, with PURCHASE.TXT beside them; ONLINE.LOG and the
// console told. A file the move could not take is removed instead: it
// holds a buyer's data and must not go to the next caller; so is the half
// of a write and anything that is no plain file (a link is never followed).
void KeepForSysop(const PurchaseRun& run, const std::vector<std::string>& names,
                  const std::string& note) {
  std::vector<std::string> lines;
  for (const std::string& line : platform::SplitLines(note))
    if (!line.empty() && line.rfind(kBeforeKey, 0) != 0 && line.rfind(kPacketKey, 0) != 0)
      lines.push_back(line);
  const std::string purchaseText = platform::JoinLines(lines);
  const std::string& top = run.files.undelivered;
  platform::MakePrivateDirectory(top);
  const std::string base = UndeliveredFolderName(ValueOf(lines, "invoice"),
                                                 std::atoi(ValueOf(lines, "node").c_str()));
  std::string folder = base;
  for (int n = 2; !platform::RealPath(FileIn(top, folder)).empty(); ++n)
    folder = base + "-" + std::to_string(n);
  const std::string dir = FileIn(top, folder);
  platform::MakePrivateDirectory(dir);
  // Made whole or not at all by its one writer: no temporary beside it.
  platform::CreateFile(FileIn(dir, "PURCHASE.TXT"), purchaseText, {.ownerOnly = true, .durable = true});
  for (const std::string& name : names) {
    const std::string from = FileIn(run.files.packetDir, name);
    if (platform::IsTemporaryName(name) || !platform::IsPlainFile(from)) {
      platform::RemoveFile(from);
      continue;
    }
    try {
      const std::string to = FileIn(dir, name);
      platform::MoveFile(from, to);
      platform::MakeOwnerOnly(to);
    } catch (const platform::FileError&) {
      platform::RemoveFile(from);
    }
  }
  // Named as it is on this machine, for the sysop to find.
  const std::string where = std::string(kUndeliveredDir) + "/" + folder;
  platform::AppendFile(
      run.files.onlineLog,
      platform::JoinLines({"User " + ValueOf(lines, "caller") + ": the download of " +
                               ValueOf(lines, "item") + " did not complete.",
                           "Invoice Number: " + ValueOf(lines, "invoice") +
                               "  Kept for the sysop in " + where,
                           ""}));
  door::SayOnConsole("NOT DELIVERED: " + ValueOf(lines, "item") + " for " + ValueOf(lines, "caller"));
  door::SayOnConsole("  kept for you in " + where);
}

// What a node that died during its delivery left: everything the packet
// directory holds that it did not hold before that delivery began.
void RecoverDeadDelivery(const PurchaseRun& run, const std::string& note) {
  if (note.empty()) return;
  std::vector<std::string> before;
  std::vector<std::string> purchase;
  for (const std::string& line : platform::SplitLines(note)) {
    if (line.rfind(kBeforeKey, 0) == 0)
      before.push_back(line.substr(std::string_view(kBeforeKey).size()));
    else if (!line.empty())
      purchase.push_back(line);
  }
  std::vector<std::string> left;
  for (const std::string& name : platform::ListFiles(run.files.packetDir))
    if (!Contains(before, name)) left.push_back(name);
  platform::RemoveFile(run.files.customList);
  platform::RemoveFile(run.files.customList + ".new");
  const bool packet = note.find(std::string("\n") + kPacketKey) != std::string::npos;
  if (!left.empty() || packet) KeepForSysop(run, left, platform::JoinLines(purchase));
}

// The lock's note tells of the purchase now, or UNDELIVERED does: the
// journal that watched over it since the record step is done with (or, with
// record steps still undone, kept to the end of the call for the next
// start).
void HandOverJournals(PurchaseRun& run) {
  for (platform::JournalFile& journal : run.awaitingDelivery) {
    try {
      journal.Add(DoneLine(kStepDelivery));
      if (run.awaitingFinished) journal.Remove();
    } catch (const platform::FileError&) {
      // The next start finds it marked, or reports the packet once more.
    }
    if (!run.awaitingFinished) run.unfinished.push_back(std::move(journal));
  }
  run.awaitingDelivery.clear();
}

// Another node's caller is being served. The door sleeps in its usual
// wait, which the lock's coming free ends as a hang-up or the BBS's signal
// does; what the caller types meanwhile answers nothing. False when the
// caller's limit came first (a holder that hangs, stopped but alive).
bool AwaitTurn(platform::NodeLock& lock) {
  ShowHeading();
  door::PrintText("Please wait: another caller's order is being sent to him...",
                  {.fg = 15, .bg = 0, .row = 10, .newline = true, .centre = true});
  const bool turn = door::WaitUntil([&] { return lock.Held(); });
  door::FlushInput(0);
  return turn;
}

}  // namespace

PacketDelivery::PacketDelivery(PurchaseRun& run)
    : PacketDelivery(run, door::Current().system.nodeLock()) {}

// A lock file that cannot be made here (a home the door may not write) is
// the packet step's to report, if the caller ever gets there.
void PacketDelivery::SetAsideDeadDelivery() {
  try {
    if (lock_.Take(run_.files.packetLock)) {
      RemoveTemporaries(run_.files.packetDir);
      const std::string note = lock_.ReadNote();
      if (!note.empty()) {
        RecoverDeadDelivery(run_, note);
        lock_.WriteNote("");
      }
    }
  } catch (const platform::FileError&) {
  }
  lock_.Release();
}

void SetAsideDeadDelivery(PurchaseRun& run) { PacketDelivery(run).SetAsideDeadDelivery(); }

std::string UndeliveredFolderName(const std::string& invoice, int node) {
  std::string name;
  for (char ch : dropfile::Trim(invoice)) {
    if (ch >= '0' && ch <= '9') name += ch;
    else if (ch == ' ' && !name.empty() && name.back() != '-') name += '-';
  }
  if (name.empty()) name = "0";
  return name + "-N" + std::to_string(node);
}

std::string PurchaseNote(const std::string& invoice, const std::string& caller,
                         const std::string& item, const platform::CivilTime& when,
                         int node) {
  const platform::KeyValue pairs[] = {{"invoice", dropfile::Trim(invoice)},
                                      {"caller", caller},
                                      {"item", item},
                                      {"when", platform::IsoDateAndClockText(when)},
                                      {"node", std::to_string(node)}};
  return platform::JoinLines(platform::SplitLines(platform::KeyValueText(pairs)));
}

PacketDelivery::~PacketDelivery() {
  if (phase_ == Phase::kIdle) return;
  try {
    if (phase_ == Phase::kOpen) KeepMade();
  } catch (...) {
    // The call is over either way; what could not be moved stays, and the
    // note in the lock file lets the next node set it aside.
    End(false);
    return;
  }
  End();
}

// The invoice and the moment were taken once, when the purchase was recorded.
std::string PacketDelivery::PurchaseText() const {
  return PurchaseNote(run_.invoice, door::Caller().userFullName, run_.payment.itemName,
                      run_.purchaseTime, door::State().node);
}

std::string PacketDelivery::Goods() const {
  return run_.item.packetCommand != "NO" ? "registration packet" : "receipt";
}

bool PacketDelivery::Begin() {
  if (phase_ == Phase::kOpen) return true;
  if (phase_ == Phase::kGivenUp) return false;
  bool held = false;
  try {
    held = lock_.Take(run_.files.packetLock);
  } catch (const platform::FileError& e) {
    door::LogFault(kLockLocation, e);
    GiveUp("the packet lock cannot be taken: " + door::FaultText(e));
    return false;
  }
  phase_ = Phase::kWaiting;
  if (!held && !AwaitTurn(lock_)) {
    GiveUp("another node held the packet lock past this caller's limit");
    door::UpdateStatus();
    door::TimeWatch();  // the limit that ran out ends the call
    return false;
  }
  phase_ = Phase::kOpen;
  try {
    if (!Open()) return false;
  } catch (const platform::FileError& e) {
    door::LogFault(kLockLocation, e);
    GiveUp("the packet directory could not be made ready: " + door::FaultText(e));
    return false;
  }
  HandOverJournals(run_);
  if (!before_.empty())
    door::SayOnConsole("PACKET DIRECTORY HOLDS FILES THE DOOR DID NOT MAKE; ONP.BAT SENDS THEM TOO");
  return true;
}

// With the lock held: the directory checked again (it may have been made
// since the start), what others left set aside, and the note written.
bool PacketDelivery::Open() {
  const std::string& dir = run_.files.packetDir;
  if (const std::string why = platform::OthersMayWrite(dir); !why.empty()) {
    const platform::FileError e{platform::kBadFileName, "Packet directory (config line 9) " + why};
    door::LogFault(kPacketDirLocation, e);
    GiveUp(e.path);
    return false;
  }
  RemoveTemporaries(dir);
  RecoverDeadDelivery(run_, lock_.ReadNote());
  before_ = platform::ListFiles(dir);
  std::string note = PurchaseText();
  if (run_.item.packetCommand != "NO") note += std::string(kPacketKey) + "yes\r\n";
  for (const std::string& name : before_) note += kBeforeKey + name + "\r\n";
  lock_.WriteNote(note);
  noteWritten_ = true;
  return true;
}

// What was made is kept for the sysop (a paid packet with nothing made is
// still told of), the lock given back, and both told.
void PacketDelivery::GiveUp(const std::string& why) {
  bool kept = true;
  try {
    if (phase_ == Phase::kOpen) {
      KeepMade();
    } else if (run_.item.packetCommand != "NO") {
      KeepForSysop(run_, {}, PurchaseText());  // UNDELIVERED alone: no lock needed
    }
  } catch (const platform::FileError& e) {
    kept = false;
    door::TellSysop("Paid " + Goods() + " not kept for you: " + door::FaultText(e));
  }
  if (kept) HandOverJournals(run_);
  End(kept);
  phase_ = Phase::kGivenUp;
  door::TellSysop("Paid " + Goods() + " not sent (" + why + "): invoice " +
            dropfile::Trim(run_.invoice) + ", " + door::Caller().userFullName + ", " +
            run_.payment.itemName);
  TellCaller({"Your purchase is recorded and paid for.",
              "Your " + Goods() + " could not be made ready now.",
              "The sysop has been told and will send it to you."});
}

// Created for the owner alone, whole, never through a link planted under
// its name, so that the caller's name is never readable by others.
bool PacketDelivery::WriteCustomList(const std::string& content) {
  try {
    customList_ = true;
    platform::ReplaceFile(run_.files.customList, content, {.ownerOnly = true, .durable = true});
    return true;
  } catch (const platform::FileError& e) {
    door::LogFault(kCustomListLocation, e);
    GiveUp("CUSTOM.LST not written: " + door::FaultText(e));
    return false;
  }
}

void PacketDelivery::PacketMade(int status) {
  if (phase_ != Phase::kOpen) return;
  try {
    const std::string& dir = run_.files.packetDir;
    for (const std::string& name : platform::ListFiles(dir)) {
      if (Contains(before_, name) || Contains(made_, name)) continue;
      const std::string path = FileIn(dir, name);
      if (!platform::IsPlainFile(path)) {
        platform::RemoveFile(path);
        door::SayOnConsole("PACKET DIRECTORY: " + name + " IS NO PLAIN FILE: REMOVED, NOT SENT");
        continue;
      }
      made_.push_back(name);
      platform::MakeOwnerOnly(path);
    }
  } catch (const platform::FileError& e) {
    door::LogFault(kLockLocation, e);
    GiveUp("the packet's files could not be made private: " + door::FaultText(e));
    return;
  }
  if (status != 0)
    GiveUp("the packet command ended with status " + std::to_string(status));
}

// A RECEIPT.TXT the door did not make is the sysop's, and stays so: a
// buyer's name and address never go into it.
bool PacketDelivery::AddReceipt(const std::string& text) {
  if (!Begin()) return false;
  const std::string& path = run_.files.receipt;
  try {
    if (Contains(before_, "RECEIPT.TXT"))
      throw platform::FileError{platform::kPathFileAccessError, path};
    // Added to the list first: a receipt whose write fails half way is
    // kept or removed with the rest.
    if (!Contains(made_, "RECEIPT.TXT")) made_.push_back("RECEIPT.TXT");
    platform::AppendFile(path, text, {.ownerOnly = true, .durable = true});
    return true;
  } catch (const platform::FileError& e) {
    if (!platform::IsPlainFile(path) && !Contains(before_, "RECEIPT.TXT")) {
      made_.erase(std::remove(made_.begin(), made_.end(), "RECEIPT.TXT"), made_.end());
      try {
        platform::RemoveFile(path);  // a link planted there: never sent
      } catch (const platform::FileError&) {
      }
    }
    door::LogFault(kReceiptLocation, e);
    door::TellSysop("Receipt not written: " + door::FaultText(e) + ": invoice " +
              dropfile::Trim(run_.invoice) + ", " + door::Caller().userFullName);
    TellCaller({"Your purchase is recorded and paid for.",
                "Your receipt could not be written now.",
                "The sysop has been told."});
    return false;
  }
}

void PacketDelivery::Delivered() {
  if (phase_ != Phase::kOpen) {
    if (phase_ == Phase::kGivenUp) phase_ = Phase::kIdle;
    return;
  }
  try {
    for (const std::string& name : made_)
      platform::RemoveFile(FileIn(run_.files.packetDir, name));
    if (customList_ && platform::IsPlainFile(run_.files.customList))
      platform::RemoveFile(run_.files.customList);
  } catch (const platform::FileError& e) {
    // Sent, but still there: the note stays, so the next holder sets it
    // aside before anything of it could reach another caller.
    door::LogFault(kRemoveLocation, e);
    door::TellSysop("Delivered, but not removed from the packet directory: " + door::FaultText(e));
    End(false);
    return;
  }
  End();
}

void PacketDelivery::Undelivered() {
  if (phase_ != Phase::kOpen) {
    if (phase_ == Phase::kGivenUp) phase_ = Phase::kIdle;
    return;
  }
  try {
    KeepMade();
  } catch (const platform::FileError& e) {
    door::LogFault(kKeepLocation, e);
    door::TellSysop("Undelivered " + Goods() + " not kept for you: " + door::FaultText(e));
    End(false);
    return;
  }
  End();
}

void PacketDelivery::KeepMade() {
  std::vector<std::string> kept;
  for (const std::string& name : made_)
    if (platform::FileExists(FileIn(run_.files.packetDir, name))) kept.push_back(name);
  if (customList_ && platform::IsPlainFile(run_.files.customList))
    platform::RemoveFile(run_.files.customList);
  // A paid packet is reported even when nothing of it was made (a hang-up
  // at the BBS-name prompt).
  if (!kept.empty() || run_.item.packetCommand != "NO")
    KeepForSysop(run_, kept, PurchaseText());
}

// The note goes before the lock: a holder that has cleaned up leaves
// nothing for the next one to finish. One that could not keeps its note
// (or the dead node's it could not finish after) for the next.
void PacketDelivery::End(bool clearNote) {
  try {
    if (phase_ == Phase::kOpen) RemoveTemporaries(run_.files.packetDir);
    if (clearNote && noteWritten_) lock_.WriteNote("");
  } catch (const platform::FileError&) {
  }
  lock_.Release();
  phase_ = Phase::kIdle;
  noteWritten_ = false;
  customList_ = false;
  before_.clear();
  made_.clear();
}

}  // namespace purchase
