// DOS text files as lines. BBS programs on Linux write bare LF or a mix of
// LF and CR LF, some old ones CR alone, so reading accepts all of them, and a
// rewrite can keep whichever the file had.
#include "platform/text_lines.h"

#include <algorithm>

namespace platform {
namespace {

constexpr char kCtrlZ = 26;

// The text up to a Ctrl-Z, which ends a DOS text file.
std::string_view BeforeEndMark(std::string_view text) {
  return text.substr(0, text.find(kCtrlZ));
}

}  // namespace

// The next CR and the next LF are each found with a fast byte search and
// looked for again only once passed (find_first_of would look every byte
// up in the set).
std::vector<std::string> SplitLines(std::string_view text) {
  constexpr std::size_t npos = std::string_view::npos;
  text = BeforeEndMark(text);
  std::vector<std::string> lines;
  std::size_t at = 0;
  std::size_t cr = text.find('\r');
  std::size_t lf = text.find('\n');
  while (at < text.size()) {
    if (cr != npos && cr < at) cr = text.find('\r', at);
    if (lf != npos && lf < at) lf = text.find('\n', at);
    const std::size_t end = std::min(cr, lf);
    lines.emplace_back(text.substr(at, end == npos ? npos : end - at));
    if (end == npos) break;
    // A run of CRs and the LF after it are one line end; CRs without an LF
    // after them end one line each.
    const std::size_t crs = text.find_first_not_of('\r', end);
    const bool isLf = crs != npos && text[crs] == '\n';
    at = (isLf ? crs : end) + 1;
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines,
                      std::string_view lineEnd) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += lineEnd;
  }
  return text;
}

// One CR LF anywhere is enough to keep the DOS form.
std::string LineEndOf(std::string_view text) {
  text = BeforeEndMark(text);
  if (text.find("\r\n") != std::string_view::npos) return "\r\n";
  if (text.find('\n') != std::string_view::npos) return "\n";
  if (text.find('\r') != std::string_view::npos) return "\r";
  return "\r\n";
}

}  // namespace platform
