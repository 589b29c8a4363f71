// BBSDEV.DRP, version 1: nineteen lines of UTF-8, one value a line, CR LF,
// its path in the environment variable BBSDEV_DRP. The layout is the one
// ENiGMA½'s writer and the door kits that read it use:
//   1 version ("1.0")       8 ANSI (Y/N)        15 board name
//   2 comm type             9 RIP (Y/N)         16 sysop alias
//   3 comm parameters      10 CTerm version     17 access level (a number,
//   4 user alias           11 logoff time          "sysop" or "cosysop")
//   5 user key (opaque)       (RFC 3339, UTC)   18 node
//   6 screen columns       12 encoding (IANA)   19 local display (Y/N)
//   7 screen rows          13 language
//                          14 BBS software
// No BBS reads it back after the door.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <optional>
#include <string>

#include "dropfile/getsys.h"
#include "dropfile/line_table.h"
#include "dropfile/number.h"

namespace dropfile {
namespace {

constexpr int kBbsDevLines = 19;
// A caller with no forced logoff has no limit the door need count down.
constexpr int kNoLogoffMinutes = 999;
// The access level a "sysop" or "cosysop" token stands for.
constexpr int kSysopLevel = 100;

[[noreturn]] void Unusable(const std::string& what) {
  throw FormatError{5, "BBSDEV.DRP " + what};
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

int Digits(std::string_view text, int fallback) {
  int value = 0;
  if (!AllDigits(text) ||
      std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
    return fallback;
  return value;
}

// "YYYY-MM-DDThh:mm:ss" with an optional fraction and "Z" or an offset
// "+hh:mm"/"-hh:mm": the Unix time, or nothing for any other text.
std::optional<std::int64_t> Rfc3339(std::string_view t) {
  auto num = [&t](std::size_t at, std::size_t n) {
    return at + n <= t.size() ? Digits(t.substr(at, n), -1) : -1;
  };
  if (t.size() < 20 || t[4] != '-' || t[7] != '-' || (t[10] != 'T' && t[10] != 't') ||
      t[13] != ':' || t[16] != ':')
    return std::nullopt;
  const int year = num(0, 4), month = num(5, 2), day = num(8, 2);
  const int hour = num(11, 2), minute = num(14, 2), second = num(17, 2);
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 60)
    return std::nullopt;
  std::size_t at = 19;
  if (at < t.size() && t[at] == '.') {
    ++at;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
  }
  int offset = 0;
  if (at < t.size() && (t[at] == 'Z' || t[at] == 'z') && at + 1 == t.size()) {
    offset = 0;
  } else if (at + 6 == t.size() && (t[at] == '+' || t[at] == '-') && t[at + 3] == ':') {
    const int oh = num(at + 1, 2), om = num(at + 4, 2);
    if (oh < 0 || om < 0) return std::nullopt;
    offset = (t[at] == '-' ? -1 : 1) * (oh * 3600 + om * 60);
  } else {
    return std::nullopt;
  }
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                            std::chrono::day{unsigned(day)}};
  if (!date.ok()) return std::nullopt;
  const std::int64_t days = sys_days{date}.time_since_epoch().count();
  return days * 86400 + hour * 3600 + minute * 60 + second - offset;
}

// Line 12, an IANA character-set name: UTF-8, or one CP437 stands for (its
// own names and ASCII); any other set is not one the door can send, so the
// terminal is asked as without the file.
int Utf8OfEncoding(const std::string& name) {
  const std::string upper = Upper(name);
  if (upper == "UTF-8" || upper == "UTF8") return 1;
  if (upper == "IBM437" || upper == "CP437" || upper == "437" || upper == "US-ASCII")
    return 0;
  return -1;
}

// Line 11: the minutes until the logoff time, none when it has passed; an
// empty line is no forced logoff. A text that is no time is an error: the
// door must not guess a caller's limit.
int MinutesUntil(const std::string& logoff, std::int64_t nowUnixTime) {
  if (logoff.empty()) return kNoLogoffMinutes;
  const std::optional<std::int64_t> at = Rfc3339(logoff);
  if (!at) Unusable("line 11 (logoff time) is not a time: \"" + logoff + "\"");
  const std::int64_t minutes = std::max<std::int64_t>(0, (*at - nowUnixTime) / 60);
  return static_cast<int>(std::min<std::int64_t>(minutes, std::numeric_limits<std::int16_t>::max()));
}

void CheckVersion(const LineTable& in) {
  if (!in.Text(1).starts_with("1."))
    Unusable("line 1 (version) is \"" + in.Text(1) + "\": only version 1 is known");
}

// Lines 2 and 3: the line the caller is on.
void TakeLine(const LineTable& in, dropfile::DropFileState& door) {
  const std::string type = in.Text(2);
  const std::string params = in.Text(3);
  door.lineHandle = -1;
  door.linePassThrough = false;
  door.comPort = 1;  // not used on a channel
  if (type == "local") {
    door.baudText = door.lockedBaudText = "LOCAL";
    door.localMode = true;
    door.comPort = 0;
    return;
  }
  if (type == "stdio" || type == "socket") {
    door.useFossil = true;
    door.baudText = door.lockedBaudText = Upper(type);  // no speed: its kind
    if (type == "socket") {
      const int handle = Digits(params, -1);
      if (handle < 0) Unusable("line 3 names no socket for type socket: \"" + params + "\"");
      door.lineHandle = handle;
    }
    return;
  }
  if (type == "serial") {
    const int port = Digits(params, -1);
    if (port < 1 || port > 15)
      Unusable("line 3 (serial port) is \"" + params + "\": a serial line needs a port from 1 to 15");
    door.useFossil = false;
    door.comPort = port;
    door.baudText = door.lockedBaudText = "SERIAL";
    return;
  }
  Unusable("line 2 (comm type) is \"" + type + "\": the door reads local, stdio, socket and serial");
}

}  // namespace

void TakeBbsDevDrp(const std::vector<std::string>& lines, dropfile::DropFileState& door,
                   std::int64_t nowUnixTime) {
  const LineTable in(lines, kBbsDevLines);
  CheckVersion(in);
  door.screenColumns = std::max(0, Digits(in.Text(6), 0));  // 6
  door.screenRows = std::max(0, Digits(in.Text(7), 0));     // 7
  door.timeLimit = static_cast<std::int16_t>(MinutesUntil(in.Text(11), nowUnixTime));  // 11
  door.dropFileUtf8 = Utf8OfEncoding(in.Text(12));         // 12
}

void ReadBbsDevDrp(const std::vector<std::string>& lines, dropfile::DropFileState& door,
                   CallerRecord& caller, const platform::CivilTime& now,
                   std::int64_t nowUnixTime) {
  door.dropFileKind = DropFileKind::BbsDevDrp;
  caller.keptLines.clear();
  const LineTable in(lines, kBbsDevLines);
  CheckVersion(in);  // 1
  door.baudText = door.lockedBaudText = "";
  TakeLine(in, door);  // 2, 3
  caller.alias = in.Text(4);  // 4
  caller.userFullName = caller.alias;  // the format has no real name
  // 5 the user key is opaque; a number (ENiGMA½'s user id) is the record.
  caller.userRecordNumber = static_cast<std::int16_t>(Digits(in.Text(5), 0));
  TakeBbsDevDrp(lines, door, nowUnixTime);  // 6, 7, 11, 12
  caller.pageLength = static_cast<std::int16_t>(std::min(door.screenRows, 32767));
  door.ansiTerminal = in.Text(8) == "Y";  // 8
  door.colourAllowed = door.ansiTerminal;
  const std::string level = in.Text(17);  // 17
  caller.securityLevel =
      level == "sysop" || level == "cosysop" ? kSysopLevel : Digits(level, 0);
  door.node = std::max(1, Digits(in.Text(18), 1));  // 18
  door.localScreen = true;
  CallBeganNow(door, caller, now);
}

}  // namespace dropfile
