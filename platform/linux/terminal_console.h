// The sysop's console on a real terminal: the video screen brought in line by
// drawing only what changed since the last frame, CP437 shown as UTF-8
// unless DOOR_CONSOLE_CP437=1 says the terminal speaks CP437 itself, and the
// keyboard in raw mode decoded into the PC's key codes.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/linux/raw_mode.h"
#include "platform/linux/real_clock.h"
#include "platform/video_screen.h"

namespace platform::posix {

// The sysop's console on a real terminal.
class TerminalConsole final : public platform::Console {
 public:
  // A console on `in` and `out`; `owned` descriptors are closed at the end.
  // An `in` of -1 is a display without a keyboard. The console works on the
  // terminal's alternate screen from its first frame and leaves it at the
  // end, so the terminal shows again what it showed before.
  TerminalConsole(int in, int out, bool owned = false);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // A console on the terminal at `path` (DOOR_CONSOLE); null when it cannot
  // be opened.
  static std::unique_ptr<TerminalConsole> OpenTerminal(const std::string& path);

  void Show(const VideoScreen& screen) override;
  int ReadKey() override;
  void Bell() override;
  void Suspend() override;
  void Resume() override;

  // The clock whose wait a local key ends; null stops that.
  void WatchWith(RealClock* clock);

  // The descriptors of the keyboard and of the screen.
  int inputFd() const { return in_; }
  int outputFd() const { return out_; }

 private:
  void Send(std::string_view bytes);
  bool Fill(int timeoutMs);
  int Resolve();

  int in_;
  int out_;
  bool owned_;
  bool utf8_;
  bool inputGone_ = false;
  bool shown_ = false;
  RealClock* clock_ = nullptr;
  RawMode raw_;
  std::optional<VideoScreen> last_;
  std::string pending_;  // keyboard bytes not decoded yet
};

}  // namespace platform::posix
