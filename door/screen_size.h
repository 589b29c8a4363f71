// The caller's screen size, for a door that draws past 80 x 25 or pages by
// the caller's own length: what the drop file says, else what the terminal
// answers, else 80 x 24.
#pragma once

#include "door/door_state.h"
#include "dropfile/caller_record.h"

namespace door {

// A screen's rows and columns; 0 where it is not known.
struct ScreenSize {
  int rows = 0;  // lines of the screen
  int cols = 0;  // characters a line
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// The size of a terminal nobody asked: 80 columns, 24 rows.
inline constexpr ScreenSize kDefaultScreenSize{24, 80};

// What the drop file says of the caller's screen: its columns and rows where
// it names them (BBSDEV.DRP, CHAIN.TXT, EXITINFO.BBS), else the rows of the
// caller's page length; 0 for each it does not give.
ScreenSize ScreenSizeInRecord(const DoorState& state, const dropfile::CallerRecord& caller);

// Asks the caller's terminal: the cursor is sent to row 999, column 999,
// which a terminal stops at its last row and column, and the position asked
// for (ESC [6n). The tracked cursor is put back afterwards. {0, 0} when the
// terminal did not answer within 2 seconds, or the call is local. Keys the
// caller typed meanwhile are kept for the next read.
ScreenSize AskScreenSize();

// The caller's screen: each of rows and columns from the record where it
// says, else from the terminal's answer (an ANSI terminal only, asked at
// most once a call to this), else 80 x 24.
ScreenSize CallerScreenSize();

}  // namespace door
