// A newcomer's first run: `make demo` ended with a goodbye, and the set-up
// check run without root, with and without what it looks for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

struct ProgramRun {
  int exitCode = -1;
  std::string out, err;
};

// Runs a door program of the build in a scratch directory with `arguments`
// (as a shell reads them), its input /dev/null, its two outputs kept apart.
ProgramRun RunProgram(const ScratchDir& dir, const std::string& program,
                      const std::string& arguments) {
  const std::string command = "cd " + dir.path() + " && /usr/bin/timeout 60 " BIN_DIR "/" +
                              program + " " + arguments + " </dev/null >out.txt 2>err.txt";
  ProgramRun run;
  const int status = std::system(command.c_str());
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = dir.Read("out.txt");
  run.err = dir.Read("err.txt");
  return run;
}

// Asked for help, both door programs print their usage on standard output
// and end well; with no argument they print it on standard error and end
// with 2. Neither writes the error log or shows the error banner.
TEST(TheUsage, HelpOnStandardOutputAndNoArgumentOnStandardError) {
  for (const char* program : {"mercador", "sample-door"}) {
    for (const char* help : {"--help", "-h", "'/?'"}) {
      ScratchDir dir;
      const ProgramRun run = RunProgram(dir, program, help);
      EXPECT_EQ(run.exitCode, 0) << program << " " << help << "\n" << run.err;
      EXPECT_EQ(run.out.rfind(std::string("usage: ") + program + " CONFIGURATION-FILE", 0), 0u)
          << program << " " << help << "\n" << run.out;
      EXPECT_TRUE(Contains(run.out, "/FD") && Contains(run.out, "LOCAL")) << run.out;
      EXPECT_TRUE(Contains(run.out, "README.md")) << run.out;
      EXPECT_EQ(run.err, "") << program << " " << help;
      EXPECT_FALSE(dir.Exists("PCULLIS.ERR")) << program << " " << help;
    }
    ScratchDir dir;
    const ProgramRun run = RunProgram(dir, program, "");
    EXPECT_EQ(run.exitCode, 2) << program;
    EXPECT_EQ(run.err.rfind(std::string("usage: ") + program + " CONFIGURATION-FILE", 0), 0u)
        << program << "\n" << run.err;
    EXPECT_EQ(run.out, "") << program;
    EXPECT_FALSE(Contains(run.out + run.err, "ERROR")) << program;
    EXPECT_FALSE(dir.Exists("PCULLIS.ERR")) << program;
  }
}

// A switch the door does not know is refused by name before anything runs:
// "/DF" for "/FD" would otherwise open the machine's serial port.
TEST(TheUsage, AnUnknownSwitchIsRefusedByName) {
  for (const char* program : {"mercador", "sample-door"}) {
    for (const char* bad : {"--bogus", "/DF"}) {
      ScratchDir dir;
      dir.Write("DOOR.CFG", "DOOR.SYS\r\nTest BBS\r\nPat\r\nSysop\r\n");
      const ProgramRun run = RunProgram(dir, program, std::string("DOOR.CFG ") + bad);
      EXPECT_EQ(run.exitCode, 2) << program << " " << bad;
      EXPECT_EQ(run.err.rfind(std::string(program) + ": unknown switch \"" + bad + "\"\n", 0),
                0u)
          << program << " " << bad << "\n" << run.err;
      EXPECT_TRUE(Contains(run.err, "usage: ")) << run.err;
      EXPECT_EQ(run.out, "") << program << " " << bad;
      EXPECT_FALSE(dir.Exists("PCULLIS.ERR")) << program << " " << bad;
    }
  }
}

// A configuration file that is not there is said on standard error in
// plain words, as well as on the console's banner and in the error log.
TEST(TheUsage, AMissingConfigurationFileIsSaidOnStandardError) {
  for (const char* program : {"mercador", "sample-door"}) {
    ScratchDir dir;
    const ProgramRun run = RunProgram(dir, program, "Missing.cfg");
    EXPECT_EQ(run.exitCode, 3) << program;
    EXPECT_TRUE(Contains(run.err, std::string(program) + ": no configuration file Missing.cfg"))
        << program << "\n" << run.err;
    EXPECT_TRUE(Contains(dir.Read("PCULLIS.ERR"), "(File not found): Missing.cfg")) << program;
  }
}

}  // namespace
