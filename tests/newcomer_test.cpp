// A newcomer's first run: `make demo` ended with a goodbye, and the set-up
// check run without root, with and without what it looks for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/pty_harness.h"

namespace {

using pty_harness::PtyDoor;
using pty_harness::ScratchDir;

// The demo as `make demo` runs it once the build is done, on a terminal.
std::unique_ptr<PtyDoor> StartDemo() {
  auto make = std::make_unique<PtyDoor>(
      std::vector<std::string>{"/usr/bin/make", "-s", "--no-print-directory", "-C", SOURCE_DIR,
                               "BUILD=" BIN_DIR "/..", "demo-run", "DEMO_BBS=examples/bbs",
                               "DEMO_COMMAND=../bin/sample-door DOOR.CFG"},
      SOURCE_DIR);
  EXPECT_TRUE(make->WaitFor("goodbye):")) << make->output();
  return make;
}

// The door's goodbye with hang-up (62 here) is one of its good ends.
TEST(MakeDemo, EndedWithGoodbyeOrAnyKeyIsNotAFailure) {
  for (const char* key : {"g", "x"}) {
    auto make = StartDemo();
    make->Type(key);
    EXPECT_EQ(make->WaitExit(), 0) << key << "\n" << make->output();
    EXPECT_EQ(make->output().find("Error"), std::string::npos) << make->output();
  }
}

// Run with its input from /dev/null or a file and its output a pipe, the
// demo has no sysop at a keyboard: it says it needs a terminal and stops
// (`timeout` only keeps a broken demo from holding the suite for ever).
TEST(MakeDemo, WithoutATerminalSaysItNeedsOneAndStops) {
  for (const char* input : {"/dev/null", SOURCE_DIR "/Makefile"}) {
    const std::string command = std::string("/usr/bin/env -u DOOR_CONSOLE /usr/bin/timeout 120 ") +
                                "/usr/bin/make -s --no-print-directory -C " SOURCE_DIR
                                " BUILD=" BIN_DIR "/.. demo-run < " + input + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << input;
    EXPECT_NE(WEXITSTATUS(status), 0) << input << "\n" << output;
    EXPECT_NE(WEXITSTATUS(status), 124) << input << ": still waiting after two minutes";
    // Said first: nothing of the door ran before it.
    EXPECT_EQ(output.rfind("The demo needs a terminal", 0), 0u) << input << "\n" << output;
  }
}

struct SetUpRun {
  int exitCode = -1;
  std::string output;
};

// The programs setup.sh may look for, as far as this machine has them.
const std::vector<std::string> kTools = {"cmake", "g++", "make", "id",    "tmux",
                                         "sz",    "rz",  "sx",   "sb",    "telnet",
                                         "pkg-config"};

// Runs setup.sh as a user without root, with the tools on its PATH but for
// those `missing`.
SetUpRun SetUpWithout(const ScratchDir& dir, const std::vector<std::string>& missing) {
  std::filesystem::path bin = dir.path() + "/bin";
  std::filesystem::create_directories(bin);
  for (const std::string& tool : kTools) {
    bool skip = std::find(missing.begin(), missing.end(), tool) != missing.end();
    if (!skip && access(("/usr/bin/" + tool).c_str(), X_OK) == 0)
      std::filesystem::create_symlink("/usr/bin/" + tool, bin / tool);
  }
  // The user without root runs a copy of setup.sh in the scratch directory:
  // the checkout may lie where he cannot go (root's home, a `mktemp -d`).
  std::filesystem::copy_file(SOURCE_DIR "/setup.sh", dir.path() + "/setup.sh",
                             std::filesystem::copy_options::overwrite_existing);
  chmod((dir.path() + "/setup.sh").c_str(), 0755);
  chmod(dir.path().c_str(), 0755);
  std::string asUser = getuid() == 0 ? "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  std::string command = "cd " + dir.path() + " && /usr/bin/env -i PATH=" + bin.string() + " " +
                        asUser + "/usr/bin/bash ./setup.sh 2>&1; echo \"exit=$?\"";
  SetUpRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  pclose(pipe);
  std::size_t at = run.output.rfind("exit=");
  if (at != std::string::npos) {
    run.exitCode = std::stoi(run.output.substr(at + 5));
    run.output.resize(at);
  }
  return run;
}

bool Contains(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

TEST(SetUp, WithoutRootItNamesThePackagesAndTheCommand) {
  if (getuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv";
  for (const char* tool : {"cmake", "g++", "make", "id", "tmux"})
    if (access(("/usr/bin/" + std::string(tool)).c_str(), X_OK) != 0)
      GTEST_SKIP() << tool << " is not installed here";
  {
    ScratchDir dir;
    SetUpRun run = SetUpWithout(dir, {"cmake", "tmux"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(Contains(run.output, "cmake")) << run.output;
    EXPECT_TRUE(Contains(run.output, "tmux")) << run.output;
    EXPECT_TRUE(Contains(run.output, "sudo ./setup.sh")) << run.output;
  }
  {
    // tmux alone missing stops nothing: its one test skips itself.
    ScratchDir dir;
    SetUpRun run = SetUpWithout(dir, {"tmux"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "tmux")) << run.output;
  }
  {
    ScratchDir dir;
    SetUpRun run = SetUpWithout(dir, {});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "");
  }
}

// `make` alone checks the machine as `make test` does.
TEST(MakeAlone, ChecksWhatIsMissingFirst) {
  FILE* pipe = popen("/usr/bin/make -n -C " SOURCE_DIR " BUILD=" BIN_DIR "/.. 2>&1", "r");
  ASSERT_NE(pipe, nullptr);
  std::string plan;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) plan.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << plan;
  std::size_t setup = plan.find("./setup.sh");
  ASSERT_NE(setup, std::string::npos) << plan;
  EXPECT_LT(setup, plan.find("cmake --build")) << plan;
}

}  // namespace
