// The sample door in local mode on a real terminal: tmux plays the sysop's
// screen and keyboard, sending the keys as xterm does, and the test reads
// back what the terminal shows. Real time and a real process, so just one
// run; skipped where tmux is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/pty_harness.h"

namespace {

const std::string kDoor = BIN_DIR "/sample-door";

// What a shell command printed, and whether it succeeded.
struct Output {
  bool ok = false;
  std::string text;
};

Output Shell(const std::string& command) {
  Output out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.text.append(buffer, n);
  out.ok = pclose(pipe) == 0;
  return out;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// One tmux server of our own (its socket in the scratch directory), with one
// 80 x 25 window running `command`; the pane stays after the command ends
// (a command that lingers keeps its output as it is).
class TmuxTerminal {
 public:
  TmuxTerminal(const std::string& dir, const std::string& command)
      : tmux_("env -u TMUX tmux -f /dev/null -S " + Quoted(dir + "/tmux.sock")) {
    started_ = Shell(tmux_ + " new-session -d -x 80 -y 25 -s door " + Quoted(command) +
                     " \\; set-option -t door remain-on-exit on")
                   .ok;
  }
  ~TmuxTerminal() { Shell(tmux_ + " kill-server"); }

  bool started() const { return started_; }

  // The rows the terminal shows, as UTF-8.
  std::vector<std::string> Rows() {
    return pty_harness::Lines(Shell(tmux_ + " capture-pane -p -t door").text);
  }
  std::string Row(int row) {
    std::vector<std::string> rows = Rows();
    return row <= static_cast<int>(rows.size()) ? rows[row - 1] : "";
  }
  std::string Screen() {
    std::string all;
    for (const std::string& row : Rows()) all += row + "\n";
    return all;
  }

  // Bytes as the terminal's keyboard sends them, in one write.
  void Press(const std::string& bytes) {
    std::string hex;
    char byte[4];
    for (unsigned char ch : bytes) {
      std::snprintf(byte, sizeof byte, " %02x", ch);
      hex += byte;
    }
    Shell(tmux_ + " send-keys -t door -H" + hex);
  }

  // Polls the screen until `done` holds or a few seconds have passed.
  bool WaitFor(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

 private:
  std::string tmux_;
  bool started_ = false;
};

// Minutes left, from columns 70-73 of the status line's second row.
int MinutesLeft(const std::string& row) {
  return row.size() >= 73 ? std::atoi(row.substr(69, 4).c_str()) : -1;
}

bool Contains(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

TEST(LocalConsoleRun, TheSysopsKeysWorkOnARealTerminal) {
  if (!Shell("tmux -V").ok) GTEST_SKIP() << "tmux is not installed";
  pty_harness::ScratchDir dir;
  for (const auto& file : std::filesystem::directory_iterator(SOURCE_DIR "/examples/bbs"))
    std::filesystem::copy(file.path(), dir.path() + "/" + file.path().filename().string());
  TmuxTerminal terminal(dir.path(), "echo before-the-door; cd " + Quoted(dir.path()) +
                                        " && env LANG=C.UTF-8 " + kDoor +
                                        " DOOR.CFG LOCAL; echo door-exit=$?; sleep 10");
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.WaitFor([&] {
    return Contains(terminal.Row(5), "Press a key (G = goodbye):");
  })) << terminal.Screen();

  // The welcome box and the ANSI screen inside it, CP437 shown as Unicode.
  EXPECT_TRUE(Contains(terminal.Row(10), "╔═") && Contains(terminal.Row(10), "╡ SAMPLE DOOR 1.0 ╞"))
      << terminal.Screen();
  EXPECT_TRUE(Contains(terminal.Row(11), "░▒▓███")) << terminal.Row(11);
  EXPECT_TRUE(Contains(terminal.Row(11), "THE EXAMPLE BBS")) << terminal.Row(11);

  int before = MinutesLeft(terminal.Row(25));
  ASSERT_GT(before, 0) << terminal.Screen();
  terminal.Press("\x1b[A");
  EXPECT_TRUE(terminal.WaitFor([&] { return MinutesLeft(terminal.Row(25)) == before + 5; }))
      << "Up gives the caller 5 minutes\n"
      << terminal.Screen();

  terminal.Press("\x1b[H");
  EXPECT_TRUE(terminal.WaitFor([&] {
    return Contains(terminal.Row(24),
                    "↑ = Add Time     ↓ = Subtract Time     → = Add Level"
                    "     ← = Subtract Level");
  })) << terminal.Screen();
  EXPECT_EQ(terminal.Row(25).substr(0, 28), "  F3=Print[N]  F4=Page[N]  F");

  terminal.Press("\x1b[19~");
  EXPECT_TRUE(terminal.WaitFor([&] { return Contains(terminal.Screen(), "door-exit=0"); }))
      << terminal.Screen();
  // The door drew on the alternate screen: the terminal shows again what it
  // showed before, and nothing of the door's screen or status line.
  EXPECT_EQ(terminal.Row(1), "before-the-door") << terminal.Screen();
  EXPECT_EQ(terminal.Row(2), "door-exit=0") << terminal.Screen();
  EXPECT_FALSE(Contains(terminal.Screen(), "SAMPLE DOOR")) << terminal.Screen();
  EXPECT_FALSE(Contains(terminal.Screen(), "HOME=Help")) << terminal.Screen();
}

// A door that fails on the sysop's terminal: the error trap's panel shows on
// the alternate screen, and its one-line report stays on the terminal once
// the door has left it, where the sysop reads it after the door is gone.
TEST(LocalConsoleRun, AFailureReportStaysOnTheTerminal) {
  if (!Shell("tmux -V").ok) GTEST_SKIP() << "tmux is not installed";
  pty_harness::ScratchDir dir;
  for (const auto& file : std::filesystem::directory_iterator(SOURCE_DIR "/examples/bbs"))
    std::filesystem::copy(file.path(), dir.path() + "/" + file.path().filename().string());
  std::filesystem::remove(dir.path() + "/DOOR.SYS");
  TmuxTerminal terminal(dir.path(), "echo before-the-door; cd " + Quoted(dir.path()) +
                                        " && env LANG=C.UTF-8 " + kDoor +
                                        " DOOR.CFG; echo door-exit=$?; sleep 10");
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.WaitFor([&] { return Contains(terminal.Screen(), "door-exit="); }))
      << terminal.Screen();
  EXPECT_EQ(terminal.Row(1), "before-the-door") << terminal.Screen();
  EXPECT_EQ(terminal.Row(2).rfind("Portcullis: ERROR #  53  in Line 30  ON ", 0), 0u)
      << terminal.Screen();
  EXPECT_TRUE(Contains(terminal.Row(2), "(File not found)")) << terminal.Screen();
  // The file it looked for ends the report, which may run on to row 3.
  const bool wrapped = terminal.Row(3) != "door-exit=3";
  EXPECT_TRUE(Contains(terminal.Row(2) + (wrapped ? terminal.Row(3) : ""), "DOOR.SYS"))
      << terminal.Screen();
  EXPECT_EQ(terminal.Row(wrapped ? 4 : 3), "door-exit=3") << terminal.Screen();
}

}  // namespace
