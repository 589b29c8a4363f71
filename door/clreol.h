// Clearing the rest of one line on both screens, in a chosen background: the
// prompts on the bottom row use it to wipe what was there before they draw.
#pragma once

namespace door {

// Clears from (row, col) to the end of that line in background `bg`. Does
// nothing unless row is 1-23 and col is 1-80. When the caller's screen is
// cleared too (ANSI), the position becomes the tracked cursor.
void ClrEol(int row, int col, int bg);

}  // namespace door
