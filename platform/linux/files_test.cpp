// Files on the real file system: DOS paths found without regard to case,
// drive letters, whole-file replacement that leaves no trace when it fails
// (or is killed), follows symbolic links and keeps owner, group and mode,
// appends that never truncate and never leave half a record, records that
// two writers append without losing any, and the error numbers for errno
// values.
#include "platform/directories.h"
#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/test_support.h"

namespace platform {
namespace {

using posix::test_support::ScopedEnv;
using posix::test_support::Slurp;
using posix::test_support::TempDir;
namespace fs = std::filesystem;

void MakeFile(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// The names in `dir` (to see that nothing was left behind).
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `step` with writes limited to `limit` bytes of file size; a write
// past it fails with EFBIG (even for root) instead of raising SIGXFSZ.
void WithFileSizeLimit(rlim_t limit, const std::function<void()>& step) {
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = limit;
  sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  step();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
}

// The error number a step throws, 0 when it throws none.
int CodeOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const FileError& error) {
    return error.code;
  }
  return 0;
}

std::int64_t WholeRecords(std::int64_t length) { return length / 64 * 64; }

class FilesTest : public ::testing::Test {
 protected:
  TempDir dir_;
  ScopedEnv driveC_{"DOOR_DRIVE_C", std::nullopt};
};

TEST_F(FilesTest, NamesAreFoundWithoutRegardToCase) {
  MakeFile(dir_ / "door.sys", "x");
  MakeFile(dir_ / "Bbs/Node1/DOOR.SYS", "y");
  struct Case {
    std::string asked;
    std::string found;
  };
  for (const Case& c : {
           Case{"DOOR.SYS", "door.sys"}, Case{"door.sys", "door.sys"},
           Case{"BBS/NODE1/door.sys", "Bbs/Node1/DOOR.SYS"},
           Case{"bbs\\node1\\Door.Sys", "Bbs/Node1/DOOR.SYS"},
           Case{"BBS/NODE2/NEW.LOG", "Bbs/NODE2/NEW.LOG"},  // missing: as spelt
       }) {
    EXPECT_EQ(NativePath(dir_.path() + "/" + c.asked), dir_ / c.found)
        << c.asked;
  }
}

TEST_F(FilesTest, AnExactMatchIsPreferredOverAnotherCase) {
  MakeFile(dir_ / "Log.txt", "1");
  MakeFile(dir_ / "LOG.TXT", "2");
  MakeFile(dir_ / "log.txt", "3");
  EXPECT_EQ(NativePath(dir_ / "LOG.TXT"), dir_ / "LOG.TXT");
  EXPECT_EQ(NativePath(dir_ / "log.txt"), dir_ / "log.txt");
  EXPECT_EQ(NativePath(dir_ / "LoG.TxT"), dir_ / "LOG.TXT") << "first by name";
}

TEST_F(FilesTest, DriveLettersMapToTheirDirectoryOrAreDropped) {
  MakeFile(dir_ / "pcb/pcboard.sys", "x");
  EXPECT_EQ(NativePath("C:\\PCB\\PCBOARD.SYS"), "/PCB/PCBOARD.SYS");
  EXPECT_EQ(NativePath("DOORS\\ONP.BAT"), "DOORS/ONP.BAT") << "stays relative";
  EXPECT_EQ(NativePath("C:"), ".") << "the current directory of the drive";
  ScopedEnv drive{"DOOR_DRIVE_C", dir_.path()};
  EXPECT_EQ(NativePath("C:\\PCB\\PCBOARD.SYS"), dir_ / "pcb/pcboard.sys");
  EXPECT_EQ(NativePath("c:/pcb/PCBOARD.SYS"), dir_ / "pcb/pcboard.sys");
  EXPECT_EQ(NativePath("C:PCB"), dir_ / "pcb");
}

TEST_F(FilesTest, ExistsOnlyForRegularFiles) {
  MakeFile(dir_ / "Sub/file.dat", "x");
  EXPECT_TRUE(FileExists(dir_ / "SUB/FILE.DAT"));
  EXPECT_FALSE(FileExists(dir_ / "SUB"));
  EXPECT_FALSE(FileExists(dir_ / "SUB/OTHER.DAT"));
}

TEST_F(FilesTest, SizeIsThatOfARegularFileOrNothing) {
  MakeFile(dir_ / "Sub/file.dat", "12345");
  EXPECT_EQ(FileLength(dir_ / "SUB/FILE.DAT").value_or(0), 5) << "found without regard to case";
  EXPECT_EQ(FileLength(dir_ / "SUB").value_or(0), 0) << "a directory";
  EXPECT_EQ(FileLength(dir_ / "SUB/OTHER.DAT").value_or(0), 0) << "a missing file";
}

TEST_F(FilesTest, ReadFileGivesTheWholeContentOrTheErrorNumber) {
  std::string content(200000, 'x');
  content += "\r\n\x1a";
  MakeFile(dir_ / "big.txt", content);
  EXPECT_EQ(ReadFile(dir_ / "BIG.TXT"), content);
  try {
    ReadFile(dir_ / "none.txt");
    ADD_FAILURE() << "read a missing file";
  } catch (const FileError& error) {
    EXPECT_EQ(error.code, kFileNotFound);
    EXPECT_EQ(error.path, dir_ / "none.txt");
  }
}

TEST_F(FilesTest, ReplaceFileSwapsTheWholeContentAndKeepsTheMode) {
  MakeFile(dir_ / "DOOR.SYS", "old content that is longer than the new");
  chmod((dir_ / "DOOR.SYS").c_str(), 0640);
  ReplaceFile(dir_ / "door.sys", "new\r\n");
  EXPECT_EQ(ReadFile(dir_ / "DOOR.SYS"), "new\r\n");
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"DOOR.SYS"});
  struct stat info {};
  stat((dir_ / "DOOR.SYS").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FilesTest, ReplaceFileCreatesAMissingFileAsSpelt) {
  ReplaceFile(dir_ / "NEW.SYS", "1\r\n");
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"NEW.SYS"});
  mode_t mask = umask(0);
  umask(mask);
  struct stat info {};
  stat((dir_ / "NEW.SYS").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0644u & ~mask);
}

// A file size limit makes the write of the temporary file fail even for
// root: the old file must stay whole and no temporary file may be left.
TEST_F(FilesTest, AFailedReplaceKeepsTheOldFileAndLeavesNothingBehind) {
  for (Durability durability : {Durability::kPowerLoss, Durability::kProcessEnd}) {
    MakeFile(dir_ / "DOOR.SYS", "the old file");
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 1024;
    sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    int code = 0;
    try {
      ReplaceFile(dir_ / "DOOR.SYS", std::string(4096, 'n'), durability);
    } catch (const FileError& error) {
      code = error.code;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    const int which = static_cast<int>(durability);
    EXPECT_EQ(code, kDeviceIoError) << which;
    EXPECT_EQ(ReadFile(dir_ / "DOOR.SYS"), "the old file") << which;
    EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"DOOR.SYS"}) << which;
  }
}

// A rewrite that is not flushed to disk is still whole for every reader and
// after its writer is killed at any moment: a writer replaces the file over
// and over with one of two contents while it is read, then gets SIGKILL.
TEST_F(FilesTest, AnUnflushedReplaceIsWholeForReadersAndAfterKill9) {
  const std::string first(48 * 1024, 'a');
  const std::string second(40 * 1024, 'b');
  MakeFile(dir_ / "DOOR.SYS", first);
  const pid_t writer = fork();
  if (writer == 0) {
    for (int i = 0;; ++i)
      ReplaceFile(dir_ / "DOOR.SYS", i % 2 == 0 ? second : first,
                  Durability::kProcessEnd);
  }
  int torn = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string seen = Slurp(dir_ / "DOOR.SYS");
    if (seen != first && seen != second) ++torn;
  }
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  EXPECT_EQ(torn, 0);
  const std::string last = ReadFile(dir_ / "DOOR.SYS");
  EXPECT_TRUE(last == first || last == second) << last.size() << " bytes";
  ReplaceFile(dir_ / "DOOR.SYS", "new", Durability::kProcessEnd);
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"DOOR.SYS"})
      << "the killed writer's temporary file goes with the next replace";
}

TEST_F(FilesTest, AFileReaderGivesTheFileInPiecesAndThenNothing) {
  std::string content(10000, 'x');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  MakeFile(dir_ / "Screen.Ans", content);
  FileReader reader(dir_ / "SCREEN.ANS");  // found whatever the case
  std::string whole;
  std::vector<std::size_t> sizes;
  for (std::string piece = reader.Read(4096); !piece.empty(); piece = reader.Read(4096)) {
    sizes.push_back(piece.size());
    whole += piece;
  }
  EXPECT_EQ(whole, content);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{4096, 4096, 1808}));
  EXPECT_EQ(CodeOf([&] { FileReader missing(dir_ / "NONE.ANS"); }), kFileNotFound);
}

// A BBS may link each node's drop file to one kept elsewhere: the file the
// link names is rewritten (in its own directory) and the link stays.
TEST_F(FilesTest, ReplaceFollowsSymbolicLinksToTheFileTheyName) {
  struct LinkCase {
    std::string link;    // in node1
    std::string target;  // what the link says
    std::string file;    // the file that must get the content
  };
  const LinkCase cases[] = {
      {"DOOR.SYS", "../shared/door.sys", "shared/door.sys"},
      {"DOOR.SYS", dir_ / "shared/door.sys", "shared/door.sys"},
      {"DOOR.SYS", "hop.sys", "shared/door.sys"},           // hop.sys links on
      {"DOOR.SYS", "../shared/new.sys", "shared/new.sys"},  // not there yet
  };
  for (const LinkCase& c : cases) {
    fs::remove_all(dir_ / "node1");
    fs::remove_all(dir_ / "shared");
    MakeFile(dir_ / "shared/door.sys", "old\r\n");
    fs::create_directories(dir_ / "node1");
    fs::create_symlink("../shared/door.sys", dir_ / "node1/hop.sys");
    fs::create_symlink(c.target, dir_ / ("node1/" + c.link));
    ReplaceFile(dir_ / "node1/door.sys", "new\r\n");
    EXPECT_TRUE(fs::is_symlink(dir_ / ("node1/" + c.link))) << c.target;
    EXPECT_EQ(fs::read_symlink(dir_ / ("node1/" + c.link)), c.target);
    EXPECT_EQ(Slurp(dir_ / c.file), "new\r\n") << c.target;
    EXPECT_EQ(ReadFile(dir_ / "node1/DOOR.SYS"), "new\r\n") << c.target;
    std::vector<std::string> shared = Listing(dir_ / "shared");
    std::vector<std::string> expected = {"door.sys"};
    if (c.file != "shared/door.sys") expected.push_back("new.sys");
    EXPECT_EQ(shared, expected) << "no temporary file left: " << c.target;
    EXPECT_EQ(Listing(dir_ / "node1"),
              (std::vector<std::string>{"DOOR.SYS", "hop.sys"}))
        << c.target;
  }
}

TEST_F(FilesTest, ALinkThatLoopsIsReported) {
  fs::create_symlink("b.sys", dir_ / "a.sys");
  fs::create_symlink("a.sys", dir_ / "b.sys");
  EXPECT_EQ(CodeOf([&] { ReplaceFile(dir_ / "a.sys", "x"); }),
            kPathFileAccessError);
}

// The BBS must still be able to read the file it gets back: the new file
// has the old one's owner, group and permissions, through a link as well.
TEST_F(FilesTest, ReplaceKeepsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  MakeFile(dir_ / "shared/door.sys", "old");
  chown((dir_ / "shared/door.sys").c_str(), 1234, 5678);
  chmod((dir_ / "shared/door.sys").c_str(), 0640);
  fs::create_symlink(dir_ / "shared/door.sys", dir_ / "DOOR.SYS");
  MakeFile(dir_ / "users.sys", "old");
  chown((dir_ / "users.sys").c_str(), 4321, 8765);
  chmod((dir_ / "users.sys").c_str(), 0604);
  for (const auto& [name, uid, gid, mode] :
       {std::tuple{"DOOR.SYS", 1234u, 5678u, 0640u},
        std::tuple{"users.sys", 4321u, 8765u, 0604u}}) {
    ReplaceFile(dir_ / name, "new");
    struct stat info {};
    ASSERT_EQ(stat((dir_ / name).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, uid) << name;
    EXPECT_EQ(info.st_gid, gid) << name;
    EXPECT_EQ(info.st_mode & 07777, mode) << name;
  }
}

// A door killed in the middle of a rewrite (here by the file size limit's
// own signal) leaves its temporary file; the next run on that drop file
// removes it. A live writer's file and other files' are left alone.
TEST_F(FilesTest, ATemporaryFileOfAKilledRewriteGoesWithTheNextRun) {
  MakeFile(dir_ / "DOOR.SYS", "the old file");
  const pid_t killed = fork();
  if (killed == 0) {
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    rlimit small{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &small);
    signal(SIGXFSZ, SIG_DFL);
    ReplaceFile(dir_ / "DOOR.SYS", std::string(4096, 'n'));
    _exit(0);
  }
  int status = 0;
  waitpid(killed, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
  const pid_t alive = fork();
  if (alive == 0) {
    pause();
    _exit(0);
  }
  const std::string live =
      ".DOOR.SYS.door-" + std::to_string(alive) + "-ab12cd";
  const std::string other =
      ".OTHER.SYS.door-" + std::to_string(killed) + "-ab12cd";
  MakeFile(dir_ / live, "writing");
  MakeFile(dir_ / other, "other");
  std::vector<std::string> before = Listing(dir_.path());
  ASSERT_EQ(before.size(), 4u) << "the killed rewrite left its file";
  EXPECT_EQ(ReadFile(dir_ / "DOOR.SYS"), "the old file");
  RemoveLeftoverTemporaries(dir_ / "door.sys");
  kill(alive, SIGKILL);
  waitpid(alive, &status, 0);
  EXPECT_EQ(Listing(dir_.path()),
            (std::vector<std::string>{live, other, "DOOR.SYS"}));
  EXPECT_EQ(ReadFile(dir_ / "DOOR.SYS"), "the old file");
}

TEST_F(FilesTest, ReplaceRemovesWhatAKilledRewriteLeft) {
  MakeFile(dir_ / "DOOR.SYS", "old");
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  MakeFile(dir_ / (".DOOR.SYS.door-" + std::to_string(gone) + "-x1y2z3"), "");
  ReplaceFile(dir_ / "DOOR.SYS", "new");
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"DOOR.SYS"});
}

TEST_F(FilesTest, FileHoldsOnlyTheWholeSameContent) {
  MakeFile(dir_ / "DOOR.SYS", "COM1:\r\n38400\r\n");
  std::filesystem::create_directory(dir_.path() + "/NODE1");
  struct Case {
    std::string path, content;
    bool holds;
  };
  const Case cases[] = {
      {"DOOR.SYS", "COM1:\r\n38400\r\n", true},
      {"door.sys", "COM1:\r\n38400\r\n", true},  // any letter case, as DOS
      {"DOOR.SYS", "COM1:\r\n19200\r\n", false},
      {"DOOR.SYS", "COM1:\r\n38400", false},
      {"DOOR.SYS", "COM1:\r\n38400\r\n\r\n", false},
      {"DOOR.SYS", "", false},
      {"GONE.SYS", "", false},
      {"NODE1", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileHolds(dir_ / c.path, c.content), c.holds) << c.path << " " << c.content;
}

TEST_F(FilesTest, ReplaceInAMissingDirectoryIsPathNotFound) {
  try {
    ReplaceFile(dir_ / "nodir/DOOR.SYS", "x");
    ADD_FAILURE() << "wrote into a missing directory";
  } catch (const FileError& error) {
    EXPECT_EQ(error.code, kPathNotFound);
  }
}

TEST_F(FilesTest, AppendAddsRecordsAndNeverTruncates) {
  MakeFile(dir_ / "Purchase.log", "first\r\n");
  AppendFile(dir_ / "PURCHASE.LOG", "second\r\nline two\r\n");
  AppendFile(dir_ / "purchase.log", "third\r\n");
  EXPECT_EQ(ReadFile(dir_ / "Purchase.log"),
            "first\r\nsecond\r\nline two\r\nthird\r\n");
  AppendFile(dir_ / "NEW.LOG", "only\r\n");
  EXPECT_EQ(ReadFile(dir_ / "NEW.LOG"), "only\r\n");
}

// The disk (here the file size limit) cuts the record short: the file is
// cut back, so the record is in it whole or not at all.
TEST_F(FilesTest, AnAppendCutShortIsCutBack) {
  const std::string before(990, 'o');
  MakeFile(dir_ / "LOG", before);
  int code = 0;
  WithFileSizeLimit(1000, [&] {
    code = CodeOf([&] { AppendFile(dir_ / "LOG", std::string(64, 'r')); });
  });
  EXPECT_EQ(code, kDeviceIoError);
  EXPECT_EQ(Slurp(dir_ / "LOG"), before);
  WithFileSizeLimit(1000, [&] {
    code = CodeOf([&] { AppendFile(dir_ / "LOG", std::string(10, 'r')); });
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Slurp(dir_ / "LOG"), before + std::string(10, 'r'));
}

TEST_F(FilesTest, RecordsGoAfterTheLastWholeOneAndAreWholeOrAbsent) {
  struct EndCase {
    std::size_t length;  // of the file before
    rlim_t limit;
    std::size_t records;
    std::size_t after;  // length of the file after
    int code;
  };
  const EndCase cases[] = {
      {130, 1 << 20, 4, 128 + 4 * 64, 0},  // the partial line is overwritten
      {0, 1 << 20, 2, 128, 0},
      {896, 1000, 4, 960, kDeviceIoError},  // the second is cut off
      {130, 150, 1, 128, kDeviceIoError},
  };
  for (const EndCase& c : cases) {
    MakeFile(dir_ / "CALLER", std::string(c.length, 'o'));
    int code = 0;
    std::vector<std::string> records;
    for (std::size_t i = 0; i < c.records; ++i)
      records.push_back(std::string(62, static_cast<char>('a' + i)) + "\r\n");
    WithFileSizeLimit(c.limit, [&] {
      code = CodeOf(
          [&] { WriteRecordsAtEnd(dir_ / "CALLER", records, WholeRecords); });
    });
    EXPECT_EQ(code, c.code) << c.length << "/" << c.limit;
    const std::string after = Slurp(dir_ / "CALLER");
    ASSERT_EQ(after.size(), c.after) << c.length << "/" << c.limit;
    const std::size_t start = c.length / 64 * 64;
    for (std::size_t at = start, i = 0; at < after.size(); at += 64, ++i)
      EXPECT_EQ(after.substr(at, 64), records[i]) << "record at " << at;
  }
}

// Two nodes hanging up at once append to one caller log: under the lock no
// record is lost and each call's lines stay together.
TEST_F(FilesTest, TwoWritersLoseNoRecord) {
  constexpr int kCalls = 750;  // four lines each: 3000 records a writer
  const std::string log = dir_ / "CALLER";
  std::vector<pid_t> writers;
  for (char who : {'A', 'B'}) {
    const pid_t pid = fork();
    if (pid == 0) {
      for (int call = 0; call < kCalls; ++call) {
        std::vector<std::string> lines;
        for (int line = 0; line < 4; ++line) {
          char text[64];
          std::snprintf(text, sizeof text, "%c %05d %d", who, call, line);
          std::string record(text);
          record.resize(62, ' ');
          lines.push_back(record + "\r\n");
        }
        WriteRecordsAtEnd(log, lines, WholeRecords);
      }
      _exit(0);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string all = Slurp(log);
  ASSERT_EQ(all.size(), 2u * kCalls * 4 * 64) << "records lost";
  int next[2] = {0, 0};
  for (std::size_t at = 0; at < all.size(); at += 4 * 64) {
    const int who = all[at] - 'A';
    ASSERT_TRUE(who == 0 || who == 1) << at;
    for (int line = 0; line < 4; ++line) {
      char text[64];
      std::snprintf(text, sizeof text, "%c %05d %d", 'A' + who, next[who],
                    line);
      ASSERT_EQ(all.substr(at + line * 64, std::strlen(text)), text) << at;
    }
    ++next[who];
  }
  EXPECT_EQ(next[0], kCalls);
  EXPECT_EQ(next[1], kCalls);
}

// Card data: a new file is the owner's alone even under a permissive umask;
// a second record is appended, not written over.
TEST_F(FilesTest, APrivateAppendCreatesTheFileForItsOwnerOnly) {
  mode_t mask = umask(0);
  AppendFile(dir_ / "SYSOP.CHG", "one\r\n", {.ownerOnly = true});
  umask(mask);
  AppendFile(dir_ / "sysop.chg", "two\r\n", {.ownerOnly = true});
  struct stat info {};
  stat((dir_ / "SYSOP.CHG").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFile(dir_ / "SYSOP.CHG"), "one\r\ntwo\r\n");
}

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Owner-only and durable are options of every call that writes a file, in
// all four pairings: owner-only makes a new file 0600 whatever the umask,
// narrows an existing one it writes, and follows no link at the name;
// shared, a new file is as the umask says, an existing one keeps its mode,
// and a link is followed to the file it names. Durable changes nothing a
// reader sees.
TEST_F(FilesTest, OwnerOnlyAndDurableAreOptionsOfTheSameCalls) {
  struct Call {
    const char* name;
    std::function<void(const std::string&, FileOptions)> write;
    const char* made;     // what a file it makes holds
    const char* written;  // what the file holds after a write over "old"
  };
  const Call calls[] = {
      {"an append", [](const std::string& p, FileOptions o) { AppendFile(p, "rec", o); }, "rec",
       "oldrec"},
      {"a replace", [](const std::string& p, FileOptions o) { ReplaceFile(p, "new", o); }, "new",
       "new"},
      {"a creation", [](const std::string& p, FileOptions o) { CreateFile(p, "new", o); }, "new",
       nullptr},
  };
  const FileOptions kinds[] = {{}, {.ownerOnly = true}, {.durable = true},
                               {.ownerOnly = true, .durable = true}};
  int row = 0;
  for (const Call& call : calls) {
    for (const FileOptions& options : kinds) {
      const std::string tag = std::string(call.name) + (options.ownerOnly ? " owner-only" : "") +
                              (options.durable ? " durable" : "");
      const std::string fresh = dir_ / ("NEW" + std::to_string(row));
      const std::string old = dir_ / ("OLD" + std::to_string(row));
      const std::string link = dir_ / ("LINK" + std::to_string(row));
      const std::string target = dir_ / ("TARGET" + std::to_string(row++));
      const mode_t mask = umask(022);
      call.write(fresh, options);
      umask(mask);
      EXPECT_EQ(ModeOf(fresh), options.ownerOnly ? 0600u : 0644u) << tag;
      EXPECT_EQ(Slurp(fresh), call.made) << tag;
      MakeFile(old, "old");
      fs::permissions(old, fs::perms(0644));
      MakeFile(target, "old");
      fs::permissions(target, fs::perms(0644));
      fs::create_symlink(target, link);
      if (call.written == nullptr) {  // a creation never writes over anything
        EXPECT_EQ(CodeOf([&] { call.write(old, options); }), 58) << tag;
        EXPECT_EQ(CodeOf([&] { call.write(link, options); }), 58) << tag;
        EXPECT_EQ(Slurp(old), "old") << tag;
        EXPECT_EQ(Slurp(target), "old") << tag;
        continue;
      }
      call.write(old, options);
      EXPECT_EQ(Slurp(old), call.written) << tag;
      EXPECT_EQ(ModeOf(old), options.ownerOnly ? 0600u : 0644u) << tag;
      const int code = CodeOf([&] { call.write(link, options); });
      if (!options.ownerOnly) {
        EXPECT_EQ(code, 0) << tag;
        EXPECT_EQ(Slurp(target), call.written) << tag << ": the link is followed";
        EXPECT_TRUE(fs::is_symlink(link)) << tag;
      } else {
        EXPECT_EQ(Slurp(target), "old") << tag << ": nothing is written through the link";
        EXPECT_EQ(ModeOf(target), 0644u) << tag;
      }
    }
  }
  // An owner-only append says when it had to narrow the file first.
  MakeFile(dir_ / "OPEN.LOG", "x");
  fs::permissions(dir_ / "OPEN.LOG", fs::perms(0644));
  EXPECT_TRUE(AppendFile(dir_ / "OPEN.LOG", "y", {.ownerOnly = true, .durable = true}));
  EXPECT_FALSE(AppendFile(dir_ / "OPEN.LOG", "z", {.ownerOnly = true}));
  EXPECT_FALSE(AppendFile(dir_ / "OPEN.LOG", "w"));
  EXPECT_EQ(Slurp(dir_ / "OPEN.LOG"), "xyzw");
}

// A durable removal is a removal; one of a missing file is nothing to do.
TEST_F(FilesTest, RemoveFileRemovesWhenThere) {
  MakeFile(dir_ / "onp.tmp", "x");
  RemoveFile(dir_ / "ONP.TMP");
  EXPECT_FALSE(FileExists(dir_ / "onp.tmp"));
  EXPECT_NO_THROW(RemoveFile(dir_ / "ONP.TMP"));
  MakeFile(dir_ / "take.int", "x");
  RemoveFile(dir_ / "TAKE.INT", {.durable = true});
  EXPECT_FALSE(FileExists(dir_ / "take.int"));
  EXPECT_NO_THROW(RemoveFile(dir_ / "TAKE.INT", {.durable = true}));
}

TEST_F(FilesTest, ErrnoValuesBecomeTheDoorsErrorNumbers) {
  MakeFile(dir_ / "here/file", "x");
  struct Case {
    int errnoValue;
    std::string path;
    int code;
  };
  for (const Case& c : {
           Case{ENOENT, dir_ / "here/missing", kFileNotFound},
           Case{ENOENT, dir_ / "HERE/missing", kFileNotFound},
           Case{ENOENT, dir_ / "gone/missing", kPathNotFound},
           Case{ENOENT, "missing-in-current-directory", kFileNotFound},
           Case{ENOTDIR, dir_ / "here/file/x", kPathNotFound},
           Case{EACCES, dir_ / "here/file", kPermissionDenied},
           Case{EPERM, dir_ / "here/file", kPermissionDenied},
           Case{EROFS, dir_ / "here/file", kPermissionDenied},
           Case{ENOSPC, dir_ / "here/file", kDiskFull},
           Case{EDQUOT, dir_ / "here/file", kDiskFull},
           Case{EIO, dir_ / "here/file", kDeviceIoError},
           Case{ENAMETOOLONG, dir_ / "here/file", kBadFileName},
           Case{EISDIR, dir_ / "here", kPathFileAccessError},
           Case{EMFILE, dir_ / "here/file", 67},
           Case{EBUSY, dir_ / "here/file", kPermissionDenied},
           Case{EXDEV, dir_ / "here/file", kDeviceIoError},
       }) {
    EXPECT_EQ(ErrorCodeFor(c.errnoValue, c.path), c.code)
        << strerror(c.errnoValue) << " on " << c.path;
  }
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

using posix::test_support::Slurp;
using posix::test_support::TempDir;
namespace fs = std::filesystem;

// A fault that fails every `action` on a path holding `part` with `error`.
class ScopedFault {
 public:
  ScopedFault(FileAction action, std::string part, int error) {
    SetFileFault([=](FileAction a, const std::string& path) {
      return a == action && path.find(part) != std::string::npos ? error : 0;
    });
  }
  ~ScopedFault() { SetFileFault({}); }
};

int ErrorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const FileError& error) {
    return error.code;
  }
  return 0;
}

class FilesWithoutTraces : public ::testing::Test {
 protected:
  TempDir dir_;
};

// A log, an error log or a charge file that a failure would have left
// empty is not left at all; one that was there keeps what it had.
TEST_F(FilesWithoutTraces, AFailedAppendLeavesNoFileItMade) {
  const FileOptions kinds[] = {{}, {.ownerOnly = true}, {.durable = true},
                               {.ownerOnly = true, .durable = true}};
  for (const FileOptions& options : kinds) {
    auto append = [&](const std::string& path, std::string_view record) {
      AppendFile(path, record, options);
    };
    fs::remove(dir_ / "ONLINE.LOG");
    int code = 0;
    WithFileSizeLimit(0, [&] { code = ErrorOf([&] { append(dir_ / "ONLINE.LOG", "entry\r\n"); }); });
    EXPECT_EQ(code, kDeviceIoError);
    EXPECT_FALSE(fs::exists(dir_ / "ONLINE.LOG"));
    {
      ScopedFault full(FileAction::kWrite, "ONLINE.LOG", ENOSPC);
      EXPECT_EQ(ErrorOf([&] { append(dir_ / "ONLINE.LOG", "entry\r\n"); }), kDiskFull);
    }
    EXPECT_FALSE(fs::exists(dir_ / "ONLINE.LOG"));
    append(dir_ / "ONLINE.LOG", "first\r\n");
    {
      ScopedFault full(FileAction::kWrite, "ONLINE.LOG", ENOSPC);
      EXPECT_EQ(ErrorOf([&] { append(dir_ / "ONLINE.LOG", "entry\r\n"); }), kDiskFull);
    }
    EXPECT_EQ(Slurp(dir_ / "ONLINE.LOG"), "first\r\n");
  }
}

TEST_F(FilesWithoutTraces, ChecksTellWhatAWriteOrAReadWouldMeet) {
  MakeFile(dir_ / "BBS/SFUSERS.DAT", "users");
  fs::create_directory(dir_ / "SYSOP.CHG");
  struct Case {
    const char* what;
    std::function<void()> check;
    int code;
  };
  const Case cases[] = {
      {"a file there", [&] { CheckWritable(dir_ / "bbs/sfusers.dat"); }, 0},
      {"a new file", [&] { CheckWritable(dir_ / "BBS/NEW.LOG"); }, 0},
      {"a directory in its place", [&] { CheckWritable(dir_ / "SYSOP.CHG"); }, kPathFileAccessError},
      {"a missing directory", [&] { CheckWritable(dir_ / "NODIR/ONLINE.LOG"); }, kPathNotFound},
      {"a directory", [&] { CheckWritableDirectory(dir_ / "BBS"); }, 0},
      {"a missing directory", [&] { CheckWritableDirectory(dir_ / "PACKET"); }, kPathNotFound},
      {"a file as the directory", [&] { CheckWritableDirectory(dir_ / "BBS/SFUSERS.DAT"); },
       kPathNotFound},
      {"a file to read", [&] { CheckReadable(dir_ / "BBS/SFUSERS.DAT"); }, 0},
      {"a missing file to read", [&] { CheckReadable(dir_ / "CLOSING.TXT"); }, kFileNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.check), c.code) << c.what;
  ScopedFault readOnly(FileAction::kCheck, "SFUSERS.DAT", EROFS);
  EXPECT_EQ(ErrorOf([&] { CheckWritable(dir_ / "BBS/SFUSERS.DAT"); }), kPermissionDenied);
  EXPECT_EQ(Slurp(dir_ / "BBS/SFUSERS.DAT"), "users");  // a check writes nothing
}

// Without root a file the door may not write is found so; root writes
// anything but a read-only file system.
TEST_F(FilesWithoutTraces, AFileWithoutWritePermissionIsFoundByTheCheck) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  MakeFile(dir_ / "ONLINE.LOG", "log");
  fs::permissions(dir_ / "ONLINE.LOG", fs::perms::owner_read);
  EXPECT_EQ(ErrorOf([&] { CheckWritable(dir_ / "ONLINE.LOG"); }), kPermissionDenied);
}

TEST_F(FilesWithoutTraces, FreeSpaceOfTheDiskAndOfAFullOne) {
  EXPECT_GT(FreeBytes(dir_.path()), 0);
  EXPECT_GT(FreeBytes(dir_ / "NOT-YET.LOG"), 0);  // the disk it would be on
  ScopedFault full(FileAction::kFreeSpace, dir_.path(), ENOSPC);
  EXPECT_EQ(FreeBytes(dir_.path()), 0);
}

TEST_F(FilesWithoutTraces, DirectoriesAndTheFilesOfOneKind) {
  MakePrivateDirectory(dir_ / "HOME/JOURNAL");
  EXPECT_TRUE(DirectoryExists(dir_ / "home/journal"));
  struct stat info {};
  ASSERT_EQ(stat((dir_ / "HOME/JOURNAL").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  MakeFile(dir_ / "HOME/JOURNAL/B.JNL", "");
  MakeFile(dir_ / "HOME/JOURNAL/a.jnl", "");
  MakeFile(dir_ / "HOME/JOURNAL/.C.JNL.door-1-x", "");
  MakeFile(dir_ / "HOME/JOURNAL/D.TXT", "");
  EXPECT_EQ(FilesEndingIn(dir_ / "HOME/JOURNAL", ".JNL"),
            (std::vector<std::string>{"B.JNL", "a.jnl"}));
  EXPECT_TRUE(FilesEndingIn(dir_ / "NONE", ".JNL").empty());
}

// A temporary file of a rewrite whose writer has gone goes, whatever file
// it was for; a living writer's, and anything not ours, stay.
TEST_F(FilesWithoutTraces, TheTemporariesOfDeadWritersInADirectoryGo) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const std::string dead = ".X.JNL.door-" + std::to_string(child) + "-abcdef";
  const std::string alive = ".Y.JNL.door-" + std::to_string(getpid()) + "-abcdef";
  for (const std::string& name : {dead, alive, std::string(".door-12"), std::string("Z.JNL")})
    MakeFile(dir_ / name, "x");
  RemoveLeftoverTemporariesIn(dir_.path());
  EXPECT_EQ(Listing(dir_.path()), (std::vector<std::string>{alive, ".door-12", "Z.JNL"}));
}

class Journal : public ::testing::Test {
 protected:
  TempDir dir_;
  std::string path_ = dir_ / "P.JNL";
};

TEST_F(Journal, MadeWholeForItsOwnerAndAddedToLineByLine) {
  mode_t mask = umask(0);
  JournalFile journal = JournalFile::Create(path_, "invoice= 1\n");
  umask(mask);
  EXPECT_TRUE(journal.held());
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  journal.Add("done=charge\n");
  journal.Add("done=log\n");
  EXPECT_EQ(journal.Read(), "invoice= 1\ndone=charge\ndone=log\n");
  EXPECT_EQ(Slurp(path_), "invoice= 1\ndone=charge\ndone=log\n");
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"P.JNL"});
  journal.Remove();
  EXPECT_FALSE(journal.held());
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_FALSE(JournalFile::Take(path_));
}

// Held in this process by another descriptor, the journal cannot be taken;
// let go, it can, once.
TEST_F(Journal, OneHolderAtATime) {
  JournalFile journal = JournalFile::Create(path_, "a\n");
  EXPECT_FALSE(JournalFile::Take(path_));
  journal.Release();
  std::optional<JournalFile> taken = JournalFile::Take(path_);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->Read(), "a\n");
  EXPECT_FALSE(JournalFile::Take(path_));
  JournalFile moved = std::move(*taken);
  EXPECT_FALSE(JournalFile::Take(path_));
  moved.Release();
  EXPECT_TRUE(JournalFile::Take(path_));
}

// Another process holds it while it lives, and lets it go when killed.
TEST_F(Journal, AKilledHolderLetsItGo) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    JournalFile journal = JournalFile::Create(path_, "invoice= 2\n");
    journal.Add("done=dropfile\n");
    if (write(ready[1], "r", 1) != 1) _exit(1);
    for (;;) pause();
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_FALSE(JournalFile::Take(path_));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  std::optional<JournalFile> taken = JournalFile::Take(path_);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->Read(), "invoice= 2\ndone=dropfile\n");
  close(ready[0]);
  close(ready[1]);
}

TEST_F(Journal, AJournalTheDiskCannotTakeLeavesNothing) {
  {
    ScopedFault full(FileAction::kWrite, "P.JNL", ENOSPC);
    EXPECT_EQ(ErrorOf([&] { JournalFile::Create(path_, "invoice= 3\n"); }), kDiskFull);
  }
  EXPECT_TRUE(Listing(dir_.path()).empty());
  JournalFile journal = JournalFile::Create(path_, "invoice= 3\n");
  {
    ScopedFault full(FileAction::kWrite, "P.JNL", ENOSPC);
    EXPECT_EQ(ErrorOf([&] { journal.Add("done=charge\n"); }), kDiskFull);
  }
  EXPECT_EQ(journal.Read(), "invoice= 3\n");
}

}  // namespace
}  // namespace platform
