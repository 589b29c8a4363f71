// The door's own record of the expiries it sold, for hosts that keep none.
#include "purchase/own_expiry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "door/door.h"
#include "door/door_core.h"
#include "door/error_trap.h"
#include "door/timing.h"
#include "dropfile/number.h"
#include "platform/files.h"
#include "platform/private_files.h"
#include "platform/text_lines.h"
#include "platform/time_text.h"
#include "purchase/dates.h"
#include "purchase/error_locations.h"
#include "purchase/home_files.h"
#include "purchase/journal.h"
#include "purchase/settings.h"

namespace purchase {
namespace {

using dropfile::DropFileKind;

// The next blank-separated word of `rest`, taken off it.
std::string_view Word(std::string_view& rest) {
  const std::size_t end = std::min(rest.find(' '), rest.size());
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(std::min(end + 1, rest.size()));
  return word;
}

bool Digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "YYYY-MM-DD" as a day serial; 0 when it is no calendar date.
std::int32_t SerialOfIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return 0;
  const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  if (!Digits(y) || !Digits(m) || !Digits(d)) return 0;
  const std::chrono::year_month_day date{
      std::chrono::year{std::stoi(std::string(y))},
      std::chrono::month{static_cast<unsigned>(std::stoi(std::string(m)))},
      std::chrono::day{static_cast<unsigned>(std::stoi(std::string(d)))}};
  if (!date.ok()) return 0;
  const std::int32_t serial =
      DaySerial(static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                static_cast<int>(unsigned(date.day())));
  return std::max(serial, 0);
}

std::string IsoMoment(const platform::CivilTime& t) {
  return platform::IsoDateText(t) + "T" + platform::ClockText(t);
}

bool IsMoment(std::string_view text) {
  return text.size() == 19 && text[10] == 'T' && SerialOfIsoDate(text.substr(0, 10)) != 0 &&
         text[13] == ':' && text[16] == ':' && Digits(text.substr(11, 2)) &&
         Digits(text.substr(14, 2)) && Digits(text.substr(17, 2));
}

std::string ExpiryFileIn(std::string_view homeDir) { return FileIn(homeDir, kOwnExpiryFile); }

OwnExpiryFile ReadFileIn(std::string_view homeDir) {
  const std::string path = ExpiryFileIn(homeDir);
  // Only a file is a record: anything else there would hide the callers'
  // days and then refuse the write that follows a charge.
  if (!platform::FileExists(path)) {
    if (platform::DirectoryExists(path))
      throw platform::FileError{platform::kPathFileAccessError, platform::NativePath(path)};
    return {};
  }
  return ParseOwnExpiryFile(platform::ReadFile(path));
}

// The caller as the host names him; an empty name identifies nobody.
struct Who {
  int userNumber;
  std::string name;
};
Who Caller() {
  const dropfile::CallerRecord& caller = door::Caller();
  return {caller.userRecordNumber, dropfile::Trim(caller.userFullName)};
}

// The caller's line, or the end.
template <typename File>
auto Find(File& file, int userNumber, std::string_view name) {
  const std::string wanted = dropfile::TrimUpper(name);
  return std::find_if(file.entries.begin(), file.entries.end(), [&](const OwnExpiry& e) {
    return e.userNumber == userNumber && dropfile::TrimUpper(e.name) == wanted;
  });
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

}  // namespace

bool HostKeepsNoExpiry(DropFileKind kind, std::string_view expirationDate) {
  switch (kind) {
    case DropFileKind::None:        // a local test: no host, no caller of one
    case DropFileKind::SfDoorsDat:  // SFUSERS.DAT and the BBS's DOOR.SYS keep it
    case DropFileKind::PcboardSys:  // the PCBoard user record, or USERS.SYS
    case DropFileKind::UsersSys:
    case DropFileKind::UserInfoDat:  // line 25 of its DOOR.SYS form
      return false;
    case DropFileKind::DoorSys:
    {
      // ENiGMA's constant, or a line left empty (Envy).
      const std::string text = dropfile::Trim(std::string(expirationDate));
      return text.empty() || text == kConstantExpiryText;
    }
    default:  // DORINFOx.DEF, DOOR32.SYS and the others: no expiry line
      return true;
  }
}

std::string OwnExpiryLine(const OwnExpiry& e) {
  return std::to_string(e.userNumber) + " " + IsoDateText(e.expiryDay) + " " + e.changed + " " +
         e.name + "\r\n";
}

std::optional<OwnExpiry> ParseOwnExpiryLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  std::string_view rest = line;
  OwnExpiry e;
  // A user number as the drop file's reader gave it (its 16 bits may say
  // a negative one).
  const std::string_view number = Word(rest);
  const std::string_view digits = number.substr(number.rfind('-', 0) == 0 ? 1 : 0);
  if (!Digits(digits) || digits.size() > 9) return std::nullopt;
  std::from_chars(number.data(), number.data() + number.size(), e.userNumber);
  e.expiryDay = SerialOfIsoDate(Word(rest));
  if (e.expiryDay == 0) return std::nullopt;
  e.changed = std::string(Word(rest));
  if (!IsMoment(e.changed)) return std::nullopt;
  e.name = dropfile::Trim(rest);
  if (e.name.empty()) return std::nullopt;
  return e;
}

OwnExpiryFile ParseOwnExpiryFile(std::string_view text) {
  OwnExpiryFile file;
  int number = 0;
  for (const std::string& line : platform::SplitLines(text)) {
    ++number;
    if (dropfile::Trim(line).empty()) continue;
    if (auto entry = ParseOwnExpiryLine(line)) {
      file.entries.push_back(std::move(*entry));
    } else {
      file.otherLines.push_back(line);
      file.otherLineNumbers.push_back(number);
    }
  }
  return file;
}

std::string OwnExpiryFileText(const OwnExpiryFile& file) {
  std::string text;
  for (const OwnExpiry& e : file.entries) text += OwnExpiryLine(e);
  // What the door cannot read is the sysop's to mend, never dropped.
  for (const std::string& line : file.otherLines) text += line + "\r\n";
  return text;
}

const OwnExpiry* FindOwnExpiry(const OwnExpiryFile& file, int userNumber, std::string_view name) {
  const auto at = Find(file, userNumber, name);
  return at == file.entries.end() ? nullptr : &*at;
}

std::optional<std::int32_t> ReadOwnExpiry(std::string_view homeDir, int userNumber,
                                          std::string_view name) {
  const OwnExpiryFile file = ReadFileIn(homeDir);
  if (const OwnExpiry* e = FindOwnExpiry(file, userNumber, name)) return e->expiryDay;
  return std::nullopt;
}

std::int32_t KeepOwnExpiry(std::string_view homeDir, int userNumber, std::string_view name,
                           std::int32_t before, std::int32_t after,
                           const platform::CivilTime& now) {
  platform::FileLock lock(FileIn(homeDir, kOwnExpiryLockFile));
  OwnExpiryFile file = ReadFileIn(homeDir);
  auto at = Find(file, userNumber, name);
  OwnExpiry* entry = at == file.entries.end() ? nullptr : &*at;
  // The same caller on another node bought days since this call read his
  // record: both purchases count. Days are counted from today at the
  // earliest, as a purchase counts them.
  const auto today = static_cast<std::int32_t>(std::floor(DaySerialWithTime(now) + 0.5));
  const std::int32_t from = std::max(before, today);
  if (entry && entry->expiryDay != before && entry->expiryDay > from)
    after += entry->expiryDay - from;
  if (!entry) {
    file.entries.push_back({.userNumber = userNumber,
                            .name = dropfile::Trim(name),
                            .expiryDay = after,
                            .changed = {}});
    entry = &file.entries.back();
  }
  entry->expiryDay = after;
  entry->changed = IsoMoment(now);
  platform::ReplaceFile(ExpiryFileIn(homeDir), OwnExpiryFileText(file), {.ownerOnly = true, .durable = true});
  return after;
}

void TakeOwnExpiry(PurchaseRun& run) {
  const Who who = Caller();
  // Decided once: a purchase changes the DOOR.SYS text it is decided by.
  run.ownExpiry = HostKeepsNoExpiry(door::State().dropFileKind, door::Caller().expirationDate) &&
                  !who.name.empty();
  if (!run.ownExpiry) return;
  std::optional<std::int32_t> recorded;
  door::Trapped(kExpiryLocation, [&] {
    const OwnExpiryFile file = ReadFileIn(run.homeDir);
    for (int number : file.otherLineNumbers)
      door::SayOnConsole(std::string(kOwnExpiryFile) + " LINE " + std::to_string(number) +
                         " IS NO CALLER'S: LEFT AS IT IS");
    if (const OwnExpiry* e = FindOwnExpiry(file, who.userNumber, who.name)) recorded = e->expiryDay;
  });
  if (recorded) {
    run.expiryDay = *recorded;
    door::SayOnConsole("THE BBS KEEPS NO EXPIRY: " + IsoDateText(*recorded) + " FROM " +
                       std::string(kOwnExpiryFile));
  } else {
    door::SayOnConsole("THE BBS KEEPS NO EXPIRY AND " + std::string(kOwnExpiryFile) +
                       " HAS NONE FOR THIS CALLER");
  }
}

void KeepOwnExpiryAfterPurchase(PurchaseRun& run, std::int32_t before) {
  if (run.expiryDay == before || run.expiryDay <= 0 || !run.ownExpiry) return;
  const Who who = Caller();
  try {
    run.expiryDay = KeepOwnExpiry(run.homeDir, who.userNumber, who.name, before, run.expiryDay,
                                  run.purchaseTime);
  } catch (const platform::FileError& e) {
    LogFault(e);
    door::TellSysop("The caller's new expiry " + IsoDateText(run.expiryDay) + " is not in " +
              std::string(kOwnExpiryFile) + " (SYSOP.CHG has the purchase): " +
              door::PathAsNamed(e.path) + ": " + std::string(door::ErrorText(e.code)));
  }
}

}  // namespace purchase
