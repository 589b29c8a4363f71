// Small pieces of the shared screens that the catalogue and the records use
// as well: the "Press Any Key to Continue" prompt, a sysop text file's lines,
// and one line of such a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

}  // namespace purchase
