// Fakes of the machine for whole calls in virtual time: a clock whose wait
// jumps to the next scripted event, a line that plays the caller's keys and
// rebuilds the caller's screen from the bytes sent, a console that plays the
// sysop's keys and keeps the last frame shown, and a process runner that
// records what ran.
#pragma once

#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/ansi_device.h"
#include "platform/system.h"
#include "platform/video_screen.h"
#include "testing/caller_terminal.h"

namespace testing_fakes {

using platform::Millis;
// A moment that never comes: no event scripted.
inline constexpr Millis kNever = std::numeric_limits<Millis>::max();

// The clock of a call in virtual time: its wait jumps to the next event.
class FakeClock final : public platform::Clock {
 public:
  explicit FakeClock(platform::CivilTime start = {2026, 12, 22, 14, 0, 0, 0});

  Millis Now() override { return now_; }
  platform::CivilTime Local() override;
  void Wait(Millis timeout) override;
  bool StopRequested() override { return now_ >= stopAt; }

  // The wall-clock time at the start of the call.
  void SetStart(platform::CivilTime start) { start_ = start; }

  // Moves time on (never back).
  void Advance(Millis ms) { now_ += ms; }

  // The wall clock (Local) is set by `delta` (back when negative) at `at`
  // milliseconds into the call, as a DST change or a sysop's correction
  // would; the monotonic Now runs on unchanged.
  void SetWallClockAt(Millis at, Millis delta) { wallChanges_.emplace_back(kStart + at, delta); }
  Millis Elapsed() const { return now_ - kStart; }
  Millis At(Millis offset) const { return kStart + offset; }

  // The time of the next scripted event; set by the system that owns it.
  std::function<Millis()> nextEvent;
  Millis stopAt = kNever;  // SIGHUP/SIGTERM from the BBS
  int waits = 0;           // how often the door slept

  static constexpr Millis kStart = 1'000'000;

 private:
  platform::CivilTime start_;
  Millis now_ = kStart;
  std::vector<std::pair<Millis, Millis>> wallChanges_;  // (when, delta)
  int idleWaits_ = 0;
};

// The caller's line of a call in virtual time: it plays the caller's keys and
// draws what the door sends on the caller's screen.
class FakeLine final : public platform::Line {
 public:
  explicit FakeLine(FakeClock& clock);

  int Open(const platform::LineOptions& options) override;
  void Close() override;
  std::size_t Read(std::span<std::uint8_t> buffer) override;
  void DiscardInput() override;
  bool Write(std::string_view bytes) override;
  bool Carrier() override;
  bool EndCall() override;
  void SetDtr(bool raised) override;
  std::string DeviceName() const override { return deviceName; }
  void Lend() override { events.push_back("lend"); }
  void Reclaim() override { events.push_back("reclaim"); }

  // The caller's side.
  // Bytes from the caller at `at` milliseconds into the call.
  void Type(Millis at, std::string bytes);
  Millis NextEvent() const;

  Millis dropAt = kNever;          // carrier drops here
  // The line closes here without a signal: the first read after it finds
  // end of file, and only then is the carrier gone.
  Millis closesAt = kNever;
  bool vanishesOnDrop = false;     // once the carrier is gone, Open fails
  bool callEnds = true;            // EndCall ends the call (a socket)
  bool answersCursorRequest = true;  // an ANSI terminal answers ESC [6n
  int openStatus = platform::kChannelReady;
  std::string sent;                // every byte the door sent
  std::vector<std::string> events; // "open", "close", "dtr 0", "dtr 1",
                                   // "lend", "reclaim"
  std::string deviceName;          // a modem's tty device; empty: a channel
  platform::LineOptions lastOptions;
  platform::VideoScreen callerScreen;
  // The caller's terminal that draws callerScreen; CP437 unless a test makes
  // it read UTF-8 (callerTerminal.utf8).
  CallerTerminal callerTerminal{callerScreen};
  int writes = 0;  // how many writes brought the bytes sent

 private:
  FakeClock& clock_;
  std::deque<std::pair<Millis, std::string>> incoming_;
  bool hungUp_ = false;
  bool endOfFile_ = false;
  bool open_ = false;
};

// The sysop's console of a call in virtual time: it plays the sysop's keys and
// keeps the last frame shown.
class FakeConsole final : public platform::Console {
 public:
  explicit FakeConsole(FakeClock& clock) : clock_(clock) {}

  void Show(const platform::VideoScreen& screen) override {
    shown = screen;
    ++shows;
    if (onShow) onShow(screen);
  }
  int ReadKey() override;
  void Bell() override { ++bells; }
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }

  // A key at `at` milliseconds into the call.
  void Press(Millis at, int key);
  Millis NextEvent() const;

  platform::VideoScreen shown;
  int shows = 0;
  // Sees every frame as it is shown (what the sysop saw mid-call).
  std::function<void(const platform::VideoScreen&)> onShow;
  int bells = 0;
  int suspends = 0;
  int resumes = 0;

 private:
  FakeClock& clock_;
  std::deque<std::pair<Millis, int>> keys_;
};

// A process runner that records what ran, does what `during` says and
// returns `result`.
class FakeRunner final : public platform::ProcessRunner {
 public:
  int Run(const platform::Command& command) override {
    ran.push_back(command);
    if (during) during(command);
    return result;
  }
  // Run plays any command it is given; Finds looks on the disk as the real
  // runner does, the search path the fake system's PATH.
  bool Finds(const platform::Command& command) override;
  std::vector<platform::Command> ran;
  int result = 0;
  const std::map<std::string, std::string, std::less<>>* env = nullptr;
  // What the program does while it runs (writes files, hangs up the line).
  std::function<void(const platform::Command&)> during;
};

// Another node holds the lock until `freeAt` (virtual time); the door's
// wait for it jumps there.
class FakeNodeLock final : public platform::NodeLock {
 public:
  explicit FakeNodeLock(FakeClock& clock) : clock_(clock) {}
  bool Take(const std::string& path) override;
  bool Held() override;
  void Release() override;
  std::string ReadNote() override { return note; }
  void WriteNote(const std::string& text) override { note = text; }
  // When the lock it waits for comes free (kNever: it waits for none).
  Millis NextEvent() const { return waiting_ ? freeAt : kNever; }

  std::string note;                 // the lock file's content

  Millis freeAt = 0;                // absolute time on the fake clock
  std::vector<std::string> events;  // "take PATH", "wait", "held", "release"

 private:
  FakeClock& clock_;
  bool waiting_ = false;
  bool held_ = false;
};

// The machine of a call in virtual time: the fakes, the environment, the DOS
// version.
class ScriptedSystem final : public platform::System {
 public:
  ScriptedSystem();

  platform::Clock& clock() override { return clock_; }
  platform::ProcessRunner& runner() override { return runner_; }
  platform::NodeLock& nodeLock() override { return lock_; }
  platform::Line& line(bool channel) override;
  platform::Console& console(platform::ConsoleRole role, bool channel) override;
  std::string GetEnv(std::string_view name) override;
  int DosMajorVersion() override { return dosVersion; }
  void ReportFailure(std::string_view line, bool /*channel*/) override {
    reports.emplace_back(line);
  }

  // The fakes themselves, for the script and for looking at them afterwards.
  FakeClock& fakeClock() { return clock_; }
  FakeLine& fakeLine() { return line_; }
  FakeConsole& fakeConsole() { return console_; }
  FakeRunner& fakeRunner() { return runner_; }
  FakeNodeLock& fakeLock() { return lock_; }

  std::map<std::string, std::string, std::less<>> env;
  int dosVersion = 5;
  std::vector<platform::ConsoleRole> consoleRoles;
  std::vector<bool> lineChannels;
  std::vector<std::string> reports;  // what went to the BBS's log

 private:
  FakeClock clock_;
  FakeLine line_;
  FakeConsole console_;
  FakeRunner runner_;
  FakeNodeLock lock_;
};

}  // namespace testing_fakes
