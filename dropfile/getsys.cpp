// Readers for DOOR.SYS and the USERINFO.DAT that travels with it, and the
// choice of reader by the drop file's name. Each reader takes the file's
// lines as read and fills the caller's record and the door's line, screen
// and time fields; every line the door does not interpret is kept, so that
// the writer can hand the file back as the BBS wrote it.
#include "dropfile/getsys.h"

#include <algorithm>

#include "dropfile/line_table.h"
#include "dropfile/number.h"

namespace dropfile {
namespace {

constexpr int kDoorSysLines = 52;
constexpr int kUserInfoLines = 19;

// DOOR.SYS lines the door hands back untouched, byte for byte: a BBS reads
// some of them again after the door by its own rules (Synchronet takes line
// 23, its 26 blanks included, as the caller's flags), so none is trimmed or
// rewritten. Lines 1, 2 and 20 are kept by the port and colour rules, which
// may change them.
constexpr KeptLineSpec kDoorSysKept[] = {
    {3, KeptAs::Raw},  {14, KeptAs::Raw}, {18, KeptAs::Raw}, {23, KeptAs::Raw},
    {24, KeptAs::Raw}, {30, KeptAs::Raw}, {31, KeptAs::Raw}, {32, KeptAs::Raw},
    {33, KeptAs::Raw}, {34, KeptAs::Raw}, {35, KeptAs::Raw}, {37, KeptAs::Raw},
    {39, KeptAs::Raw}, {40, KeptAs::Raw}, {41, KeptAs::Raw}, {42, KeptAs::Raw},
    {45, KeptAs::Raw}, {46, KeptAs::Raw}, {47, KeptAs::Raw}, {48, KeptAs::Raw},
    {49, KeptAs::Raw}, {51, KeptAs::Raw}, {52, KeptAs::Raw},
};

// USERINFO.DAT lines the door hands back untouched.
constexpr KeptLineSpec kUserInfoKept[] = {
    {3, KeptAs::Text},  {4, KeptAs::Text},  {6, KeptAs::Text},
    {7, KeptAs::Text},  {9, KeptAs::Text},  {10, KeptAs::N16},
    {11, KeptAs::N16},  {12, KeptAs::Text}, {13, KeptAs::N16},
    {14, KeptAs::Text}, {16, KeptAs::Text}, {17, KeptAs::N32},
    {18, KeptAs::N32},
};

// BBS programs write the last call date with slashes or a four-digit year,
// and month and day of one digit or two; the status line wants MM-DD-YY. A
// text of another shape gives what it has.
std::string HyphenDate(const std::string& date) {
  std::string part[3];
  std::size_t count = 0;
  bool shaped = !date.empty();
  for (char c : date) {
    if (c >= '0' && c <= '9' && count < 3) {
      part[count] += c;
    } else if ((c == '/' || c == '-') && count < 2 && !part[count].empty()) {
      ++count;
    } else {
      shaped = false;
    }
  }
  shaped = shaped && count == 2 && part[0].size() <= 2 && part[1].size() <= 2 &&
           (part[2].size() == 2 || part[2].size() == 4);
  if (shaped) {
    auto two = [](const std::string& p) { return p.size() == 1 ? "0" + p : p; };
    return two(part[0]) + "-" + two(part[1]) + "-" + part[2].substr(part[2].size() - 2);
  }
  return Mid(date, 0, 2) + "-" + Mid(date, 3, 2) + "-" + Right(date, 2);
}

void ReadDoorSysDoorFields(const LineTable& in, dropfile::DropFileState& door) {
  door.baudText = in.Text(2);          // 2 connect speed
  door.node = in.N16(4);               // 4 node
  door.lockedBaudText = in.Text(5);    // 5 locked port speed
  door.localScreen = in.Flag(6);       // 6 local screen on
  door.printerToggle = in.Flag(7);     // 7 printer
  door.pageBell = in.Flag(8);          // 8 page bell
  door.callerAlarm = in.Flag(9);       // 9 caller alarm
  door.timeLimit = in.N16(19);         // 19 minutes left at door start
  door.errorCorrecting = in.Flag(38);  // 38 error-correcting connection
}

void ReadDoorSysCallerFields(const LineTable& in, CallerRecord& caller) {
  caller.userFullName = in.Text(10);              // 10
  caller.city = in.Text(11);                      // 11
  caller.homePhone = in.Text(12);                 // 12
  caller.dataPhone = in.Text(13);                 // 13
  caller.securityLevel = in.N32(15);              // 15
  caller.timesOn = in.N16(16);                    // 16
  caller.lastCallDate = HyphenDate(in.Text(17));  // 17 any form -> MM-DD-YY
  caller.pageLength = in.N16(21);                 // 21
  caller.expertMode = in.Text(22);                // 22
  caller.expirationDate = in.Text(25);            // 25
  caller.userRecordNumber = in.N16(26);           // 26
  caller.protocol = in.Text(27);                  // 27
  caller.uploads = in.N32(28);                    // 28
  caller.downloads = in.N32(29);                  // 29
  caller.alias = in.Text(36);                     // 36
  caller.lastScanDate = in.Text(43);              // 43
  caller.logonTime = in.Text(44);                 // 44
  caller.comment = in.Text(50);                   // 50
}

// Line 20 is the screen mode; graphics modes allow colour.
void ReadDoorSysScreenMode(const LineTable& in, dropfile::DropFileState& door,
                           CallerRecord& caller) {
  const std::string mode = Upper(in.Text(20));
  caller.keptLines[20] = mode;
  door.colourAllowed = mode == "GR" || mode == "RIP";
}

// Line 1 names the port ("COM2:"); a BBS marks a local call by "LOCAL" or by
// a port the door cannot drive, and both make the call local.
void ReadDoorSysPort(const LineTable& in, dropfile::DropFileState& door,
                     CallerRecord& caller) {
  std::string port = in.Text(1);
  if (Upper(port) == "LOCAL") port = "COM0:";
  caller.keptLines[1] = port;
  caller.keptLines[2] = in.Text(2);
  if (port.size() < 3)
    throw FormatError{5, "Illegal Function Call: no port in \"" + port + "\""};
  const std::int64_t number = NumberValue(std::string_view(port).substr(3));
  if (number >= 1 && number <= 15) {
    door.comPort = static_cast<int>(number);
    return;
  }
  door.comPort = 0;
  door.localMode = true;
  door.baudText = "LOCAL";
  caller.keptLines[2] = std::string("LOCAL");
}

struct EndingRule {
  std::string_view text;
  DropFileKind kind;
  bool withinLast12;  // DORINFOx.DEF: the node digit varies
};

constexpr EndingRule kEndingRules[] = {
    {"PCBOARD.SYS", DropFileKind::PcboardSys, false},
    {"USERS.SYS", DropFileKind::UsersSys, false},
    {"DOOR.SYS", DropFileKind::DoorSys, false},
    {"CALLINFO.BBS", DropFileKind::CallInfoBbs, false},
    {"DORINFO", DropFileKind::DorInfoDef, true},
    {"SFDOORS.DAT", DropFileKind::SfDoorsDat, false},
    {"USERINFO.DAT", DropFileKind::UserInfoDat, false},
    {"GTUSER.BBS", DropFileKind::GtUserBbs, false},
    {"TRIBBS.SYS", DropFileKind::TriBbsSys, false},
    {"DOOR32.SYS", DropFileKind::Door32Sys, false},
    {"CHAIN.TXT", DropFileKind::ChainTxt, false},
    {"EXITINFO.BBS", DropFileKind::ExitInfoBbs, false},
    {"BBSDEV.DRP", DropFileKind::BbsDevDrp, false},
};

bool Matches(std::string_view path, const EndingRule& rule) {
  if (rule.withinLast12) {
    return path.substr(path.size() - std::min<std::size_t>(12, path.size()))
               .find(rule.text) != std::string_view::npos;
  }
  return path.ends_with(rule.text);
}

}  // namespace

DropFileKind KindForPath(const std::string& upperPath) {
  for (const EndingRule& rule : kEndingRules) {
    if (Matches(upperPath, rule)) return rule.kind;
  }
  return DropFileKind::None;
}

std::string DoorSysBeside(const std::string& userInfoPath) {
  const std::size_t keep =
      userInfoPath.size() - std::min<std::size_t>(12, userInfoPath.size());
  return userInfoPath.substr(0, keep) + "DOOR.SYS";
}

namespace {

std::size_t LastFilledLine(const std::vector<std::string>& lines) {
  std::size_t last = lines.size();
  while (last > 0 && Trim(lines[last - 1]).empty()) --last;
  return last;
}

}  // namespace

void ReadDoorSys(const std::vector<std::string>& lines, dropfile::DropFileState& door,
                 CallerRecord& caller, const platform::CivilTime& now) {
  door.dropFileKind = DropFileKind::DoorSys;
  caller.keptLines.clear();
  caller.lastFilledLine = LastFilledLine(lines);
  const LineTable in(lines, kDoorSysLines);
  in.Keep(kDoorSysKept, caller);
  in.KeepBeyondFormat(caller);
  ReadDoorSysDoorFields(in, door);
  ReadDoorSysCallerFields(in, caller);
  ReadDoorSysScreenMode(in, door, caller);
  ReadDoorSysPort(in, door, caller);
  door.logonMinute = LogonMinuteOrNow(caller.logonTime, now);
}

bool NoLogonTime(std::string_view logonTime) {
  const std::string text = Trim(std::string(logonTime));
  return text.empty() || text == "00:00";
}

// WWIV writes the time of the call as "hh:mm:ss": its minutes are the
// first five characters', not the last two.
int LogonMinuteOrNow(std::string_view logonTime, const platform::CivilTime& now) {
  const std::string text = Trim(std::string(logonTime));
  if (NoLogonTime(text)) return now.MinuteOfDay();
  return RecentLogonMinute(text.size() == 8 && text[5] == ':' ? text.substr(0, 5) : text,
                           now.MinuteOfDay());
}

int RecentLogonMinute(std::string_view logonTime, int nowMinute) {
  constexpr int kDay = 24 * 60;
  constexpr int kHalfDay = 12 * 60;
  const int written = MinuteOfDay(logonTime);
  const auto hour = NumberValue(logonTime.substr(0, 2));
  if (hour < 1 || hour > 12) return written;
  auto before = [nowMinute](int minute) {
    return ((nowMinute - minute) % kDay + kDay) % kDay;
  };
  // 12:xx is noon's hour or midnight's; 1-11 the morning's or afternoon's.
  const int other = hour == 12 ? written - kHalfDay : written + kHalfDay;
  return before(other) < before(written) ? other : written;
}

// Runs after the DOOR.SYS beside it was read; only USERINFO.DAT goes back to
// the BBS, so only its lines are kept.
void ReadUserInfoDat(const std::vector<std::string>& lines,
                     dropfile::DropFileState& door, CallerRecord& caller) {
  door.dropFileKind = DropFileKind::UserInfoDat;
  caller.keptLines.clear();
  const LineTable in(lines, kUserInfoLines);
  in.Keep(kUserInfoKept, caller);
  in.KeepBeyondFormat(caller);
  caller.userFullName = in.Text(1);                // 1
  door.baudText = in.Text(2);                      // 2
  door.errorCorrecting = in.Flag(5);               // 5
  caller.logonTime = Trim(Mid(in.Text(6), 0, 5));  // 6 "hh:mm:ss"
  door.logonMinute = MinuteOfDay(caller.logonTime);
  door.timeLimit = in.N16(8);         // 8 minutes left
  caller.alias = in.Text(15);         // 15
  caller.lastScanDate = in.Text(19);  // 19
}

}  // namespace dropfile
