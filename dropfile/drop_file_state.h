// What the drop-file readers and writers take from and give to the running
// door: the BBS, the caller's line and terminal, his time and the grants of
// the call. The door's state (door/door_state.h) is built on it, so the
// readers fill it without knowing the rest of the door.
#pragma once

#include <cstdint>
#include <string>

#include "dropfile/caller_record.h"

namespace dropfile {

// The part of the door's state the drop files describe.
struct DropFileState {
  // The door's title, set by the application before DoorStart.
  std::string programTitle;
  std::string dropFilePath;
  dropfile::DropFileKind dropFileKind = dropfile::DropFileKind::None;
  std::string bbsName;
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string sysopName;
  bool localMode = false;
  bool localScreen = false;
  int comPort = 0;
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
  // The caller's character set as the drop file names it (BBSDEV.DRP): 1
  // UTF-8, 0 CP437, -1 not named (the terminal is asked).
  int dropFileUtf8 = -1;
  // The caller's screen as the drop file gives it (BBSDEV.DRP, CHAIN.TXT),
  // in columns and rows; 0 when it gives none. door::CallerScreenSize()
  // (door/screen_size.h) is the framework's answer.
  int screenColumns = 0;
  int screenRows = 0;
  bool colourAllowed = false;
  int logonMinute = 0;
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
  bool hangUpOnExit = false;
  int node = 0;
  // Synchronet started the door (SBBSNODE names its node directory): the
  // grants go back in the forms it reads after the door.
  bool synchronetHost = false;
  bool printerToggle = false;
  bool pageBell = false;
  bool callerAlarm = false;
  bool errorCorrecting = false;
};

}  // namespace dropfile
