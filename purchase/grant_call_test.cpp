// The grants of a whole purchase reaching the BBS on the ways it reads
// them: Synchronet's DOOR.SYS line 42 and MODUSER.DAT, and the sysop's
// GRANT.BAT with the grant in its environment, in virtual time.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/local_time.h"
#include "platform/text_lines.h"
#include "purchase/purchase_test_support.h"

namespace {

using purchase_test::DoorCfg;
using purchase_test::KeyScript;
using purchase_test::PaymentKeys;

// DOOR32.SYS as Synchronet writes it for a native standard-I/O door.
const char kSynchronetDoor32[] =
    "0\n-1\n38400\nSynchronet BBS for Linux  Version 3.22a\n2\nJohn Q Public\n"
    "JQP\n10\n60\n1\n3\n";

class GrantCall : public purchase_test::ScratchBbs {
 protected:
  // A Synchronet node: its directory in SBBSNODE (with the trailing slash)
  // and the drop file there.
  void OnSynchronet(const std::string& dropFile, const std::string& content) {
    std::filesystem::create_directory(call.dir() / "node1");
    call.system.env["SBBSNODE"] = (call.dir() / "node1").string() + "/";
    call.WriteFile("DOOR.CFG", DoorCfg("%SBBSNODE%" + dropFile));
    call.WriteFile("node1/" + dropFile, content);
  }

  // Item 1 (level 50, 30 minutes, 365 days) bought by card; then away.
  int BuyGold() {
    KeyScript keys = Choose("1");
    PaymentKeys(keys, 'P');
    Leave(keys);
    return Run(keys);
  }

  // The commands the door ran that were GRANT.BAT.
  std::vector<platform::Command> Grants() {
    std::vector<platform::Command> grants;
    for (const platform::Command& c : call.system.fakeRunner().ran)
      if (c.line == "GRANT.BAT") grants.push_back(c);
    return grants;
  }

  static std::map<std::string, std::string> Env(const platform::Command& c) {
    return {c.environment.begin(), c.environment.end()};
  }
};

// MODUSER.DAT's expiry: a blank ends it for Synchronet's hex reader.
std::string Hex8(std::int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%08llX ", static_cast<unsigned long long>(value));
  return text;
}

// DOOR32.SYS carries no grants back: Synchronet reads them from MODUSER.DAT
// beside it. 14:00 rounds to the next day, so 365 days from 12-23-26.
TEST_F(GrantCall, OnSynchronetADoor32PurchaseWritesModUserDat) {
  OnSynchronet("door32.sys", kSynchronetDoor32);
  EXPECT_EQ(BuyGold(), 0);
  const std::vector<std::string> lines =
      platform::SplitLines(call.ReadFile("node1/MODUSER.DAT"));
  const std::vector<std::string> expected = {
      "", "50", "", "", "", "", "", Hex8(platform::LocalDayStartUnixTime(2027, 12, 23)),
      "30"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(call.ReadFile("node1/door32.sys"), kSynchronetDoor32) << "not handed back";
  EXPECT_FALSE(call.Exists("PCULLIS.ERR"));
}

TEST_F(GrantCall, NoModUserDatWhenNothingWasBought) {
  OnSynchronet("door32.sys", kSynchronetDoor32);
  KeyScript keys;
  keys.Then("x").Then("0\r");
  EXPECT_EQ(Run(keys), 0);
  EXPECT_FALSE(call.Exists("node1/MODUSER.DAT"));
  EXPECT_FALSE(call.Exists("node1/moduser.dat"));
}

TEST_F(GrantCall, NoModUserDatWhereSynchronetIsNotTheHost) {
  OnSynchronet("door32.sys", kSynchronetDoor32);
  call.system.env.erase("SBBSNODE");
  call.WriteFile("DOOR.CFG", DoorCfg("node1/door32.sys"));
  EXPECT_EQ(BuyGold(), 0);
  EXPECT_NE(call.ReadFile("SYSOP.CHG"), "") << "the purchase was made";
  EXPECT_FALSE(call.Exists("node1/MODUSER.DAT"));
}

// DOOR.SYS on Synchronet: level, expiry and the time credits of line 42 (an
// absolute number it reads back); no MODUSER.DAT, which it would not read.
// Elsewhere line 42 stays the BBS's.
class GrantDoorSysCall : public GrantCall, public ::testing::WithParamInterface<bool> {};

TEST_P(GrantDoorSysCall, APurchaseGivesLines15And25And42AsTheBbsReadsThem) {
  const bool synchronet = GetParam();
  OnSynchronet("door.sys",
               testing_fakes::DoorSysText({{15, "10"}, {25, "01/10/27"}, {42, "120"}}));
  if (!synchronet) {
    call.system.env.erase("SBBSNODE");
    call.WriteFile("DOOR.CFG", DoorCfg("node1/door.sys"));
  }
  EXPECT_EQ(BuyGold(), 0);
  EXPECT_EQ(Line("node1/door.sys", 15), "50");
  EXPECT_EQ(Line("node1/door.sys", 25), "01/10/28");
  EXPECT_EQ(Line("node1/door.sys", 42), synchronet ? "150" : "120");
  EXPECT_FALSE(call.Exists("node1/MODUSER.DAT"));
}

INSTANTIATE_TEST_SUITE_P(OnAndOffSynchronet, GrantDoorSysCall, ::testing::Bool());

TEST_F(GrantCall, GrantBatGetsTheGrantInItsEnvironmentAndNoLine) {
  OnSynchronet("door32.sys", kSynchronetDoor32);
  call.WriteFile("grant.bat", "echo\n");  // found in any letter case
  EXPECT_EQ(BuyGold(), 0);
  const std::vector<platform::Command> grants = Grants();
  ASSERT_EQ(grants.size(), 1u);
  const platform::Command& grant = grants[0];
  EXPECT_TRUE(grant.offLine);
  EXPECT_EQ(grant.callerLine.in, -1);
  EXPECT_EQ(grant.callerLine.out, -1);
  EXPECT_GT(grant.stopGraceMs, 0);
  std::map<std::string, std::string> env = Env(grant);
  const std::string invoice = env["MERCADOR_INVOICE"];
  EXPECT_EQ(invoice.substr(0, 6), "46378 ") << "the day serial of 12-22-26, then the time";
  EXPECT_EQ(invoice.size(), 14u);
  const std::map<std::string, std::string> expected = {
      {"MERCADOR_NAME", "John Q Public"}, {"MERCADOR_ALIAS", "JQP"},
      {"MERCADOR_USER", "2"},             {"MERCADOR_NODE", "3"},
      {"MERCADOR_ITEM", "Gold Membership"}, {"MERCADOR_ITEM_NUMBER", "1"},
      {"MERCADOR_AMOUNT", "2500"},        {"MERCADOR_INVOICE", invoice},
      {"MERCADOR_EXPIRY", "2027-12-23"},  {"MERCADOR_DAYS", "365"},
      {"MERCADOR_LEVEL", "50"},           {"MERCADOR_MINUTES", "30"},
      {"MERCADOR_PAYMENT", "P"}};
  EXPECT_EQ(env, expected);
  // The invoice is the one ONLINE.LOG names.
  EXPECT_NE(call.ReadFile("ONLINE.LOG").find("Invoice Number:  " + invoice),
            std::string::npos);
  EXPECT_EQ(call.ReadFile("ONLINE.LOG").find("failed"), std::string::npos);
}

// Two purchases: the command runs after each, with that purchase's grant; a
// purchase without days has no new expiry.
TEST_F(GrantCall, GrantBatRunsAfterEachPurchase) {
  call.WriteFile("GRANT.BAT", "echo\n");
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  keys.Then("n").Then("y");  // no receipt; another purchase
  keys.Then("2\r").Then("y");
  PaymentKeys(keys, 'C');
  keys.Then("n").Then("x");  // no receipt, no download
  Leave(keys);
  Run(keys);
  const std::vector<platform::Command> grants = Grants();
  ASSERT_EQ(grants.size(), 2u);
  EXPECT_EQ(Env(grants[0])["MERCADOR_ITEM"], "Gold Membership");
  EXPECT_EQ(Env(grants[0])["MERCADOR_EXPIRY"], "2028-01-10");
  EXPECT_EQ(Env(grants[1])["MERCADOR_ITEM"], "Registration, Pro");
  EXPECT_EQ(Env(grants[1])["MERCADOR_EXPIRY"], "");
  EXPECT_EQ(Env(grants[1])["MERCADOR_MINUTES"], "0");
  EXPECT_EQ(Env(grants[1])["MERCADOR_PAYMENT"], "C");
  EXPECT_EQ(Env(grants[1])["MERCADOR_LEVEL"], "50");
  // No card, check or account number in any value.
  for (const platform::Command& grant : grants)
    for (const auto& [name, value] : grant.environment)
      for (const char* secret : {"4111111111111111", "000123456789", "011000015", "1042",
                                 "123-45-6789", "123456789"})
        EXPECT_EQ(value.find(secret), std::string::npos) << name;
}

TEST_F(GrantCall, WithoutGrantBatNothingRuns) {
  EXPECT_EQ(BuyGold(), 0);
  EXPECT_TRUE(Grants().empty());
  EXPECT_EQ(call.ReadFile("ONLINE.LOG").find("GRANT.BAT"), std::string::npos);
}

// On PATH the shell finds a program by its exact name only, so the door
// looks there the same way: a grant.bat on PATH would not run as GRANT.BAT.
class GrantOnPathCall : public GrantCall, public ::testing::WithParamInterface<const char*> {};

TEST_P(GrantOnPathCall, IsFoundByItsExactName) {
  const std::string name = GetParam();
  std::filesystem::create_directory(call.dir() / "bin");
  call.WriteFile("bin/" + name, "echo\n");
  call.system.env["PATH"] = "/nowhere:" + (call.dir() / "bin").string();
  EXPECT_EQ(BuyGold(), 0);
  EXPECT_EQ(Grants().size(), name == "GRANT.BAT" ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(LetterCase, GrantOnPathCall, ::testing::Values("GRANT.BAT", "grant.bat"));

// A failing command (an exit status, or -1: it did not start or was
// stopped) is the sysop's to know, in ONLINE.LOG and on the console; the
// caller sees nothing of it and the call goes on.
// The caller hangs up while GRANT.BAT runs: it ends (the runner sees to
// that), and then the call ends as on any hang-up, the grants handed back.
TEST_F(GrantCall, AHangUpDuringGrantBatEndsTheCallAfterIt) {
  OnSynchronet("door32.sys", kSynchronetDoor32);
  call.WriteFile("GRANT.BAT", "echo\n");
  testing_fakes::FakeRunner& runner = call.system.fakeRunner();
  runner.during = [&](const platform::Command& c) {
    if (c.line != "GRANT.BAT") return;
    testing_fakes::FakeClock& clock = call.system.fakeClock();
    clock.stopAt = clock.Now();
    runner.result = -1;  // stopped
  };
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  Leave(keys);
  Run(keys);
  EXPECT_EQ(Grants().size(), 1u);
  EXPECT_EQ(Count("Would you like a Receipt"), 0u) << "the door went no further";
  EXPECT_EQ(Charges().size(), 1u);
  EXPECT_EQ(Line("node1/MODUSER.DAT", 2), "50") << "the grants went back to the BBS";
  EXPECT_NE(call.ReadFile("ONLINE.LOG").find("GRANT.BAT did not run to its end"),
            std::string::npos);
}

class FailingGrantCall : public GrantCall, public ::testing::WithParamInterface<int> {};

TEST_P(FailingGrantCall, IsLoggedAndShownOnlyToTheSysop) {
  const int status = GetParam();
  call.WriteFile("GRANT.BAT", "exit 3\n");
  testing_fakes::FakeRunner& runner = call.system.fakeRunner();
  runner.during = [&](const platform::Command& c) {
    runner.result = c.line == "GRANT.BAT" ? status : 0;
  };
  EXPECT_EQ(BuyGold(), 0);
  const std::string log = call.ReadFile("ONLINE.LOG");
  const std::string what = status < 0 ? "did not run to its end" : "ended with exit status 3";
  EXPECT_NE(log.find("Cost: $2500\r\nUsing a credit card which expires on: 0728\r\n\r\n"
                     "GRANT.BAT " + what + " for invoice 46378 "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(": apply that grant by hand\r\n\r\n"), std::string::npos);
  EXPECT_EQ(call.sent().find("GRANT.BAT"), std::string::npos);
  EXPECT_EQ(Count("Come back soon"), 1u) << "the call went on";
  EXPECT_FALSE(call.Exists("PCULLIS.ERR"));
  EXPECT_GE(call.system.fakeConsole().suspends, 1);
  EXPECT_EQ(call.system.fakeConsole().suspends, call.system.fakeConsole().resumes);
}

// An exit status, or -1: it did not start, or was stopped.
INSTANTIATE_TEST_SUITE_P(ExitStatusOrNone, FailingGrantCall, ::testing::Values(3, -1));

}  // namespace
