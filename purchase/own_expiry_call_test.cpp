// Whole calls on hosts that keep no expiry (ENiGMA½'s DOOR.SYS with its
// constant 01/01/99, a DORINFO1.DEF): the door's own record carries the
// caller's expiry from one call to the next, so days add up and the expiry
// window refuses a repeat; a host with an expiry of its own gets no record.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "door/error_trap.h"
#include "platform/files.h"
#include "purchase/flow.h"
#include "purchase/purchase_test_support.h"

namespace {

namespace fs = std::filesystem;
using purchase_test::DoorCfg;
using purchase_test::KeyScript;
using purchase_test::Lines;
using purchase_test::PaymentKeys;
using testing_fakes::ScriptedCall;

// The calls run on 12-22-26 at 14:00: 30 days count from 12-23-26.
constexpr char kAfterOne[] = "7 2027-01-22 2026-12-22T14:00:";
constexpr char kAfterTwo[] = "7 2027-02-21 2026-12-22T14:00:";

// Item 1: 30 days, bought again within 60 days of the expiry. Item 2: a
// year, only within 30 days of the expiry.
constexpr char kItems[] =
    "Month,500,0,0,30,0,60,NO,NO\r\n"
    "\"Gold Membership\",2500,30,50,365,10,30,NO,NO\r\n";

// A host of one drop file: its name in DOOR.CFG, its text as the host writes
// it for every call, and the caller's user number as the record keeps it.
struct Host {
  const char* name;
  const char* dropFile;
  std::string text;
  const char* userNumber;
};

std::vector<Host> Hosts() {
  return {
      // ENiGMA½: level 30, the expiry always 01/01/99, user 7.
      {"ENiGMA DOOR.SYS", "DOOR.SYS",
       testing_fakes::DoorSysText({{15, "30"}, {25, "01/01/99"}, {26, "7"}}), "7"},
      // DORINFO1.DEF: no expiry and no user number.
      {"DORINFO1.DEF", "DORINFO1.DEF",
       Lines({"SPRINGFIELD BBS", "SAM", "SYSOP", "COM2", "38400 BAUD,N,8,1", "0", "JOHN", "PUBLIC",
              "SPRINGFIELD, IL", "1", " 110", " 60", "-1"}),
       "0"},
  };
}

class OwnExpiryCall : public purchase_test::ScratchBbs {
 protected:
  void UseHost(ScriptedCall& c, const Host& host) {
    c.WriteFile("DOOR.CFG", DoorCfg(host.dropFile));
    c.WriteFile(host.dropFile, host.text);
    c.WriteFile("ITEMS.DAT", kItems);
  }
  static int Buy(ScriptedCall& c, const std::string& item) {
    KeyScript keys = Choose(item);
    PaymentKeys(keys, 'P');
    Leave(keys);
    keys.PlayOn(c);
    return c.Run("DOOR.CFG /FD", purchase::RunMercador);
  }
  static std::string Record(const ScriptedCall& c) {
    return c.Exists("EXPIRES.DAT") ? c.ReadFile("EXPIRES.DAT") : "<none>";
  }
  static std::string RecordFor(const Host& host, const char* after, const char* name) {
    return std::string(after).replace(0, 1, host.userNumber) + "?? " + name;
  }
  // The record's one line, its seconds masked.
  static std::string Masked(std::string record) {
    if (record.size() > 32 && record[30] >= '0' && record[30] <= '9') record.replace(30, 2, "??");
    while (!record.empty() && (record.back() == '\n' || record.back() == '\r')) record.pop_back();
    return record;
  }
};

// Two calls, a 30-day item bought in each: the second counts from what the
// first bought, not from today.
TEST_F(OwnExpiryCall, DaysBoughtInEarlierCallsAddUp) {
  for (const Host& host : Hosts()) {
    const std::string name =
        host.dropFile == std::string("DOOR.SYS") ? "JOHN Q PUBLIC" : "JOHN PUBLIC";
    ScriptedCall first;
    fs::copy(call.dir(), first.dir(), fs::copy_options::recursive);
    UseHost(first, host);
    EXPECT_EQ(Buy(first, "1"), 0) << host.name;
    EXPECT_EQ(Masked(Record(first)), RecordFor(host, kAfterOne, name.c_str())) << host.name;

    ScriptedCall second;
    fs::copy(first.dir(), second.dir(), fs::copy_options::recursive);
    second.WriteFile(host.dropFile, host.text);  // the host's text again
    EXPECT_EQ(Buy(second, "1"), 0) << host.name;
    EXPECT_EQ(Masked(Record(second)), RecordFor(host, kAfterTwo, name.c_str())) << host.name;
    EXPECT_EQ(platform::SplitLines(second.ReadFile("SYSOP.CHG")).size(), 2u) << host.name;
    if (host.dropFile == std::string("DOOR.SYS")) {  // written back, though ENiGMA reads none
      EXPECT_EQ(platform::SplitLines(second.ReadFile("DOOR.SYS"))[24], "02/21/27");
    }
    EXPECT_FALSE(second.Exists("PCULLIS.ERR")) << host.name;
  }
}

// After the first call the expiry is 31 days away: the year's item, sold
// only within 30 days of it, is refused in the next call, as it would be on
// a host that keeps the expiry.
TEST_F(OwnExpiryCall, TheWindowRefusesARepeat) {
  for (const Host& host : Hosts()) {
    ScriptedCall first;
    fs::copy(call.dir(), first.dir(), fs::copy_options::recursive);
    UseHost(first, host);
    ASSERT_EQ(Buy(first, "1"), 0) << host.name;
    const std::string record = Record(first);

    ScriptedCall second;
    fs::copy(first.dir(), second.dir(), fs::copy_options::recursive);
    second.WriteFile(host.dropFile, host.text);
    KeyScript keys;
    keys.Then("x").Then("2\r").Wait(4000).Then("0\r");
    keys.PlayOn(second);
    EXPECT_EQ(second.Run("DOOR.CFG /FD", purchase::RunMercador), 0) << host.name;
    EXPECT_GE(purchase_test::Count(second.sent(),
                                   "Your not allowed to purchase that item until you are within "
                                   "30 day(s) of your"),
              1)
        << host.name;
    EXPECT_EQ(Record(second), record) << host.name;
    EXPECT_EQ(platform::SplitLines(second.ReadFile("SYSOP.CHG")).size(), 1u) << host.name;
  }
}

// A host with an expiry of its own: the purchase counts from it, and the
// door keeps no record of its own.
TEST_F(OwnExpiryCall, AHostWithAnExpiryGetsNoRecord) {
  call.WriteFile("ITEMS.DAT", kItems);
  for (const char* line25 : {"01/10/27", "12/31/99"}) {
    ScriptedCall real;
    fs::copy(call.dir(), real.dir(), fs::copy_options::recursive);
    real.WriteFile("DOOR.CFG", DoorCfg("DOOR.SYS"));
    real.WriteFile("DOOR.SYS", testing_fakes::DoorSysText({{25, line25}, {26, "7"}}));
    EXPECT_EQ(Buy(real, "1"), 0) << line25;
    EXPECT_FALSE(real.Exists("EXPIRES.DAT")) << line25;
    EXPECT_FALSE(real.Exists("EXPIRES.LCK")) << line25;
    EXPECT_EQ(platform::SplitLines(real.ReadFile("DOOR.SYS"))[24],
              line25 == std::string("01/10/27") ? "02/09/27" : "12/31/99");
  }
  // The SFDOORS.DAT BBS keeps it in its DOOR.SYS and SFUSERS.DAT.
  EXPECT_EQ(Buy(call, "1"), 0);
  EXPECT_FALSE(call.Exists("EXPIRES.DAT"));
  EXPECT_EQ(Line("BBS/DOOR.SYS", 25), "02-09-27");
}

// A record the sysop broke by hand: its caller's line still counts, the
// broken line is left for him to see, and the purchase adds to the record.
TEST_F(OwnExpiryCall, ABrokenLineOfTheRecordIsLeftAsItIs) {
  const Host host = Hosts()[0];
  UseHost(call, host);
  call.WriteFile("EXPIRES.DAT",
                 "this is not a record\r\n7 2027-01-22 2026-12-20T10:00:00 JOHN Q PUBLIC\r\n");
  EXPECT_EQ(Buy(call, "1"), 0);
  EXPECT_EQ(call.ReadFile("EXPIRES.DAT").substr(0, 13), "7 2027-02-21 ");
  EXPECT_NE(call.ReadFile("EXPIRES.DAT").find("this is not a record\r\n"), std::string::npos);
}

}  // namespace

namespace {

// The record cannot be written after the charge: the purchase stands, the
// sysop is told and the error log names the file; the caller keeps what he
// bought for the rest of the call.
TEST_F(OwnExpiryCall, ARecordThatCannotBeWrittenIsToldToTheSysop) {
  UseHost(call, Hosts()[0]);
  platform::SetFileFault([](platform::FileAction action, const std::string& path) {
    return action == platform::FileAction::kWrite && path.find("EXPIRES.DAT") != std::string::npos
               ? ENOSPC
               : 0;
  });
  const int code = Buy(call, "1");
  platform::SetFileFault({});
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(call.Exists("EXPIRES.DAT"));
  EXPECT_FALSE(call.Exists("EXPIRES.DAT.new"));
  EXPECT_EQ(platform::SplitLines(call.ReadFile("SYSOP.CHG")).size(), 1u);
  EXPECT_EQ(Line("DOOR.SYS", 25), "01/22/27");
  EXPECT_NE(call.ReadFile("PCULLIS.ERR").find("EXPIRES.DAT"), std::string::npos);
}

// A record that cannot be read at start ends the door through the error
// trap before anything is sold: the days it holds would otherwise be lost.
TEST_F(OwnExpiryCall, ARecordThatCannotBeReadEndsTheDoorBeforeASale) {
  UseHost(call, Hosts()[0]);
  fs::create_directory(call.dir() / "EXPIRES.DAT");
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  Leave(keys);
  EXPECT_EQ(Run(keys), door::kFatalExitCode);
  EXPECT_FALSE(call.Exists("SYSOP.CHG"));
  const std::string log = call.ReadFile("PCULLIS.ERR");
  EXPECT_NE(log.find("in Line 220"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_directory(call.dir() / "EXPIRES.DAT"));
}

}  // namespace

namespace {

// Two purchases in one call: the second adds to the first in the record
// too, though the first changed the DOOR.SYS line the host's kind was told
// by.
TEST_F(OwnExpiryCall, TwoPurchasesInOneCallAddUpInTheRecord) {
  UseHost(call, Hosts()[0]);
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  keys.Then("n").Then("y");  // no receipt; another purchase
  keys.Then("1\r").Then("y");
  PaymentKeys(keys, 'P');
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(platform::SplitLines(call.ReadFile("SYSOP.CHG")).size(), 2u);
  EXPECT_EQ(call.ReadFile("EXPIRES.DAT").substr(0, 13), "7 2027-02-21 ");
  EXPECT_EQ(Line("DOOR.SYS", 25), "02/21/27");
}

}  // namespace
