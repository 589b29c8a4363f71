// DOS text as lines: split at LF with the CRs before it dropped, or at a lone
// CR, ended early by Ctrl-Z; joined with CR LF, or with the line end the file
// came with. The one rule for every text file the door reads: the
// configuration, the drop files, the sysop's screens and lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The lines of a text. A line ends at LF, or at a CR that no LF follows (a
// file of CR-only lines); the CRs before an LF are dropped, so a stray CR
// (CR CR LF) is part of no line. A Ctrl-Z ends the text. A last line without
// its end counts; a final line end does not start another line.
std::vector<std::string> SplitLines(std::string_view text);

// Each line followed by `lineEnd`.
std::string JoinLines(const std::vector<std::string>& lines,
                      std::string_view lineEnd = "\r\n");

// The line end to write the text back with: CR LF when it has one, else LF
// when it has one, else CR when it has one; CR LF for no line ends.
std::string LineEndOf(std::string_view text);

}  // namespace platform
