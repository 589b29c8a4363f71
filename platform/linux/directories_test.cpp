// Directories around a delivery, on the real file system: listings, real
// paths through links and "..", private files and folders, and moves within
// one file system and across two.
#include "platform/directories.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/linux/test_support.h"

namespace platform {
namespace {

using posix::test_support::Slurp;
using posix::test_support::TempDir;

unsigned Mode(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST(DirectoriesTest, ListFilesNamesFilesOnlySorted) {
  TempDir dir;
  std::ofstream(dir / "b.key") << "b";
  std::ofstream(dir / "A.TXT") << "a";
  std::filesystem::create_directory(dir / "sub");
  EXPECT_EQ(ListFiles(dir.path()), (std::vector<std::string>{"A.TXT", "b.key"}));
  EXPECT_EQ(ListFiles(dir.path() + "\\"), (std::vector<std::string>{"A.TXT", "b.key"}));
  EXPECT_TRUE(ListFiles(dir / "missing").empty());
}

// Every entry but "." and "..", sorted, each as what it is itself (a link
// to a directory is a link); a missing directory, or a file, lists nothing.
TEST(DirectoriesTest, ListDirectoryTellsWhatEachEntryIs) {
  TempDir dir;
  std::ofstream(dir / "b.key") << "b";
  std::ofstream(dir / ".hidden") << "h";
  std::filesystem::create_directory(dir / "Sub");
  std::filesystem::create_directory_symlink(dir / "Sub", dir / "link");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::vector<std::pair<std::string, EntryKind>> got;
  for (const DirectoryEntry& entry : ListDirectory(dir.path() + "\\")) got.emplace_back(entry.name, entry.kind);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, EntryKind>>{
                     {".hidden", EntryKind::kFile},
                     {"Sub", EntryKind::kDirectory},
                     {"b.key", EntryKind::kFile},
                     {"link", EntryKind::kLink},
                     {"pipe", EntryKind::kOther},
                 }));
  EXPECT_TRUE(ListDirectory(dir / "missing").empty());
  EXPECT_TRUE(ListDirectory(dir / "b.key").empty());
}

TEST(DirectoriesTest, RealPathResolvesLinksAndDots) {
  TempDir dir;
  std::filesystem::create_directory(dir / "PACKET");
  std::filesystem::create_directory_symlink(dir / "PACKET", dir / "LINK");
  const std::string real = std::filesystem::canonical(dir / "PACKET").string();
  struct Case {
    std::string path;
    std::string real;
  };
  for (const Case& c : {Case{dir / "PACKET", real}, Case{dir / "LINK", real},
                        Case{dir / "packet\\", real}, Case{dir / "LINK/../PACKET", real},
                        Case{"/", "/"}, Case{dir / "missing", ""}}) {
    EXPECT_EQ(RealPath(c.path), c.real) << c.path;
  }
}

TEST(DirectoriesTest, PrivateFilesAndFoldersAreTheOwnersOnly) {
  TempDir dir;
  const mode_t saved = umask(022);
  std::ofstream(dir / "KEY") << "k";
  MakeOwnerOnly(dir / "KEY");
  EXPECT_EQ(Mode(dir / "KEY"), 0600u);
  MakePrivateDirectory(dir / "UNDELIVERED/1-N1");
  EXPECT_EQ(Mode(dir / "UNDELIVERED/1-N1"), 0700u);
  EXPECT_EQ(Mode(dir / "UNDELIVERED"), 0755u);  // above it: as the umask says
  chmod((dir / "UNDELIVERED").c_str(), 0777);
  MakePrivateDirectory(dir / "UNDELIVERED");  // an existing one too
  EXPECT_EQ(Mode(dir / "UNDELIVERED"), 0700u);
  umask(saved);
}

// /dev/shm is another file system on most machines: there the move is a
// copy, flushed, and the source removed.
TEST(DirectoriesTest, AMoveKeepsContentAndModeOnOneFileSystemOrTwo) {
  TempDir dir;
  char shm[] = "/dev/shm/directories-test-XXXXXX";
  const bool haveShm = mkdtemp(shm) != nullptr;
  for (const std::string& target : {dir / "kept", std::string(shm) + "/kept"}) {
    if (target.rfind("/dev/shm", 0) == 0 && !haveShm) continue;
    std::ofstream(dir / "REG.KEY") << "the key";
    chmod((dir / "REG.KEY").c_str(), 0600);
    MoveFile(dir / "REG.KEY", target);
    EXPECT_EQ(Slurp(target), "the key") << target;
    EXPECT_EQ(Mode(target), 0600u) << target;
    EXPECT_FALSE(std::filesystem::exists(dir / "REG.KEY")) << target;
  }
  EXPECT_THROW(MoveFile(dir / "missing", dir / "to"), FileError);
  if (haveShm) std::filesystem::remove_all(shm);
}

}  // namespace
}  // namespace platform
