// The registration packet in virtual time: the BBS-name prompt and
// CUSTOM.LST, the packet command, the protocol menu and ONP.BAT, the line
// lent to both, the packet directory emptied, and the faults of each step.
#include "purchase/packet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "door/input.h"
#include "door/timing.h"
#include "door/transfer.h"
#include "dropfile/number.h"
#include "testing/door_fixture.h"

namespace purchase {
namespace {

namespace fs = std::filesystem;
using testing_fakes::DoorFixture;

// A scratch directory entered for the test, with the packet directory in it
// (in lower case: the door names it in upper case).
class PacketTest : public ::testing::Test {
 protected:
  PacketTest() : previous_(fs::current_path()) {
    dir_ = fs::temp_directory_path() /
           ("packet_test_" + std::to_string(::testing::UnitTest::GetInstance()
                                                 ->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "packet");
    fs::current_path(dir_);
    // A door that has just started, whose drop file needs nothing back.
    door::DoorState& s = door.state();
    s.doorStartMinute = door::MinuteOfDay();
    s.logonMinute = s.doorStartMinute;
    s.lastActivity = door::SecondsOfDay();
    s.lastActivityMs = door.clock().Now();
    s.dropFileKind = dropfile::DropFileKind::GtUserBbs;
    s.programTitle = "MERCADOR";
    s.bbsName = "Test BBS";
    door.door().caller.userFullName = "JOHN Q PUBLIC";
    run.settings.packetDir = "PACKET";
    run.item.packetCommand = "makepkt.sh --for buyer";
  }
  ~PacketTest() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  static std::string Slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
  }
  static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

  std::vector<std::string> Ran() {
    std::vector<std::string> lines;
    for (const auto& command : door.system.fakeRunner().ran)
      lines.push_back(command.line);
    return lines;
  }

  DoorFixture door;
  PurchaseRun run;
  fs::path dir_;

 private:
  fs::path previous_;
};

TEST_F(PacketTest, AnItemWithoutAPacketAsksNothingAndRunsNothing) {
  run.item.packetCommand = "NO";
  door.line().Type(0, "MY BBS\r");
  PrepareCustomPacket(run);
  EXPECT_TRUE(Ran().empty());
  EXPECT_FALSE(fs::exists("CUSTOM.LST"));
  EXPECT_EQ(door.TakeSent(), "");
}

TEST_F(PacketTest, CustomListNamesTheBuyerAndTheBbsInUpperCase) {
  struct Case {
    const char* typed;  // nothing: the prompt times out
    const char* line2;
  };
  for (Case c : {Case{" my bbs\r", " MY BBS"}, Case{"Nite Owl\r", "NITE OWL"},
                 Case{"\r", ""}, Case{"", ""}}) {
    door.system.fakeRunner().ran.clear();
    if (*c.typed != '\0') door.line().Type(door.clock().Elapsed(), c.typed);
    PrepareCustomPacket(run);
    EXPECT_EQ(Slurp("CUSTOM.LST"), std::string("JOHN Q PUBLIC\r\n") + c.line2 + "\r\n")
        << "typed \"" << c.typed << "\"";
    EXPECT_EQ(Ran(), std::vector<std::string>{"makepkt.sh --for buyer"}) << c.typed;
  }
}

TEST_F(PacketTest, TheBbsNamePromptWaitsTwentySecondsUnderTheHeading) {
  platform::Millis start = door.clock().Now();
  PrepareCustomPacket(run);
  EXPECT_GE(door.clock().Now() - start, 20000);
  EXPECT_LT(door.clock().Now() - start, 21000);
  EXPECT_EQ(door.line().callerScreen.RowText(10),
            "    Enter your BBS name then press Enter:");
  EXPECT_NE(door.line().callerScreen.RowText(1).find("MERCADOR  Ver 1.00.3"),
            std::string::npos);
}

TEST_F(PacketTest, TheProtocolMenuNamesWhatIsSent) {
  struct Case {
    const char* receipt;
    const char* question;
  };
  for (Case c : {Case{"Y", "What protocol would you like to use?"},
                 Case{"N", "What protocal would you like to use to download "
                           "your registration packet?"}}) {
    door.line().Type(door.clock().Elapsed(), "x");
    DownloadPacket(run, c.receipt);
    const platform::VideoScreen& screen = door.line().callerScreen;
    std::string question = c.question;
    int col = (80 - static_cast<int>(question.size())) / 2;
    EXPECT_EQ(screen.RowText(7), std::string(col - 1, ' ') + question) << c.receipt;
    EXPECT_EQ(dropfile::Trim(screen.RowText(9)), "A. Xmodem");
    EXPECT_EQ(dropfile::Trim(screen.RowText(10)), "B. Ymodem");
    EXPECT_EQ(dropfile::Trim(screen.RowText(11)), "C. Zmodem");
    EXPECT_EQ(screen.RowText(13), " Please select A, B, or C. x");
    EXPECT_EQ(dropfile::Trim(screen.RowText(20)), "BEGIN YOUR DOWNLOAD NOW!");
  }
}

TEST_F(PacketTest, TheAnswerPicksTheBatchFileArgument) {
  struct Case {
    const char* typed;  // nothing: the menu times out
    const char* answer;
    const char* ran;    // nothing: no transfer
    bool emptied;
  };
  for (Case c : {Case{"a", "A", "ONP.BAT A", true},
                 Case{"b", "B", "ONP.BAT B", true},
                 Case{"C", "C", "ONP.BAT C", true},
                 Case{"X", "X", "", false}, Case{" ", "", "", false},
                 Case{"", "-1", "", false}}) {
    door.system.fakeRunner().ran.clear();
    Touch(dir_ / "packet" / "REG.KEY");
    Touch(dir_ / "packet" / "receipt.txt");
    if (*c.typed != '\0') door.line().Type(door.clock().Elapsed(), c.typed);
    EXPECT_EQ(DownloadPacket(run, "Y"), c.answer) << "typed \"" << c.typed << "\"";
    std::vector<std::string> expected;
    if (*c.ran != '\0') expected.push_back(c.ran);
    EXPECT_EQ(Ran(), expected) << c.typed;
    EXPECT_EQ(fs::is_empty(dir_ / "packet"), c.emptied) << c.typed;
    EXPECT_NE(door.TakeSent().find("BEGIN YOUR DOWNLOAD NOW!"), std::string::npos)
        << c.typed;
  }
}

TEST_F(PacketTest, TheMenuWaitsThirtySeconds) {
  platform::Millis start = door.clock().Now();
  EXPECT_EQ(DownloadPacket(run, "N"), "-1");
  EXPECT_GE(door.clock().Now() - start, 30000);
  EXPECT_LT(door.clock().Now() - start, 31000);
}

TEST_F(PacketTest, TheTransferEmptiesThePacketDirectoryOnlyOfFiles) {
  fs::create_directories(dir_ / "packet" / "keep");
  Touch(dir_ / "packet" / "keep" / "inside");
  Touch(dir_ / "packet" / "REG.KEY");
  door.line().Type(0, "c");
  DownloadPacket(run, "N");
  EXPECT_FALSE(fs::exists(dir_ / "packet" / "REG.KEY"));
  EXPECT_TRUE(fs::exists(dir_ / "packet" / "keep" / "inside"));
}

TEST_F(PacketTest, NothingToSendIsNothingToDelete) {
  door.line().Type(0, "a");
  EXPECT_EQ(DownloadPacket(run, "N"), "A");
  EXPECT_FALSE(fs::exists("PCULLIS.ERR"));
}

TEST_F(PacketTest, KeysTypedDuringTheTransferAreThrownAway) {
  door.system.fakeRunner().during = [&](const platform::Command&) {
    door.line().Type(door.clock().Elapsed(), "zzz");
    door.clock().Advance(5000);
  };
  door.line().Type(0, "b");
  DownloadPacket(run, "N");
  door.line().Type(door.clock().Elapsed() + 100, "q\r");
  door::InputField({.maxLen = 5, .timeout = 10, .prompt = ""});
  EXPECT_EQ(door.state().answer, "q");
}

TEST_F(PacketTest, BothProgramsGetTheLineAndGiveItBack) {
  door.line().events.clear();
  door.door().port.ArmCarrierLost(true);
  bool armedWhileRunning = true;
  door.system.fakeRunner().during = [&](const platform::Command&) {
    armedWhileRunning = armedWhileRunning && door.door().port.armed();
  };
  door.line().Type(0, "\r");
  PrepareCustomPacket(run);
  door.line().Type(door.clock().Elapsed(), "c");
  DownloadPacket(run, "N");
  EXPECT_EQ(door.line().events,
            (std::vector<std::string>{"lend", "reclaim", "lend", "reclaim"}));
  EXPECT_FALSE(armedWhileRunning);
  EXPECT_TRUE(door.door().port.armed());
}

TEST_F(PacketTest, TheEnvironmentSaysWhereTheCallerIs) {
  using Env = std::vector<std::pair<std::string, std::string>>;
  door.line().Type(0, "c");
  DownloadPacket(run, "N");
  door.line().deviceName = "/dev/ttyS1";
  door.line().Type(door.clock().Elapsed(), "c");
  DownloadPacket(run, "N");
  door.state().localMode = true;
  door.line().events.clear();
  door.console().Press(door.clock().Elapsed(), 'c');
  DownloadPacket(run, "N");
  const auto& ran = door.system.fakeRunner().ran;
  ASSERT_EQ(ran.size(), 3u);
  EXPECT_EQ(ran[0].environment, (Env{{"DOOR_LINE", "STDIO"}}));
  EXPECT_EQ(ran[1].environment, (Env{{"DOOR_LINE", "/dev/ttyS1"}}));
  EXPECT_EQ(ran[2].environment, (Env{{"DOOR_LINE", "LOCAL"}}));
  EXPECT_EQ(door.line().events, std::vector<std::string>{});  // no line to lend
}

TEST_F(PacketTest, TheConsoleSharedWithTheProgramIsHandedOverToo) {
  struct Case {
    std::string device;  // empty: the BBS's channel
    bool local;
    int suspends;
  };
  for (const Case& c : {Case{"", false, 0}, Case{"/dev/ttyS1", false, 1},
                        Case{"", true, 1}}) {
    door.line().deviceName = c.device;
    door.state().localMode = c.local;
    door.state().useFossil = c.device.empty();
    int before = door.console().suspends;
    if (c.local)
      door.console().Press(door.clock().Elapsed(), 'c');
    else
      door.line().Type(door.clock().Elapsed(), "c");
    DownloadPacket(run, "N");
    EXPECT_EQ(door.console().suspends - before, c.suspends) << c.device << c.local;
    EXPECT_EQ(door.console().resumes, door.console().suspends);
  }
}

TEST_F(PacketTest, ACallerWhoHangsUpDuringTheTransferEndsTheDoor) {
  door.system.fakeRunner().during = [&](const platform::Command&) {
    door.line().dropAt = door.clock().Now();
    door.clock().Advance(1000);
  };
  door.line().Type(0, "c");
  Touch(dir_ / "packet" / "REG.KEY");
  int code = door.RunToEnd([&] { DownloadPacket(run, "N"); });
  EXPECT_NE(code, -1);
  EXPECT_EQ(Ran(), std::vector<std::string>{"ONP.BAT C"});
  // The door ended before it got as far as the clean-up.
  EXPECT_TRUE(fs::exists(dir_ / "packet" / "REG.KEY"));
}

TEST_F(PacketTest, AFailingProgramIsNotTheDoorsFailure) {
  door.system.fakeRunner().result = 127;
  door.line().Type(0, "\r");
  PrepareCustomPacket(run);
  door.line().Type(door.clock().Elapsed(), "a");
  EXPECT_EQ(DownloadPacket(run, "N"), "A");
  EXPECT_EQ(Ran().size(), 2u);
}

TEST_F(PacketTest, AMissingPacketDirectoryIsARunTimeFault) {
  run.settings.packetDir = "NOSUCH";
  door.line().Type(0, "a");
  EXPECT_EQ(door.RunToEnd([&] { DownloadPacket(run, "N"); }), 0);
  EXPECT_NE(Slurp("PCULLIS.ERR").find("Portcullis: ERROR #  76  in Line 7 "),
            std::string::npos);
}

TEST_F(PacketTest, AnUnwritableCustomListIsARunTimeFault) {
  fs::create_directory("CUSTOM.LST");  // a directory cannot be replaced
  door.line().Type(0, "\r");
  EXPECT_EQ(door.RunToEnd([&] { PrepareCustomPacket(run); }), 0);
  EXPECT_NE(Slurp("PCULLIS.ERR").find("in Line 5 "), std::string::npos);
  EXPECT_TRUE(Ran().empty());
}

}  // namespace
}  // namespace purchase
