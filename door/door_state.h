// The state of the running door: configuration, line, screen flags, the
// tracked cursor, the last answer, time bookkeeping and the sysop's toggles.
// One record for the whole run, shared by the framework and the application.
#pragma once

#include <cstdint>
#include <string>

#include "dropfile/drop_file_state.h"

namespace door {

// The state of the running door: one record for the whole run (State()).
struct DoorState : dropfile::DropFileState {
  // Set by the application before DoorStart, with programTitle.
  std::string programVersion;
  int idleLimitSeconds = 0;

  std::string commandLine;  // as given, upper-cased
  std::string configPath;

  int irq = 0;
  // The caller's terminal reads UTF-8: the line translates both ways.
  bool utf8Terminal = false;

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
  int currentMinute = 0;
  int minutesInDoor = 0;
  // Something was granted (level, expiry, time) that no drop file flushed to
  // disk holds yet: the next hand-back must survive a power cut.
  bool grantsUnsaved = false;

  bool helpLineShown = false;
  bool inChat = false;

  // The last error trapped during the run (0: none), for the exit's log line.
  int lastErrorCode = 0;
  int lastErrorLocation = 0;
};

}  // namespace door
