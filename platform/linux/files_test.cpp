// Files on the real file system: DOS paths found without regard to case,
// drive letters, whole-file replacement that leaves no trace when it fails,
// appends that never truncate, and the error numbers for errno values.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/test_support.h"

namespace platform {
namespace {

using posix::test_support::ScopedEnv;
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
  MakeFile(dir_ / "DOOR.SYS", "the old file");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 1024;
  sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  int code = 0;
  try {
    ReplaceFile(dir_ / "DOOR.SYS", std::string(4096, 'n'));
  } catch (const FileError& error) {
    code = error.code;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(code, kDeviceIoError);
  EXPECT_EQ(ReadFile(dir_ / "DOOR.SYS"), "the old file");
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"DOOR.SYS"});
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

// Card data: a new file is the owner's alone even under a permissive umask;
// a second record is appended, not written over.
TEST_F(FilesTest, APrivateAppendCreatesTheFileForItsOwnerOnly) {
  mode_t mask = umask(0);
  AppendPrivateFile(dir_ / "SYSOP.CHG", "one\r\n");
  umask(mask);
  AppendPrivateFile(dir_ / "sysop.chg", "two\r\n");
  struct stat info {};
  stat((dir_ / "SYSOP.CHG").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFile(dir_ / "SYSOP.CHG"), "one\r\ntwo\r\n");
}

TEST_F(FilesTest, RemoveFileRemovesWhenThere) {
  MakeFile(dir_ / "onp.tmp", "x");
  RemoveFile(dir_ / "ONP.TMP");
  EXPECT_FALSE(FileExists(dir_ / "onp.tmp"));
  EXPECT_NO_THROW(RemoveFile(dir_ / "ONP.TMP"));
}

TEST_F(FilesTest, RemoveAllFilesEmptiesADirectoryOfItsFilesOnly) {
  MakeFile(dir_ / "Packet/REG.KEY", "x");
  MakeFile(dir_ / "Packet/receipt.txt", "y");
  MakeFile(dir_ / "Packet/keep/inside", "z");
  fs::create_symlink(dir_ / "outside", dir_ / "Packet/link");
  MakeFile(dir_ / "outside", "w");
  RemoveAllFiles(dir_.path() + "\\PACKET\\");
  EXPECT_EQ(Listing(dir_ / "Packet"), std::vector<std::string>{"keep"});
  EXPECT_TRUE(FileExists(dir_ / "outside"));
  EXPECT_NO_THROW(RemoveAllFiles(dir_ / "PACKET"));
  try {
    RemoveAllFiles(dir_ / "nodir");
    ADD_FAILURE() << "emptied a missing directory";
  } catch (const FileError& error) {
    EXPECT_EQ(error.code, kPathNotFound);
  }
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
