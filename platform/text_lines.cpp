// DOS text files as lines. BBS programs on Linux write bare LF or a mix of
// LF and CR LF, so reading accepts both, and a rewrite can keep whichever
// the file had.
#include "platform/text_lines.h"

namespace platform {
namespace {

constexpr char kCtrlZ = 26;

// The text up to a Ctrl-Z, which ends a DOS text file.
std::string_view BeforeEndMark(std::string_view text) {
  return text.substr(0, text.find(kCtrlZ));
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  text = BeforeEndMark(text);
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != text.npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    text.remove_prefix(end == text.npos ? text.size() : end + 1);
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
  bool anyLf = text.find('\n') != text.npos;
  bool anyCrLf = text.find("\r\n") != text.npos;
  return anyLf && !anyCrLf ? "\n" : "\r\n";
}

}  // namespace platform
