// One caller's delivery. The packet command and ONP.BAT know nothing of
// nodes: they use the one packet directory and CUSTOM.LST in the door's
// home, so a node holds the lock from the moment it makes anything there
// until what it made is gone again. The lock file carries a note of the
// delivery under way (who, what, and what the directory held before it), so
// that the next holder can set aside what a node that died left behind.
#include "purchase/delivery.h"

#include <algorithm>
#include <cstdio>

#include "door/door.h"
#include "door/door_core.h"
#include "dropfile/number.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/key_value.h"
#include "platform/text_lines.h"
#include "purchase/error_locations.h"
#include "purchase/flow.h"
#include "purchase/journal.h"
#include "purchase/records.h"
#include "purchase/screens.h"
#include "purchase/settings.h"

namespace purchase {
namespace {

// Error-log locations of the delivery's file steps.

constexpr const char* kCustomList = "CUSTOM.LST";
constexpr const char* kBeforeKey = "before=";
// In the lock's note of a packet item's delivery: a paid packet that is
// reported even when nothing of it was made yet.
constexpr const char* kPacketKey = "packet=";

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A console line cut to the screen's width less one, so it never wraps.
void SayOnConsole(const std::string& text) { door::SayOnConsole(text.substr(0, 79)); }

std::string WhenText(const platform::CivilTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year % 10000,
                t.month % 100, t.day % 100, t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

// The value of `key` among key=value lines; empty when absent.
std::string ValueOf(const std::vector<std::string>& lines, std::string_view key) {
  return platform::ParseKeyValueText(platform::JoinLines(lines, "\n")).Get(key);
}

// The files `names` of the packet directory moved into a new private
// folder of UNDELIVERED, with PURCHASE.TXT beside them; ONLINE.LOG and the
// console told. A file the move could not take is removed instead: it
// holds a buyer's data and must not go to the next caller.
void KeepForSysop(const PurchaseRun& run, const std::vector<std::string>& names,
                  const std::string& note) {
  std::vector<std::string> lines;
  for (const std::string& line : platform::SplitLines(note))
    if (!line.empty() && line.rfind(kBeforeKey, 0) != 0 && line.rfind(kPacketKey, 0) != 0)
      lines.push_back(line);
  const std::string purchaseText = platform::JoinLines(lines);
  const std::string top = InDir(run.homeDir, kUndeliveredDir);
  platform::MakePrivateDirectory(top);
  const std::string base = UndeliveredFolderName(ValueOf(lines, "invoice"),
                                                 std::atoi(ValueOf(lines, "node").c_str()));
  std::string folder = base;
  for (int n = 2; !platform::RealPath(InDir(top, folder)).empty(); ++n)
    folder = base + "-" + std::to_string(n);
  const std::string dir = InDir(top, folder);
  platform::MakePrivateDirectory(dir);
  platform::AppendPrivateFile(InDir(dir, "PURCHASE.TXT"), purchaseText);
  for (const std::string& name : names) {
    const std::string from = InDir(run.settings.packetDir, name);
    try {
      platform::MoveFile(from, InDir(dir, name));
      platform::MakePrivate(InDir(dir, name));
    } catch (const platform::FileError&) {
      platform::RemoveFile(from);
    }
  }
  const std::string where = std::string(kUndeliveredDir) + "\\" + folder;
  platform::AppendFile(
      InDir(run.homeDir, "ONLINE.LOG"),
      platform::JoinLines({"User " + ValueOf(lines, "caller") + ": the download of " +
                               ValueOf(lines, "item") + " did not complete.",
                           "Invoice Number: " + ValueOf(lines, "invoice") +
                               "  Kept for the sysop in " + where,
                           ""}));
  SayOnConsole("NOT DELIVERED: " + ValueOf(lines, "item") + " for " + ValueOf(lines, "caller"));
  SayOnConsole("  kept for you in " + where);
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
  for (const std::string& name : platform::ListFiles(run.settings.packetDir))
    if (!Contains(before, name)) left.push_back(name);
  platform::RemoveFile(kCustomList);
  const bool packet = note.find(std::string("\n") + kPacketKey) != std::string::npos;
  if (!left.empty() || packet) KeepForSysop(run, left, platform::JoinLines(purchase));
}

// The lock's note tells of the purchase now: the journal that watched over
// it since the record step is done with (or, with record steps still
// undone, kept to the end of the call for the next start).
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
// does; what the caller types meanwhile answers nothing.
void AwaitTurn(platform::NodeLock& lock) {
  door::Door& d = door::Current();
  ShowHeading();
  door::PrintText("Please wait: another caller's order is being sent to him...",
                  {.fg = 15, .bg = 0, .row = 10, .newline = true, .centre = true});
  while (!lock.Held()) {
    if (door::TheClock().StopRequested()) door::CarrierLost();
    if (!d.state.localMode && d.port.ComNoCarrier()) door::CarrierLost();
    door::Pause(60'000);
  }
  door::FlushInput(0);
}

}  // namespace

// A lock file that cannot be made here (a home the door may not write) is
// the packet step's to report, if the caller ever gets there.
void SetAsideDeadDelivery(const PurchaseRun& run) {
  platform::NodeLock& lock = door::Current().system.nodeLock();
  try {
    if (lock.Take(InDir(run.homeDir, kPacketLockFile))) {
      const std::string note = lock.ReadNote();
      if (!note.empty()) {
        RecoverDeadDelivery(run, note);
        lock.WriteNote("");
      }
    }
  } catch (const platform::FileError&) {
  }
  lock.Release();
}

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
                                      {"when", WhenText(when)},
                                      {"node", std::to_string(node)}};
  return platform::JoinLines(platform::SplitLines(platform::KeyValueText(pairs)));
}

PacketDelivery::~PacketDelivery() {
  if (!taking_) return;
  try {
    if (begun_) KeepMade();
  } catch (...) {
    // The call is over either way; what could not be moved stays, and the
    // note in the lock file lets the next node set it aside.
    door::Current().system.nodeLock().Release();
    return;
  }
  End();
}

void PacketDelivery::Begin() {
  if (taking_) return;
  door::Door& d = door::Current();
  platform::NodeLock& lock = d.system.nodeLock();
  taking_ = true;
  bool held = false;
  door::Trapped(kLockLocation, [&] { held = lock.Take(InDir(run_.homeDir, kPacketLockFile)); });
  if (!held) AwaitTurn(lock);
  begun_ = true;
  // Taken once, when the purchase was recorded; the clock when a record
  // step of old left them unset.
  const platform::CivilTime when =
      run_.invoice.empty() ? door::LocalNow() : run_.purchaseTime;
  const std::string invoice =
      run_.invoice.empty() ? InvoiceLine(when).substr(16) : run_.invoice;
  door::Trapped(kLockLocation, [&] {
    RecoverDeadDelivery(run_, lock.ReadNote());
    before_ = platform::ListFiles(run_.settings.packetDir);
    std::string note = PurchaseNote(invoice, d.caller.userFullName, run_.payment.itemName, when,
                                    d.state.node);
    if (run_.item.packetCommand != "NO") note += std::string(kPacketKey) + "yes\r\n";
    for (const std::string& name : before_) note += kBeforeKey + name + "\r\n";
    lock.WriteNote(note);
  });
  HandOverJournals(run_);
  if (!before_.empty())
    SayOnConsole("PACKET DIRECTORY HOLDS FILES THE DOOR DID NOT MAKE; ONP.BAT SENDS THEM TOO");
}

// Created for the owner alone before its content goes in, so that the
// caller's name is never readable by others, not even for a moment.
void PacketDelivery::WriteCustomList(const std::string& content) {
  door::Trapped(kCustomListLocation, [&] {
    platform::AppendPrivateFile(kCustomList, "");
    platform::MakePrivate(kCustomList);
    customList_ = true;
    platform::ReplaceFile(kCustomList, content);
  });
}

void PacketDelivery::TakeNewFiles() {
  door::Trapped(kLockLocation, [&] {
    for (const std::string& name : platform::ListFiles(run_.settings.packetDir)) {
      if (Contains(before_, name) || Contains(made_, name)) continue;
      made_.push_back(name);
      platform::MakePrivate(InDir(run_.settings.packetDir, name));
    }
  });
}

void PacketDelivery::Add(const std::string& name) {
  if (!Contains(made_, name) && !Contains(before_, name)) made_.push_back(name);
}

void PacketDelivery::Delivered() {
  if (!begun_) return;
  door::Trapped(kRemoveLocation, [&] {
    for (const std::string& name : made_) platform::RemoveFile(InDir(run_.settings.packetDir, name));
    if (customList_) platform::RemoveFile(kCustomList);
  });
  End();
}

void PacketDelivery::Undelivered() {
  if (!begun_) return;
  door::Trapped(kKeepLocation, [&] { KeepMade(); });
  End();
}

void PacketDelivery::KeepMade() {
  std::vector<std::string> kept;
  for (const std::string& name : made_)
    if (platform::FileExists(InDir(run_.settings.packetDir, name))) kept.push_back(name);
  if (customList_) platform::RemoveFile(kCustomList);
  // A paid packet is reported even when nothing of it was made (a hang-up
  // at the BBS-name prompt).
  if (!kept.empty() || run_.item.packetCommand != "NO")
    KeepForSysop(run_, kept, door::Current().system.nodeLock().ReadNote());
}

// The note goes before the lock: a holder that has cleaned up leaves
// nothing for the next one to finish.
void PacketDelivery::End() {
  platform::NodeLock& lock = door::Current().system.nodeLock();
  try {
    if (begun_) lock.WriteNote("");
  } catch (const platform::FileError&) {
  }
  lock.Release();
  taking_ = false;
  begun_ = false;
  customList_ = false;
  before_.clear();
  made_.clear();
}

}  // namespace purchase
