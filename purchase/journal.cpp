// The journal of a purchase: its text both ways (one table of its fields),
// and the finishing of the journals that a call which died or failed left
// behind: rolled forward to the end, or back to nothing.
#include "purchase/journal.h"

#include <cstdio>
#include <random>
#include <type_traits>
#include <unistd.h>

#include "door/door.h"
#include "door/door_core.h"
#include "dropfile/getsys.h"
#include "platform/key_value.h"
#include "platform/private_files.h"
#include "platform/text_lines.h"
#include "platform/time_text.h"
#include "purchase/charge_file.h"
#include "purchase/dates.h"
#include "purchase/grant.h"
#include "purchase/record_files.h"
#include "purchase/seal.h"
#include "purchase/home_files.h"

namespace purchase {
namespace {

using platform::KeyValueField;
using Field = KeyValueField<PurchaseJournal>;

constexpr std::string_view kStageNames[] = {"", "handback", "dropfile", "doorsys", "charge",
                                            "users", "log", "grant"};

std::optional<JournalStage> StageNamed(std::string_view name) {
  for (std::size_t i = 1; i < std::size(kStageNames); ++i)
    if (kStageNames[i] == name) return static_cast<JournalStage>(i);
  return std::nullopt;
}

template <auto member>
void PutText(const PurchaseJournal& j, std::vector<std::string>& values) {
  if (!(j.*member).empty()) values.push_back(j.*member);
}
template <auto member>
bool GetText(PurchaseJournal& j, std::string_view value) {
  j.*member = std::string(value);
  return true;
}
template <auto member>
void PutNumber(const PurchaseJournal& j, std::vector<std::string>& values) {
  values.push_back(std::to_string(j.*member));
}
template <auto member>
bool GetNumber(PurchaseJournal& j, std::string_view value) {
  const std::optional<long long> number = platform::KeyValueNumber(value);
  if (!number) return false;
  j.*member = static_cast<std::remove_reference_t<decltype(j.*member)>>(*number);
  return true;
}
template <auto member>
void PutOptional(const PurchaseJournal& j, std::vector<std::string>& values) {
  if (j.*member) values.push_back(std::to_string(*(j.*member)));
}
template <auto member>
bool GetOptional(PurchaseJournal& j, std::string_view value) {
  const std::optional<long long> number = platform::KeyValueNumber(value);
  if (!number) return false;
  j.*member = static_cast<typename std::remove_reference_t<decltype(j.*member)>::value_type>(
      *number);
  return true;
}

#define TEXT(key, member) Field{key, PutText<&PurchaseJournal::member>, GetText<&PurchaseJournal::member>}
#define NUMBER(key, member) \
  Field{key, PutNumber<&PurchaseJournal::member>, GetNumber<&PurchaseJournal::member>}
#define OPTIONAL(key, member) \
  Field{key, PutOptional<&PurchaseJournal::member>, GetOptional<&PurchaseJournal::member>}

// Every field of a journal, in the order it is written; the marks last,
// as the record step adds them.
const Field kFields[] = {
    TEXT("invoice", invoice),
    TEXT("caller", caller),
    TEXT("item", item),
    TEXT("amount", amount),
    NUMBER("node", node),
    TEXT("when", when),
    TEXT("charge.file", chargeFile),
    NUMBER("charge.size", chargeSize),
    TEXT("charge.digest", chargeDigest),
    TEXT("log.file", logFile),
    NUMBER("log.size", logSize),
    Field{"log.line",
          [](const PurchaseJournal& j, std::vector<std::string>& v) {
            v.insert(v.end(), j.logLines.begin(), j.logLines.end());
          },
          [](PurchaseJournal& j, std::string_view value) {
            j.logLines.emplace_back(value);
            return true;
          }},
    TEXT("expiry.text", expiryText),
    NUMBER("expiry.serial", expirySerial),
    TEXT("doorsys.file", doorSysFile),
    TEXT("users.file", userFile),
    NUMBER("users.offset", userOffset),
    OPTIONAL("users.stamp", stamp),
    OPTIONAL("level", level),
    NUMBER("minutes", minutes),
    TEXT("dropfile.file", dropFile),
    TEXT("dropfile.before", dropFileBefore),
    Field{"packet",
          [](const PurchaseJournal& j, std::vector<std::string>& v) {
            if (j.packet) v.push_back("yes");
          },
          [](PurchaseJournal& j, std::string_view value) {
            j.packet = value == "yes";
            return value == "yes" || value == "no";
          }},
    Field{"grant.env",
          [](const PurchaseJournal& j, std::vector<std::string>& v) {
            for (const auto& [name, value] : j.grant) v.push_back(name + "=" + value);
          },
          [](PurchaseJournal& j, std::string_view value) {
            const std::size_t equals = value.find('=');
            if (equals == std::string_view::npos || equals == 0) return false;
            j.grant.emplace_back(std::string(value.substr(0, equals)),
                                 std::string(value.substr(equals + 1)));
            return true;
          }},
    Field{"done",
          [](const PurchaseJournal& j, std::vector<std::string>& v) {
            if (j.stage != JournalStage::kPlanned) v.emplace_back(StageName(j.stage));
            if (j.deliveryBegun) v.emplace_back(kStepDelivery);
          },
          [](PurchaseJournal& j, std::string_view value) {
            if (value == kStepDelivery) {
              j.deliveryBegun = true;
              return true;
            }
            const std::optional<JournalStage> stage = StageNamed(value);
            if (!stage) return false;
            j.stage = std::max(j.stage, *stage);  // marks only move on
            return true;
          }},
};

#undef TEXT
#undef NUMBER
#undef OPTIONAL

// What a file holds; nothing when it is missing.
std::string ReadIfThere(const std::string& path) {
  return platform::FileExists(path) ? platform::ReadFile(path) : std::string();
}

// The search for the entry and the writing of it both use this text, so an entry appended here is
// found again byte for byte.
std::string LogEntry(const PurchaseJournal& j) { return platform::JoinLines(j.logLines); }

// A path the journal names as the door's home has it, from that home.
std::string FromHome(const HomeFiles& home, const std::string& path) {
  const bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\' ||
                                          (path.size() > 1 && path[1] == ':'));
  return path.empty() || absolute ? path : home.InHome(path);
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Whether two names of a file name the same one, in any letter case: as
// native paths, so a journal that named it as the BBS wrote it (a DOS
// text) matches the door's table, which names it natively.
bool SameFileName(const std::string& a, const std::string& b) {
  return Upper(a) == Upper(b) || Upper(platform::NativePath(a)) == Upper(platform::NativePath(b));
}

// What finishing a journal did and could not do, for the sysop.
struct Finished {
  bool charged = false;
  bool complete = true;  // false: a step failed again; the journal stays
  std::vector<std::string> notes;
};

std::string FaultNote(const platform::FileError& e) {
  return "could not write " + e.path + " (" + std::string(door::ErrorText(e.code)) +
         "), left for the next start";
}

void MarkStage(platform::JournalFile& file, JournalStage stage) {
  try {
    file.Add(StageLine(stage));
  } catch (const platform::FileError&) {
    // The steps are safe to do again; the next start only repeats them.
  }
}

// Runs one late step; a failure is noted and keeps the journal, and the
// stages after it are not marked.
template <typename Step>
void LateStep(Finished& f, platform::JournalFile& file, JournalStage stage,
              const std::string& what, Step&& run) {
  try {
    if (run()) f.notes.push_back(what);
    if (f.complete) MarkStage(file, stage);
  } catch (const platform::FileError& e) {
    f.complete = false;
    f.notes.push_back(FaultNote(e));
  }
}

// GRANT.BAT as the purchase would have run it, with the environment the
// journal kept.
void FinishGrant(const PurchaseJournal& j, const HomeFiles& home, platform::JournalFile& file,
                 Finished& f) {
  if (j.Reached(JournalStage::kGranted) || j.grant.empty()) return;
  const int status = RunGrantBat(home.home, j.grant);
  if (status == kGrantBatMissing) {
    f.notes.push_back("GRANT.BAT did not run to its end, and there is none now: apply that "
                      "grant by hand");
  } else if (status != 0) {
    f.notes.push_back("GRANT.BAT run late " +
                      (status < 0 ? std::string("did not run to its end")
                                  : "ended with exit status " + std::to_string(status)) +
                      ": apply that grant by hand");
  } else {
    f.notes.push_back("GRANT.BAT run late");
  }
  if (f.complete) MarkStage(file, JournalStage::kGranted);
}

void FinishCharged(const PurchaseJournal& j, const HomeFiles& home, platform::JournalFile& file,
                   Finished& f) {
  if (j.packet && !j.deliveryBegun)
    f.notes.push_back("the packet was never made or sent: send it to the caller by hand");
  if (!j.Reached(JournalStage::kDoorSys) && !j.doorSysFile.empty()) {
    LateStep(f, file, JournalStage::kDoorSys,
             "expiry " + j.expiryText + " written in " + j.doorSysFile, [&] {
               if (DoorSysCaller(FromHome(home, j.doorSysFile)) != j.caller) {
                 f.notes.push_back(j.doorSysFile +
                                   " is another call's now: expiry not written there");
                 return false;
               }
               SetDoorSysExpiry(FromHome(home, j.doorSysFile), j.expiryText);
               return true;
             });
  }
  if (!j.Reached(JournalStage::kUsers) && !j.userFile.empty() && j.stamp) {
    LateStep(f, file, JournalStage::kUsers, "expiry " + j.expiryText + " written in " + j.userFile,
             [&] {
               StampUserRecord(FromHome(home, j.userFile), j.userOffset, *j.stamp);
               platform::SyncFile(FromHome(home, j.userFile));
               return true;
             });
  }
  if (!j.Reached(JournalStage::kLogged)) {
    LateStep(f, file, JournalStage::kLogged, "the purchase's ONLINE.LOG entry written", [&] {
      const std::string log = FromHome(home, j.logFile);
      const std::string text = ReadIfThere(log);
      const std::size_t from = static_cast<std::size_t>(std::max<std::int64_t>(0, j.logSize));
      if (from <= text.size() && text.find(LogEntry(j), from) != std::string::npos) return false;
      platform::AppendFile(log, LogEntry(j));
      platform::SyncFile(log);
      return true;
    });
  }
  FinishGrant(j, home, file, f);
}

// A hand-back that was begun and not marked done: it happened when the drop
// file no longer holds what it held before.
bool HandedBack(const PurchaseJournal& j, const HomeFiles& home) {
  if (j.Reached(JournalStage::kHandedBack)) return true;
  if (j.stage != JournalStage::kHandingBack) return false;
  const std::string path = FromHome(home, j.dropFile);
  return !platform::FileExists(path) || RecordDigest(platform::ReadFile(path)) != j.dropFileBefore;
}

std::string NowText() {
  const platform::CivilTime now = door::LocalNow();
  return ShortDateText(now) + " " + platform::ClockText(now);
}

// The note in ONLINE.LOG and on the console of what was done late.
void Report(const PurchaseJournal& j, const HomeFiles& home, const Finished& f) {
  const std::string head =
      (f.charged ? "Completed late by node " : "Found unfinished by node ") +
      std::to_string(door::State().node) + " on " + NowText() + ":";
  std::vector<std::string> lines = {
      head, "Invoice Number: " + j.invoice,
      "User " + j.caller + ", " + j.item + " Cost: $" + j.amount + ", node " +
          std::to_string(j.node)};
  for (const std::string& note : f.notes) lines.push_back("  " + note);
  lines.push_back("");
  try {
    platform::AppendFile(home.onlineLog, platform::JoinLines(lines));
  } catch (const platform::FileError&) {
    // The console and the BBS's log still have it.
  }
  std::string summary = head.substr(0, head.size() - 1) + ": invoice" + j.invoice + ", " +
                        j.caller + ", " + j.item;
  for (const std::string& note : f.notes) summary += "; " + note;
  door::TellSysop(summary);
}

// A journal that does not read: kept aside under another ending, for the
// sysop, who is told to look for its charge himself.
void SetAside(platform::JournalFile& file, const std::string& name) {
  const std::string aside = file.path().substr(0, file.path().size() - 4) + ".BAD";
  try {
    platform::RenameDurably(file.path(), aside);
    file.Release();
  } catch (const platform::FileError&) {
    // Left where it is: the next start reports it again.
  }
  door::TellSysop("Unfinished purchase " + name + " could not be read: kept as " + aside +
            "; see whether SYSOP.CHG holds its charge and whether its grants were made");
}

void RemoveStoredRecord(const std::string& journalPath) {
  try {
    platform::RemoveFile(StoredRecordPath(journalPath), {.durable = true});
  } catch (const platform::FileError&) {
    // The next start removes it with the journal, or as a leftover.
  }
}

void FinishJournal(platform::JournalFile& file, const std::string& name, const HomeFiles& home,
                   const JournalFiles& files) {
  const std::optional<PurchaseJournal> read = ParseJournal(file.Read());
  if (!read) return SetAside(file, name);
  PurchaseJournal j = *read;
  Finished f;
  // A file the door's configuration does not name is left alone.
  for (const std::string& outside : CheckAgainst(j, files)) {
    f.notes.push_back(outside + " is none of the door's files: left alone");
    if (outside == j.doorSysFile) j.doorSysFile.clear();
    if (outside == j.userFile) j.userFile.clear();
    if (outside == j.chargeFile || outside == j.logFile) {
      Report(j, home, f);
      return SetAside(file, name);
    }
  }
  f.charged = j.Reached(JournalStage::kCharged) || ChargeHeld(home, j.chargeDigest);
  if (!f.charged && HandedBack(j, home)) {
    // Rolled forward: the drop file carried the grants.
    const std::vector<std::string> lines =
        platform::SplitLines(ReadIfThere(StoredRecordPath(file.path())));
    const std::string stored = lines.empty() ? std::string() : lines.front();
    if (stored.empty() || RecordDigest(stored) != j.chargeDigest) {
      f.notes.push_back("granted, and its charge record is lost: charge " + j.caller + " " +
                        j.amount + " cents for " + j.item + " by hand");
      Report(j, home, f);
      return SetAside(file, name);
    }
    if (AppendLateCharge(home, stored, j.chargeDigest))
      f.notes.push_back("the charge record appended to " + j.chargeFile);
    // A hand-back begun and not marked, and the drop file someone else's
    // since: whether the BBS read the grants cannot be known here.
    const std::string drop = FromHome(home, j.dropFile);
    if (!j.Reached(JournalStage::kHandedBack) &&
        (!platform::FileExists(drop) ||
         platform::ReadFile(drop).find(j.caller) == std::string::npos))
      f.notes.push_back(j.dropFile + " is another call's now: see that " + j.caller + " has " +
                        GrantsText(j) + ", and grant it by hand if not");
    f.charged = true;
  }
  if (!f.charged) {
    f.notes.push_back("no charge record in " + j.chargeFile +
                      ": nothing was charged, nothing granted");
  } else {
    if (!j.Reached(JournalStage::kCharged)) {
      const std::string chargeFile = FromHome(home, j.chargeFile);
      if (platform::FileExists(chargeFile)) platform::SyncFile(chargeFile);  // a take may have it
      MarkStage(file, JournalStage::kCharged);
    }
    FinishCharged(j, home, file, f);
  }
  Report(j, home, f);
  if (f.complete) {
    RemoveStoredRecord(file.path());
    file.Remove();
  }
}

}  // namespace

std::string_view StageName(JournalStage stage) {
  return kStageNames[static_cast<std::size_t>(stage)];
}

std::string JournalText(const PurchaseJournal& j) {
  return platform::WriteFields<PurchaseJournal>(j, kFields);
}

std::optional<PurchaseJournal> ParseJournal(std::string_view text) {
  const platform::KeyValueLines lines = platform::ParseKeyValueText(text);
  if (!lines.whole) return std::nullopt;
  std::optional<PurchaseJournal> j = platform::ReadFields<PurchaseJournal>(lines.pairs, kFields);
  if (!j || j->invoice.empty() || j->caller.empty() || j->chargeDigest.empty() ||
      j->chargeFile.empty() || j->logFile.empty())
    return std::nullopt;
  return j;
}

std::string StageLine(JournalStage stage) { return DoneLine(StageName(stage)); }

// The newline makes the mark valid: until it is written, ParseJournal ignores the line.
std::string DoneLine(std::string_view step) { return "done=" + std::string(step) + "\n"; }

std::string JournalName(std::int32_t daySerial, const std::string& hhmmss, int node) {
  static std::mt19937 random{std::random_device{}()};
  char name[96];
  std::snprintf(name, sizeof name, "%d-%s-%d-%ld-%06x.JNL", static_cast<int>(daySerial),
                hhmmss.c_str(), node, static_cast<long>(getpid()),
                static_cast<unsigned>(random() & 0xFFFFFF));
  return name;
}

std::string StoredRecordPath(const std::string& journalPath) {
  const std::size_t dot = journalPath.rfind('.');
  return (dot == std::string::npos ? journalPath : journalPath.substr(0, dot)) +
         std::string(kStoredRecordEnding);
}

std::string GrantsText(const PurchaseJournal& j) {
  std::vector<std::string> parts;
  if (j.level) parts.push_back("security level " + std::to_string(*j.level));
  if (j.minutes > 0) parts.push_back(std::to_string(j.minutes) + " more minutes");
  if (!j.expiryText.empty()) parts.push_back("expiry " + j.expiryText);
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

bool HoldsCharge(const std::string& text, const PurchaseJournal& j) {
  for (const std::string& line : platform::SplitLines(text))
    if (RecordDigest(line) == j.chargeDigest) return true;
  return false;
}

std::vector<std::string> CheckAgainst(const PurchaseJournal& j, const JournalFiles& files) {
  std::vector<std::string> outside;
  if (j.chargeFile != kChargeFile) outside.push_back(j.chargeFile);
  if (j.logFile != kOnlineLogFile) outside.push_back(j.logFile);
  if (!j.doorSysFile.empty() && !SameFileName(j.doorSysFile, files.doorSysFile))
    outside.push_back(j.doorSysFile);
  if (!j.userFile.empty() && !SameFileName(j.userFile, files.userFile))
    outside.push_back(j.userFile);
  if (!j.dropFile.empty() &&
      dropfile::KindForPath(Upper(j.dropFile)) == dropfile::DropFileKind::None)
    outside.push_back(j.dropFile);
  return outside;
}

void FinishUnfinishedPurchases(const HomeFiles& home, const JournalFiles& files) {
  // A first record of SYSOP.CHG, ONLINE.LOG or PCULLIS.ERR killed half-way.
  platform::RemoveLeftoverTemporariesIn(home.home);
  // A rewrite of the BBS's DOOR.SYS killed in the middle left its copy.
  if (!files.doorSysFile.empty()) platform::RemoveLeftoverTemporaries(files.doorSysFile);
  // A shop that never sold has no journal directory: nothing below is to
  // be done, and its name is looked for once, not at every step.
  const std::string& dir = home.journalDir;
  if (!platform::DirectoryExists(dir)) return;
  platform::RemoveLeftoverTemporariesIn(dir);
  for (const std::string& name : platform::FilesEndingIn(dir, ".JNL")) {
    std::optional<platform::JournalFile> file = platform::JournalFile::Take(FileIn(dir, name));
    if (!file) continue;  // its call is still on, or another node has it
    try {
      FinishJournal(*file, name, home, files);
    } catch (const platform::FileError& e) {
      door::TellSysop("Unfinished purchase " + name + " not finished: " + e.path + " (" +
                std::string(door::ErrorText(e.code)) + ")");
    }
  }
  // A stored record whose journal is gone: its writer died before making
  // the journal, or after removing it.
  for (const std::string& name : platform::FilesEndingIn(dir, kStoredRecordEnding)) {
    const std::string journal = FileIn(dir, name.substr(0, name.size() - 4) + ".JNL");
    if (platform::FileExists(journal)) continue;
    try {
      platform::RemoveFile(FileIn(dir, name), {.durable = true});
    } catch (const platform::FileError&) {
      // Tried again at the next start.
    }
  }
}

}  // namespace purchase
