// Showing a sysop's text file to the caller: an ANSI screen is sent whole,
// as its author drew it; a plain file goes line by line in pages of 21 with
// the page prompt between them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace door {

// Lines per page of a plain file.
inline constexpr int kPageLines = 21;

// True when the file is an ANSI screen: some line, upper-cased, holds ESC
// followed by "[A", "[B", "[C", "[D" or "[S".
bool IsAnsiScreen(const std::vector<std::string>& lines);

// Shows the file at `path` (trimmed in the caller's variable). A missing file
// is reported to the caller. `pauseAtEnd` waits for Enter afterwards;
// `clearFirst` clears the screen first, otherwise the file starts at the top
// left over what is there.
void ShowTextFile(std::string& path, bool pauseAtEnd, bool clearFirst);
void ShowTextFile(std::string_view path, bool pauseAtEnd, bool clearFirst);

}  // namespace door
