// mercador-sales take run for real against two doors appending charge
// records as fast as they can, with takes killed at random moments: at the
// end every record is in the taken file exactly once, in each door's order,
// and whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "tests/pty_harness.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kSales = BIN_DIR "/mercador-sales";
const std::string kAppender = BIN_DIR "/charge-appender";

// Takes args by value because argv points into those strings, which must stay alive and writable
// until posix_spawn returns. The child's standard output is discarded; its standard error is
// inherited.
pid_t Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0) << argv[0];
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Returns the raw wait status, so comparing it with 0 demands a normal exit with code 0; a death
// by signal is nonzero too.
int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Case {
  const char* name;
  bool sealed;
};

class SalesTakeRun : public ::testing::TestWithParam<Case> {};

TEST_P(SalesTakeRun, NothingLostOrDoubledWhileDoorsAppendAndTakesAreKilled) {
  pty_harness::ScratchDir scratch;
  const std::string home = scratch.path() + "/door";
  fs::create_directories(home);
  const std::string out = scratch.path() + "/taken.chg";
  const std::string stop = scratch.path() + "/stop";
  // Every round and the final take reuse this one command and output file, so each take has to
  // carry on from whatever a killed one left behind.
  std::vector<std::string> take = {kSales, "take", out, "--dir", home};
  if (GetParam().sealed) {
    const std::string secret = scratch.path() + "/sysop.key";
    ASSERT_EQ(Wait(Spawn({kSales, "keygen", secret, "--dir", home})), 0);
    take.insert(take.end(), {"--key", secret, "--plain"});
  }
  const pid_t a = Spawn({kAppender, home, "A", stop, scratch.path() + "/A.count"});
  const pid_t b = Spawn({kAppender, home, "B", stop, scratch.path() + "/B.count"});

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  int killed = 0;
  for (int round = 0; round < 150; ++round) {
    const pid_t t = Spawn(take);
    // About two rounds in three get a SIGKILL after 0 to 3999 microseconds; the others run to
    // their end.
    if (random() % 3 != 0) {
      usleep(random() % 4000);  // anywhere from its start to its end
      // The take is not reaped before Wait, so its pid still belongs to it and kill succeeds even
      // if it has already exited. That is why both endings are accepted below.
      killed += kill(t, SIGKILL) == 0;
    }
    const int status = Wait(t);
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "a take failed in round " << round;
  }
  // Both appenders must have ended before the last, undisturbed take, or records could still
  // arrive after it and the totals would not match.
  std::ofstream(stop) << "stop\n";
  ASSERT_EQ(Wait(a), 0);
  ASSERT_EQ(Wait(b), 0);
  ASSERT_EQ(Wait(Spawn(take)), 0);

  std::map<std::string, int> next;  // each door's next record number
  std::istringstream lines(Slurp(out));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    // The fixed prefix is 16 characters long, so the id runs from there to the next quote: with
    // A-7 the quote is at 19, giving 3 characters.
    ASSERT_EQ(line.substr(0, 16), "\"M1\",\"P\",\"100\",\"") << line;
    // getline removes only the LF, so a record cut short shows up as a missing CR.
    ASSERT_EQ(line.back(), '\r') << "line " << count << " not whole";
    const std::string id = line.substr(16, line.find('"', 16) - 16);
    const std::string tag = id.substr(0, 1);
    // Numbers start at 0 for each door, and the doors may interleave freely. After A-4 only A-5
    // passes for A: a second A-4 or an A-6 fails.
    ASSERT_EQ(id, tag + "-" + std::to_string(next[tag]))
        << "line " << count << ": a record lost, doubled or out of order";
    ++next[tag];
  }
  // The order check cannot notice records missing from the end; comparing with the appender's own
  // count does.
  EXPECT_EQ(next["A"], std::stoi(Slurp(scratch.path() + "/A.count")));
  EXPECT_EQ(next["B"], std::stoi(Slurp(scratch.path() + "/B.count")));
  EXPECT_GT(next["A"], 0);
  EXPECT_GT(killed, 0);
  EXPECT_EQ(fs::exists(home + "/SYSOP.CHG") ? fs::file_size(home + "/SYSOP.CHG") : 0u, 0u);
  EXPECT_FALSE(fs::exists(home + "/SYSOP.TAK"));
  EXPECT_FALSE(fs::exists(home + "/SYSOP.TKI"));
  RecordProperty("records", count);
}

INSTANTIATE_TEST_SUITE_P(Files, SalesTakeRun,
                         ::testing::Values(Case{"Plain", false}, Case{"Sealed", true}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
