// The door's own log of what its callers did: a line per event, with the
// date, the time, the node and the caller, appended to a file in the door's
// directory. Many nodes may write the same log at once; each line goes in
// whole, never mixed with another node's.
#pragma once

#include <string>
#include <string_view>

namespace door {

// The log's usual file, in the current directory (the door's own).
inline constexpr std::string_view kActivityLogName = "ACTIVITY.LOG";

// The line LogActivity writes for `event`, without its line end:
// "MM-DD-YYYY hh:mm:ss Node 1 JOHN Q PUBLIC: event". The event's control
// characters (a line break in it) become blanks, so an event is one line.
std::string ActivityLine(std::string_view event);

// Appends the event's line, ended by CR LF, to the log at `path` (created
// when missing). A failure to write is thrown as platform::FileError, for
// the error trap.
void LogActivity(std::string_view event, std::string_view path = kActivityLogName);

}  // namespace door
