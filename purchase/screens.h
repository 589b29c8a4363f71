// The screens every purchase step shares: the heading, the start-up banner,
// paged text files and their pieces (the "Press Any Key to Continue" prompt,
// a sysop text file's lines, one line of such a file), the notice to a
// refused caller, the record reset and the farewell rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "purchase/purchase.h"

namespace purchase {

// The page prompt at row 21, column 29, waiting up to `timeout` seconds.
void PressAnyKey(int timeout);

// The lines of a sysop text file; a missing file goes to the error trap.
std::vector<std::string> ReadTextLines(std::string_view path);

// The heading, and the text starting on row 2.
void StartPage();

// One line of a sysop text file in bright white: an empty line as 80
// blanks, markup never interpreted.
void ShowSysopLine(const std::string& line, bool centre);

// Clears the screen and draws the heading bar and the credit bar.
void ShowHeading();

// The raised blue start-up panel, then a 2-second wait.
void ShowBanner();

// Lines of a sysop text file page by page under the heading: a line that
// starts with Ctrl-P (16) breaks the page with the page prompt.
void ShowPages(const std::vector<std::string>& lines, bool centre);

// A text file page by page under the heading; the closing prompt waits up to
// `finalTimeout` seconds.
void ShowPagedFile(std::string_view path, int finalTimeout);

// Shows the notice to a refused caller and ends the door.
[[noreturn]] void ShowBlockedNotice(std::string_view path);

// Empties every text of the current purchase but the review answer.
void ClearPurchase(PurchaseRun& run);

// The NOTALLOW rule: ends the door with a hang-up for callers at or below
// the configured level; returns otherwise.
void Farewell(const PurchaseRun& run);

// The caller's way out: the screen cleared (unless `clear` is false), the
// NOTALLOW rule, then DoorExit("Y").
[[noreturn]] void LeaveDoor(const PurchaseRun& run, bool clear = true);

}  // namespace purchase
