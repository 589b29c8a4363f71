// The journal of a purchase: its text both ways, and the finishing of the
// journals that a call which died or failed left behind.
#include "purchase/journal.h"

#include <charconv>
#include <cstdio>

#include "door/door.h"
#include "door/door_core.h"
#include "dropfile/number.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "purchase/dates.h"
#include "purchase/record_files.h"
#include "purchase/seal.h"
#include "purchase/settings.h"

namespace purchase {
namespace {

// Text that doesn't start with a number, or a number too big for 64 bits, leaves the value at 0.
// Digits followed by other text give the digits: "12x" reads as 12.
std::int64_t Number(std::string_view text) {
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Nothing is escaped, so a value must hold no newline. An '=' in the value is fine, because
// ParseJournal splits at the first one.
void Put(std::string& text, std::string_view key, std::string_view value) {
  text += std::string(key) + "=" + std::string(value) + "\n";
}

// Sets the field that one key names; an unknown key matches no test and changes nothing. When a
// key comes twice the later value wins, except that log.line and done gather every value.
void Take(PurchaseJournal& j, std::string_view key, const std::string& value) {
  struct Text { std::string_view key; std::string PurchaseJournal::*field; };
  static const Text kTexts[] = {
      {"invoice", &PurchaseJournal::invoice},   {"caller", &PurchaseJournal::caller},
      {"item", &PurchaseJournal::item},         {"amount", &PurchaseJournal::amount},
      {"when", &PurchaseJournal::when},         {"charge.file", &PurchaseJournal::chargeFile},
      {"charge.date", &PurchaseJournal::chargeDate}, {"log.file", &PurchaseJournal::logFile},
      {"charge.digest", &PurchaseJournal::chargeDigest},
      {"expiry.text", &PurchaseJournal::expiryText},
      {"doorsys.file", &PurchaseJournal::doorSysFile},
      {"users.file", &PurchaseJournal::userFile}, {"dropfile.file", &PurchaseJournal::dropFile},
  };
  for (const Text& t : kTexts)
    if (t.key == key) j.*t.field = value;
  if (key == "node") j.node = static_cast<int>(Number(value));
  if (key == "charge.size") j.chargeSize = Number(value);
  if (key == "log.size") j.logSize = Number(value);
  // The lines keep the order they have in the file, and an empty value is kept too: the blank line
  // that ends a log entry is part of the text FinishCharged searches for.
  if (key == "log.line") j.logLines.push_back(value);
  if (key == "expiry.serial") j.expirySerial = static_cast<std::int32_t>(Number(value));
  if (key == "users.offset") j.userOffset = Number(value);
  // The key's presence is itself the flag, so a stamp of 0 still differs from no stamp at all. The
  // same holds for level below.
  if (key == "users.stamp") {
    j.userStamp = true;
    // Number works in 64 bits, so stamps above 2147483647 also fit before the cast.
    j.stamp = static_cast<std::uint32_t>(Number(value));
  }
  if (key == "level") {
    j.levelRaised = true;
    j.level = static_cast<std::int32_t>(Number(value));
  }
  if (key == "minutes") j.minutes = static_cast<int>(Number(value));
  if (key == "packet") j.packet = value == "yes";
  // A set, so a step marked twice counts once.
  if (key == "done") j.done.insert(value);
}

// The charge record's fields, split as a reader that knows nothing of
// escapes does: at every comma outside a pair of double quotes.
std::vector<std::string> Fields(std::string_view line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : line) {
    // Quotes switch the state and are dropped from the field: "12 MAIN ST, APT 4","IL" gives two
    // fields, 12 MAIN ST, APT 4 and IL.
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

// A value as the charge record writes it (a double quote as an apostrophe).
std::string AsCharged(std::string value) {
  for (char& c : value)
    if (c == '"') c = '\'';
  return value;
}

// What a file holds from byte `from` on; nothing when it is missing.
std::string TailOf(const std::string& path, std::int64_t from) {
  if (!platform::FileExists(path)) return {};
  const std::string text = platform::ReadFile(path);
  // A negative size from a damaged journal becomes 0; cast directly it would turn into a huge
  // offset and hide the whole file.
  const auto start = static_cast<std::size_t>(std::max<std::int64_t>(0, from));
  // A file that has not grown past the recorded size, or is now shorter, has an empty tail.
  return start < text.size() ? text.substr(start) : std::string();
}

// The search for the entry and the writing of it both use this text, so an entry appended here is
// found again byte for byte.
std::string LogEntry(const PurchaseJournal& j) { return platform::JoinLines(j.logLines); }

// A path the journal names as the door's home has it, from that home.
std::string FromHome(const std::string& homeDir, const std::string& path) {
  // A leading slash, a backslash or a drive colon in second place counts as absolute. An empty
  // path is returned as it is, so that it isn't turned into the home directory.
  const bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\' ||
                                          (path.size() > 1 && path[1] == ':'));
  return path.empty() || absolute ? path : InDir(homeDir, path);
}

// What finishing a journal did and could not do, for the sysop.
struct Finished {
  bool charged = false;
  bool complete = true;  // false: a step failed again; the journal stays
  std::vector<std::string> notes;
};

// Runs one late step; a failure is noted and keeps the journal.
template <typename Step>
void LateStep(Finished& f, platform::JournalFile& file, std::string_view step,
              const std::string& what, Step&& run) {
  // run returns true when it wrote something and false when there was nothing to write; both mark
  // the step done, but only true adds the note. The inner try keeps a failed mark from reaching
  // the outer catch, which would report the step itself as failed.
  try {
    if (run()) f.notes.push_back(what);
    try {
      file.Add(DoneLine(step));
    } catch (const platform::FileError&) {
      // The steps are safe to do again; the next start only repeats them.
    }
  } catch (const platform::FileError& e) {
    // FinishJournal then keeps the journal, and the next start tries again the steps that have no
    // done line.
    f.complete = false;
    f.notes.push_back("could not write " + e.path + " (" +
                      std::string(door::ErrorText(e.code)) + "), left for the next start");
  }
}

// Works on a purchase that was charged. The drop file grants and the packet can only be reported
// here; DOOR.SYS, the user file and the log entry are written unless already marked done.
void FinishCharged(const PurchaseJournal& j, const std::string& home, platform::JournalFile& file,
                   Finished& f) {
  if (!j.Done(kStepDropFile) && !j.dropFile.empty() && !GrantsText(j).empty())
    f.notes.push_back("not granted, the call had ended: " + GrantsText(j));
  if (j.packet && !j.Done(kStepDelivery))
    f.notes.push_back("the packet was never made or sent: send it to the caller by hand");
  if (!j.Done(kStepDoorSys) && !j.doorSysFile.empty()) {
    LateStep(f, file, kStepDoorSys, "expiry " + j.expiryText + " written in " + j.doorSysFile,
             [&] {
               // The BBS may have rewritten DOOR.SYS for a later call, so its caller is compared
               // right before the write. Another name returns false: the step is marked done and
               // not tried again, since that file won't be this caller's again.
               if (DoorSysCaller(FromHome(home, j.doorSysFile)) != j.caller) {
                 f.notes.push_back(j.doorSysFile +
                                   " is another call's now: expiry not written there");
                 return false;
               }
               SetDoorSysExpiry(FromHome(home, j.doorSysFile), j.expiryText);
               return true;
             });
  }
  if (!j.Done(kStepUsers) && !j.userFile.empty() && j.userStamp) {
    LateStep(f, file, kStepUsers, "expiry " + j.expiryText + " written in " + j.userFile, [&] {
      // The stamp is the finished value from the journal, not an amount to add, so writing it
      // again after a lost mark does not extend the expiry twice.
      StampUserRecord(FromHome(home, j.userFile), j.userOffset, j.stamp);
      return true;
    });
  }
  if (!j.Done(kStepLog)) {
    LateStep(f, file, kStepLog, "the purchase's ONLINE.LOG entry written", [&] {
      const std::string log = FromHome(home, j.logFile);
      // A kill may have come after the entry was written but before its mark. Searching from the
      // size the log had before the purchase keeps an older entry with the same text from
      // counting.
      if (TailOf(log, j.logSize).find(LogEntry(j)) != std::string::npos) return false;
      platform::AppendFile(log, LogEntry(j));
      return true;
    });
  }
}

// Writes no grant and takes none back: it reports the missing charge and whichever grants were
// marked done before it. Complete stays true, so the journal is removed after the report.
void FinishUncharged(const PurchaseJournal& j, Finished& f) {
  f.notes.push_back("no charge record in " + j.chargeFile + ": nothing was charged");
  if (j.Done(kStepDropFile) && !GrantsText(j).empty())
    f.notes.push_back("granted in the drop file all the same: " + GrantsText(j));
  if (j.Done(kStepDoorSys))
    f.notes.push_back("expiry " + j.expiryText + " written in " + j.doorSysFile + " all the same");
}

std::string NowText() {
  const platform::CivilTime now = door::LocalNow();
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  return ShortDateText(now) + " " + time;
}

// The note in ONLINE.LOG and on the console of what was done late.
void Report(const PurchaseJournal& j, const std::string& home, const Finished& f) {
  // This names the node that does the finishing; the node in the "User" line below is the one the
  // purchase was made on.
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
    platform::AppendFile(FromHome(home, j.logFile.empty() ? "ONLINE.LOG" : j.logFile),
                         platform::JoinLines(lines));
  } catch (const platform::FileError&) {
    // The console and the BBS's log still have it.
  }
  // The head's final colon is cut and put back after it. No space follows "invoice" because the
  // number brings its own: " 46378 14:00:13" gives "invoice 46378 14:00:13".
  std::string summary = head.substr(0, head.size() - 1) + ": invoice" + j.invoice + ", " +
                        j.caller + ", " + j.item;
  for (const std::string& note : f.notes) summary += "; " + note;
  TellSysop(summary);
}

// Parses the journal, decides whether the charge was made, finishes or reports accordingly, and
// removes the file last. A kill before the removal means a repeated report, not a lost one.
void FinishJournal(platform::JournalFile& file, const std::string& homeDir) {
  const PurchaseJournal j = ParseJournal(file.Read());
  Finished f;
  // The mark alone is not enough to go by: a kill between writing the charge and marking it leaves
  // the record without the mark. Only text past the recorded size is searched, so an earlier equal
  // purchase is not taken for this one.
  f.charged = j.Done(kStepCharge) ||
              HoldsCharge(TailOf(FromHome(homeDir, j.chargeFile), j.chargeSize), j);
  if (f.charged) FinishCharged(j, homeDir, file, f);
  else FinishUncharged(j, f);
  Report(j, homeDir, f);
  if (f.complete) file.Remove();
}

}  // namespace

// Optional keys are left out when unset, and ParseJournal then keeps the field's default, so both
// directions agree. Marks in j.done are not written; DoneLine adds those.
std::string JournalText(const PurchaseJournal& j) {
  std::string text;
  Put(text, "invoice", j.invoice);
  Put(text, "caller", j.caller);
  Put(text, "item", j.item);
  Put(text, "amount", j.amount);
  Put(text, "node", std::to_string(j.node));
  Put(text, "when", j.when);
  Put(text, "charge.file", j.chargeFile);
  Put(text, "charge.size", std::to_string(j.chargeSize));
  Put(text, "charge.date", j.chargeDate);
  if (!j.chargeDigest.empty()) Put(text, "charge.digest", j.chargeDigest);
  Put(text, "log.file", j.logFile);
  Put(text, "log.size", std::to_string(j.logSize));
  for (const std::string& line : j.logLines) Put(text, "log.line", line);
  if (!j.expiryText.empty()) {
    Put(text, "expiry.text", j.expiryText);
    Put(text, "expiry.serial", std::to_string(j.expirySerial));
  }
  if (!j.doorSysFile.empty()) Put(text, "doorsys.file", j.doorSysFile);
  if (!j.userFile.empty()) {
    Put(text, "users.file", j.userFile);
    Put(text, "users.offset", std::to_string(j.userOffset));
    if (j.userStamp) Put(text, "users.stamp", std::to_string(j.stamp));
  }
  if (j.levelRaised) Put(text, "level", std::to_string(j.level));
  if (j.minutes != 0) Put(text, "minutes", std::to_string(j.minutes));
  if (!j.dropFile.empty()) Put(text, "dropfile.file", j.dropFile);
  if (j.packet) Put(text, "packet", "yes");
  return text;
}

PurchaseJournal ParseJournal(std::string_view text) {
  PurchaseJournal journal;
  std::size_t at = 0;
  // Only text ended by a newline is taken as a line, so a tail such as "done=use" is dropped and
  // its step counts as not done.
  for (std::size_t end; (end = text.find('\n', at)) != std::string_view::npos; at = end + 1) {
    const std::string_view line = text.substr(at, end - at);
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos)
      Take(journal, line.substr(0, equals), std::string(line.substr(equals + 1)));
  }
  return journal;
}

// The newline makes the mark valid: until it is written, ParseJournal ignores the line.
std::string DoneLine(std::string_view step) { return "done=" + std::string(step) + "\n"; }

std::string GrantsText(const PurchaseJournal& j) {
  std::vector<std::string> parts;
  if (j.levelRaised) parts.push_back("security level " + std::to_string(j.level));
  if (j.minutes > 0) parts.push_back(std::to_string(j.minutes) + " more minutes");
  if (!j.expiryText.empty()) parts.push_back("expiry " + j.expiryText);
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// With a digest in the journal only the digest counts, and matching fields don't help. Without
// one, the fields are compared.
bool HoldsCharge(const std::string& text, const PurchaseJournal& j) {
  for (const std::string& line : platform::SplitLines(text)) {
    if (!j.chargeDigest.empty()) {
      if (RecordDigest(line) == j.chargeDigest) return true;
      continue;
    }
    const std::vector<std::string> f = Fields(line);
    // Fields count from 0: 2 is the amount, 6 the caller, 12 the date, 24 the item. The size test
    // comes first because index 24 needs 25 fields. Caller and item go through AsCharged, so The
    // "Gold" Membership matches The 'Gold' Membership.
    if (f.size() >= 25 && f[2] == j.amount && f[6] == AsCharged(j.caller) &&
        f[12] == j.chargeDate && f[24] == AsCharged(j.item))
      return true;
  }
  return false;
}

void FinishUnfinishedPurchases(const std::string& homeDir) {
  const std::string dir = InDir(homeDir, kJournalDir);
  // Clears what dead writers left before the journals are listed.
  platform::RemoveLeftoverTemporariesIn(dir);
  // A first record of SYSOP.CHG, ONLINE.LOG or PCULLIS.ERR killed half-way.
  platform::RemoveLeftoverTemporariesIn(homeDir);
  // A rewrite of the BBS's DOOR.SYS killed in the middle left its copy.
  if (door::State().dropFileKind == dropfile::DropFileKind::SfDoorsDat)
    platform::RemoveLeftoverTemporaries(InDir(door::Caller().bbsDirectory, "DOOR.SYS"));
  for (const std::string& name : platform::FilesEndingIn(dir, ".JNL")) {
    std::optional<platform::JournalFile> file = platform::JournalFile::Take(InDir(dir, name));
    if (!file) continue;  // its call is still on, or another node has it
    // Caught for each journal, so one that can't be read or removed doesn't keep the others from
    // being finished.
    try {
      FinishJournal(*file, homeDir);
    } catch (const platform::FileError& e) {
      TellSysop("Unfinished purchase " + name + " not finished: " + e.path + " (" +
                std::string(door::ErrorText(e.code)) + ")");
    }
  }
}

void TellSysop(const std::string& text) {
  door::Door& d = door::Current();
  door::SayOnConsole(text);
  // Any one of the three makes this true: the /FD switch, a FOSSIL in use, or a call started from
  // a DOOR32.SYS drop file.
  const bool channel = door::CommandLineHas("/FD") || d.state.useFossil ||
                       d.state.dropFileKind == dropfile::DropFileKind::Door32Sys;
  d.system.ReportFailure(text, channel);
}

}  // namespace purchase
