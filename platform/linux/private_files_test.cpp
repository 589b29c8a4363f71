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
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// Whether someone waits for a lock on the file: the kernel lists each
// waiter in /proc/locks as a "->" line with the file's inode.
bool WaitsForALock(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  const std::string inode = ":" + std::to_string(info.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos)
      return true;
  return false;
}

TEST_F(PrivateFilesTest, TheLockKeepsASecondHolderWaitingUntilTheFirstLetsGo) {
  std::atomic<bool> second{false};
  std::thread other;
  {
    FileLock first(Path("SYSOP.LCK"));
    other = std::thread([&] {
      FileLock lock(Path("SYSOP.LCK"));
      second = true;
    });
    // Until the second holder is seen waiting for the lock, or (the fault)
    // has it as well.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!second && !WaitsForALock(Path("SYSOP.LCK")) &&
           std::chrono::steady_clock::now() < deadline)
      usleep(1000);
    EXPECT_FALSE(second) << "two holders at once";
    EXPECT_TRUE(WaitsForALock(Path("SYSOP.LCK")));
  }
  other.join();
  EXPECT_TRUE(second);
  EXPECT_EQ(Mode("SYSOP.LCK"), 0600u);
}

TEST_F(PrivateFilesTest, AnAppendNarrowsAFileOthersCouldReadAndSaysSo) {
  EXPECT_FALSE(AppendFile(Path("SYSOP.CHG"), "one\r\n", {.ownerOnly = true, .durable = true}));  // new: owner-only already
  EXPECT_EQ(Mode("SYSOP.CHG"), 0600u);
  fs::permissions(Path("SYSOP.CHG"), fs::perms(0644));
  EXPECT_TRUE(AppendFile(Path("SYSOP.CHG"), "two\r\n", {.ownerOnly = true, .durable = true}));
  EXPECT_EQ(Mode("SYSOP.CHG"), 0600u);
  EXPECT_FALSE(AppendFile(Path("SYSOP.CHG"), "three\r\n", {.ownerOnly = true, .durable = true}));
  EXPECT_EQ(ReadFile(Path("SYSOP.CHG")), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(PrivateFilesTest, ARecordTheDiskCutsShortIsCutOffAgain) {
  AppendFile(Path("SYSOP.CHG"), "whole\r\n", {.ownerOnly = true, .durable = true});
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 100;
  sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  bool thrown = false;
  try {
    AppendFile(Path("SYSOP.CHG"), std::string(200, 'x') + "\r\n", {.ownerOnly = true, .durable = true});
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
    AppendFile(Path("SYSOP.CHG"), "the first charge\r\n", {.ownerOnly = true, .durable = true});
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was killed at its write";
  EXPECT_FALSE(fs::exists(Path("SYSOP.CHG")));
  RemoveLeftoverTemporariesIn(dir_.string());
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_FALSE(AppendFile(Path("SYSOP.CHG"), "the next charge\r\n", {.ownerOnly = true, .durable = true}));
  EXPECT_EQ(ReadFile(Path("SYSOP.CHG")), "the next charge\r\n");
  EXPECT_EQ(Mode("SYSOP.CHG"), 0600u);
}

TEST_F(PrivateFilesTest, WritingAtAnOffsetTwiceGivesTheSameFile) {
  AppendFile(Path("taken"), "kept\n", {.ownerOnly = true, .durable = true});
  WriteAtAndCut(Path("taken"), 5, "moved\n");
  WriteAtAndCut(Path("taken"), 5, "moved\n");  // a copy finished again
  EXPECT_EQ(ReadFile(Path("taken")), "kept\nmoved\n");
  CreateFile(Path("new"), "x", {.ownerOnly = true, .durable = true});
  EXPECT_THROW(CreateFile(Path("new"), "y", {.ownerOnly = true, .durable = true}), FileError);
  EXPECT_EQ(ReadFile(Path("new")), "x");
}

// A link planted where one of these calls makes, narrows or writes a file
// is never followed: the call fails (error 75) and the file the link names
// keeps its content and its mode. So does a FIFO planted there, without the
// call hanging on it.
TEST_F(PrivateFilesTest, APlantedLinkIsNeverFollowed) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> call;
  };
  const std::vector<Case> cases = {
      {"an append", [](const std::string& p) { AppendFile(p, "record\r\n", {.ownerOnly = true, .durable = true}); }},
      {"a narrowing", [](const std::string& p) { MakeOwnerOnly(p); }},
      {"a write in place", [](const std::string& p) { WriteAtAndCut(p, 0, "bytes"); }},
      {"a creation", [](const std::string& p) { CreateFile(p, "new", {.ownerOnly = true, .durable = true}); }},
  };
  for (const Case& c : cases) {
    for (const bool fifo : {false, true}) {
      fs::remove(Path("target"));
      fs::remove(Path("planted"));
      {
        std::ofstream(Path("target")) << "root's own";
      }
      fs::permissions(Path("target"), fs::perms(0644));
      if (fifo) {
        ASSERT_EQ(mkfifo(Path("planted").c_str(), 0644), 0);
      } else {
        fs::create_symlink(Path("target"), Path("planted"));
      }
      try {
        c.call(Path("planted"));
        ADD_FAILURE() << c.name << (fifo ? " into a FIFO" : " through a link") << " went on";
      } catch (const FileError& e) {
        if (!fifo && std::string(c.name) != "a creation") {
          EXPECT_EQ(e.code, kPathFileAccessError) << c.name << fifo;
        }
      }
      EXPECT_EQ(ReadFile(Path("target")), "root's own") << c.name << fifo;
      EXPECT_EQ(Mode("target"), 0644u) << c.name << fifo;
    }
  }
  // A replace writes nothing through a link planted under the name its
  // temporaries had before they were named as all others are: that name is
  // a leftover, and it is the link that goes, not the file it names.
  fs::create_symlink(Path("target"), Path("CUSTOM.LST.new"));
  ReplaceFile(Path("CUSTOM.LST"), "zero", {.ownerOnly = true, .durable = true});
  EXPECT_FALSE(fs::exists(fs::symlink_status(Path("CUSTOM.LST.new"))));
  EXPECT_EQ(ReadFile(Path("target")), "root's own");
  fs::remove(Path("CUSTOM.LST"));
  // A replace puts its file in place of a link at the name itself.
  fs::create_symlink(Path("target"), Path("CUSTOM.LST"));
  ReplaceFile(Path("CUSTOM.LST"), "one", {.ownerOnly = true, .durable = true});
  EXPECT_FALSE(fs::is_symlink(Path("CUSTOM.LST")));
  EXPECT_EQ(ReadFile(Path("CUSTOM.LST")), "one");
  EXPECT_EQ(ReadFile(Path("target")), "root's own");
}

// A new file's first record is put in place whole, and nothing of the
// write is left beside it.
TEST_F(PrivateFilesTest, ANewFileLeavesNoTemporaryBehind) {
  EXPECT_FALSE(AppendFile(Path("RECEIPT.TXT"), "the first receipt\r\n", {.ownerOnly = true, .durable = true}));
  EXPECT_FALSE(AppendFile(Path("RECEIPT.TXT"), "the second\r\n", {.ownerOnly = true, .durable = true}));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"RECEIPT.TXT"});
  EXPECT_EQ(ReadFile(Path("RECEIPT.TXT")), "the first receipt\r\nthe second\r\n");
}

TEST(TemporaryName, IsThatOfTheDoorsOwnWriters) {
  for (const char* name : {".RECEIPT.TXT.door-1234-a1B2c3", ".x.door-1-AAAAAA",
                           ".DOOR.SYS.door-99999-zzzzzz"})
    EXPECT_TRUE(IsTemporaryName(name)) << name;
  for (const char* name : {"RECEIPT.TXT", ".RECEIPT.TXT", "RECEIPT.TXT.door-1234-a1B2c3",
                           ".RECEIPT.TXT.door--a1B2c3", ".RECEIPT.TXT.door-12x4-a1B2c3",
                           ".RECEIPT.TXT.door-1234-a1B2", ".door-1234-a1B2c3"})
    EXPECT_FALSE(IsTemporaryName(name)) << name;
}

// A directory others may write lets them plant what the door would send or
// change: its group or everyone may write it (sticky or not, as /tmp), or
// a directory above it that others may write lets them put another in its
// place, unless that one is sticky.
TEST_F(PrivateFilesTest, ADirectoryOthersMayWriteIsNamed) {
  struct Case {
    unsigned above;
    unsigned mode;
    const char* why;  // empty: nobody else can
  };
  const std::string above = Path("above");
  for (const Case& c : {Case{0755, 0700, ""}, Case{0755, 0755, ""},
                        Case{0755, 0775, "may be written by others"},
                        Case{0755, 0757, "may be written by others"},
                        Case{0755, 01777, "may be written by others"},
                        Case{01777, 0700, ""},
                        Case{0777, 0700, "lies in "},
                        Case{0775, 0700, "lies in "}}) {
    fs::create_directories(above + "/PACKET");
    fs::permissions(above, fs::perms(c.above));
    fs::permissions(above + "/PACKET", fs::perms(c.mode));
    const std::string why = OthersMayWrite(above + "/PACKET");
    if (*c.why == '\0')
      EXPECT_EQ(why, "") << std::oct << c.above << " " << c.mode;
    else
      EXPECT_EQ(why.rfind(c.why, 0), 0u) << std::oct << c.above << " " << c.mode << ": " << why;
    fs::permissions(above, fs::perms(0755));
    fs::remove_all(above);
  }
  EXPECT_EQ(OthersMayWrite("/tmp"), "may be written by others");
  EXPECT_EQ(OthersMayWrite(Path("no such")), "");
  if (geteuid() == 0) {
    fs::create_directories(Path("theirs"));
    ASSERT_EQ(chown(Path("theirs").c_str(), 65534, 65534), 0);
    EXPECT_EQ(OthersMayWrite(Path("theirs")), "belongs to another user");
  }
}

// What a killed rewrite of either naming left is found by the first
// owner-only rewrite of the file: a temporary whose writer is dead, and
// "<name>.new" as owner-only rewrites named theirs before. A shared rewrite
// leaves a "<name>.new" alone (it never made one: that is someone's file),
// and a living writer's temporary stays.
TEST_F(PrivateFilesTest, ARewriteRemovesWhatKilledRewritesOfEitherNamingLeft) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const std::string dead = ".CUSTOM.LST.door-" + std::to_string(child) + "-abcdef";
  const std::string alive = ".CUSTOM.LST.door-" + std::to_string(getpid()) + "-abcdef";
  for (const std::string& name : {dead, alive, std::string("CUSTOM.LST.new"),
                                  std::string("DOOR.SYS.new")})
    std::ofstream(dir_ / name) << "half";
  ReplaceFile(Path("DOOR.SYS"), "drop", {.durable = true});
  EXPECT_TRUE(fs::exists(dir_ / "DOOR.SYS.new"));
  ReplaceFile(Path("CUSTOM.LST"), "list", {.ownerOnly = true, .durable = true});
  EXPECT_FALSE(fs::exists(dir_ / dead));
  EXPECT_FALSE(fs::exists(dir_ / "CUSTOM.LST.new"));
  EXPECT_TRUE(fs::exists(dir_ / alive));
  EXPECT_EQ(ReadFile(Path("CUSTOM.LST")), "list");
  EXPECT_EQ(Mode("CUSTOM.LST"), 0600u);
}

}  // namespace
}  // namespace platform
