// The transaction records and grants: SYSOP.CHG, the new expiry in the BBS's
// DOOR.SYS and SFUSERS.DAT, the level and time granted, and ONLINE.LOG.
#include "purchase/records.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "door/door.h"
#include "door/door_core.h"
#include "dropfile/line_table.h"
#include "dropfile/number.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "purchase/dates.h"
#include "purchase/pack.h"
#include "purchase/settings.h"

namespace purchase {
namespace {

using dropfile::DropFileKind;

constexpr int kRecordsLocation = 250;
constexpr std::int64_t kUserRecordLength = 315;
constexpr std::size_t kExpiryOffset = 152;

std::string Quoted(std::string_view value) {
  std::string field = "\"";
  for (char c : value) field += c == '"' ? '\'' : c;
  return field + "\"";
}

// "12-31-99" (or "12/31/99"): a BBS's mark for an expiry that never comes.
bool IsNeverMark(std::string_view text) {
  return text == "12-31-99" || text == "12/31/99";
}

// A text of zeros and separators only ("00-00-00", "000000"), or the never
// mark: no expiry.
bool IsNoExpiry(std::string_view text) {
  if (text.empty()) return false;
  if (IsNeverMark(text)) return true;
  for (char c : text)
    if (c != '0' && c != '-' && c != '/') return false;
  return true;
}

std::string WithSeparator(std::string text, std::string_view like) {
  if (like.find('/') != std::string_view::npos)
    for (char& c : text)
      if (c == '-') c = '/';
  return text;
}

RecordContext ContextNow() {
  door::Door& d = door::Current();
  return {d.caller.userFullName, d.state.bbsName, d.state.sysopName,
          d.system.clock().Local()};
}

// The BBS's files for an SFDOORS.DAT call: the DOOR.SYS in its directory
// and the caller's SFUSERS.DAT record.
struct BbsFiles {
  std::string doorSys;
  std::string doorTmp;
  std::string userFile;
  std::int64_t offset = 0;
};

BbsFiles BbsFilesOf(const PurchaseRun& run) {
  const dropfile::CallerRecord& caller = door::Caller();
  return {InDir(caller.bbsDirectory, "DOOR.SYS"),
          InDir(caller.bbsDirectory, "DOOR.TMP"),
          InDir(run.settings.userFileDir, "SFUSERS.DAT"),
          static_cast<std::int64_t>(caller.userRecordNumber) * kUserRecordLength};
}

// Everything that would stop the update part-way is found before the first
// record is written: a missing DOOR.SYS, a DOOR.TMP left over, a missing
// SFUSERS.DAT or a record number outside it.
std::string CheckedUserRecord(const BbsFiles& files) {
  if (!platform::FileExists(files.doorSys))
    throw platform::FileError{platform::kFileNotFound, files.doorSys};
  if (platform::FileExists(files.doorTmp))
    throw platform::FileError{58, files.doorTmp};  // File Already Exists
  if (!platform::FileExists(files.userFile))
    throw platform::FileError{platform::kFileNotFound, files.userFile};
  std::string record = files.offset < 0 ? std::string()
      : platform::ReadRecord(files.userFile, files.offset, kUserRecordLength);
  if (static_cast<std::int64_t>(record.size()) != kUserRecordLength)
    throw platform::FileError{platform::kBadRecordNumber, files.userFile};
  return record;
}

// DOOR.SYS again with only line 25 changed, its line ends as the BBS wrote
// them, replaced at once so that it is never missing or half written.
void RewriteDoorSys(const BbsFiles& files, const std::string& expiryText) {
  const std::string text = platform::ReadFile(files.doorSys);
  std::vector<std::string> lines = dropfile::DropFileLines(text);
  if (lines.size() >= 25) lines[24] = expiryText;
  platform::ReplaceFile(files.doorSys,
                        platform::JoinLines(lines, dropfile::DropFileLineEnd(text)));
}

void UpdateUserRecord(const BbsFiles& files, std::string record, float days,
                      std::int32_t expiryDay) {
  if (days != 0) {
    const std::uint32_t stamp = PackDosDate(expiryDay);
    for (int i = 0; i < 4; ++i)
      record[kExpiryOffset + i] = static_cast<char>((stamp >> (8 * i)) & 0xFF);
  }
  platform::WriteRecord(files.userFile, files.offset, record);
}

void SayOnConsole(std::string_view text) {
  door::LocalConsole& console = door::Current().console;
  console.Write(std::string(text) + "\r\n");
  console.Refresh();
}

}  // namespace

std::string InvoiceLine(const platform::CivilTime& now) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  return "Invoice Number: " + dropfile::PrintNumber(DaySerial(now)) + time;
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
  double day = expiryDay;
  if (subscriptionDays > 0 && day < now) day = std::nearbyint(now);
  if (subscriptionDays == 0 && IsNoExpiry(expirationDate)) day = 0;
  const auto serial = static_cast<std::int32_t>(std::nearbyint(day + subscriptionDays));
  std::string text;
  if (serial == 0 && IsNeverMark(expirationDate))
    text = expirationDate;  // kept as the BBS wrote it
  else if (serial == 0)
    text = yearFirst ? "000000" : "00-00-00";
  else
    text = yearFirst ? YearFirstDateText(serial) : ShortDateText(serial);
  return {serial, yearFirst ? text : WithSeparator(text, expirationDate)};
}

namespace {

// Steps 2 to 4: the new expiry into the caller's record and, for an
// SFDOORS.DAT BBS, into its DOOR.SYS and the caller's SFUSERS.DAT record.
void MoveExpiry(PurchaseRun& run, const RecordContext& context, const BbsFiles* files,
                const std::string& userRecord) {
  dropfile::CallerRecord& caller = door::Caller();
  const DropFileKind kind = door::State().dropFileKind;
  const bool yearFirst = kind == DropFileKind::PcboardSys || kind == DropFileKind::UsersSys;
  const NewExpiry expiry =
      ExpiryAfterPurchase(run.expiryDay, caller.expirationDate, run.item.subscriptionDays,
                          DaySerialWithTime(context.now), yearFirst);
  run.expiryDay = expiry.expiryDay;
  caller.expirationDate = expiry.text;
  if (files != nullptr) {
    RewriteDoorSys(*files, expiry.text);
    UpdateUserRecord(*files, userRecord, run.item.subscriptionDays, expiry.expiryDay);
  } else if (kind == DropFileKind::None) {
    SayOnConsole("LOCAL TEST: NO BBS FILES, ONLY SYSOP.CHG AND ONLINE.LOG ARE WRITTEN");
  }
}

// Steps 5 and 6: the level is raised, never lowered; the caller gains the
// bonus minutes (the BBS keeps the adjustment in 16 bits).
void Grant(const PurchaseItem& item) {
  dropfile::CallerRecord& caller = door::Caller();
  if (caller.securityLevel < item.grantedSecurity) caller.securityLevel = item.grantedSecurity;
  const double credit = -std::nearbyint(static_cast<double>(item.bonusMinutes));
  door::State().purchaseTimeAdjust = static_cast<int>(std::clamp(credit, -32768.0, 32767.0));
}

}  // namespace

void RecordTransaction(PurchaseRun& run) {
  const RecordContext context = ContextNow();
  door::State().grantsUnsaved = true;  // the drop file now carries the grants
  door::Trapped(kRecordsLocation, [&] {
    std::optional<BbsFiles> files;
    std::string userRecord;
    if (door::State().dropFileKind == DropFileKind::SfDoorsDat) {
      files = BbsFilesOf(run);
      userRecord = CheckedUserRecord(*files);
    }
    platform::AppendPrivateFile(InDir(run.homeDir, "SYSOP.CHG"), SysopChgLine(run, context));  // 1
    MoveExpiry(run, context, files ? &*files : nullptr, userRecord);                           // 2-4
    Grant(run.item);                                                                            // 5-6
    platform::AppendFile(InDir(run.homeDir, "ONLINE.LOG"), OnlineLogEntry(run, context));     // 7
  });
}

}  // namespace purchase
