// The door's files as the sales view reads them: the configuration split
// as the door splits it (the BBS's variables in line 1 included), the
// catalogue's packets, and the journals, kept packets and takes found
// whatever the letter case of their folders.
#include "sales/door_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/files.h"
#include "sales/take.h"

namespace sales {
namespace {

namespace fs = std::filesystem;

const std::string kSettings =
    "0\n\"M-1\"\n0\nBBS\nPACKET\nINTRO.TXT\nCLOSING.TXT\nC:\\DOOR\\ITEMS.DAT\nITEMS.TXT\n"
    "YES\n10\nBLOCKED.LST\nBLOCKED.TXT\n100 Main Street\nPortland\nVoice 503-555-0100\n";

class DoorFilesTest : public ::testing::Test {
 protected:
  DoorFilesTest() {
    home_ = fs::temp_directory_path() / ("door_files_test_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  ~DoorFilesTest() override { fs::remove_all(home_); }

  std::string Write(const std::string& name, const std::string& text) {
    fs::create_directories((home_ / name).parent_path());
    std::ofstream(home_ / name, std::ios::binary) << text;
    return (home_ / name).string();
  }

  fs::path home_;
};

door::Environment EnvironmentOf(std::map<std::string, std::string> values) {
  return [values](const std::string& name) {
    const auto found = values.find(name);
    return found == values.end() ? std::string() : found->second;
  };
}

// A GTUSER.BBS takes two lines more for its port and node, also when line 1
// names it through a variable: the view then finds the settings where the
// door does.
TEST_F(DoorFilesTest, TheSettingsFollowTheFrameworksLinesAsTheDoorReadsThem) {
  struct Case {
    std::string lineOne;
    std::map<std::string, std::string> environment;
    std::string portAndNode;
  };
  const Case cases[] = {
      {"SFDOORS.DAT", {}, ""},
      {"%PCBDRIVE%%PCBDIR%\\PCBOARD.SYS", {{"PCBDRIVE", "C:"}, {"PCBDIR", "\\PCB"}}, ""},
      {"c:\\gt\\gtuser.bbs", {}, "1\n2\n"},
      {"%PCBDRIVE%", {{"PCBDRIVE", "C:\\GT\\GTUSER.BBS"}}, "1\n2\n"},
      {"%BBSDEV_DRP%", {{"BBSDEV_DRP", "/BBS/NODE2/GTUSER.BBS"}}, "3\n2\n"},
  };
  for (const Case& c : cases) {
    const std::string path =
        Write("MERCADOR.CFG", c.lineOne + "\nExample BBS\nPat\nSysop\n" + c.portAndNode + kSettings);
    const purchase::ApplicationSettings s =
        ReadDoorSettings(path, EnvironmentOf(c.environment));
    EXPECT_EQ(s.itemDataFile, "C:\\DOOR\\ITEMS.DAT") << c.lineOne;
    EXPECT_EQ(s.merchantId, "M-1") << c.lineOne;
    EXPECT_EQ(s.retailerPhone, "Voice 503-555-0100") << c.lineOne;
  }
}

TEST_F(DoorFilesTest, AConfigurationShortOfTheFrameworksLinesOrOfSettingsIsRefused) {
  try {
    ReadDoorSettings(Write("SHORT.CFG", "SFDOORS.DAT\nExample BBS\nPat\n"), EnvironmentOf({}));
    ADD_FAILURE() << "three lines read as a configuration";
  } catch (const platform::FileError& e) {
    EXPECT_EQ(e.code, platform::kInputPastEnd);
    EXPECT_NE(e.path.find("line 4 is missing"), std::string::npos) << e.path;
  }
  try {
    ReadDoorSettings(Write("BAD.CFG", "GTUSER.BBS\nB\nPat\nSysop\n1\n2\n0\n\"M-1\"\n0\n"),
                     EnvironmentOf({}));
    ADD_FAILURE() << "a configuration without its settings read";
  } catch (const SalesError& e) {
    EXPECT_NE(std::string(e.what()).find("the settings after line 6 are out of shape"),
              std::string::npos)
        << e.what();
  }
}

TEST_F(DoorFilesTest, AnItemHasAPacketUnlessItsNinthValueIsExactlyNo) {
  const std::string data = Write("ITEMS.DAT",
                                 "\"Gold\", 2500, 30, 50, 365, 10, 30, NO, NO\n"
                                 "\"Key\", 1500, 0, 0, 0, 10, 0, NO, KEY.ZIP\n"
                                 "\"Odd\", 1500, 0, 0, 0, 10, 0, NO, no\n");
  EXPECT_EQ(ItemPackets(data),
            (std::map<std::string, bool>{{"Gold", false}, {"Key", true}, {"Odd", true}}));
  EXPECT_TRUE(ItemPackets((home_ / "MISSING.DAT").string()).empty());
}

// The folders and files are found as the door finds its own, in any letter
// case; what is not a journal or not a folder of a kept packet is passed
// over; the last take is the latest line of the takes' log.
TEST_F(DoorFilesTest, JournalsKeptPacketsAndTakesAreFoundInAnyLetterCase) {
  Write("journal/n2.jnl", "invoice= 46381 14:05:09\ncaller=Bob\n");
  Write("journal/N1.JNL", "invoice= 46381 13:00:00\n");
  Write("journal/notes.txt", "invoice= 1\n");
  Write("Undelivered/46381-140509/purchase.txt", "invoice= 46381 14:05:09\r\nitem=Gold\r\n");
  fs::create_directories(home_ / "Undelivered" / "46381-150000");
  Write("Undelivered/stray.txt", "x");
  Write(kTakenLogFile, "when=2026-12-25 15:00:00 records=2 file=/a\r\n"
                       "when=2026-12-24 09:00:00 records=1 file=/b\r\n");
  const LedgerInput in = LoadLedgerInput(home_.string(), std::nullopt, std::nullopt);
  ASSERT_EQ(in.journals.size(), 2u);
  EXPECT_EQ(in.journals[0].path, "JOURNAL/N1.JNL");
  EXPECT_EQ(in.journals[1].path, "JOURNAL/n2.jnl");
  EXPECT_EQ(in.journals[1].values.Get("caller"), "Bob");
  ASSERT_EQ(in.undelivered.size(), 2u);
  EXPECT_EQ(in.undelivered[0].path, "UNDELIVERED/46381-140509");
  EXPECT_EQ(in.undelivered[0].values.Get("item"), "Gold");
  EXPECT_EQ(in.undelivered[1].path, "UNDELIVERED/46381-150000");
  EXPECT_TRUE(in.undelivered[1].values.pairs.empty());
  EXPECT_EQ(in.lastTake, "2026-12-25 15:00:00");
  EXPECT_TRUE(in.charges.empty());
  EXPECT_TRUE(in.log.empty());
}

}  // namespace
}  // namespace sales
