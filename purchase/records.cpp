// The transaction records and grants: SYSOP.CHG, the new expiry in the BBS's
// DOOR.SYS and SFUSERS.DAT, the level and time granted, and ONLINE.LOG. A
// purchase is recorded all or nothing: everything it needs is checked before
// anything is written, a journal and the stored charge record beside it are
// on the disk before the first grant, the grants that only this call can
// make (the drop file, the BBS's DOOR.SYS) come before the charge, and what
// a failure or a kill leaves undone is rolled forward (or, before any
// grant, back) at the next start of the door. The rules are numbered at the
// head of purchase/journal.h.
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
#include "platform/private_files.h"
#include "platform/text_lines.h"
#include "platform/time_text.h"
#include "purchase/charge_file.h"
#include "purchase/dates.h"
#include "purchase/error_locations.h"
#include "purchase/grant.h"
#include "purchase/journal.h"
#include "purchase/pack.h"
#include "purchase/record_files.h"
#include "purchase/records_text.h"
#include "purchase/screens.h"
#include "purchase/seal.h"
#include "purchase/settings.h"

namespace purchase {
namespace {

using dropfile::DropFileKind;

// A text of zeros and separators only ("00-00-00", "000000"), or the never
// mark: no expiry.
bool IsNoExpiry(std::string_view text) {
  if (text.empty()) return false;
  if (IsNeverExpiryMark(text)) return true;
  for (char c : text)
    if (c != '0' && c != '-' && c != '/' && c != '.') return false;
  return true;
}

// What a file holds, "" when it is not there: one look, not a check and
// then a read.
std::string ContentIfAny(const std::string& path) {
  try {
    return platform::ReadFile(path);
  } catch (const platform::FileError& e) {
    if (e.code == platform::kFileNotFound || e.code == platform::kPathNotFound) return {};
    throw;
  }
}

}  // namespace

JournalFiles JournalFilesOf(const PurchaseRun& run) {
  JournalFiles files;
  if (door::State().dropFileKind == DropFileKind::SfDoorsDat)
    files.doorSysFile = run.files.bbsDoorSys;
  files.userFile = run.files.userFile;
  return files;
}

std::string InvoiceNumber(const platform::CivilTime& now) {
  return dropfile::PrintNumber(DaySerial(now)) + platform::ClockText(now);
}

std::string InvoiceLine(const platform::CivilTime& now) {
  return std::string(kInvoiceLabel) + InvoiceNumber(now);
}

std::string SysopChgLine(const PurchaseRun& run, const RecordContext& c) {
  const PaymentRecord& p = run.payment;
  return FormatChargeRecord({
      .merchantId = run.settings.merchantId, .paymentMethod = p.paymentMethod,
      .amount = p.amount, .cardNumber = p.cardNumber, .phone = p.phone,
      .cardExpiry = p.cardExpiry, .userFullName = c.userFullName, .street = p.street,
      .city = p.city, .state = p.state, .zip = p.zip, .country = p.country,
      .date = LongDateText(c.now), .companyName = p.companyName, .firstName = p.firstName,
      .lastName = p.lastName, .jointFirstName = p.jointFirstName,
      .jointLastName = p.jointLastName, .routingNumber = p.routingNumber,
      .checkNumber = p.checkNumber, .accountNumber = p.accountNumber, .ssn = p.ssn,
      .driverLicense = p.driverLicense, .accountType = p.accountType, .itemName = p.itemName});
}

std::string OnlineLogEntry(const PurchaseRun& run, const RecordContext& c) {
  const PaymentRecord& p = run.payment;
  return FormatLogEntry({.caller = c.userFullName, .invoice = InvoiceNumber(c.now),
                         .date = ShortDateText(c.now), .item = p.itemName, .amount = p.amount,
                         .method = p.paymentMethod,
                         .methodValue = p.paymentMethod == "C" ? p.checkNumber : p.cardExpiry});
}

NewExpiry ExpiryAfterPurchase(std::int32_t expiryDay, std::string_view expirationDate,
                              float subscriptionDays, double now, bool yearFirst) {
  // A subscription that never expires is never shortened: the mark stays.
  if (!yearFirst && IsNeverExpiryMark(expirationDate))
    return {expiryDay, std::string(expirationDate)};
  // An expiry the BBS left empty (Envy's line 25) stays empty when no days
  // are bought: today's date there would end the caller's subscription.
  if (subscriptionDays == 0 && dropfile::Trim(std::string(expirationDate)).empty())
    return {0, std::string(expirationDate)};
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
    p.doorSys = run.files.bbsDoorSys;
    p.userFile = run.files.userFile;
    p.userOffset = static_cast<std::int64_t>(caller.userRecordNumber) * kUserRecordLength;
  }
}

// The journal: where the records go and how long those files are now, the
// grants, and nothing of the payment but its amount (the stored record goes
// in its own owner-only file beside it). Home files are named as the
// door's home has them, so any node finds them.
void PlanJournal(PurchaseRun& run, Purchase& p, std::string_view logEntry,
                 const std::string& stored) {
  const door::DoorState& s = door::State();
  PurchaseJournal& j = p.journal;
  j.invoice = run.invoice;
  j.caller = p.context.userFullName;
  j.item = run.payment.itemName;
  j.amount = run.payment.amount;
  j.node = s.node;
  const std::string time = run.invoice.substr(run.invoice.rfind(' ') + 1);
  j.when = LongDateText(p.context.now) + " " + time;
  j.chargeFile = std::string(kChargeFile);
  j.chargeSize = platform::FileLength(run.files.chargeFile).value_or(0);
  j.chargeDigest = RecordDigest(stored);
  j.logFile = std::string(kOnlineLogFile);
  j.logSize = platform::FileLength(run.files.onlineLog).value_or(0);
  j.logLines = platform::SplitLines(logEntry);
  if (p.movesExpiry) {
    j.expiryText = p.expiry.text;
    j.expirySerial = p.expiry.expiryDay;
    j.doorSysFile = p.doorSys;
    j.userFile = p.userFile;
    j.userOffset = p.userOffset;
    if (!p.userFile.empty()) j.stamp = PackDosDate(p.expiry.expiryDay);
  }
  if (p.level > door::Caller().securityLevel) j.level = p.level;
  j.minutes = std::max(0, s.purchaseTimeAdjust - p.timeAdjust);
  const door::DropFileTargets drop = door::DropFilesWritten();
  if (!drop.replaced.empty()) {
    j.dropFile = drop.replaced.back();
    j.dropFileBefore = RecordDigest(ContentIfAny(j.dropFile));
  }
  j.packet = run.item.packetCommand != "NO";
  std::string hhmmss;
  for (char c : time)
    if (c != ':') hhmmss += c;
  p.journalPath = FileIn(run.files.journalDir, JournalName(DaySerial(p.context.now), hhmmss, s.node));
}

// What the step and the delivery after it need, for the checks before the
// charge.
void PlanChecks(const PurchaseRun& run, Purchase& p, std::size_t recordBytes) {
  RecordPlan& plan = p.plan;
  plan.appended = {run.files.chargeFile, run.files.onlineLog};
  const door::DropFileTargets drop = door::DropFilesWritten();
  plan.replaced = drop.replaced;
  for (const std::string& file : drop.inPlace) plan.appended.push_back(file);
  if (!p.doorSys.empty()) {
    // Line 25 is written back even for an item of no days: the never mark
    // and a text that is no date change there.
    plan.replaced.push_back(p.doorSys);
    plan.absent.push_back(run.files.bbsDoorTmp);
    plan.userFile = p.userFile;
    plan.userOffset = p.userOffset;
  }
  const std::string& journalDir = run.files.journalDir;
  plan.directories.push_back(platform::DirectoryExists(journalDir) ? journalDir : run.homeDir);
  if (run.item.packetCommand != "NO") plan.directories.push_back(run.files.packetDir);
  plan.readable.push_back(run.settings.closingFile);
  // The journal, and the stored record beside it.
  plan.bytes = static_cast<std::int64_t>(2 * recordBytes + JournalText(p.journal).size());
}

void LogFault(const platform::FileError& e) { door::LogFault(kRecordsLocation, e); }

// Nothing was charged: one plain line for the caller, the reason for the
// sysop.
bool Refuse(const platform::FileError& e) {
  LogFault(e);
  door::TellSysop("Purchase refused, nothing charged: " + door::FaultText(e));
  door::PrintText("Sorry, this purchase cannot be completed now.  You have NOT been charged.",
                  {.fg = 12, .row = 22, .newline = true, .centre = true});
  door::Delay(3);
  return false;
}

// The journal of a purchase as the record step moves it on: each stage is
// marked only once every stage before it is done.
class Recording {
 public:
  explicit Recording(platform::JournalFile& file) : file_(file) {}
  JournalStage stage() const { return stage_; }

  // Marks the stage; with `durable`, flushed to the disk before anything
  // else is written (the hand-back's mark, the point of no return).
  void Reach(JournalStage stage, bool durable = false) {
    if (behind_) return;
    file_.Add(StageLine(stage));
    if (durable) platform::SyncFile(file_.path());
    stage_ = stage;
  }
  // A stage that could not be done: the later ones stay unmarked, for the
  // next start to do them again in order.
  void FallBehind() { behind_ = true; }

 private:
  platform::JournalFile& file_;
  JournalStage stage_ = JournalStage::kPlanned;
  bool behind_ = false;
};

void MarkQuietly(Recording& recording, JournalStage stage) {
  try {
    recording.Reach(stage);
  } catch (const platform::FileError&) {
    // Every step is safe to do again: the next start only repeats it.
    recording.FallBehind();
  }
}

void RemoveJournal(platform::JournalFile& journal) {
  try {
    platform::RemoveFile(StoredRecordPath(journal.path()), {.durable = true});
    journal.Remove();
  } catch (const platform::FileError&) {
    // The next start finds no grant made and no charge, and says so.
  }
}

// Takes back the grants made before a charge that failed: the caller's
// holdings as they were, the drop file and DOOR.SYS written back (the exit
// hands the drop file back again as well). True when all are back; the
// journal goes then. When they are not, the journal stays: the next start
// rolls the purchase forward if the drop file carries the grants.
bool TakeBack(PurchaseRun& run, const Purchase& p, const Holdings& before, Recording& recording,
              platform::JournalFile& journal) {
  Restore(run, before);
  try {
    if (recording.stage() >= JournalStage::kHandingBack) door::HandBackDropFile();
    if (recording.stage() >= JournalStage::kHandedBack && !p.doorSys.empty())
      SetDoorSysExpiry(p.doorSys, before.expirationDate);
  } catch (const platform::FileError& e) {
    LogFault(e);
    door::TellSysop("Grants of a purchase not charged could not be taken back (the next start "
              "charges and completes " + journal.path() + "): " + door::FaultText(e));
    run.unfinished.push_back(std::move(journal));
    return false;
  }
  RemoveJournal(journal);
  return true;
}

// A purchase whose grants could not be taken back is rolled forward: the
// caller keeps them (the exit hands them back again), the journal stays,
// and the next start charges them and finishes the rest.
bool LeaveToTheNextStart(PurchaseRun& run, const Purchase& p, const Holdings& before,
                         const platform::FileError& e);

// The charge is made: the caller is told what he has, the sysop what is
// left; the journal is kept to the end of the call for the next start.
void ReportUnfinished(const Purchase& p, const platform::JournalFile& journal,
                      const std::vector<platform::FileError>& faults) {
  for (const platform::FileError& e : faults) {
    LogFault(e);
    door::TellSysop("Purchase charged, not finished (the next start finishes " + journal.path() +
              "): " + door::FaultText(e));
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

// The caller's holdings after the purchase, in memory only: the drop file
// takes them at the hand-back.
void Grant(PurchaseRun& run, const Purchase& p, const Holdings& before) {
  door::Door& d = door::Current();
  d.caller.securityLevel = p.level;
  d.caller.expirationDate = p.expiry.text;
  run.expiryDay = p.expiry.expiryDay;
  d.state.purchaseTimeAdjust = p.timeAdjust;
  if (p.movesExpiry) d.state.expiryGranted = p.expiry.expiryDay;
  if (p.level > before.level) d.state.levelGranted = true;
  d.state.grantsUnsaved = true;  // the drop file now carries the grants
}

bool LeaveToTheNextStart(PurchaseRun& run, const Purchase& p, const Holdings& before,
                         const platform::FileError& e) {
  Grant(run, p, before);
  LogFault(e);
  const std::vector<std::string> lines = {
      "Your purchase could not be finished now.  The sysop has been told,",
      "and it will be completed for you: " + GrantsText(p.journal) + "."};
  int row = 21;
  for (const std::string& line : lines)
    door::PrintText(line, {.fg = 15, .row = row++, .newline = true, .centre = true});
  door::Delay(3);
  return false;
}

// The journal, then the stored record beside it, both on the disk.
platform::JournalFile CreateJournal(const PurchaseRun& run, const Purchase& p,
                                    const std::string& stored) {
  const std::string& dir = run.files.journalDir;
  platform::MakePrivateDirectory(dir);
  platform::JournalFile journal = platform::JournalFile::Create(p.journalPath, JournalText(p.journal));
  try {
    platform::CreateFile(StoredRecordPath(p.journalPath), stored + "\r\n", {.ownerOnly = true, .durable = true});
    platform::SyncFile(dir);
  } catch (const platform::FileError&) {
    RemoveJournal(journal);
    throw;
  }
  return journal;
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
    CheckChargeFile(run.files);  // a link would take the records elsewhere
    stored = StoredChargeRecord(run.files, SysopChgLine(run, context));
  } catch (const platform::FileError& e) {
    return Refuse(e);  // a key file that holds no key: nothing in the clear
  }
  PlanGrants(run, p);
  PlanJournal(run, p, logEntry, stored);
  PlanChecks(run, p, stored.size() + 2 + logEntry.size());
  if (const auto fault = CheckBeforeCharge(p.plan)) return Refuse(*fault);
  const Holdings before = HoldingsOf(run);
  Grant(run, p, before);
  run.grantFound = !door::LocalTestRun() && GrantCommandFound(run.homeDir);
  if (run.grantFound) p.journal.grant = GrantEnvironment(run);
  platform::JournalFile journal;
  try {
    journal = CreateJournal(run, p, stored);
  } catch (const platform::FileError& e) {
    Restore(run, before);
    return Refuse(e);
  }
  if (d.state.dropFileKind == DropFileKind::None)
    door::SayOnConsole("LOCAL TEST: NO BBS FILES, ONLY SYSOP.CHG AND ONLINE.LOG ARE WRITTEN");
  Recording recording(journal);
  // The grants that only this call can make, then the charge.
  try {
    if (!p.journal.dropFile.empty()) {
      recording.Reach(JournalStage::kHandingBack, /*durable=*/true);
      door::HandBackDropFile();
      recording.Reach(JournalStage::kHandedBack);
    }
    if (!p.doorSys.empty()) {
      SetDoorSysExpiry(p.doorSys, p.expiry.text);
      recording.Reach(JournalStage::kDoorSys);
    }
  } catch (const platform::FileError& e) {
    if (!TakeBack(run, p, before, recording, journal)) return LeaveToTheNextStart(run, p, before, e);
    return Refuse(e);
  }
  std::vector<platform::FileError> faults;
  try {
    AppendStoredChargeRecord(run.files, stored, run.invoice, d.state.localMode);  // 1
    MarkQuietly(recording, JournalStage::kCharged);
    try {
      platform::RemoveFile(StoredRecordPath(journal.path()), {.durable = true});
    } catch (const platform::FileError&) {
      // The next start removes it with the journal.
    }
  } catch (const platform::FileError& e) {
    // A record that reached the file is a charge, whatever failed after
    // (a flush of the file or its directory): it is carried on, never
    // denied, and the next start flushes it and marks it.
    if (!ChargeHeld(run.files, p.journal.chargeDigest)) {
      if (!TakeBack(run, p, before, recording, journal))
        return LeaveToTheNextStart(run, p, before, e);
      return Refuse(e);
    }
    faults.push_back(e);
    recording.FallBehind();
  }
  // What a later start can finish: each step tried whatever failed before;
  // a step is marked done once it is on the disk, so the journal, which
  // would redo it, may go only then.
  auto step = [&](JournalStage stage, auto&& write) {
    try {
      write();
      MarkQuietly(recording, stage);
    } catch (const platform::FileError& e) {
      faults.push_back(e);
      recording.FallBehind();
    }
  };
  if (p.movesExpiry && !p.userFile.empty()) {
    step(JournalStage::kUsers, [&] {
      StampUserRecord(p.userFile, p.userOffset, *p.journal.stamp);
      platform::SyncFile(p.userFile);
    });
  }
  const std::string& onlineLog = run.files.onlineLog;
  step(JournalStage::kLogged, [&] {
    platform::AppendFile(onlineLog, logEntry);  // 7
    platform::SyncFile(onlineLog);
  });
  if (!faults.empty()) ReportUnfinished(p, journal, faults);
  run.recording = std::move(journal);
  run.recordingStage = recording.stage();
  run.recordingPacket = p.journal.packet;
  return true;
}

}  // namespace purchase
