// The transaction records and grants: SYSOP.CHG, the new expiry in the BBS's
// DOOR.SYS and SFUSERS.DAT, the level and time granted, and ONLINE.LOG. A
// purchase is recorded all or nothing: everything it needs is checked before
// anything is written, a journal says what it grants before the charge, the
// grants that only this call can make (the drop file, the BBS's DOOR.SYS)
// come before the charge, and what a failure or a kill leaves undone after
// it is finished at the next start of the door.
#include "purchase/records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "door/door.h"
#include "door/door_core.h"
#include "door/drop_file_io.h"
#include "dropfile/number.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "purchase/charge_file.h"
#include "purchase/dates.h"
#include "purchase/error_locations.h"
#include "purchase/journal.h"
#include "purchase/pack.h"
#include "purchase/record_files.h"
#include "purchase/screens.h"
#include "purchase/seal.h"
#include "purchase/settings.h"

namespace purchase {
namespace {

using dropfile::DropFileKind;

constexpr std::int64_t kUserRecordLength = 315;

std::string Quoted(std::string_view value) {
  std::string field = "\"";
  for (char c : value) field += c == '"' ? '\'' : c;
  return field + "\"";
}

// A text of zeros and separators only ("00-00-00", "000000"), or the never
// mark: no expiry.
bool IsNoExpiry(std::string_view text) {
  if (text.empty()) return false;
  if (IsNeverExpiryMark(text)) return true;
  for (char c : text)
    if (c != '0' && c != '-' && c != '/' && c != '.') return false;
  return true;
}

}  // namespace

std::string InvoiceNumber(const platform::CivilTime& now) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  return dropfile::PrintNumber(DaySerial(now)) + time;
}

std::string InvoiceLine(const platform::CivilTime& now) {
  return "Invoice Number: " + InvoiceNumber(now);
}

std::string SysopChgLine(const PurchaseRun& run, const RecordContext& c) {
  const PaymentRecord& p = run.payment;
  const std::string fields[25] = {
      run.settings.merchantId, p.paymentMethod, p.amount, p.cardNumber,
      p.phone, p.cardExpiry, c.userFullName, p.street, p.city, p.state,
      p.zip, p.country, LongDateText(c.now), p.companyName, p.firstName,
      p.lastName, p.jointFirstName, p.jointLastName, p.routingNumber,
      p.checkNumber, p.accountNumber, p.ssn, p.driverLicense, p.accountType,
      p.itemName};
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line += ',';
    line += Quoted(field);
  }
  return line + "\r\n";
}

std::string OnlineLogEntry(const PurchaseRun& run, const RecordContext& c) {
  const PaymentRecord& p = run.payment;
  std::string entry = "User " + c.userFullName + " has done the following:\r\n";
  entry += InvoiceLine(c.now) + "\r\n";
  entry += p.itemName + " on " + ShortDateText(c.now) + " Cost: $" + p.amount + "\r\n";
  if (p.paymentMethod == "C")
    entry += "Using a check.  Check Number: " + p.checkNumber + "\r\n";
  else if (p.paymentMethod == "P")
    entry += "Using a credit card which expires on: " + p.cardExpiry + "\r\n";
  return entry + "\r\n";
}

NewExpiry ExpiryAfterPurchase(std::int32_t expiryDay, std::string_view expirationDate,
                              float subscriptionDays, double now, bool yearFirst) {
  // A subscription that never expires is never shortened: the mark stays.
  if (!yearFirst && IsNeverExpiryMark(expirationDate))
    return {expiryDay, std::string(expirationDate)};
  double day = expiryDay;
  // Noon and after count as the next day: halves go up here, not to even.
  if (subscriptionDays > 0 && day < now) day = std::floor(now + 0.5);
  if (subscriptionDays == 0 && IsNoExpiry(expirationDate)) day = 0;
  const auto serial = static_cast<std::int32_t>(std::nearbyint(day + subscriptionDays));
  // Written back in the form the BBS wrote: its separator, its year's digits.
  const DateForm form = FormOfDateText(expirationDate);
  std::string text;
  if (serial == 0)
    text = yearFirst ? "000000" : NoDateText(form);
  else
    text = yearFirst ? YearFirstDateText(serial) : DateText(serial, form);
  return {serial, text};
}

namespace {

// What the caller holds before a purchase, to take back a purchase that
// could not be charged.
struct Holdings {
  std::int32_t level;
  std::string expirationDate;
  std::int32_t expiryDay;
  int timeAdjust;
  std::int32_t expiryGranted;  // what the BBS is told the call granted
  bool levelGranted;
};

// Everything the record step of one purchase writes, worked out before a
// byte is written.
struct Purchase {
  RecordContext context;
  NewExpiry expiry;
  bool movesExpiry = false;  // the item has days: the BBS's files change
  std::int32_t level = 0;    // the caller's level afterwards
  int timeAdjust = 0;        // purchaseTimeAdjust afterwards
  std::string doorSys;       // the BBS's DOOR.SYS (SFDOORS.DAT); empty: none
  std::string userFile;      // SFUSERS.DAT; empty: none
  std::int64_t userOffset = 0;
  std::string journalPath;
  PurchaseJournal journal;
  RecordPlan plan;
};

Holdings HoldingsOf(const PurchaseRun& run) {
  const door::DoorState& s = door::State();
  return {door::Caller().securityLevel, door::Caller().expirationDate, run.expiryDay,
          s.purchaseTimeAdjust, s.expiryGranted, s.levelGranted};
}

void Restore(PurchaseRun& run, const Holdings& h) {
  door::Caller().securityLevel = h.level;
  door::Caller().expirationDate = h.expirationDate;
  run.expiryDay = h.expiryDay;
  door::State().purchaseTimeAdjust = h.timeAdjust;
  door::State().expiryGranted = h.expiryGranted;
  door::State().levelGranted = h.levelGranted;
}

// Steps 2 and 5 to 6 as values: the new expiry, the level raised (never
// lowered), and the bonus minutes added to what earlier purchases of the
// call gave (the BBS keeps the adjustment in 16 bits).
void PlanGrants(const PurchaseRun& run, Purchase& p) {
  const door::DoorState& s = door::State();
  const dropfile::CallerRecord& caller = door::Caller();
  const bool yearFirst =
      s.dropFileKind == DropFileKind::PcboardSys || s.dropFileKind == DropFileKind::UsersSys;
  p.expiry = ExpiryAfterPurchase(run.expiryDay, caller.expirationDate, run.item.subscriptionDays,
                                 DaySerialWithTime(p.context.now), yearFirst);
  // Days move no expiry that never comes.
  p.movesExpiry = run.item.subscriptionDays != 0 &&
                  (yearFirst || !IsNeverExpiryMark(caller.expirationDate));
  p.level = std::max(caller.securityLevel, run.item.grantedSecurity);
  const double bonus = std::nearbyint(static_cast<double>(run.item.bonusMinutes));
  p.timeAdjust = static_cast<int>(std::clamp(s.purchaseTimeAdjust - bonus, -32768.0, 32767.0));
  if (s.dropFileKind == DropFileKind::SfDoorsDat) {
    p.doorSys = InDir(caller.bbsDirectory, "DOOR.SYS");
    p.userFile = InDir(run.settings.userFileDir, "SFUSERS.DAT");
    p.userOffset = static_cast<std::int64_t>(caller.userRecordNumber) * kUserRecordLength;
  }
}

// The journal: where the records go and how long those files are now, the
// grants, and nothing of the payment but its amount. Home files are named
// as the door's home has them, so any node finds them.
void PlanJournal(PurchaseRun& run, Purchase& p, std::string_view logEntry) {
  const door::DoorState& s = door::State();
  PurchaseJournal& j = p.journal;
  j.invoice = run.invoice;
  j.caller = p.context.userFullName;
  j.item = run.payment.itemName;
  j.amount = run.payment.amount;
  j.node = s.node;
  j.when = LongDateText(p.context.now) + run.invoice.substr(run.invoice.rfind(' '));
  j.chargeFile = "SYSOP.CHG";
  j.chargeSize = platform::FileLength(InDir(run.homeDir, j.chargeFile)).value_or(0);
  j.chargeDate = LongDateText(p.context.now);
  j.logFile = "ONLINE.LOG";
  j.logSize = platform::FileLength(InDir(run.homeDir, j.logFile)).value_or(0);
  j.logLines = platform::SplitLines(logEntry);
  if (p.movesExpiry) {
    j.expiryText = p.expiry.text;
    j.expirySerial = p.expiry.expiryDay;
    j.doorSysFile = p.doorSys;
    j.userFile = p.userFile;
    j.userOffset = p.userOffset;
    j.userStamp = !p.userFile.empty();
    j.stamp = PackDosDate(p.expiry.expiryDay);
  }
  j.levelRaised = p.level > door::Caller().securityLevel;
  j.level = p.level;
  j.minutes = std::max(0, s.purchaseTimeAdjust - p.timeAdjust);
  const door::DropFileTargets drop = door::DropFilesWritten();
  if (!drop.replaced.empty()) j.dropFile = drop.replaced.back();
  j.packet = run.item.packetCommand != "NO";
  // The day, the time, the node and the purchase of the call: no two
  // purchases share a name.
  char name[64];
  std::snprintf(name, sizeof name, "%d-%02d%02d%02d-%d-%d.JNL",
                static_cast<int>(DaySerial(p.context.now)), p.context.now.hour,
                p.context.now.minute, p.context.now.second, s.node, ++run.journalCount);
  p.journalPath = InDir(InDir(run.homeDir, kJournalDir), name);
}

// What the step and the delivery after it need, for the checks before the
// charge.
void PlanChecks(const PurchaseRun& run, Purchase& p, std::size_t recordBytes) {
  RecordPlan& plan = p.plan;
  plan.appended = {InDir(run.homeDir, "SYSOP.CHG"), InDir(run.homeDir, "ONLINE.LOG")};
  const door::DropFileTargets drop = door::DropFilesWritten();
  plan.replaced = drop.replaced;
  for (const std::string& file : drop.inPlace) plan.appended.push_back(file);
  if (!p.doorSys.empty()) {
    // Line 25 is written back even for an item of no days: the never mark
    // and a text that is no date change there.
    plan.replaced.push_back(p.doorSys);
    plan.absent.push_back(InDir(door::Caller().bbsDirectory, "DOOR.TMP"));
    plan.userFile = p.userFile;
    plan.userOffset = p.userOffset;
  }
  const std::string journalDir = InDir(run.homeDir, kJournalDir);
  plan.directories.push_back(platform::DirectoryExists(journalDir) ? journalDir : run.homeDir);
  if (run.item.packetCommand != "NO") plan.directories.push_back(run.settings.packetDir);
  plan.readable.push_back(run.settings.closingFile);
  plan.bytes = static_cast<std::int64_t>(recordBytes + JournalText(p.journal).size());
}

void LogFault(const platform::FileError& e) {
  const std::string line = door::FatalLogLine(kRecordsLocation, e.code, door::CurrentDateText(),
                                              door::CurrentTimeText()) +
                           " " + door::PathAsNamed(e.path);
  try {
    platform::AppendFile("PCULLIS.ERR", line + "\r\n");
  } catch (const platform::FileError&) {
    // The console and the BBS's log have it.
  }
}

std::string FaultText(const platform::FileError& e) {
  return door::PathAsNamed(e.path) + ": " + std::string(door::ErrorText(e.code));
}

// Nothing was charged: one plain line for the caller, the reason for the
// sysop.
bool Refuse(const platform::FileError& e) {
  LogFault(e);
  TellSysop("Purchase refused, nothing charged: " + FaultText(e));
  door::PrintText("Sorry, this purchase cannot be completed now.  You have NOT been charged.",
                  {.fg = 12, .row = 22, .newline = true, .centre = true});
  door::Delay(3);
  return false;
}

// Which of the grants before the charge were made.
struct Made {
  bool dropFile = false;
  bool doorSys = false;
};

// Takes back the grants made before a charge that failed (the exit hands
// the drop file back again as well); the journal goes when they are taken
// back, and stays, for the sysop to read at the next start, when they are
// not.
void TakeBack(PurchaseRun& run, const Purchase& p, const Holdings& before, const Made& made,
              platform::JournalFile& journal) {
  Restore(run, before);
  try {
    if (made.dropFile) door::HandBackDropFile();
    if (made.doorSys) SetDoorSysExpiry(p.doorSys, before.expirationDate);
  } catch (const platform::FileError& e) {
    LogFault(e);
    TellSysop("Grants of a purchase not charged could not be taken back: " + FaultText(e));
    run.unfinished.push_back(std::move(journal));
    return;
  }
  try {
    journal.Remove();
  } catch (const platform::FileError&) {
    // The next start finds no charge and says so.
  }
}

void Mark(platform::JournalFile& journal, std::string_view step) {
  try {
    journal.Add(DoneLine(step));
  } catch (const platform::FileError&) {
    // Every step is safe to do again: the next start only repeats it.
  }
}

// The charge is made: the caller is told what he has, the sysop what is
// left, and the journal is kept to the end of the call for the next start.
void ReportUnfinished(PurchaseRun& run, const Purchase& p, platform::JournalFile& journal,
                      const std::vector<platform::FileError>& faults) {
  for (const platform::FileError& e : faults) {
    LogFault(e);
    TellSysop("Purchase charged, not finished (the next start finishes " + journal.path() +
              "): " + FaultText(e));
  }
  if (p.journal.packet) {
    run.awaitingDelivery.push_back(std::move(journal));
    run.awaitingFinished = false;
  } else {
    run.unfinished.push_back(std::move(journal));
  }
  ShowHeading();
  const std::string grants = GrantsText(p.journal);
  const std::vector<std::string> lines = {
      grants.empty() ? "Your purchase has been recorded."
                     : "Your purchase has been recorded.  You now have:",
      grants,
      "",
      "Part of the record could not be written yet.  The sysop has been told,",
      "and it will be finished for you."};
  int row = 5;
  for (const std::string& line : lines)
    door::PrintText(line, {.fg = 15, .row = row++, .newline = true, .centre = true});
  PressAnyKey(90);
}

}  // namespace

bool RecordTransaction(PurchaseRun& run) {
  run.purchaseTime = door::LocalNow();
  run.invoice = InvoiceNumber(run.purchaseTime);
  Purchase p;
  door::Door& d = door::Current();
  p.context = {d.caller.userFullName, d.state.bbsName, d.state.sysopName, run.purchaseTime};
  const RecordContext& context = p.context;
  const std::string logEntry = OnlineLogEntry(run, context);
  std::string stored;
  try {
    stored = StoredChargeRecord(run.homeDir, SysopChgLine(run, context));
  } catch (const platform::FileError& e) {
    return Refuse(e);  // a key file that holds no key: nothing in the clear
  }
  PlanGrants(run, p);
  PlanJournal(run, p, logEntry);
  p.journal.chargeDigest = RecordDigest(stored);
  PlanChecks(run, p, stored.size() + 2 + logEntry.size());
  if (const auto fault = CheckBeforeCharge(p.plan)) return Refuse(*fault);
  platform::JournalFile journal;
  try {
    platform::MakePrivateDirectory(InDir(run.homeDir, kJournalDir));
    journal = platform::JournalFile::Create(p.journalPath, JournalText(p.journal));
  } catch (const platform::FileError& e) {
    return Refuse(e);
  }
  if (d.state.dropFileKind == DropFileKind::None)
    door::SayOnConsole("LOCAL TEST: NO BBS FILES, ONLY SYSOP.CHG AND ONLINE.LOG ARE WRITTEN");
  const Holdings before = HoldingsOf(run);
  // The grants that only this call can make, then the charge.
  d.caller.securityLevel = p.level;
  d.caller.expirationDate = p.expiry.text;
  run.expiryDay = p.expiry.expiryDay;
  d.state.purchaseTimeAdjust = p.timeAdjust;
  if (p.movesExpiry) d.state.expiryGranted = p.expiry.expiryDay;
  if (p.level > before.level) d.state.levelGranted = true;
  d.state.grantsUnsaved = true;  // the drop file now carries the grants
  Made made;
  try {
    door::HandBackDropFile();
    made.dropFile = true;
    Mark(journal, kStepDropFile);
    if (!p.doorSys.empty()) {
      SetDoorSysExpiry(p.doorSys, p.expiry.text);
      made.doorSys = true;
      Mark(journal, kStepDoorSys);
    }
    AppendStoredChargeRecord(run.homeDir, stored, run.invoice, d.state.localMode);  // 1
  } catch (const platform::FileError& e) {
    TakeBack(run, p, before, made, journal);
    return Refuse(e);
  }
  Mark(journal, kStepCharge);
  // What a later start can finish: each step tried whatever failed before.
  std::vector<platform::FileError> faults;
  auto step = [&](std::string_view name, auto&& write) {
    try {
      write();
      Mark(journal, name);
    } catch (const platform::FileError& e) {
      faults.push_back(e);
    }
  };
  // A step is marked done once it is on the disk: the journal, which would
  // redo it, may go only then, or a power cut could lose the new expiry or
  // the log entry that no later start would write.
  if (p.movesExpiry && !p.userFile.empty()) {
    step(kStepUsers, [&] {
      StampUserRecord(p.userFile, p.userOffset, p.journal.stamp);
      platform::SyncFile(p.userFile);
    });
  }
  const std::string onlineLog = InDir(run.homeDir, "ONLINE.LOG");
  step(kStepLog, [&] {
    platform::AppendFile(onlineLog, logEntry);  // 7
    platform::SyncFile(onlineLog);
  });
  if (!faults.empty()) {
    ReportUnfinished(run, p, journal, faults);
    return true;
  }
  if (p.journal.packet) {  // it goes when the delivery begins
    run.awaitingDelivery.push_back(std::move(journal));
    run.awaitingFinished = true;
    return true;
  }
  try {
    journal.Remove();
  } catch (const platform::FileError&) {
    // Every step is marked done: the next start finds nothing left to do.
  }
  return true;
}

}  // namespace purchase
