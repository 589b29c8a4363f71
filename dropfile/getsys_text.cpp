// Readers for the text drop files of the other BBS families: CALLINFO.BBS,
// DORINFOx.DEF, SFDOORS.DAT, TRIBBS.SYS and GTUSER.BBS. Like the DOOR.SYS
// reader, each takes the file's lines and fills the caller's record and the
// door's line, screen and time fields, keeping every line the door does not
// interpret so that the writer can hand the file back as the BBS wrote it.
#include <algorithm>
#include <array>
#include <limits>

#include "dropfile/getsys.h"
#include "dropfile/line_table.h"
#include "dropfile/number.h"

namespace dropfile {
namespace {

constexpr int kCallInfoLines = 36;
constexpr int kDorInfoLines = 13;
constexpr int kSfDoorsLines = 33;
constexpr int kTriBbsLines = 18;
constexpr int kGtUserFields = 9;

constexpr KeptLineSpec kCallInfoKept[] = {
    {6, KeptAs::Text},  {7, KeptAs::Text},  {10, KeptAs::Text},
    {11, KeptAs::Text}, {12, KeptAs::Text}, {13, KeptAs::N32},
    {14, KeptAs::N32},  {15, KeptAs::N32},  {16, KeptAs::N32},
    {18, KeptAs::Text}, {24, KeptAs::Text}, {27, KeptAs::Text},
    {28, KeptAs::Text}, {29, KeptAs::Text}, {30, KeptAs::Text},
};

constexpr KeptLineSpec kDorInfoKept[] = {
    {1, KeptAs::Text},  {2, KeptAs::Text},  {3, KeptAs::Text},
    {4, KeptAs::Text},  {5, KeptAs::Text},  {6, KeptAs::Text},
    {10, KeptAs::Text}, {13, KeptAs::Text},
};

constexpr KeptLineSpec kSfDoorsKept[] = {
    {3, KeptAs::Text},  {8, KeptAs::N32},   {10, KeptAs::Text},
    {14, KeptAs::N16},  {15, KeptAs::N32},  {17, KeptAs::Text},
    {18, KeptAs::Text}, {19, KeptAs::Text}, {20, KeptAs::Text},
    {22, KeptAs::Text}, {23, KeptAs::Text}, {25, KeptAs::N32},
    {26, KeptAs::N32},  {27, KeptAs::N32},  {28, KeptAs::N32},
    {29, KeptAs::N32},  {30, KeptAs::N32},
};

// TriBBS lines go back exactly as they came, blanks and all.
constexpr KeptLineSpec kTriBbsKept[] = {
    {3, KeptAs::Raw},
    {10, KeptAs::Raw},
    {15, KeptAs::Raw},
    {17, KeptAs::Raw},
};

std::string Replaced(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

// The text before the first blank, or nothing when there is no blank.
std::string BeforeBlank(const std::string& text) {
  const std::size_t blank = text.find(' ');
  return blank == std::string::npos ? "" : text.substr(0, blank);
}

// The number in a port name after its "COM"; a name too short to hold one
// is a run-time error, as it is for DOOR.SYS.
std::int32_t PortNumber(const std::string& portName) {
  if (portName.size() < 3)
    throw FormatError{5,
                      "Illegal Function Call: no port in \"" + portName + "\""};
  return Number32(std::string_view(portName).substr(3));
}

void MakeLocal(dropfile::DropFileState& door) {
  door.comPort = 0;
  door.localMode = true;
  door.baudText = "LOCAL";
}

// Formats without a logon time of their own count from the door's start.
void LogonNow(dropfile::DropFileState& door, CallerRecord& caller,
              const platform::CivilTime& now) {
  caller.logonTime = ClockText(now);
  door.logonMinute = MinuteOfDay(caller.logonTime);
}

void ReadCallInfoFields(const LineTable& in, dropfile::DropFileState& door,
                        CallerRecord& caller) {
  caller.userFullName = in.Text(1);                 // 1
  door.baudText = in.Text(2);                       // 2 speed code
  caller.city = in.Text(3);                         // 3
  caller.securityLevel = in.N32(4);                 // 4
  door.timeLimit = in.N16(5);                       // 5
  door.colourAllowed = in.Text(6) == "COLOR";       // 6 COLOR / MONO
  caller.userRecordNumber = in.N16(8);              // 8
  caller.logonTime = Trim(Mid(in.Text(11), 0, 5));  // 11 logon time
  door.logonMinute = MinuteOfDay(caller.logonTime);
  caller.homePhone = in.Text(17);                                    // 17
  caller.lastCallDate = Replaced(Mid(in.Text(18), 0, 8), '/', '-');  // 18
  caller.expertMode = in.Text(19);                                   // 19
  caller.protocol = in.Text(20);                                     // 20
  caller.lastScanDate = in.Text(21);                                 // 21
  caller.timesOn = in.N16(22);                                       // 22
  caller.pageLength = in.N16(23);                                    // 23
  caller.uploads = in.N32(25);                                       // 25
  caller.downloads = in.N32(26);                                     // 26
}

// Lines 31 to 36 came later; a BBS that leaves them out leaves the fields
// as they were.
void ReadCallInfoOptional(const LineTable& in, dropfile::DropFileState& door,
                          CallerRecord& caller) {
  door.node = 1;
  if (!in.Text(31).empty()) door.lockedBaudText = in.Text(31);  // 31
  for (int n : {32, 33, 34, 36}) {
    if (!in.Text(n).empty()) caller.keptLines[n] = in.Text(n);
  }
  if (in.Text(33).find("MNP") != std::string::npos) {
    door.errorCorrecting = true;  // 33 error correction
  }
  if (!in.Text(35).empty()) door.node = std::max<int>(1, in.N16(35));  // 35
}

// The speed code of line 2, then the two other ways a call is local: the
// connection type of line 28 and a port the door cannot drive (line 29).
void ReadCallInfoLine(const LineTable& in, dropfile::DropFileState& door) {
  for (const SpeedCode& code : kCallInfoSpeedCodes) {
    if (door.baudText == code.code) {
      door.baudText = code.speed;
      break;
    }
  }
  if (door.baudText == "LOCAL") door.localMode = true;
  if (Upper(in.Text(28)) == "LOCAL") {
    door.baudText = "LOCAL";
    door.localMode = true;
  }
  door.comPort = PortNumber(in.Text(29));
  if (door.comPort > 15) MakeLocal(door);
}

// DORINFO1.DEF is node 1, DORINFO3.DEF node 3; a name without a digit there
// (DORINFO.DEF, DORINFOA.DEF) is node 1.
int NodeFromName(const std::string& path) {
  const std::string last12 = Right(path, 12);
  const std::int64_t node = NumberValue(Mid(last12, 7, 1));
  return node < 1 ? 1 : static_cast<int>(node);
}

// Line 15 is seconds since midnight; shown as hours:minutes without zeros.
std::string LogonFromSeconds(std::int32_t seconds) {
  return NumberText(seconds / 3600) + ":" + NumberText(seconds % 3600 / 60);
}

void ReadSfDoorsFields(const LineTable& in, dropfile::DropFileState& door,
                       CallerRecord& caller) {
  caller.userRecordNumber = in.N16(1);                    // 1
  caller.userFullName = in.Text(2);                       // 2
  caller.userFirstName = in.Text(4);                      // 4
  door.baudText = in.N32(5) != 0 ? in.Text(5) : "LOCAL";  // 5 0: local
  door.comPort = in.N32(6);                               // 6 as it came
  door.timeLimit = in.N16(7);                             // 7
  caller.bbsDirectory = in.Text(9);                       // 9
  if (Upper(in.Text(10)) == "TRUE") {                     // 10 ANSI
    door.ansiTerminal = true;
    door.colourAllowed = true;
  }
  caller.securityLevel = in.N32(11);                              // 11
  caller.uploads = in.N32(12);                                    // 12
  caller.downloads = in.N32(13);                                  // 13
  caller.logonTime = LogonFromSeconds(in.N32(15));                // 15
  if (Upper(in.Text(21)) == "TRUE") door.errorCorrecting = true;  // 21
  door.node = in.N16(24);                                         // 24
  caller.homePhone = in.Text(31);                                 // 31
  caller.city = in.Text(32);                                      // 32
}

// Line 16 in whole minutes, and the seconds beyond them when there are any.
// Minutes beyond 32 bits are kept as their text, so no value is capped.
void KeepSfDoorsLine16(const LineTable& in, CallerRecord& caller) {
  const std::int64_t seconds = NumberValue(in.Raw(16));
  const std::int64_t minutes = seconds / 60;
  if (minutes >= std::numeric_limits<std::int32_t>::min() &&
      minutes <= std::numeric_limits<std::int32_t>::max()) {
    caller.keptLines[16] = static_cast<std::int32_t>(minutes);
  } else {
    caller.keptLines[16] = NumberText(minutes);
  }
  if (seconds % 60 != 0) {
    caller.keptLines[kSfDoorsLine16SecondsKey] =
        static_cast<std::int32_t>(seconds % 60);
  }
}

void ReadTriBbsFields(const LineTable& in, dropfile::DropFileState& door,
                      CallerRecord& caller) {
  caller.userRecordNumber = in.N16(1);  // 1
  caller.userFullName = in.Raw(2);      // 2 blanks and all
  caller.userFirstName = BeforeBlank(caller.userFullName);
  caller.securityLevel = in.N32(4);                                      // 4
  caller.expertMode = in.Text(5);                                        // 5
  door.ansiTerminal = in.Flag(6);                                        // 6
  door.timeLimit = in.N16(7);                                            // 7
  caller.homePhone = in.Raw(8);                                          // 8
  caller.city = in.Raw(9);                                               // 9
  door.node = in.N16(11);                                                // 11
  door.comPort = in.N32(12);  // 12 kept whole: goes back as it came
  door.baudText = in.Raw(13) == "0" ? "LOCAL" : in.Raw(13);              // 13
  door.lockedBaudText = in.Raw(14) == "0" ? door.baudText : in.Raw(14);  // 14
  door.errorCorrecting = in.Flag(16);                                    // 16
}

// Line 18 names the sysop, who may differ from the configuration file's.
void ReadTriBbsSysop(const LineTable& in, dropfile::DropFileState& door) {
  door.sysopName = in.Text(18);
  const std::size_t blank = door.sysopName.find(' ');
  if (blank == std::string::npos) return;
  door.sysopFirstName = door.sysopName.substr(0, blank);
  door.sysopLastName = door.sysopName.substr(blank + 1);
}

// The 1-based position of the first blank at or after 1-based `from`, 0 when
// there is none (the way BASIC's INSTR counts).
std::size_t NextBlank(const std::string& line, std::size_t from) {
  if (from < 1 || from > line.size()) return 0;
  const std::size_t at = line.find(' ', from - 1);
  return at == std::string::npos ? 0 : at + 1;
}

// The nine separators of the GTUSER.BBS line. The seventh is looked for one
// character later than the others.
std::array<std::size_t, kGtUserFields + 1> GtUserSeparators(
    const std::string& line) {
  std::array<std::size_t, kGtUserFields + 1> p{};
  p[1] = NextBlank(line, 1);
  for (int k = 2; k <= kGtUserFields; ++k) {
    const std::size_t from = p[k - 1] == 0 ? 0 : p[k - 1] + (k == 7 ? 2 : 1);
    p[k] = NextBlank(line, from);
  }
  for (int k = 1; k <= kGtUserFields; ++k) {
    if (p[k] == 0)
      throw FormatError{5, "Illegal Function Call: GTUSER.BBS field " +
                               std::to_string(k + 1) + " has no end"};
  }
  return p;
}

// Field k runs from separator k-1 up to separator k, blanks trimmed.
std::array<std::string, kGtUserFields + 1> GtUserFieldTexts(
    const std::string& line) {
  const auto p = GtUserSeparators(line);
  std::array<std::string, kGtUserFields + 1> field{};
  for (int k = 2; k <= kGtUserFields; ++k) {
    field[k] = Trim(Mid(line, p[k - 1] - 1, p[k] - p[k - 1]));
  }
  return field;
}

// The security level is coded in the line's first character.
std::int32_t GtUserSecurity(const std::string& line) {
  const int n = line.empty() ? 0 : static_cast<unsigned char>(line[0]);
  if (n >= '0' && n <= '9') return 110 - n;
  if (n >= 'A' && n <= 'Z') return 117 - n;
  if (n >= 'a' && n <= 'z') return 123 - n;
  return 63;
}

// Field 5 is the speed, "locked,connect" when the port is locked.
void ReadGtUserSpeed(const std::string& speed, dropfile::DropFileState& door) {
  const std::size_t comma = speed.find(',');
  if (comma == std::string::npos) {
    door.baudText = speed;
  } else {
    const std::string locked = speed.substr(0, comma);
    const std::string connect = speed.substr(comma + 1);
    door.lockedBaudText =
        locked.substr(std::min(locked.find_first_not_of(' '), locked.size()));
    door.baudText = connect.substr(0, connect.find_last_not_of(' ') + 1);
  }
  if (speed.find("LOCAL") != std::string::npos) {
    door.baudText = "LOCAL";
    door.localMode = true;
  }
}

// The time left is the shorter of the two limits, less the minutes since
// logon (a call that began before midnight is not corrected for).
int GtUserTimeLimit(const std::string& limit1, const std::string& limit2,
                    int logonMinute, const platform::CivilTime& now) {
  const std::int64_t limit = std::min(Number32(limit1), Number32(limit2));
  const std::int64_t left = limit - (now.MinuteOfDay() - logonMinute);
  return static_cast<int>(
      std::clamp<std::int64_t>(left, std::numeric_limits<std::int16_t>::min(),
                               std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

void ReadCallInfoBbs(const std::vector<std::string>& lines,
                     dropfile::DropFileState& door, CallerRecord& caller,
                     const platform::CivilTime& /*now*/) {
  door.dropFileKind = DropFileKind::CallInfoBbs;
  caller.keptLines.clear();
  const LineTable in(lines, kCallInfoLines);
  in.Keep(kCallInfoKept, caller);
  in.KeepBeyondFormat(caller);
  ReadCallInfoFields(in, door, caller);
  ReadCallInfoLine(in, door);
  ReadCallInfoOptional(in, door, caller);
  door.localScreen = true;
}

void ReadDorInfoDef(const std::vector<std::string>& lines,
                    dropfile::DropFileState& door, CallerRecord& caller,
                    const platform::CivilTime& now) {
  door.dropFileKind = DropFileKind::DorInfoDef;
  caller.keptLines.clear();
  const LineTable in(lines, kDorInfoLines);
  in.Keep(kDorInfoKept, caller);
  in.KeepBeyondFormat(caller);
  door.baudText = BeforeBlank(in.Text(5));  // 5 "38400 BAUD,N,8,1"
  caller.userFirstName = in.Text(7);        // 7
  caller.userLastName = in.Text(8);         // 8
  caller.city = in.Text(9);                 // 9
  door.colourAllowed = in.Text(10) != "0";  // 10 0: no graphics
  caller.securityLevel = in.N32(11);        // 11
  door.timeLimit = in.N16(12);              // 12
  door.comPort = PortNumber(in.Text(4));    // 4 "COM2"
  door.localMode = door.comPort < 1 || door.comPort > 15;
  if (door.localMode) MakeLocal(door);
  caller.userFullName = caller.userFirstName + " " + caller.userLastName;
  door.node = NodeFromName(door.dropFilePath);
  door.localScreen = true;
  door.lockedBaudText = door.baudText;
  CallBeganNow(door, caller, now);
}

// The logon minute stays the door's start: line 15 gives only the text.
void ReadSfDoorsDat(const std::vector<std::string>& lines,
                    dropfile::DropFileState& door, CallerRecord& caller,
                    const platform::CivilTime& now) {
  door.dropFileKind = DropFileKind::SfDoorsDat;
  door.localScreen = true;
  caller.lastCallDate = ShortDateText(now);
  LogonNow(door, caller, now);
  caller.timesOn = 1;
  caller.keptLines.clear();
  const LineTable in(lines, kSfDoorsLines);
  in.Keep(kSfDoorsKept, caller);
  KeepSfDoorsLine16(in, caller);
  if (!in.Text(33).empty()) caller.keptLines[33] = in.Text(33);  // 33
  in.KeepBeyondFormat(caller);
  ReadSfDoorsFields(in, door, caller);
}

void ReadTriBbsSys(const std::vector<std::string>& lines, dropfile::DropFileState& door,
                   CallerRecord& caller, const platform::CivilTime& now) {
  door.dropFileKind = DropFileKind::TriBbsSys;
  caller.keptLines.clear();
  const LineTable in(lines, kTriBbsLines);
  in.Keep(kTriBbsKept, caller);
  in.KeepBeyondFormat(caller);
  ReadTriBbsFields(in, door, caller);
  ReadTriBbsSysop(in, door);
  door.localScreen = true;
  CallBeganNow(door, caller, now);
}

void ReadGtUserBbs(const std::vector<std::string>& lines, dropfile::DropFileState& door,
                   CallerRecord& caller, const platform::CivilTime& now) {
  door.dropFileKind = DropFileKind::GtUserBbs;
  caller.keptLines.clear();
  const std::string line = LineTable(lines, 1).Text(1);
  caller.securityLevel = GtUserSecurity(line);
  const auto field = GtUserFieldTexts(line);
  caller.userFirstName = field[2];
  caller.userLastName = Replaced(field[3], ';', ' ');
  caller.userFullName = caller.userFirstName + " " + caller.userLastName;
  ReadGtUserSpeed(field[5], door);
  if (field[6] == "ANSI") door.colourAllowed = true;
  caller.lastCallDate = field[7];
  caller.logonTime = Right(line, 5);
  door.logonMinute = MinuteOfDay(caller.logonTime);
  door.timeLimit = GtUserTimeLimit(field[8], field[9], door.logonMinute, now);
  door.localScreen = true;
}

}  // namespace dropfile
