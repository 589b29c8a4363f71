// The state of the running door: configuration, line, screen flags, the
// tracked cursor, the last answer, time bookkeeping and the sysop's toggles.
// One record for the whole run, shared by the framework and the application.
#pragma once

#include <cstdint>
#include <string>

#include "dropfile/caller_record.h"

namespace door {

struct DoorState {
  // Set by the application before DoorStart.
  std::string programTitle;
  std::string programVersion;
  int idleLimitSeconds = 0;

  std::string commandLine;  // as given, upper-cased
  std::string configPath;
  std::string dropFilePath;
  dropfile::DropFileKind dropFileKind = dropfile::DropFileKind::None;
  std::string bbsName;
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string sysopName;

  bool localMode = false;
  bool localScreen = false;
  int comPort = 0;
  int irq = 0;
  bool useFossil = false;
  // The socket a BBS named as the caller's line in DOOR32.SYS; -1: the
  // caller is on standard input and output (or on the device of comPort).
  int lineHandle = -1;
  // That socket is the BBS's own pass-through, telnet already taken out of
  // it (DOOR32.SYS names a BBS that relays its callers so).
  bool linePassThrough = false;
  std::string baudText;
  std::string lockedBaudText;
  bool ansiTerminal = false;
  // The caller's terminal reads UTF-8: the line translates both ways.
  bool utf8Terminal = false;
  // The caller's character set as the drop file names it (BBSDEV.DRP): 1
  // UTF-8, 0 CP437, -1 not named (the terminal is asked).
  int dropFileUtf8 = -1;
  // The caller's screen as the drop file gives it (BBSDEV.DRP, CHAIN.TXT),
  // in columns and rows; 0 when it gives none. CallerScreenSize() is the
  // framework's answer.
  int screenColumns = 0;
  int screenRows = 0;
  bool colourAllowed = false;

  // The caller's cursor: row 1-23, column 1-80.
  int row = 1;
  int col = 1;
  std::string answer;
  // The last InputField ended by its time-out (the answer then reads "-1").
  bool answerTimedOut = false;
  bool skipNextNewline = false;
  bool suppressMarkup = false;
  int lastKeyCode = 0;

  // Seconds of day of the last accepted key, and the same moment on the
  // monotonic clock (milliseconds), which keeps idle time right at midnight.
  std::int32_t lastActivity = 0;
  std::int64_t lastActivityMs = 0;

  int doorStartMinute = 0;
  // The moment the door's first minute began, on the monotonic clock: the
  // time in the door counts from it, so a wall clock set back or forward
  // (a DST change, a sysop's correction) ends no call and gives no time.
  std::int64_t doorStartMinuteMs = 0;
  int logonMinute = 0;
  int currentMinute = 0;
  int minutesInDoor = 0;
  int timeOnMinutes = 0;
  int minutesLeft = 0;
  int timeLimit = 0;
  int sysopTimeAdjust = 0;
  int purchaseTimeAdjust = 0;
  // What the call's purchases granted that the caller's record alone cannot
  // tell from what the BBS gave, for a BBS that takes grants back in a file
  // of its own: whether a purchase raised securityLevel, and the expiry a
  // purchase set (a day serial number; 0 while none has moved it). The
  // minutes granted are those purchaseTimeAdjust takes off (it counts them
  // negative).
  bool levelGranted = false;
  std::int32_t expiryGranted = 0;
  // Something was granted (level, expiry, time) that no drop file flushed to
  // disk holds yet: the next hand-back must survive a power cut.
  bool grantsUnsaved = false;
  bool hangUpOnExit = false;
  int node = 0;
  // Synchronet started the door (SBBSNODE names its node directory): the
  // grants go back in the forms it reads after the door.
  bool synchronetHost = false;

  bool printerToggle = false;
  bool pageBell = false;
  bool callerAlarm = false;
  bool errorCorrecting = false;
  bool helpLineShown = false;
  bool inChat = false;

  // The last error trapped during the run (0: none), for the exit's log line.
  int lastErrorCode = 0;
  int lastErrorLocation = 0;
};

// The caller's screen: what the drop file gave, each size it did not give
// taken as the framework's 80 columns and 24 rows.
struct ScreenSize {
  int columns = 80;
  int rows = 24;
};
inline ScreenSize CallerScreenSize(const DoorState& state) {
  ScreenSize size;
  if (state.screenColumns > 0) size.columns = state.screenColumns;
  if (state.screenRows > 0) size.rows = state.screenRows;
  return size;
}

}  // namespace door
