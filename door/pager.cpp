// The file is read a piece at a time, as the framework's file display does,
// so a file of any size costs a piece's memory. Lines go to both screens as
// text that scrolls, so a page may be longer than the rows the door can
// place text on.
#include "door/pager.h"

#include <algorithm>
#include <string>

#include "door/caller_key.h"
#include "door/display.h"
#include "door/door.h"
#include "door/file_display.h"
#include "door/markup.h"
#include "door/screen_size.h"
#include "dropfile/number.h"
#include "platform/files.h"

namespace door {
namespace {

constexpr std::size_t kPiece = 16 * 1024;
constexpr char kCtrlZ = 26;
constexpr std::string_view kMore = "-- More -- (Enter: next page, Q: quit)";

// The lines of a file, one at a time, CR LF or LF ended, up to a Ctrl-Z.
class LineSource {
 public:
  explicit LineSource(const std::string& path) : file_(path) {}
  bool Next(std::string& line) {
    for (;;) {
      std::size_t end = buffer_.find('\n', at_);
      if (end != std::string::npos) {
        line = buffer_.substr(at_, end - at_);
        at_ = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }
      if (atEnd_) {
        if (at_ >= buffer_.size()) return false;
        line = buffer_.substr(at_);
        at_ = buffer_.size();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }
      buffer_.erase(0, at_);
      at_ = 0;
      std::string piece = file_.Read(kPiece);
      atEnd_ = piece.size() < kPiece;
      if (std::size_t z = piece.find(kCtrlZ); z != std::string::npos) {
        piece.resize(z);
        atEnd_ = true;
      }
      buffer_ += piece;
    }
  }

 private:
  platform::FileReader file_;
  std::string buffer_;
  std::size_t at_ = 0;
  bool atEnd_ = false;
};

// One line of text to both screens, ending with a line break that scrolls.
void ShowLine(const std::string& text, int fg) {
  Door& d = Current();
  DoorState& s = d.state;
  if (s.localScreen) {
    LocalConsole::Hold hold(d.console);
    d.console.SetColour(fg, 0);
    d.console.Write(text + "\r\n");
    d.console.SetColour(15, 0);
  }
  if (!s.localMode) {
    std::string line = text;
    if (s.ansiTerminal)
      line = AttributeSequence(fg, 0, false, s.colourAllowed) + line + "\x1b[0m";
    SendToCaller(line + "\r\n");
  }
  s.row = std::min(s.row + 1, kCallerRows);
  s.col = 1;
}

// The prompt between pages, taken away again; true when the caller goes on.
bool More() {
  Door& d = Current();
  DoorState& s = d.state;
  if (s.localScreen) d.console.Write(std::string(kMore));
  if (!s.localMode) SendToCaller(kMore);
  int code = ReadCallerKey(0);
  std::string wipe = "\r" + std::string(kMore.size(), ' ') + "\r";
  if (s.localScreen) d.console.Write(wipe);
  if (!s.localMode) SendToCaller(wipe);
  s.col = 1;
  char letter = KeyLetter(code);
  return !(code == kKeyEscape || letter == 'Q' || letter == 'N');
}

// Whether the file at `path` is there; a missing one is reported to the
// caller by the framework's file display.
bool Present(std::string_view path) {
  if (platform::FileExists(path)) return true;
  ShowTextFile(path, false, false);
  return false;
}

// Whether the file is an ANSI screen, by the framework's rule, looked at a
// line at a time.
bool IsAnsiFile(const std::string& native) {
  LineSource lines(native);
  std::vector<std::string> one(1);
  while (lines.Next(one[0]))
    if (IsAnsiScreen(one)) return true;
  return false;
}

}  // namespace

int PageLinesFor(int rows) { return std::max(rows - 1, 1); }

bool PageFile(std::string_view path, const Pager& pager) {
  std::string trimmed = dropfile::Trim(std::string(path));
  if (!Present(trimmed)) return true;
  std::string native = platform::NativePath(trimmed);
  if (IsAnsiFile(native)) {
    ShowTextFile(trimmed, false, pager.clearFirst);
    return true;
  }
  const int rows = pager.rows > 0 ? pager.rows : CallerScreenSize().rows;
  const int perPage = PageLinesFor(rows);
  if (pager.clearFirst) ClearScreen(0);
  LineSource lines(native);
  std::string line;
  int shown = 0;
  while (lines.Next(line)) {
    if (shown > 0 && shown % perPage == 0 && !More()) return false;
    ShowLine(line, pager.fg);
    ++shown;
  }
  return true;
}

bool ShowFileUntilKey(std::string_view path, int fg) {
  std::string trimmed = dropfile::Trim(std::string(path));
  if (!Present(trimmed)) return true;
  LineSource lines(platform::NativePath(trimmed));
  std::string line;
  while (lines.Next(line)) {
    ShowLine(line, fg);
    if (CallerKeyWaiting()) {
      ReadCallerKey(0);
      return false;
    }
  }
  return true;
}

}  // namespace door
