// DOOR32.SYS taken into the caller's record and the door's state. The file
// is never handed back (BBSes that write it do not read it again), so
// nothing is kept for a writer.
#include <algorithm>
#include <cctype>
#include <limits>
#include <string>
#include <string_view>

#include "dropfile/door32.h"
#include "dropfile/getsys.h"
#include "dropfile/line_table.h"
#include "dropfile/number.h"

namespace dropfile {
namespace {

constexpr int kFirstPort = 1;
constexpr int kLastPort = 15;

std::int16_t Clamped16(std::int32_t value) {
  return static_cast<std::int16_t>(
      std::clamp<std::int32_t>(value, std::numeric_limits<std::int16_t>::min(),
                               std::numeric_limits<std::int16_t>::max()));
}

// Line 4 naming Synchronet: the socket it names is its pass-through, a
// loopback connection carrying bytes it has already taken out of telnet
// (the door's own offers reached its callers as text). Other BBSes (Mystic)
// hand over the caller's own connection, telnet and all.
bool Names(const std::string& bbsSoftware, std::string_view name) {
  std::string upper = bbsSoftware;
  for (char& ch : upper)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return upper.find(name) != std::string::npos;
}

bool RelaysThroughPassThrough(const std::string& bbsSoftware) {
  return Names(bbsSoftware, "SYNCHRONET");
}

// Line 9 is the minutes left, but WWIV (line 4 "WWIV <version>") writes
// seconds there: 60 times its minutes.
std::int32_t MinutesLeft(const Door32Info& info) {
  return Names(info.bbsName, "WWIV") ? info.minutesLeft / 60 : info.minutesLeft;
}

// Lines 1 and 2: type 1 names the serial port of device mode; types 0 and 2
// are the BBS's channel, on the socket of line 2 when it is one (the line
// backend falls back to standard input and output when it is not).
void TakeLine(const Door32Info& info, dropfile::DropFileState& door) {
  door.lineHandle = -1;
  door.linePassThrough = false;
  if (info.commType == Door32CommType::kSerial) {
    if (info.handle < kFirstPort || info.handle > kLastPort) {
      throw FormatError{5, "DOOR32.SYS line 2 (comm handle) is " +
                               std::to_string(info.handle) +
                               ": a serial line needs a port from 1 to 15"};
    }
    door.useFossil = false;
    door.comPort = info.handle;
    return;
  }
  door.useFossil = true;
  door.comPort = 1;  // not used on a channel
  if (info.commType == Door32CommType::kTelnet) {
    door.lineHandle = info.handle;
    door.linePassThrough = RelaysThroughPassThrough(info.bbsName);  // 4
  }
}

}  // namespace

// A BBS on Linux writes comm type 0 for a door whose standard input and
// output are the caller, so type 0 is a call on the channel like type 2,
// not a local one: a sysop trying the door himself runs it with LOCAL.
void ReadDoor32Sys(const std::vector<std::string>& lines,
                   dropfile::DropFileState& door, CallerRecord& caller,
                   const platform::CivilTime& now) {
  door.dropFileKind = DropFileKind::Door32Sys;
  caller.keptLines.clear();
  const Door32Read read = ReadDoor32Sys(lines);
  if (!read.ok) throw FormatError{5, read.error};
  const Door32Info& info = read.info;
  TakeLine(info, door);                                       // 1, 2
  door.baudText = NumberText(info.baudRate);                  // 3
  door.lockedBaudText = door.baudText;                        // 3
  caller.userRecordNumber = Clamped16(info.userRecord);       // 5
  caller.userFullName = info.realName;                        // 6
  caller.alias = info.alias;                                  // 7
  caller.securityLevel = info.securityLevel;                  // 8
  door.timeLimit = Clamped16(MinutesLeft(info));              // 9
  door.ansiTerminal = info.Ansi();                            // 10
  door.colourAllowed = info.Ansi();                           // 10
  door.node = Clamped16(info.node);                           // 11
  // Line 4, the BBS software's name, says only how the socket is handed
  // over: the door's bbsName is the configuration file's.
  door.localScreen = true;
  CallBeganNow(door, caller, now);
}

}  // namespace dropfile
