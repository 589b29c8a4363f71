// DOS text as lines: split at LF with a CR before it dropped, ended early by
// Ctrl-Z; joined with CR LF, or with the bare LF a Linux BBS wrote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The lines of a text. A last line without its end counts; a final line end
// does not start another line.
std::vector<std::string> SplitLines(std::string_view text);

// Each line followed by `lineEnd`.
std::string JoinLines(const std::vector<std::string>& lines,
                      std::string_view lineEnd = "\r\n");

// "\n" when every line end of `text` is a bare LF, otherwise "\r\n" (also for
// a text without line ends).
std::string LineEndOf(std::string_view text);

}  // namespace platform
