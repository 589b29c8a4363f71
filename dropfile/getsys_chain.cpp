// CHAIN.TXT, WWIV's own drop file, as Synchronet and Envy write it too: the
// 30-line form (Synchronet upper-cases lines 1 to 6) and the longer ones
// (WWIV 5 writes 37). No BBS reads it back after the door, so nothing is
// kept for a writer: what a purchase grants goes where the BBS reads it.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "dropfile/getsys.h"
#include "dropfile/line_table.h"
#include "dropfile/number.h"

namespace dropfile {
namespace {

constexpr int kChainLines = 37;
constexpr int kSecondsPerDay = 24 * 60 * 60;

std::int16_t Clamped16(std::int64_t value) {
  return static_cast<std::int16_t>(
      std::clamp<std::int64_t>(value, std::numeric_limits<std::int16_t>::min(),
                               std::numeric_limits<std::int16_t>::max()));
}

// "hh:mm" of a time of day in seconds.
std::string ClockOfSeconds(std::int64_t seconds) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                static_cast<int>(seconds / 60 % 60));
  return text;
}

// Line 15 says whether the caller is remote (WWIV's "incom", Synchronet's
// "online == ON_REMOTE"); line 20 is "KB" for a call at the keyboard; line
// 21 is the serial port. A call at the keyboard, or one on no port the door
// could drive, is a local call (unless "/FD" puts the caller on the line).
void TakeLine(const LineTable& in, dropfile::DropFileState& door) {
  const std::string speed = in.Text(20);
  door.baudText = speed;                                     // 20
  door.lockedBaudText = in.Has(31) ? in.Text(31) : speed;    // 31 (WWIV) DTE rate
  const std::int64_t port = NumberValue(in.Text(21));        // 21
  const bool atKeyboard = in.N32(15) == 0 || Upper(speed) == "KB";
  if (atKeyboard || port < 1 || port > 15) {
    door.comPort = 0;
    door.localMode = true;
    door.baudText = "LOCAL";
    if (atKeyboard) door.lockedBaudText = "LOCAL";
    return;
  }
  door.comPort = static_cast<int>(port);
}

// Line 24 is the logon time in seconds after midnight and line 25 the
// seconds on so far; a logon time of 0 is a placeholder (Envy's), so the
// time on counts from the seconds used, or from the door's start.
void TakeTime(const LineTable& in, dropfile::DropFileState& door, CallerRecord& caller,
              const platform::CivilTime& now) {
  const std::int64_t logon = NumberValue(in.Text(24));  // 24
  const std::int64_t used = NumberValue(in.Text(25));   // 25
  std::int64_t start = now.hour * 3600 + now.minute * 60 + now.second;
  if (logon > 0 && logon < kSecondsPerDay) {
    start = logon;
  } else if (used > 0) {
    start = ((start - used) % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay;
  }
  caller.logonTime = ClockOfSeconds(start);
  door.logonMinute = static_cast<int>(start / 60);
}

}  // namespace

void ReadChainTxt(const std::vector<std::string>& lines, dropfile::DropFileState& door,
                  CallerRecord& caller, const platform::CivilTime& now) {
  door.dropFileKind = DropFileKind::ChainTxt;
  caller.keptLines.clear();
  const LineTable in(lines, kChainLines);
  caller.userRecordNumber = in.N16(1);  // 1
  caller.alias = in.Text(2);            // 2
  // 3 the real name; a BBS without one (aliases only) leaves it empty.
  caller.userFullName = in.Text(3).empty() ? caller.alias : in.Text(3);
  // 4 call sign, 5 age, 6 gender, 7 credits ("gold"): not the door's.
  const std::string lastOn = in.Text(8);  // 8 MM/DD/YY
  caller.lastCallDate = Mid(lastOn, 0, 2) + "-" + Mid(lastOn, 3, 2) + "-" + Right(lastOn, 2);
  door.screenColumns = std::max<std::int16_t>(0, in.N16(9));  // 9
  door.screenRows = std::max<std::int16_t>(0, in.N16(10));    // 10
  caller.pageLength = in.N16(10);                            // 10
  caller.securityLevel = in.N32(11);                         // 11
  // 12 sysop, 13 co-sysop: not the door's.
  door.ansiTerminal = in.N32(14) != 0;  // 14 ANSI (1/0)
  door.colourAllowed = door.ansiTerminal;
  // 16 the seconds left (WWIV writes "3540.00"); the door counts minutes.
  door.timeLimit = Clamped16(NumberValue(in.Text(16)) / 60);
  TakeLine(in, door);  // 15, 20, 21, 31
  TakeTime(in, door, caller, now);  // 24, 25
  caller.uploads = in.N32(27);    // 27 files uploaded
  caller.downloads = in.N32(29);  // 29 files downloaded
  door.node = 1;  // CHAIN.TXT names no node
  door.localScreen = true;
  caller.timesOn = 1;
}

}  // namespace dropfile
