// The registration packet in virtual time: the BBS-name prompt and
// CUSTOM.LST, the packet command, the protocol menu and ONP.BAT, the line
// lent to both, the node lock around it all, only the caller's own files
// removed or kept for the sysop, and the faults of each step.
#include "door/error_trap.h"
#include "purchase/packet.h"
#include "purchase/receipt.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "door/input.h"
#include "door/timing.h"
#include "door/transfer.h"
#include "dropfile/number.h"
#include "platform/files.h"
#include "platform/text_lines.h"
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
    run.files = DoorFilesOf(run.homeDir, run.settings.packetDir, "", "");
    run.item.packetCommand = "makepkt.sh --for buyer";
    run.payment.itemName = "Registration, Pro";
    run.invoice = " 35231 14:05:09";
    run.purchaseTime = {2026, 12, 22, 14, 5, 9, 0};
    // The packet command leaves the caller's key in the packet directory.
    door.system.fakeRunner().during = [this](const platform::Command& command) {
      if (command.line == run.item.packetCommand) Touch(dir_ / "packet" / "REG.KEY");
    };
    delivery.emplace(run);
  }
  ~PacketTest() override {
    delivery.reset();  // in the scratch directory, before it goes
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  static unsigned Mode(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
  }
  // The folders of UNDELIVERED.
  std::vector<fs::path> Undelivered() const {
    std::vector<fs::path> folders;
    if (!fs::exists(dir_ / "UNDELIVERED")) return folders;
    for (const auto& entry : fs::directory_iterator(dir_ / "UNDELIVERED"))
      folders.push_back(entry.path());
    return folders;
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
  std::optional<PacketDelivery> delivery;
  fs::path dir_;

 private:
  fs::path previous_;
};

TEST(UndeliveredFolder, IsNamedByTheInvoiceAndTheNode) {
  struct Case {
    const char* invoice;
    int node;
    const char* folder;
  };
  for (Case c : {Case{" 35231 14:05:09", 3, "35231-140509-N3"},
                 Case{"46013 09:00:00", 12, "46013-090000-N12"},
                 Case{"", 1, "0-N1"}, Case{"../../etc", 2, "0-N2"}}) {
    EXPECT_EQ(UndeliveredFolderName(c.invoice, c.node), c.folder) << c.invoice;
  }
}

TEST_F(PacketTest, AnItemWithoutAPacketAsksNothingAndRunsNothing) {
  run.item.packetCommand = "NO";
  door.line().Type(0, "MY BBS\r");
  PrepareCustomPacket(run, *delivery);
  EXPECT_TRUE(Ran().empty());
  EXPECT_FALSE(fs::exists("CUSTOM.LST"));
  EXPECT_EQ(door.TakeSent(), "");
}

TEST_F(PacketTest, CustomListNamesTheBuyerAndTheBbsInUpperCase) {
  struct Case {
    const char* typed;  // nothing: the prompt times out
    const char* line2;
  };
  // A paste longer than the answer's place on the line stops at its end
  // (35 characters, the last column of the screen left free).
  const std::string pasted = std::string(34, 'n') + "xyz" + std::string(2000, 'q') + "\r";
  const std::string kept = std::string(34, 'N') + "X";
  for (Case c : {Case{" my bbs\r", " MY BBS"}, Case{"Nite Owl\r", "NITE OWL"},
                 Case{"\r", ""}, Case{"", ""}, Case{pasted.c_str(), kept.c_str()}}) {
    door.system.fakeRunner().ran.clear();
    if (*c.typed != '\0') door.line().Type(door.clock().Elapsed(), c.typed);
    PrepareCustomPacket(run, *delivery);
    EXPECT_EQ(Slurp("CUSTOM.LST"), std::string("JOHN Q PUBLIC\r\n") + c.line2 + "\r\n")
        << "typed \"" << c.typed << "\"";
    EXPECT_EQ(Ran(), std::vector<std::string>{"makepkt.sh --for buyer"}) << c.typed;
    EXPECT_EQ(Mode("CUSTOM.LST"), 0600u) << c.typed;
    EXPECT_LE(door.line().callerScreen.RowText(10).size(), 79u) << c.typed;
  }
}

TEST_F(PacketTest, TheBbsNamePromptWaitsTwentySecondsUnderTheHeading) {
  platform::Millis start = door.clock().Now();
  PrepareCustomPacket(run, *delivery);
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
    DownloadPacket(run, c.receipt, *delivery);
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
    const char* ran;    // nothing: no transfer
    DownloadResult result;
  };
  for (Case c : {Case{"a", "ONP.BAT A", DownloadResult::kDelivered},
                 Case{"b", "ONP.BAT B", DownloadResult::kDelivered},
                 Case{"C", "ONP.BAT C", DownloadResult::kDelivered},
                 Case{"X", "", DownloadResult::kNoProtocol},
                 Case{" ", "", DownloadResult::kNoProtocol},
                 Case{"", "", DownloadResult::kNoProtocol}}) {
    door.line().Type(door.clock().Elapsed(), "\r");
    PrepareCustomPacket(run, *delivery);
    door.system.fakeRunner().ran.clear();
    if (*c.typed != '\0') door.line().Type(door.clock().Elapsed(), c.typed);
    EXPECT_EQ(DownloadPacket(run, "Y", *delivery), c.result) << "typed \"" << c.typed << "\"";
    std::vector<std::string> expected;
    if (*c.ran != '\0') expected.push_back(c.ran);
    EXPECT_EQ(Ran(), expected) << c.typed;
    // Sent: removed with the delivery's end; not sent: still there for the
    // packet step that comes again.
    EXPECT_EQ(fs::exists(dir_ / "packet" / "REG.KEY"), *c.ran == '\0') << c.typed;
    EXPECT_EQ(delivery->begun(), *c.ran == '\0') << c.typed;
    EXPECT_NE(door.TakeSent().find("BEGIN YOUR DOWNLOAD NOW!"), std::string::npos)
        << c.typed;
  }
}

TEST_F(PacketTest, TheMenuWaitsThirtySeconds) {
  platform::Millis start = door.clock().Now();
  EXPECT_EQ(DownloadPacket(run, "N", *delivery), DownloadResult::kNoProtocol);
  EXPECT_GE(door.clock().Now() - start, 30000);
  EXPECT_LT(door.clock().Now() - start, 31000);
}

// The packet directory is shared with whatever the sysop keeps there: the
// transfer takes away what was made for this caller, the packet and the
// receipt, and CUSTOM.LST, and nothing else.
TEST_F(PacketTest, TheTransferRemovesOnlyWhatWasMadeForTheCaller) {
  fs::create_directories(dir_ / "packet" / "keep");
  Touch(dir_ / "packet" / "keep" / "inside");
  Touch(dir_ / "packet" / "README.SYS");
  door.line().Type(0, "\r");
  PrepareCustomPacket(run, *delivery);
  EXPECT_EQ(Mode(dir_ / "packet" / "REG.KEY"), 0600u);
  door.line().Type(door.clock().Elapsed(), "y");
  EXPECT_EQ(OfferReceipt(run, *delivery), "Y");
  EXPECT_EQ(Mode(dir_ / "packet" / "RECEIPT.TXT"), 0600u);
  EXPECT_EQ(delivery->made(), (std::vector<std::string>{"REG.KEY", "RECEIPT.TXT"}));
  door.line().Type(door.clock().Elapsed(), "c");
  EXPECT_EQ(DownloadPacket(run, "Y", *delivery), DownloadResult::kDelivered);
  EXPECT_FALSE(fs::exists(dir_ / "packet" / "REG.KEY"));
  EXPECT_FALSE(fs::exists(dir_ / "packet" / "RECEIPT.TXT"));
  EXPECT_FALSE(fs::exists("CUSTOM.LST"));
  EXPECT_TRUE(fs::exists(dir_ / "packet" / "README.SYS"));
  EXPECT_TRUE(fs::exists(dir_ / "packet" / "keep" / "inside"));
  EXPECT_TRUE(Undelivered().empty());
}

TEST_F(PacketTest, NothingToSendIsNothingToDelete) {
  door.line().Type(0, "a");
  EXPECT_EQ(DownloadPacket(run, "N", *delivery), DownloadResult::kDelivered);
  EXPECT_FALSE(fs::exists("PCULLIS.ERR"));
}

// The packet command asks for nothing but CUSTOM.LST in the door's
// directory and the packet directory, so one node at a time has them: the
// lock is taken before the BBS-name prompt, held while both programs run,
// and given back once the caller's files are gone.
TEST_F(PacketTest, TheNodeLockIsHeldFromThePacketStepToTheEndOfTheDownload) {
  testing_fakes::FakeNodeLock& lock = door.system.fakeLock();
  std::vector<bool> heldWhileRunning;
  door.system.fakeRunner().during = [&](const platform::Command& command) {
    heldWhileRunning.push_back(lock.Held());
    if (command.line == run.item.packetCommand) Touch(dir_ / "packet" / "REG.KEY");
    // Another node's delivery under way would have its note in the file.
    EXPECT_NE(lock.note.find("invoice=35231 14:05:09\r\n"), std::string::npos);
  };
  door.line().Type(0, "\r");
  PrepareCustomPacket(run, *delivery);
  door.line().Type(door.clock().Elapsed(), "c");
  DownloadPacket(run, "N", *delivery);
  EXPECT_EQ(heldWhileRunning, (std::vector<bool>{true, true}));
  EXPECT_EQ(lock.events, (std::vector<std::string>{"take PACKET.LCK", "held", "release"}));
  EXPECT_EQ(lock.note, "");
  EXPECT_FALSE(lock.Held());
}

// Another node is sending its caller's packet: this caller is told to wait,
// the door sleeps until the lock is free (a few waits, not a spin), and
// what he typed meanwhile does not answer the next prompt.
TEST_F(PacketTest, ACallerWaitsWhileAnotherNodeHoldsTheLock) {
  testing_fakes::FakeNodeLock& lock = door.system.fakeLock();
  lock.freeAt = door.clock().Now() + 95'000;
  door.line().Type(1000, "zz\r");
  const int waits = door.clock().waits;
  delivery->Begin();
  EXPECT_GE(door.clock().Now(), lock.freeAt);
  EXPECT_LE(door.clock().waits - waits, 4);
  EXPECT_EQ(dropfile::Trim(door.line().callerScreen.RowText(10)),
            "Please wait: another caller's order is being sent to him...");
  EXPECT_EQ(lock.events, (std::vector<std::string>{"take PACKET.LCK", "wait", "held"}));
  door.line().Type(door.clock().Elapsed() + 100, "q\r");
  door::InputField({.maxLen = 5, .timeout = 10, .prompt = ""});
  EXPECT_EQ(door.state().answer, "q");
}

TEST_F(PacketTest, AHangUpWhileWaitingForTheLockEndsTheDoorAtOnce) {
  testing_fakes::FakeNodeLock& lock = door.system.fakeLock();
  lock.freeAt = door.clock().Now() + 3'600'000;
  door.line().dropAt = door.clock().Now() + 5000;
  door.line().Type(0, "\r");
  const platform::Millis start = door.clock().Now();
  int code = door.RunToEnd([&] {
    PacketDelivery own(run);
    PrepareCustomPacket(run, own);
  });
  EXPECT_NE(code, -1);
  EXPECT_LT(door.clock().Now() - start, 6000);
  EXPECT_TRUE(Ran().empty());
  EXPECT_EQ(lock.events.back(), "release");
  EXPECT_FALSE(fs::exists("CUSTOM.LST"));
}

TEST_F(PacketTest, KeysTypedDuringTheTransferAreThrownAway) {
  door.system.fakeRunner().during = [&](const platform::Command&) {
    door.line().Type(door.clock().Elapsed(), "zzz");
    door.clock().Advance(5000);
  };
  door.line().Type(0, "b");
  DownloadPacket(run, "N", *delivery);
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
  PrepareCustomPacket(run, *delivery);
  door.line().Type(door.clock().Elapsed(), "c");
  DownloadPacket(run, "N", *delivery);
  EXPECT_EQ(door.line().events,
            (std::vector<std::string>{"lend", "reclaim", "lend", "reclaim"}));
  EXPECT_FALSE(armedWhileRunning);
  EXPECT_TRUE(door.door().port.armed());
}

TEST_F(PacketTest, TheEnvironmentSaysWhereTheCallerIs) {
  using Env = std::vector<std::pair<std::string, std::string>>;
  door.line().Type(0, "c");
  DownloadPacket(run, "N", *delivery);
  door.line().deviceName = "/dev/ttyS1";
  door.line().Type(door.clock().Elapsed(), "c");
  DownloadPacket(run, "N", *delivery);
  door.state().localMode = true;
  door.line().events.clear();
  door.console().Press(door.clock().Elapsed(), 'c');
  DownloadPacket(run, "N", *delivery);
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
    DownloadPacket(run, "N", *delivery);
    EXPECT_EQ(door.console().suspends - before, c.suspends) << c.device << c.local;
    EXPECT_EQ(door.console().resumes, door.console().suspends);
  }
}

// A paid packet that never reached the caller is the sysop's to send: its
// files, in a folder of its own under UNDELIVERED with PURCHASE.TXT, for
// the owner's eyes only; ONLINE.LOG and the console say where.
TEST_F(PacketTest, ACallerWhoHangsUpDuringTheTransferLeavesHisPacketToTheSysop) {
  Touch(dir_ / "packet" / "README.SYS");
  door.system.fakeRunner().during = [&](const platform::Command& command) {
    if (command.line == run.item.packetCommand) {
      Touch(dir_ / "packet" / "REG.KEY");
      return;
    }
    door.line().dropAt = door.clock().Now();
    door.clock().Advance(1000);
  };
  door.line().Type(0, "\r");
  door.line().Type(500, "c");
  int code = door.RunToEnd([&] {
    PacketDelivery own(run);  // as the purchase loop holds it
    PrepareCustomPacket(run, own);
    DownloadPacket(run, "N", own);
  });
  EXPECT_NE(code, -1);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"makepkt.sh --for buyer", "ONP.BAT C"}));
  const fs::path kept = dir_ / "UNDELIVERED" / "35231-140509-N1";
  ASSERT_EQ(Undelivered(), std::vector<fs::path>{kept});
  EXPECT_EQ(Mode(dir_ / "UNDELIVERED"), 0700u);
  EXPECT_EQ(Mode(kept), 0700u);
  EXPECT_EQ(Slurp(kept / "REG.KEY"), "x");
  EXPECT_EQ(Mode(kept / "REG.KEY"), 0600u);
  EXPECT_EQ(Slurp(kept / "PURCHASE.TXT"),
            "invoice=35231 14:05:09\r\ncaller=JOHN Q PUBLIC\r\nitem=Registration, Pro\r\n"
            "when=2026-12-22 14:05:09\r\nnode=1\r\n");
  EXPECT_EQ(Mode(kept / "PURCHASE.TXT"), 0600u);
  EXPECT_FALSE(fs::exists(dir_ / "packet" / "REG.KEY"));
  EXPECT_TRUE(fs::exists(dir_ / "packet" / "README.SYS"));
  EXPECT_FALSE(fs::exists("CUSTOM.LST"));
  EXPECT_EQ(Slurp("ONLINE.LOG"),
            "User JOHN Q PUBLIC: the download of Registration, Pro did not complete.\r\n"
            "Invoice Number: 35231 14:05:09  Kept for the sysop in UNDELIVERED/35231-140509-N1\r\n"
            "\r\n");
  EXPECT_EQ(door.system.fakeLock().note, "");
  EXPECT_FALSE(door.system.fakeLock().Held());
}

TEST_F(PacketTest, ABbsEndingTheDoorDuringThePacketCommandEndsItAfterwards) {
  door.system.fakeRunner().during = [&](const platform::Command&) {
    door.clock().stopAt = door.clock().Now();
  };
  door.line().Type(0, "\r");
  EXPECT_NE(door.RunToEnd([&] { PrepareCustomPacket(run, *delivery); }), -1);
  EXPECT_EQ(Ran(), std::vector<std::string>{"makepkt.sh --for buyer"});
}

TEST_F(PacketTest, AFailingPacketCommandIsNotTheDoorsFailure) {
  door.system.fakeRunner().result = 127;
  door.line().Type(0, "\r");
  PrepareCustomPacket(run, *delivery);
  EXPECT_EQ(Ran().size(), 1u);
  EXPECT_FALSE(fs::exists("PCULLIS.ERR"));
}

// ONP.BAT's exit status says whether the transfer went through. When it did
// not, the caller is told so and may try again with any protocol; the
// files stay until one goes through.
TEST_F(PacketTest, AFailedTransferMayBeTriedAgainWithAnotherProtocol) {
  int transfers = 0;
  bool keptForTheRetry = false;
  door.system.fakeRunner().during = [&](const platform::Command& command) {
    if (command.line == run.item.packetCommand) {
      Touch(dir_ / "packet" / "REG.KEY");
      return;
    }
    door.system.fakeRunner().result = ++transfers == 1 ? 1 : 0;
    if (transfers == 2) keptForTheRetry = fs::exists(dir_ / "packet" / "REG.KEY");
  };
  door.line().Type(0, "\r");
  PrepareCustomPacket(run, *delivery);
  door.line().Type(door.clock().Elapsed(), "c");
  door.line().Type(door.clock().Elapsed() + 1000, "a");
  EXPECT_EQ(DownloadPacket(run, "N", *delivery), DownloadResult::kDelivered);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"makepkt.sh --for buyer", "ONP.BAT C", "ONP.BAT A"}));
  const platform::VideoScreen& screen = door.line().callerScreen;
  EXPECT_EQ(dropfile::Trim(screen.RowText(3)), "Your download did not complete.");
  EXPECT_EQ(dropfile::Trim(screen.RowText(4)), "You may try again, or pick another protocol.");
  EXPECT_EQ(dropfile::Trim(screen.RowText(9)), "A. Xmodem");
  EXPECT_EQ(dropfile::Trim(screen.RowText(15)),
            "Any other key: the sysop keeps your order and will send it to you.");
  EXPECT_TRUE(keptForTheRetry);
  EXPECT_FALSE(fs::exists(dir_ / "packet" / "REG.KEY"));
  EXPECT_TRUE(Undelivered().empty());
}

// A caller who gives up after a failed transfer (another key, or no key at
// all) leaves his packet to the sysop, and the call goes on.
TEST_F(PacketTest, AFailedTransferGivenUpIsKeptForTheSysop) {
  for (const char* typed : {"x", ""}) {
    door.system.fakeRunner().result = 0;
    door.line().Type(door.clock().Elapsed(), "\r");
    PrepareCustomPacket(run, *delivery);
    door.system.fakeRunner().result = 1;
    door.line().Type(door.clock().Elapsed(), "b");
    if (*typed != '\0') door.line().Type(door.clock().Elapsed() + 1000, typed);
    EXPECT_EQ(DownloadPacket(run, "N", *delivery), DownloadResult::kUndelivered) << typed;
    EXPECT_FALSE(delivery->begun()) << typed;
    EXPECT_FALSE(fs::exists(dir_ / "packet" / "REG.KEY")) << typed;
    std::string console;
    for (int row = 1; row <= 25; ++row) console += door.console().shown.RowText(row) + "\n";
    EXPECT_NE(console.find("NOT DELIVERED: Registration, Pro for JOHN Q PUBLIC\n"
                           "  kept for you in UNDELIVERED/35231-140509-N1"),
              std::string::npos)
        << typed << ": " << console;
  }
  // Two purchases of the same second on one node: two folders.
  const fs::path kept = dir_ / "UNDELIVERED" / "35231-140509-N1";
  EXPECT_EQ(Undelivered().size(), 2u);
  EXPECT_TRUE(fs::exists(kept / "REG.KEY"));
  EXPECT_TRUE(fs::exists(kept.string() + "-2/REG.KEY"));
  EXPECT_EQ(platform::SplitLines(Slurp("ONLINE.LOG")).size(), 6u);
}

// A node that died in the middle of a delivery (kill -9, a power cut) left
// its note in the lock file: the next node to take the lock sets aside
// what was made after that delivery began, and nothing that was there
// before it.
TEST_F(PacketTest, WhatADeadNodeLeftIsKeptForTheSysopNotSent) {
  door.system.fakeLock().note =
      "invoice=35230 09:00:00\r\ncaller=SOMEONE ELSE\r\nitem=Registration, Pro\r\n"
      "when=2026-12-21 09:00:00\r\nnode=3\r\nbefore=README.SYS\r\n";
  Touch(dir_ / "packet" / "README.SYS");
  Touch(dir_ / "packet" / "RECEIPT.TXT");
  Touch(dir_ / "packet" / "OTHER.KEY");
  Touch("CUSTOM.LST");
  delivery->Begin();
  const fs::path kept = dir_ / "UNDELIVERED" / "35230-090000-N3";
  EXPECT_TRUE(fs::exists(kept / "RECEIPT.TXT"));
  EXPECT_TRUE(fs::exists(kept / "OTHER.KEY"));
  EXPECT_EQ(Slurp(kept / "PURCHASE.TXT"),
            "invoice=35230 09:00:00\r\ncaller=SOMEONE ELSE\r\nitem=Registration, Pro\r\n"
            "when=2026-12-21 09:00:00\r\nnode=3\r\n");
  EXPECT_TRUE(fs::exists(dir_ / "packet" / "README.SYS"));
  EXPECT_FALSE(fs::exists(dir_ / "packet" / "OTHER.KEY"));
  EXPECT_FALSE(fs::exists("CUSTOM.LST"));
  EXPECT_EQ(door.system.fakeLock().note,
            "invoice=35231 14:05:09\r\ncaller=JOHN Q PUBLIC\r\nitem=Registration, Pro\r\n"
            "when=2026-12-22 14:05:09\r\nnode=1\r\npacket=yes\r\nbefore=README.SYS\r\n");
}

// A call that ends before any of the paid packet was made (a hang-up at
// the BBS-name prompt) still leaves the purchase to the sysop: a folder with
// only PURCHASE.TXT, and ONLINE.LOG saying the download did not complete.
// An item with no packet (only a receipt to come) leaves nothing.
TEST_F(PacketTest, APaidPacketNeverMadeIsStillKeptForTheSysop) {
  for (const bool packet : {true, false}) {
    fs::remove_all(dir_ / "UNDELIVERED");
    fs::remove(dir_ / "ONLINE.LOG");
    run.item.packetCommand = packet ? "makepkt.sh --for buyer" : "NO";
    {
      PacketDelivery own(run);
      own.Begin();
    }  // the call ends here
    const std::vector<fs::path> folders = Undelivered();
    ASSERT_EQ(folders.size(), packet ? 1u : 0u);
    if (!packet) {
      EXPECT_FALSE(fs::exists(dir_ / "ONLINE.LOG"));
      continue;
    }
    EXPECT_EQ(Slurp(folders[0] / "PURCHASE.TXT"),
              "invoice=35231 14:05:09\r\ncaller=JOHN Q PUBLIC\r\nitem=Registration, Pro\r\n"
              "when=2026-12-22 14:05:09\r\nnode=1\r\n");
    EXPECT_NE(Slurp(dir_ / "ONLINE.LOG").find("did not complete"), std::string::npos);
    EXPECT_EQ(door.system.fakeLock().note, "");
  }
}

// A node killed before any of its paid packet was made left only its note
// in the lock: the next one to take the lock keeps the purchase for the
// sysop all the same.
TEST_F(PacketTest, ADeadNodesPaidPacketNeverMadeIsKeptFromItsNote) {
  door.system.fakeLock().note =
      "invoice=35230 09:00:00\r\ncaller=SOMEONE ELSE\r\nitem=Registration, Pro\r\n"
      "when=2026-12-21 09:00:00\r\nnode=3\r\npacket=yes\r\n";
  delivery->Begin();
  const fs::path kept = dir_ / "UNDELIVERED" / "35230-090000-N3";
  EXPECT_EQ(Slurp(kept / "PURCHASE.TXT"),
            "invoice=35230 09:00:00\r\ncaller=SOMEONE ELSE\r\nitem=Registration, Pro\r\n"
            "when=2026-12-21 09:00:00\r\nnode=3\r\n");
}

// What the caller's screen shows, row after row.
std::string ScreenText(const platform::VideoScreen& screen) {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += dropfile::Trim(screen.RowText(row)) + "\n";
  return text;
}

// Every file step of the delivery comes after the charge. A fault in one
// never ends the call in the trap: the caller is told what he has and what
// he does not, the sysop reads it in PCULLIS.ERR, on the console and in the
// BBS's log, and what was made for the caller is kept for the sysop. A
// receipt that cannot be written leaves the packet's download as it was;
// a packet that cannot be made leaves nothing more to ask or to send.
TEST_F(PacketTest, AFaultAfterTheChargeTellsTheCallerWhatHeHas) {
  struct Case {
    const char* name;
    const char* fault;  // "receipt dir", "no packet dir", "custom list dir"
    const char* log;    // the error log's line, from its start
    const char* told;   // the caller's line about what he does not have
    bool packetMade;
    bool stillOpen;     // the delivery goes on to the download
  };
  for (const Case& c : {
           Case{"RECEIPT.TXT cannot be appended to", "receipt dir",
                "Portcullis: ERROR #  75  in Line 260 ", "Your receipt could not be written now.",
                true, true},
           Case{"the packet directory is gone", "no packet dir",
                "Portcullis: ERROR #  76  in Line 260 ", "Your receipt could not be written now.",
                false, true},
           Case{"CUSTOM.LST cannot be replaced", "custom list dir",
                "Portcullis: ERROR #  75  in Line 5 ",
                "Your registration packet could not be made ready now.", false, false},
       }) {
    fs::remove_all(dir_ / "UNDELIVERED");
    fs::remove_all(dir_ / "packet");
    fs::remove_all("CUSTOM.LST");
    fs::remove("PCULLIS.ERR");
    fs::remove("ONLINE.LOG");
    fs::create_directories(dir_ / "packet");
    door.system.reports.clear();
    door.system.fakeRunner().ran.clear();
    door.system.fakeLock().note.clear();
    const std::string fault = c.fault;
    if (fault == "receipt dir") fs::create_directory(dir_ / "packet" / "RECEIPT.TXT");
    if (fault == "custom list dir") fs::create_directory("CUSTOM.LST");
    if (fault == "no packet dir") {
      run.item.packetCommand = "NO";
      run.settings.packetDir = "NOSUCH";
    } else {
      run.item.packetCommand = "makepkt.sh --for buyer";
      run.settings.packetDir = "PACKET";
    }
    run.files = DoorFilesOf(run.homeDir, run.settings.packetDir, "", "");
    PacketDelivery own(run);
    std::string receipt;
    const int code = door.RunToEnd([&] {
      if (run.item.packetCommand != "NO") door.line().Type(door.clock().Elapsed(), "\r");
      PrepareCustomPacket(run, own);
      // The receipt asked for and the fault's notice read, or the notice
      // alone (no receipt is asked for a packet that cannot be made).
      door.line().Type(door.clock().Elapsed() + 200, c.stillOpen ? "y" : "x");
      if (c.stillOpen) door.line().Type(door.clock().Elapsed() + 400, "x");
      receipt = OfferReceipt(run, own);
    });
    EXPECT_EQ(code, -1) << c.name << ": the call goes on";
    EXPECT_EQ(receipt, "N") << c.name;
    const std::string screen = ScreenText(door.line().callerScreen);
    EXPECT_NE(screen.find("Your purchase is recorded and paid for.\n" + std::string(c.told) +
                          "\n"),
              std::string::npos)
        << c.name << ":\n" << screen;
    EXPECT_EQ(Slurp("PCULLIS.ERR").rfind(c.log, 0), 0u) << c.name << ": " << Slurp("PCULLIS.ERR");
    ASSERT_FALSE(door.system.reports.empty()) << c.name;
    EXPECT_EQ(Ran().size(), c.packetMade ? 1u : 0u) << c.name;
    EXPECT_EQ(own.begun(), c.stillOpen) << c.name;
    EXPECT_EQ(own.givenUp(), !c.stillOpen) << c.name;
    if (c.packetMade) {
      EXPECT_EQ(own.made(), std::vector<std::string>{"REG.KEY"}) << c.name;
    }
    if (!c.stillOpen) {
      // The paid packet is the sysop's to send: told in ONLINE.LOG, kept in
      // UNDELIVERED, and nothing more is asked or run for it.
      EXPECT_TRUE(fs::exists(dir_ / "UNDELIVERED" / "35231-140509-N1" / "PURCHASE.TXT"))
          << c.name;
      EXPECT_NE(Slurp("ONLINE.LOG").find("did not complete"), std::string::npos) << c.name;
      EXPECT_FALSE(door.system.fakeLock().Held()) << c.name;
      EXPECT_EQ(door.system.fakeLock().note, "") << c.name;
      EXPECT_EQ(DownloadPacket(run, "N", own), DownloadResult::kUndelivered) << c.name;
      EXPECT_TRUE(Ran().empty()) << c.name;
      EXPECT_FALSE(own.givenUp()) << c.name << ": the next purchase starts afresh";
    }
  }
}

// One fault in each write of a delivery in turn (CUSTOM.LST, RECEIPT.TXT,
// what is kept for the sysop, the logs that tell of it), or a disk that
// fails every write from that one on, until a delivery meets none; with a
// transfer that goes through, and with one that fails and is given up:
// never the trap, never the lock held, never a file of the caller's left
// in the packet directory unless the lock's note still tells the next
// holder of it; and whenever a fault was met the sysop hears of it.
TEST_F(PacketTest, AFaultInAnyWriteOfTheDeliveryNeverEndsInTheTrap) {
  struct Case {
    bool sent;         // ONP.BAT's transfer goes through
    bool fromThenOn;   // every write fails from the n-th on
  };
  for (const Case& c : {Case{true, false}, Case{true, true}, Case{false, false},
                        Case{false, true}}) {
    int faults = 0;
    for (int n = 1; n < 50; ++n) {
      fs::remove_all(dir_ / "UNDELIVERED");
      fs::remove_all(dir_ / "packet");
      fs::create_directories(dir_ / "packet");
      fs::remove("ONLINE.LOG");
      fs::remove("CUSTOM.LST");
      door.system.reports.clear();
      door.system.fakeRunner().ran.clear();
      door.system.fakeLock().note.clear();
      door.system.fakeRunner().during = [&](const platform::Command& command) {
        const bool packet = command.line == run.item.packetCommand;
        if (packet) Touch(dir_ / "packet" / "REG.KEY");
        door.system.fakeRunner().result = packet || c.sent ? 0 : 1;
      };
      int writes = 0;
      bool met = false;
      platform::SetFileFault([&](platform::FileAction action, const std::string&) {
        if (action != platform::FileAction::kWrite) return 0;
        if (++writes < n || (writes > n && !c.fromThenOn)) return 0;
        met = true;
        return c.fromThenOn ? ENOSPC : EIO;
      });
      PacketDelivery own(run);
      DownloadResult result = DownloadResult::kNoProtocol;
      const int code = door.RunToEnd([&] {
        door.line().Type(door.clock().Elapsed(), "\r");
        PrepareCustomPacket(run, own);
        door::FlushInput(0);
        door.line().Type(door.clock().Elapsed(), "y");
        OfferReceipt(run, own);
        door::FlushInput(0);
        door.line().Type(door.clock().Elapsed(), "c");
        door.line().Type(door.clock().Elapsed() + 1000, "x");  // given up, if it fails
        result = DownloadPacket(run, "Y", own);
      });
      platform::SetFileFault({});
      const std::string at = std::string(c.sent ? "sent" : "not sent") +
                             (c.fromThenOn ? ", every write failing from " : ", fault at ") +
                             std::to_string(n);
      EXPECT_EQ(code, -1) << at;
      EXPECT_FALSE(door.system.fakeLock().Held()) << at;
      EXPECT_FALSE(fs::exists(fs::symlink_status("CUSTOM.LST")) &&
                   door.system.fakeLock().note.empty())
          << at;
      if (door.system.fakeLock().note.empty()) {
        for (const auto& entry : fs::directory_iterator(dir_ / "packet"))
          ADD_FAILURE() << at << " left " << entry.path().filename();
      }
      if (!met) {
        EXPECT_EQ(result, c.sent ? DownloadResult::kDelivered : DownloadResult::kUndelivered)
            << at;
        break;
      }
      ++faults;
      EXPECT_FALSE(door.system.reports.empty()) << at << ": the sysop was not told";
    }
    // Sent: CUSTOM.LST, RECEIPT.TXT; not sent: PURCHASE.TXT, ONLINE.LOG too.
    EXPECT_GE(faults, c.sent ? 2 : 4) << c.sent << c.fromThenOn;
  }
}

// The packet command's exit status says whether the packet was made, as
// ONP.BAT's says whether it was sent: a key never made is never counted
// delivered. What the command left is kept for the sysop with the note of
// the purchase, ONLINE.LOG and the console say so, the caller is told, and
// no transfer is offered.
TEST_F(PacketTest, AFailedPacketCommandLeavesThePurchaseToTheSysop) {
  struct Case {
    int status;
    bool leftAFile;
  };
  for (const Case& c : {Case{1, true}, Case{127, false}, Case{-1, false}}) {
    fs::remove_all(dir_ / "UNDELIVERED");
    door.system.reports.clear();
    fs::remove("ONLINE.LOG");
    door.system.fakeRunner().ran.clear();
    door.system.fakeRunner().during = [&](const platform::Command&) {
      if (c.leftAFile) Touch(dir_ / "packet" / "HALF.KEY");
    };
    door.system.fakeRunner().result = c.status;
    door.line().Type(door.clock().Elapsed(), "\r");
    PrepareCustomPacket(run, *delivery);
    EXPECT_TRUE(delivery->givenUp()) << c.status;
    const fs::path kept = dir_ / "UNDELIVERED" / "35231-140509-N1";
    EXPECT_TRUE(fs::exists(kept / "PURCHASE.TXT")) << c.status;
    EXPECT_EQ(fs::exists(kept / "HALF.KEY"), c.leftAFile) << c.status;
    EXPECT_TRUE(fs::is_empty(dir_ / "packet")) << c.status;
    EXPECT_FALSE(fs::exists("CUSTOM.LST")) << c.status;
    EXPECT_NE(Slurp("ONLINE.LOG").find("did not complete"), std::string::npos) << c.status;
    EXPECT_NE(ScreenText(door.line().callerScreen)
                  .find("Your registration packet could not be made ready now."),
              std::string::npos)
        << c.status;
    // The BBS's log has it, as the console had it.
    std::string reports;
    for (const std::string& line : door.system.reports) reports += line + "\n";
    EXPECT_NE(reports.find("Paid registration packet not sent (the packet command ended with "
                           "status " + std::to_string(c.status) + "): invoice 35231 14:05:09, "
                           "JOHN Q PUBLIC, Registration, Pro"),
              std::string::npos)
        << c.status << ": " << reports;
    EXPECT_EQ(OfferReceipt(run, *delivery), "N") << c.status;
    EXPECT_EQ(DownloadPacket(run, "N", *delivery), DownloadResult::kUndelivered) << c.status;
    EXPECT_EQ(Ran(), std::vector<std::string>{"makepkt.sh --for buyer"}) << c.status;
    EXPECT_FALSE(door.system.fakeLock().Held());
  }
}

// Files nobody else may point: a link planted where the door makes, narrows
// or appends to a file is never followed, so the file it names is never
// changed, nor sent to the caller.
TEST_F(PacketTest, APlantedLinkIsNeverFollowed) {
  Touch(dir_ / "secret");
  fs::permissions(dir_ / "secret", fs::perms(0644));
  // Left among the packet's files while the packet command ran.
  door.system.fakeRunner().during = [&](const platform::Command& command) {
    if (command.line != run.item.packetCommand) return;
    Touch(dir_ / "packet" / "REG.KEY");
    fs::create_symlink(dir_ / "secret", dir_ / "packet" / "PLANTED.KEY");
  };
  fs::create_symlink(dir_ / "secret", "CUSTOM.LST");
  door.line().Type(0, "\r");
  PrepareCustomPacket(run, *delivery);
  EXPECT_EQ(Mode(dir_ / "secret"), 0644u) << "made 0600 through the link";
  EXPECT_EQ(Slurp(dir_ / "secret"), "x") << "CUSTOM.LST written through the link";
  EXPECT_FALSE(fs::is_symlink("CUSTOM.LST"));
  EXPECT_EQ(Mode("CUSTOM.LST"), 0600u);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "packet" / "PLANTED.KEY")));
  EXPECT_EQ(delivery->made(), std::vector<std::string>{"REG.KEY"});
  // Planted under the receipt's name before it is written.
  fs::create_symlink(dir_ / "secret", dir_ / "packet" / "RECEIPT.TXT");
  door.line().Type(door.clock().Elapsed(), "y");
  EXPECT_EQ(OfferReceipt(run, *delivery), "N");
  EXPECT_EQ(Slurp(dir_ / "secret"), "x") << "the receipt appended through the link";
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "packet" / "RECEIPT.TXT")));
  EXPECT_EQ(delivery->made(), std::vector<std::string>{"REG.KEY"});
  EXPECT_NE(Slurp("PCULLIS.ERR").find("Portcullis: ERROR #  75  in Line 260 "),
            std::string::npos)
      << Slurp("PCULLIS.ERR");
  door.line().Type(door.clock().Elapsed(), "c");
  EXPECT_EQ(DownloadPacket(run, "N", *delivery), DownloadResult::kDelivered);
  for (const auto& entry : fs::directory_iterator(dir_ / "packet"))
    ADD_FAILURE() << "left in the packet directory: " << entry.path();
  EXPECT_TRUE(fs::exists(dir_ / "secret"));
}

// A packet directory others may write (made so since the start) lets them
// plant what the door would send: the delivery refuses it before anything
// is made there, as the start refuses it.
TEST_F(PacketTest, APacketDirectoryOthersMayWriteIsRefusedBeforeAnythingIsMade) {
  for (const unsigned mode : {0777u, 01777u, 0770u}) {
    fs::remove_all(dir_ / "UNDELIVERED");
    fs::remove("PCULLIS.ERR");
    fs::permissions(dir_ / "packet", fs::perms(mode));
    door.line().Type(door.clock().Elapsed(), "\r");
    PrepareCustomPacket(run, *delivery);
    EXPECT_TRUE(delivery->givenUp()) << std::oct << mode;
    EXPECT_TRUE(Ran().empty()) << std::oct << mode;
    EXPECT_FALSE(fs::exists("CUSTOM.LST")) << std::oct << mode;
    EXPECT_NE(Slurp("PCULLIS.ERR")
                  .find("in Line 280 "),
              std::string::npos)
        << Slurp("PCULLIS.ERR");
    EXPECT_NE(Slurp("PCULLIS.ERR").find("Packet directory (config line 9) may be written by others"),
              std::string::npos)
        << Slurp("PCULLIS.ERR");
    EXPECT_TRUE(fs::exists(dir_ / "UNDELIVERED" / "35231-140509-N1" / "PURCHASE.TXT"));
    EXPECT_EQ(DownloadPacket(run, "N", *delivery), DownloadResult::kUndelivered);
  }
}

// The half of a write a kill left (a temporary beside RECEIPT.TXT, linked
// or not) is neither sent nor kept: the next delivery, and the next start,
// remove it from the packet directory, and it never goes to UNDELIVERED.
TEST_F(PacketTest, HalvesOfWritesAreRemovedNeverKeptOrSent) {
  const std::string temp = ".RECEIPT.TXT.door-" + std::to_string(getpid()) + "-a1B2c3";
  for (const bool atStart : {true, false}) {
    fs::remove_all(dir_ / "UNDELIVERED");
    Touch(dir_ / "packet" / temp);
    Touch(dir_ / "packet" / "RECEIPT.TXT");
    door.system.fakeLock().note =
        "invoice=35230 09:00:00\r\ncaller=SOMEONE ELSE\r\nitem=Registration, Pro\r\n"
        "when=2026-12-21 09:00:00\r\nnode=3\r\n";
    if (atStart) {
      SetAsideDeadDelivery(run);
    } else {
      ASSERT_TRUE(delivery->Begin());
      EXPECT_TRUE(delivery->made().empty());
      delivery->Undelivered();
    }
    EXPECT_FALSE(fs::exists(dir_ / "packet" / temp)) << atStart;
    const fs::path kept = dir_ / "UNDELIVERED" / "35230-090000-N3";
    EXPECT_TRUE(fs::exists(kept / "RECEIPT.TXT")) << atStart;
    EXPECT_FALSE(fs::exists(kept / temp)) << atStart;
    EXPECT_TRUE(fs::is_empty(dir_ / "packet")) << atStart;
  }
}

// A node whose lock is held by one that hangs (stopped, not killed) waits
// only as long as its caller's limits allow: the idle limit, or his time.
// Then the caller reads why, the purchase is kept for the sysop, and the
// limit ends the call as it would at any prompt.
struct HungHolderCase {
  const char* name;
  int idleLimit;            // seconds
  int timeLimit;            // the caller's minutes
  platform::Millis endsBy;  // after the start of the wait
  const char* farewell;
};

class HungHolderTest : public PacketTest,
                       public ::testing::WithParamInterface<HungHolderCase> {};

TEST_P(HungHolderTest, TheWaitEndsAtTheCallersLimit) {
  const HungHolderCase& c = GetParam();
  testing_fakes::FakeNodeLock& lock = door.system.fakeLock();
  lock.freeAt = door.clock().Now() + 3'600'000;
  door::DoorState& s = door.state();
  s.idleLimitSeconds = c.idleLimit;
  s.doorStartMinuteMs = door::NowMinuteStartMs();
  s.timeLimit = c.timeLimit;
  door::NoteActivity();
  const platform::Millis start = door.clock().Now();
  const int code = door.RunToEnd([&] {
    PacketDelivery own(run);
    PrepareCustomPacket(run, own);
  });
  EXPECT_NE(code, -1);
  EXPECT_LE(door.clock().Now() - start, c.endsBy);
  EXPECT_GE(door.clock().Now() - start, c.endsBy - 62'000);
  const std::string sent = door.TakeSent();
  EXPECT_NE(sent.find("Your registration packet could not be made ready now."),
            std::string::npos);
  EXPECT_NE(sent.find(c.farewell), std::string::npos);
  EXPECT_TRUE(Ran().empty());
  EXPECT_TRUE(fs::exists(dir_ / "UNDELIVERED" / "35231-140509-N1" / "PURCHASE.TXT"));
  EXPECT_EQ(lock.events.back(), "release");
  EXPECT_FALSE(lock.Held());
}

// Each ends a few seconds after its limit: the time watch's own pause.
INSTANTIATE_TEST_SUITE_P(
    Limits, HungHolderTest,
    ::testing::Values(HungHolderCase{"idle", 240, 60, 245'000, "Keyboard timeout"},
                      HungHolderCase{"time", 600, 5, 241'000, "your time has expired"}),
    [](const auto& each) { return std::string(each.param.name); });

// After a transfer the caller's receiver may go on sending (its end of the
// session again and again): what comes is thrown away until the line has
// been quiet for a moment, at most a few seconds in all, so none of it
// answers the next prompt. After Zmodem the sender's closing "OO" goes out
// once more, which a receiver still waiting for it takes and ends on.
TEST_F(PacketTest, TheLineGoesQuietAfterATransferBeforeTheNextScreen) {
  struct Case {
    const char* protocol;
    int status;
    platform::Millis noiseFor;  // the receiver's bytes every 100 ms, this long
    platform::Millis settled;   // the wait after the transfer (the last byte at
                                // noiseFor - 100)
    bool overAndOut;
  };
  const std::string frame = "**\x18" "B0800000000022d\r\x8a";
  for (const Case& c : {Case{"c", 0, 0, door::kQuietMs, true},
                        Case{"c", 0, 1'000, 900 + door::kQuietMs, true},
                        Case{"c", 1, 1'000, 900 + door::kQuietMs, false},
                        Case{"a", 0, 1'000, 900 + door::kQuietMs, false},
                        Case{"b", 0, 60'000, door::kSettleMs, false}}) {
    door.system.fakeRunner().result = c.status;
    platform::Millis ended = 0;
    door.system.fakeRunner().during = [&](const platform::Command&) {
      for (platform::Millis at = 0; at < c.noiseFor; at += 100)
        door.line().Type(door.clock().Elapsed() + at, frame);
      ended = door.clock().Now();
    };
    door.line().Type(door.clock().Elapsed(), c.protocol);
    door.TakeSent();
    if (c.status != 0) door.line().Type(door.clock().Elapsed() + c.noiseFor + 400, "x");
    EXPECT_EQ(DownloadPacket(run, "N", *delivery),
              c.status == 0 ? DownloadResult::kDelivered : DownloadResult::kUndelivered)
        << c.protocol;
    if (c.status != 0) {
      EXPECT_EQ(door.TakeSent().find("OO"), std::string::npos) << "after a failed transfer";
      continue;
    }
    EXPECT_GE(door.clock().Now() - ended, c.settled) << c.protocol << c.noiseFor;
    EXPECT_LE(door.clock().Now() - ended, c.settled + 100) << c.protocol << c.noiseFor;
    EXPECT_EQ(door.TakeSent().find("OO") != std::string::npos, c.overAndOut) << c.protocol;
    if (c.noiseFor >= door::kSettleMs) continue;  // the last case: noise without end
    door.line().Type(door.clock().Elapsed() + 100, "q\r");
    door::InputField({.maxLen = 5, .timeout = 10, .prompt = ""});
    EXPECT_EQ(door.state().answer, "q") << c.protocol << c.noiseFor;
  }
}

}  // namespace
}  // namespace purchase
