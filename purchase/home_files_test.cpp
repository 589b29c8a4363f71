// The table of the door's files: each directory resolved once, in the
// spelling the disk has, and the names left for the file calls to find in
// any letter case, so a file made after the table is still found.
#include "purchase/home_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"

namespace purchase {
namespace {

namespace fs = std::filesystem;

class HomeFilesTest : public ::testing::Test {
 protected:
  HomeFilesTest() {
    home_ = fs::temp_directory_path() /
            ("home_files_test_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_ / "bbs");
    fs::create_directories(home_ / "Packet");
  }
  ~HomeFilesTest() override { fs::remove_all(home_); }

  std::string home() const { return home_.string(); }
  fs::path home_;
};

TEST_F(HomeFilesTest, EachDirectoryIsResolvedOnceInTheSpellingTheDiskHas) {
  struct Case {
    std::string packetDir, userFileDir, bbsDirectory;
    std::string packet, userFile, doorSys;  // below the home; "" for none
  };
  const std::string h = home();
  const Case cases[] = {
      // DOS texts in another case, with and without the closing backslash.
      {h + "\\PACKET\\", h + "\\BBS", h + "\\Bbs\\", "Packet", "bbs/SFUSERS.DAT",
       "bbs/DOOR.SYS"},
      // Native paths, one with a slash at its end.
      {h + "/Packet/", h + "/bbs/", h + "/bbs", "Packet", "bbs/SFUSERS.DAT", "bbs/DOOR.SYS"},
      // A directory that is not there (yet) keeps the spelling it was given.
      {h + "\\NEWPKT", h + "\\USERS", h + "\\BBS", "NEWPKT", "USERS/SFUSERS.DAT",
       "bbs/DOOR.SYS"},
  };
  for (const Case& c : cases) {
    const HomeFiles f = DoorFilesOf(h, c.packetDir, c.userFileDir, c.bbsDirectory);
    EXPECT_EQ(f.home, h) << c.packetDir;
    EXPECT_EQ(f.packetDir, h + "/" + c.packet) << c.packetDir;
    EXPECT_EQ(f.receipt, h + "/" + c.packet + "/RECEIPT.TXT") << c.packetDir;
    EXPECT_EQ(f.userFile, h + "/" + c.userFile) << c.userFileDir;
    EXPECT_EQ(f.bbsDoorSys, h + "/" + c.doorSys) << c.bbsDirectory;
    EXPECT_EQ(f.bbsDoorTmp, h + "/" + c.doorSys.substr(0, c.doorSys.size() - 3) + "TMP");
    EXPECT_EQ(f.chargeFile, h + "/SYSOP.CHG");
    EXPECT_EQ(f.journalDir, h + "/JOURNAL");
  }
}

// The BBS's DOOR.SYS and SFUSERS.DAT, looked up once at start: in the
// spelling the BBS gave them, or, when there is none, as the door names them.
TEST_F(HomeFilesTest, TheBbsFilesAreLookedUpOnceInTheirOwnSpelling) {
  const std::string h = home();
  std::ofstream(home_ / "bbs" / "door.sys") << "COM1:\r\n";
  for (const bool bbsFiles : {true, false}) {
    const HomeFiles f = DoorFilesOf(h, "", h + "\\BBS", h + "\\BBS\\", bbsFiles);
    EXPECT_EQ(f.bbsDoorSys, h + (bbsFiles ? "/bbs/door.sys" : "/bbs/DOOR.SYS")) << bbsFiles;
    EXPECT_EQ(f.userFile, h + "/bbs/SFUSERS.DAT") << bbsFiles;
    // Either way the file calls find the BBS's file.
    EXPECT_EQ(platform::ReadFile(f.bbsDoorSys), "COM1:\r\n") << bbsFiles;
  }
}

// No directory is the current one, never the root.
TEST_F(HomeFilesTest, NoDirectoryIsTheCurrentOne) {
  const HomeFiles f = DoorFilesOf("", " ", "", "");
  EXPECT_EQ(f.home, "");
  EXPECT_EQ(f.chargeFile, "SYSOP.CHG");
  EXPECT_EQ(f.onlineLog, "ONLINE.LOG");
  EXPECT_EQ(f.packetDir, "");
  EXPECT_EQ(f.receipt, "RECEIPT.TXT");
  EXPECT_EQ(f.userFile, "SFUSERS.DAT");
  EXPECT_EQ(f.bbsDoorSys, "DOOR.SYS");
  EXPECT_EQ(FileIn("", "X.TXT"), "X.TXT");
  EXPECT_EQ(FileIn("/", "X.TXT"), "/X.TXT");
}

// A file that is not there at start is named as the door will make it; one
// the sysop (or another node) makes afterwards in another case is found by
// the file calls, which look the name up as they always did.
TEST_F(HomeFilesTest, AFileMadeAfterTheTableInAnotherCaseIsFound) {
  const HomeFiles f = HomeFilesIn(home());
  EXPECT_EQ(f.onlineLog, home() + "/ONLINE.LOG");
  EXPECT_FALSE(platform::FileExists(f.onlineLog));
  std::ofstream(home_ / "online.log") << "earlier\r\n";
  EXPECT_TRUE(platform::FileExists(f.onlineLog));
  EXPECT_EQ(platform::ReadFile(f.onlineLog), "earlier\r\n");
  platform::AppendFile(f.onlineLog, "more\r\n");
  EXPECT_EQ(platform::ReadFile(home() + "/online.log"), "earlier\r\nmore\r\n");
  EXPECT_FALSE(fs::exists(home_ / "ONLINE.LOG") && !fs::equivalent(home_ / "ONLINE.LOG", home_ / "online.log"));
}

}  // namespace
}  // namespace purchase
