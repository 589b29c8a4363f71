// mercador run for real as Synchronet runs a native door: channel mode on a
// pseudo-terminal, SBBSNODE naming the node directory, the drop file there.
// A purchase's grants must be in the files Synchronet reads after the door:
// DOOR.SYS lines 15, 25 and 42, or MODUSER.DAT beside a DOOR32.SYS; and the
// sysop's GRANT.BAT gets the grant, off the caller's line.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <thread>

#include "tests/mercador_call.h"
#include "tests/pty_harness.h"
#include "tests/purchase_dates.h"
#include "testing/synchronet_reader.h"

namespace {

namespace fs = std::filesystem;
using pty_harness::Lines;
using pty_harness::PtyDoor;
using pty_harness::ScratchDir;

const std::string kDoor = BIN_DIR "/mercador";

using namespace purchase_dates;

class SynchronetGrants : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(SOURCE_DIR "/examples/mercador", dir.path(), fs::copy_options::recursive);
    ASSERT_EQ(std::system((dir.path() + "/make_bbs.sh").c_str()), 0);
    fs::create_directory(dir.path() + "/node1");
  }

  // One configuration for every node: the drop file in the node directory.
  void DropFileInNode(const std::string& name, const std::string& content) {
    std::vector<std::string> config = Lines(dir.Read("MERCADOR.CFG"));
    config[0] = "%SBBSNODE%" + name;
    std::string text;
    for (const std::string& line : config) text += line + "\n";
    dir.Write("MERCADOR.CFG", text);
    dir.Write("node1/" + name, content);
  }

  // The caller buys Gold Membership (level 50, 30 minutes, 365 days) by
  // card, takes no receipt and no other purchase, and leaves.
  void BuyGold(const std::string& console = "") {
    std::map<std::string, std::string> env = {{"SBBSNODE", dir.path() + "/node1/"},
                                              {"SBBSNNUM", "1"}};
    if (!console.empty()) env["DOOR_CONSOLE"] = console;
    PtyDoor door({kDoor, "MERCADOR.CFG", "/FD"}, dir.path(), env);
    EXPECT_TRUE(door.started());
    mercador_call::Caller<PtyDoor> caller(door, door.master(), false);
    caller.BuyItem(1);
    EXPECT_EQ(door.WaitExit(20000), 0);
    output = door.output();
  }

  // The expiry the Gold Membership (365 days) bought in this call moved
  // `before` to, as of the moment the door recorded the purchase.
  Date GoldExpiryFrom(Date before) const {
    const std::optional<Moment> bought = FirstInvoiceMoment(dir.Read("ONLINE.LOG"));
    EXPECT_TRUE(bought) << dir.Read("ONLINE.LOG");
    return bought ? ExpiryAfter(before, 365, *bought) : Date{};
  }

  std::string Line(const std::string& file, int number) const {
    std::vector<std::string> lines = Lines(dir.Read(file));
    return number <= int(lines.size()) ? lines[number - 1] : "<missing>";
  }

  ScratchDir dir;
  std::string output;
};

// Synchronet's DOOR.SYS: bare LF, slashes in its dates, 120 minutes in the
// caller's time bank on line 42.
std::string SynchronetDoorSys() {
  std::vector<std::string> lines =
      Lines(pty_harness::RemoteDoorSys());
  lines[14] = "10";        // 15: security level
  lines[22] = std::string(26, ' ');  // 23: the caller's flags, none set
  lines[24] = "01/15/26";  // 25: expiry, lapsed
  lines[41] = "120";       // 42: time credits
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST_F(SynchronetGrants, ADoorSysPurchaseGivesLines15And25And42AsSynchronetReadsThem) {
  DropFileInNode("door.sys", SynchronetDoorSys());
  const std::string before = dir.Read("node1/door.sys");
  BuyGold();
  const Date expiry = GoldExpiryFrom(DateOfShortText("01/15/26"));
  EXPECT_EQ(Line("node1/door.sys", 15), "50");
  EXPECT_EQ(Line("node1/door.sys", 25),
            Two(expiry.month) + "/" + Two(expiry.day) + "/" + Two(expiry.year % 100));
  EXPECT_EQ(Line("node1/door.sys", 42), "150") << "120 in the bank and 30 bought";
  EXPECT_EQ(Line("node1/door.sys", 23), std::string(26, ' ')) << "byte for byte";
  // What Synchronet's own reader takes from it.
  const synchronet_reader::DoorSysBack back =
      synchronet_reader::ReadDoorSys(dir.Read("node1/door.sys"));
  EXPECT_EQ(back.level, 50);
  EXPECT_EQ(back.flags, 0u);
  EXPECT_EQ(back.expiry,
            Two(expiry.month) + "/" + Two(expiry.day) + "/" + Two(expiry.year % 100));
  EXPECT_EQ(back.creditMinutes, 150);
  EXPECT_EQ(dir.Read("node1/door.sys").find('\r'), std::string::npos) << "bare LF still";
  EXPECT_EQ(Lines(dir.Read("node1/door.sys")).size(), Lines(before).size());
  EXPECT_FALSE(dir.Exists("node1/MODUSER.DAT")) << "Synchronet reads DOOR.SYS itself";
  EXPECT_FALSE(dir.Exists("node1/hangup.now")) << "a goodbye without hang-up";
  EXPECT_FALSE(dir.Exists("PCULLIS.ERR")) << dir.Read("PCULLIS.ERR");
}

// DOOR32.SYS goes back to no one: the grants are in MODUSER.DAT in the node
// directory, and GRANT.BAT gets them too, with nothing of the caller's
// line: its input is /dev/null and what it writes never reaches him.
TEST_F(SynchronetGrants, ADoor32SysPurchaseWritesModUserDatAndRunsGrantBat) {
  const std::string door32 =
      "0\n-1\n38400\nSynchronet BBS for Linux  Version 3.22a\n3\nALICE CALLER\nalice\n"
      "20\n60\n1\n1\n";
  DropFileInNode("door32.sys", door32);
  dir.Write("grant.bat",
            "#!/bin/sh\n"
            "env | grep '^MERCADOR_' | sort > GRANT.OUT\n"
            "readlink /proc/self/fd/0 > GRANT.IN\n"
            "echo GRANT-BAT-SAYS-HELLO\n"
            "echo GRANT-BAT-COMPLAINS >&2\n");
  fs::permissions(dir.path() + "/grant.bat", fs::perms::owner_all);
  BuyGold();
  const Date expiry = GoldExpiryFrom(Date{1980, 1, 1});  // DOOR32.SYS gives none

  std::tm midnight{};
  midnight.tm_year = expiry.year - 1900;
  midnight.tm_mon = expiry.month - 1;
  midnight.tm_mday = expiry.day;
  midnight.tm_isdst = -1;
  const auto expiryTime = static_cast<unsigned long long>(std::mktime(&midnight));
  char hex[24];
  std::snprintf(hex, sizeof hex, "%08llX ", expiryTime);
  const std::vector<std::string> modUser = {"", "50", "", "", "", "", "", hex, "30"};
  EXPECT_EQ(Lines(dir.Read("node1/MODUSER.DAT")), modUser);
  // Synchronet's hex reader stops only at a blank: the expiry must be read
  // as that day, not with the line end as one more digit.
  const synchronet_reader::ModUser taken =
      synchronet_reader::ReadModUserDat(dir.Read("node1/MODUSER.DAT"));
  EXPECT_EQ(taken.level, 50);
  EXPECT_EQ(taken.expiry, expiryTime);
  EXPECT_EQ(taken.minutes, 30);
  EXPECT_EQ(taken.credits, 0);
  EXPECT_EQ(dir.Read("node1/door32.sys"), door32) << "not handed back";

  const std::string iso = std::to_string(expiry.year) + "-" + Two(expiry.month) + "-" +
                          Two(expiry.day);
  const std::vector<std::string> env = Lines(dir.Read("GRANT.OUT"));
  ASSERT_EQ(env.size(), 13u) << dir.Read("GRANT.OUT");
  const std::vector<std::string> expected = {
      "MERCADOR_ALIAS=alice", "MERCADOR_AMOUNT=2500", "MERCADOR_DAYS=365",
      "MERCADOR_EXPIRY=" + iso, env[4], "MERCADOR_ITEM=Gold Membership",
      "MERCADOR_ITEM_NUMBER=1", "MERCADOR_LEVEL=50", "MERCADOR_MINUTES=30",
      "MERCADOR_NAME=ALICE CALLER", "MERCADOR_NODE=1", "MERCADOR_PAYMENT=P",
      "MERCADOR_USER=3"};
  EXPECT_EQ(env, expected);
  EXPECT_EQ(env[4].rfind("MERCADOR_INVOICE=", 0), 0u);
  EXPECT_NE(dir.Read("ONLINE.LOG").find("Invoice Number:  " + env[4].substr(17)),
            std::string::npos);
  EXPECT_EQ(dir.Read("GRANT.IN"), "/dev/null\n");
  EXPECT_EQ(output.find("GRANT-BAT"), std::string::npos) << mercador_call::Printable(output);
  EXPECT_EQ(dir.Read("ONLINE.LOG").find("GRANT.BAT"), std::string::npos);
  EXPECT_FALSE(dir.Exists("PCULLIS.ERR")) << dir.Read("PCULLIS.ERR");
}

// A GRANT.BAT that fails is the sysop's to know, from ONLINE.LOG and his
// console, where its output goes too; the caller sees nothing of it.
TEST_F(SynchronetGrants, AFailingGrantBatIsLoggedAndShownOnlyToTheSysop) {
  DropFileInNode("door32.sys",
                 "0\n-1\n38400\nSynchronet BBS for Linux  Version 3.22a\n3\nALICE CALLER\n"
                 "alice\n20\n60\n1\n1\n");
  // Not executable: run by the shell.
  dir.Write("GRANT.BAT", "echo GRANT-BAT-SAYS-HELLO\nexit 5\n");
  pty_harness::SysopTerminal sysop;
  ASSERT_FALSE(sysop.path().empty());
  std::atomic<bool> done{false};
  std::thread reader([&] {  // the sysop's terminal read as the door writes it
    while (!done) sysop.WaitFor("\x01", 50);
  });
  BuyGold(sysop.path());
  done = true;
  reader.join();
  const std::string failure = "GRANT.BAT ended with exit status 5 for invoice ";
  EXPECT_NE(dir.Read("ONLINE.LOG").find(failure), std::string::npos) << dir.Read("ONLINE.LOG");
  EXPECT_NE(sysop.output().find(failure), std::string::npos);
  EXPECT_NE(sysop.output().find("GRANT-BAT-SAYS-HELLO"), std::string::npos);
  EXPECT_EQ(output.find("GRANT"), std::string::npos) << mercador_call::Printable(output);
  EXPECT_TRUE(dir.Exists("node1/MODUSER.DAT")) << "the purchase stands";
}

}  // namespace
