// The terminal console. Keys are read only when poll() says they are there,
// so the descriptors keep the blocking mode they came with.
#include "platform/linux/terminal_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/keys.h"
#include "platform/linux/fd_io.h"
#include "platform/linux/signals.h"
#include "platform/screen_render.h"

namespace platform::posix {
namespace {

// How long the rest of an escape sequence may take to follow its ESC.
constexpr int kSequenceWaitMs = 40;
// A terminal that takes no output for this many seconds loses the frame.
constexpr int kOutputPatience = 5;
constexpr std::size_t kMaxPending = 4096;

constexpr char kNormal[] = "\x1b[0m\x1b[?25h";
// The terminal's alternate screen, as full-screen programs use it: what the
// terminal showed before the door is back when it ends.
constexpr char kEnterAlternate[] = "\x1b[?1049h";
constexpr char kLeaveAlternate[] = "\x1b[?1049l";

bool TerminalSpeaksCp437() {
  const char* value = std::getenv("DOOR_CONSOLE_CP437");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

TerminalConsole::TerminalConsole(int in, int out, bool owned)
    : in_(in),
      out_(out),
      owned_(owned),
      utf8_(!TerminalSpeaksCp437()),
      inputGone_(in < 0),
      raw_(in) {}

TerminalConsole::~TerminalConsole() {
  WatchWith(nullptr);
  // Sent while still raw, so the terminal's own output settings cannot
  // change the bytes.
  Send(kNormal);
  if (shown_) {
    Send(kLeaveAlternate);
    UnregisterAlternateScreen(out_);
  }
  raw_.Restore();
  if (!owned_) return;
  if (in_ >= 0) close(in_);
  if (out_ != in_) close(out_);
}

std::unique_ptr<TerminalConsole> TerminalConsole::OpenTerminal(
    const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<TerminalConsole>(fd, fd, true);
}

// A terminal that stops taking output costs the frame, not the door: the
// next Show draws everything again.
void TerminalConsole::Send(std::string_view bytes) {
  int patience = kOutputPatience;
  if (!WriteFully(out_, bytes, [&patience] { return --patience > 0; })) {
    last_.reset();
  }
}

void TerminalConsole::Show(const VideoScreen& screen) {
  std::string frame = RenderFrame(last_, screen, {.utf8 = utf8_});
  if (!shown_) {
    frame = kEnterAlternate + frame;
    RegisterAlternateScreen(out_);  // left even if the process dies
  }
  last_ = screen;
  shown_ = true;
  Send(frame);
}

// Adds what the keyboard has sent within `timeoutMs`; false when nothing
// came. End of file or a hang-up ends the keyboard for good.
bool TerminalConsole::Fill(int timeoutMs) {
  if (inputGone_ || pending_.size() >= kMaxPending) return false;
  InputState state = PollInput(in_, timeoutMs);
  if (!state.readable) {
    if (state.hungUp) inputGone_ = true;
    return false;
  }
  char buffer[256];
  ssize_t n = read(in_, buffer, sizeof buffer);
  if (n > 0) {
    pending_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  if (n == 0 || (errno != EAGAIN && errno != EINTR)) inputGone_ = true;
  return false;
}

// A sequence that stays unfinished: a lone ESC is the Escape key, the start
// of an escape sequence is dropped, and any other byte stands for itself.
int TerminalConsole::Resolve() {
  if (pending_[0] == '\x1b') {
    bool lone = pending_.size() == 1;
    pending_.clear();
    return lone ? 27 : 0;
  }
  int code = static_cast<unsigned char>(pending_[0]);
  pending_.erase(0, 1);
  return code;
}

int TerminalConsole::ReadKey() {
  Fill(0);
  while (!pending_.empty()) {
    KeyDecode key = DecodeKey(pending_);
    int code = 0;
    if (key.status == KeyDecode::Status::kComplete) {
      pending_.erase(0, key.consumed);
      code = key.code;
    } else if (!Fill(kSequenceWaitMs)) {
      code = Resolve();
    }
    if (code != 0) return code;
  }
  if (inputGone_) WatchWith(nullptr);
  return 0;
}

void TerminalConsole::Bell() { Send("\a"); }

void TerminalConsole::Suspend() {
  Send(std::string(kNormal) + "\x1b[2J\x1b[H");
  raw_.Restore();
}

void TerminalConsole::Resume() {
  raw_.Apply();
  last_.reset();
}

void TerminalConsole::WatchWith(RealClock* clock) {
  if (clock == clock_) return;
  if (clock_ != nullptr && in_ >= 0) clock_->RemoveWatch(in_);
  clock_ = clock;
  if (clock_ != nullptr && !inputGone_ && in_ >= 0) clock_->AddWatch(in_);
}

}  // namespace platform::posix
