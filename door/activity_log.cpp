/*
 * Formats an event from the door's current time, node and caller, then appends text and line end
 * in one call.
 */
#include "door/activity_log.h"

#include "door/door.h"
#include "door/timing.h"
#include "platform/files.h"

namespace door {

std::string ActivityLine(std::string_view event) {
  std::string line = CurrentDateText() + " " + CurrentTimeText() + " Node " +
                     std::to_string(State().node) + " " + Caller().userFullName +
                     ": ";
  // Without the cast, bytes from 128 up would be negative where char is signed and turn into
  // blanks.
  for (char ch : event) line += static_cast<unsigned char>(ch) < 32 ? ' ' : ch;
  return line;
}

void LogActivity(std::string_view event, std::string_view path) {
  platform::AppendFile(path, ActivityLine(event) + "\r\n");
}

}  // namespace door
