// The owner-only files on a real file system: the lock keeps a second holder
// out until the first lets go, appends are whole or absent and narrow a file
// others could read, a replace never leaves half a file.
#include "platform/private_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace platform {
namespace {

namespace fs = std::filesystem;

class PrivateFilesTest : public ::testing::Test {
 protected:
  PrivateFilesTest() {
    dir_ = fs::temp_directory_path() / ("private_files_test_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~PrivateFilesTest() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  unsigned Mode(const char* name) const { return FileMode(Path(name)).value_or(07777); }

  fs::path dir_;
};

TEST_F(PrivateFilesTest, TheLockKeepsASecondHolderWaitingUntilTheFirstLetsGo) {
  std::atomic<bool> second{false};
  std::thread other;
  {
    FileLock first(Path("SYSOP.LCK"));
    other = std::thread([&] {
      FileLock lock(Path("SYSOP.LCK"));
      second = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(second) << "two holders at once";
  }
  other.join();
  EXPECT_TRUE(second);
  EXPECT_EQ(Mode("SYSOP.LCK"), 0600u);
}

TEST_F(PrivateFilesTest, AnAppendNarrowsAFileOthersCouldReadAndSaysSo) {
  EXPECT_FALSE(AppendOwnerOnly(Path("SYSOP.CHG"), "one\r\n"));  // new: owner-only already
  EXPECT_EQ(Mode("SYSOP.CHG"), 0600u);
  fs::permissions(Path("SYSOP.CHG"), fs::perms(0644));
  EXPECT_TRUE(AppendOwnerOnly(Path("SYSOP.CHG"), "two\r\n"));
  EXPECT_EQ(Mode("SYSOP.CHG"), 0600u);
  EXPECT_FALSE(AppendOwnerOnly(Path("SYSOP.CHG"), "three\r\n"));
  EXPECT_EQ(ReadFile(Path("SYSOP.CHG")), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(PrivateFilesTest, ARecordTheDiskCutsShortIsCutOffAgain) {
  AppendOwnerOnly(Path("SYSOP.CHG"), "whole\r\n");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 100;
  sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  bool thrown = false;
  try {
    AppendOwnerOnly(Path("SYSOP.CHG"), std::string(200, 'x') + "\r\n");
  } catch (const FileError&) {
    thrown = true;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(thrown);
  EXPECT_EQ(ReadFile(Path("SYSOP.CHG")), "whole\r\n");
}

// A writer killed at the moment it is about to write the first record of
// a new file (the fault hook is that moment) leaves no empty file, only a
// temporary that the next start removes as its writer is dead.
TEST_F(PrivateFilesTest, AWriterKilledBeforeItsFirstRecordLeavesNoEmptyFile) {
  const pid_t child = fork();
  if (child == 0) {
    SetFileFault([](FileAction action, const std::string&) {
      if (action == FileAction::kWrite) raise(SIGKILL);
      return 0;
    });
    AppendOwnerOnly(Path("SYSOP.CHG"), "the first charge\r\n");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was killed at its write";
  EXPECT_FALSE(fs::exists(Path("SYSOP.CHG")));
  RemoveLeftoverTemporariesIn(dir_.string());
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_FALSE(AppendOwnerOnly(Path("SYSOP.CHG"), "the next charge\r\n"));
  EXPECT_EQ(ReadFile(Path("SYSOP.CHG")), "the next charge\r\n");
  EXPECT_EQ(Mode("SYSOP.CHG"), 0600u);
}

TEST_F(PrivateFilesTest, WritingAtAnOffsetTwiceGivesTheSameFile) {
  AppendOwnerOnly(Path("taken"), "kept\n");
  WriteAtAndCut(Path("taken"), 5, "moved\n");
  WriteAtAndCut(Path("taken"), 5, "moved\n");  // a copy finished again
  EXPECT_EQ(ReadFile(Path("taken")), "kept\nmoved\n");
  CreateOwnerOnly(Path("new"), "x");
  EXPECT_THROW(CreateOwnerOnly(Path("new"), "y"), FileError);
  EXPECT_EQ(ReadFile(Path("new")), "x");
}

}  // namespace
}  // namespace platform
