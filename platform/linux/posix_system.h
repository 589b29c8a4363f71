// The real machine behind platform::System: one clock, one process runner,
// the two line backends and the consoles, each made once and handed out
// again when asked for again. The program entry makes one of these.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/linux/channel_line.h"
#include "platform/linux/device_line.h"
#include "platform/linux/node_lock.h"
#include "platform/linux/process_runner.h"
#include "platform/linux/real_clock.h"
#include "platform/linux/terminal_console.h"
#include "platform/system.h"

namespace platform::posix {

// An environment variable; empty when unset.
std::string GetEnvValue(std::string_view name);

// The real machine: what a door's program entry hands RunDoor.
class PosixSystem final : public platform::System {
 public:
  PosixSystem();
  ~PosixSystem() override;

  Clock& clock() override { return clock_; }
  ProcessRunner& runner() override { return runner_; }
  NodeLock& nodeLock() override { return nodeLock_; }
  Line& line(bool channel) override;
  Console& console(ConsoleRole role, bool channel) override;
  std::string GetEnv(std::string_view name) override;
  void ReportFailure(std::string_view line, bool channel) override;

 private:
  enum class Choice { kStdio, kNamed, kHeadless, kStdoutNamedKeys };

  // A local call in channel mode: the screen on standard output, the keys
  // (and the sysop's shell) only on DOOR_CONSOLE, if there is one. Standard
  // input may be anyone, and is never read.
  class LocalChannelConsole final : public Console {
   public:
    LocalChannelConsole(TerminalConsole& display, TerminalConsole* keys)
        : display_(display), keys_(keys) {}
    void Show(const VideoScreen& screen) override { display_.Show(screen); }
    int ReadKey() override { return keys_ != nullptr ? keys_->ReadKey() : 0; }
    void Bell() override { display_.Bell(); }
    void Suspend() override;
    void Resume() override;

   private:
    TerminalConsole& display_;
    TerminalConsole* keys_;
  };

  Choice Choose(ConsoleRole role, bool channel) const;
  Console& Take(Choice choice);
  TerminalConsole* Terminal(Choice choice);
  // Makes `keys` the keyboard that wakes the clock and the terminal of the
  // sysop's shell; null: none.
  void MakeActive(TerminalConsole* keys);
  // Sets where a program's standard error goes, for channel mode or not.
  void DirectProgramErrors(bool channel);

  RealClock clock_;
  PosixProcessRunner runner_;
  PosixNodeLock nodeLock_{&clock_};
  std::unique_ptr<DeviceLine> deviceLine_;
  std::unique_ptr<ChannelLine> channelLine_;
  std::unique_ptr<TerminalConsole> stdioConsole_;
  std::unique_ptr<TerminalConsole> namedConsole_;  // DOOR_CONSOLE
  std::unique_ptr<TerminalConsole> stdoutDisplay_;  // no keys
  std::unique_ptr<LocalChannelConsole> localChannel_;
  bool namedTried_ = false;
  HeadlessConsole headless_;
  std::string heldReports_;  // for a terminal on standard error, at the end
};

}  // namespace platform::posix
