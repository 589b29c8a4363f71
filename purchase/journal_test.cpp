// The journal of a purchase: its text both ways, and the next start of the
// door finishing a journal whatever steps it says were done.
#include "purchase/journal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/text_lines.h"
#include "purchase/purchase_test_support.h"
#include "purchase/seal.h"

namespace {

namespace fs = std::filesystem;
using purchase::PurchaseJournal;
using purchase_test::KeyScript;

const std::vector<std::string> kEntry = {
    "User JOHN Q PUBLIC has done the following:", "Invoice Number:  46378 14:00:13",
    "Gold Membership on 12-22-26 Cost: $2500", "Using a credit card which expires on: 0728", ""};

// The charge record of the journal's purchase, as SYSOP.CHG has it.
const std::string kCharge =
    "\"BBS-0042\",\"P\",\"2500\",\"4111111111111111\",\"(217) 555-0100\",\"0728\","
    "\"JOHN Q PUBLIC\",\"12 MAIN ST, APT 4\",\"SPRINGFIELD\",\"IL\",\"62701\",\"USA\","
    "\"12-22-2026\",\"\",\"JOHN\",\"PUBLIC\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
    "\"Gold Membership\"\r\n";
const std::string kEarlierCharge =
    "\"BBS-0042\",\"P\",\"2500\",\"\",\"\",\"\",\"SOMEONE ELSE\",\"\",\"\",\"\",\"\",\"\","
    "\"12-22-2026\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"Gold Membership\"\r\n";

const std::string kChargeLine = kCharge.substr(0, kCharge.size() - 2);

// Item 1 bought by JOHN Q PUBLIC on node 2: 365 days, level 50, 30 minutes;
// its charge record kCharge, stored in the clear.
PurchaseJournal Gold() {
  PurchaseJournal j;
  j.invoice = " 46378 14:00:13";
  j.caller = "JOHN Q PUBLIC";
  j.item = "Gold Membership";
  j.amount = "2500";
  j.node = 2;
  j.when = "12-22-2026 14:00:13";
  j.chargeFile = "SYSOP.CHG";
  j.chargeSize = static_cast<std::int64_t>(kEarlierCharge.size());
  j.chargeDigest = purchase::RecordDigest(kChargeLine);
  j.logFile = "ONLINE.LOG";
  j.logLines = kEntry;
  j.expiryText = "01-10-28";
  j.expirySerial = 46395;
  j.doorSysFile = "BBS\\DOOR.SYS";
  j.userFile = "BBS\\SFUSERS.DAT";
  j.userOffset = 630;
  j.stamp = 0x602A0000;
  j.level = 50;
  j.minutes = 30;
  j.dropFile = "SFDOORS.DAT";
  j.dropFileBefore = "0000000000000000";
  return j;
}

// Journals of every shape: each must read back as the very same struct.
std::vector<PurchaseJournal> Shapes() {
  std::vector<PurchaseJournal> shapes = {Gold()};
  PurchaseJournal plain = Gold();
  plain.expiryText.clear();
  plain.expirySerial = 0;
  plain.doorSysFile.clear();
  plain.userFile.clear();
  plain.userOffset = 0;
  plain.stamp.reset();
  plain.level.reset();
  plain.minutes = 0;
  plain.dropFile.clear();
  plain.dropFileBefore.clear();
  shapes.push_back(plain);
  for (purchase::JournalStage stage :
       {purchase::JournalStage::kHandingBack, purchase::JournalStage::kCharged,
        purchase::JournalStage::kGranted}) {
    PurchaseJournal j = Gold();
    j.stage = stage;
    shapes.push_back(j);
  }
  PurchaseJournal odd = Gold();
  odd.caller = "O'NEIL \"BIG\" 100% = RIGHT";  // quotes, a percent, an equals sign
  odd.item = "Line\r\nbreak";
  odd.packet = true;
  odd.deliveryBegun = true;
  odd.grant = {{"MERCADOR_NAME", odd.caller}, {"MERCADOR_EXPIRY", ""},
               {"MERCADOR_ITEM", "a=b%0Ac"}};
  odd.stamp = 0;
  odd.level = 0;
  shapes.push_back(odd);
  return shapes;
}

TEST(JournalText, EveryShapeReadsBackWhole) {
  for (const PurchaseJournal& j : Shapes()) {
    const std::string text = purchase::JournalText(j);
    const std::optional<PurchaseJournal> read = purchase::ParseJournal(text);
    ASSERT_TRUE(read) << text;
    EXPECT_TRUE(*read == j) << text << "\nread back as\n" << purchase::JournalText(*read);
    EXPECT_EQ(text.find("4111"), std::string::npos);  // no payment data
  }
}

TEST(JournalText, MarksMoveTheStageOnAndAnUnfinishedLineIsLeftOut) {
  std::string text = purchase::JournalText(Gold()) +
                     purchase::StageLine(purchase::JournalStage::kHandedBack) +
                     purchase::StageLine(purchase::JournalStage::kCharged) + "done=use";
  std::optional<PurchaseJournal> j = purchase::ParseJournal(text);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->stage, purchase::JournalStage::kCharged);
  EXPECT_EQ(purchase::GrantsText(*j), "security level 50, 30 more minutes, expiry 01-10-28");
  text += "rs\n" + purchase::DoneLine(purchase::kStepDelivery);
  j = purchase::ParseJournal(text);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->stage, purchase::JournalStage::kUsers);
  EXPECT_TRUE(j->deliveryBegun);
}

// A journal that is not one the door wrote is no journal: the next start
// must not take it for "nothing was charged".
TEST(JournalText, WhatIsNoJournalDoesNotRead) {
  const std::string good = purchase::JournalText(Gold());
  const struct {
    const char* name;
    std::string text;
  } rows[] = {
      {"an unknown key", good + "charge.path=/etc/passwd\n"},
      {"an unknown mark", good + "done=everything\n"},
      {"a number that is none", good + "users.offset=12x\n"},
      {"a line without =", good + "garbage\n"},
      {"no charge digest", purchase::JournalText([] {
         PurchaseJournal j = Gold();
         j.chargeDigest.clear();
         return j;
       }())},
      {"nothing at all", ""},
  };
  for (const auto& row : rows) EXPECT_FALSE(purchase::ParseJournal(row.text)) << row.name;
}

TEST(JournalText, NamesAreUniqueForOneNodeInOneSecond) {
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) names.insert(purchase::JournalName(46378, "140013", 1));
  EXPECT_EQ(names.size(), 50u);
  EXPECT_EQ(purchase::StoredRecordPath("JOURNAL\\A-1.JNL"), "JOURNAL\\A-1.REC");
}

// The charge is found by the digest of its stored line, sealed or not.
TEST(JournalText, TheChargeIsFoundByTheDigestOfItsStoredLine) {
  const purchase::KeyPair keys = purchase::NewKeyPair();
  const std::string sealed = purchase::SealRecord(kChargeLine, keys.publicKey);
  const std::string other = purchase::SealRecord(kChargeLine, keys.publicKey);  // other bytes
  PurchaseJournal j = Gold();
  j.chargeDigest = purchase::RecordDigest(sealed);
  EXPECT_TRUE(purchase::HoldsCharge(other + "\r\n" + sealed + "\r\n", j));
  EXPECT_FALSE(purchase::HoldsCharge(other + "\r\n", j));
  EXPECT_FALSE(purchase::HoldsCharge(kCharge, j));  // the same fields in the clear
  EXPECT_TRUE(purchase::HoldsCharge(kEarlierCharge + kCharge, Gold()));
  EXPECT_FALSE(purchase::HoldsCharge(kEarlierCharge, Gold()));
}

TEST(JournalText, OnlyTheDoorsOwnFilesAreNamed) {
  const purchase::JournalFiles files{"BBS\\DOOR.SYS", "bbs\\sfusers.dat"};
  EXPECT_TRUE(purchase::CheckAgainst(Gold(), files).empty());
  PurchaseJournal j = Gold();
  j.userFile = "/etc/shadow";
  j.chargeFile = "../SYSOP.CHG";
  j.dropFile = "/home/sysop/.profile";
  EXPECT_EQ(purchase::CheckAgainst(j, files),
            (std::vector<std::string>{"../SYSOP.CHG", "/etc/shadow", "/home/sysop/.profile"}));
}

using purchase::JournalStage;

// What a dead call's journal left, and what the next start must make of it.
struct Left {
  const char* name;
  JournalStage stage;
  bool charged;        // SYSOP.CHG holds the charge
  bool logged;         // ONLINE.LOG holds the entry
  const char* doorSysCaller;
  bool dropFileAsBefore;  // the drop file holds what it held before the hand-back
  // What the start must leave.
  bool chargedAfter;
  const char* doorSysExpiry;
  const char* note;    // in the late note of ONLINE.LOG
};

void PrintTo(const Left& left, std::ostream* os) { *os << left.name; }

const Left kLeft[] = {
    {"charged and marked, the rest not done", JournalStage::kCharged, true, false,
     "JOHN Q PUBLIC", false, true, "01-10-27", "  expiry 01-10-28 written in BBS\\SFUSERS.DAT"},
    {"charged, the mark lost to the kill", JournalStage::kDoorSys, true, false, "JOHN Q PUBLIC",
     false, true, "01-10-27", "  the purchase's ONLINE.LOG entry written"},
    {"charged and logged, the marks lost", JournalStage::kDoorSys, true, true, "JOHN Q PUBLIC",
     false, true, "01-10-27", "Completed late by node 1 on "},
    {"killed before the charge, the grants made", JournalStage::kDoorSys, false, false,
     "JOHN Q PUBLIC", false, true, "01-10-27", "  the charge record appended to SYSOP.CHG"},
    {"killed in the hand-back, after its rename", JournalStage::kHandingBack, false, false,
     "JOHN Q PUBLIC", false, true, "01-10-28", "  the charge record appended to SYSOP.CHG"},
    {"killed in the hand-back, before its rename", JournalStage::kHandingBack, false, false,
     "JOHN Q PUBLIC", true, false, "01-10-27", "nothing was charged, nothing granted"},
    {"killed in the hand-back, the drop file another call's since", JournalStage::kHandingBack,
     false, false, "SOMEONE ELSE", false, true, "01-10-27",
     "  SFDOORS.DAT is another call's now: see that JOHN Q PUBLIC has security level 50, 30 "
     "more minutes, expiry 01-10-28, and grant it by hand if not"},
    {"killed before any grant", JournalStage::kPlanned, false, false, "JOHN Q PUBLIC", false,
     false, "01-10-27", "Found unfinished by node 1 on "},
    {"DOOR.SYS still the caller's", JournalStage::kHandedBack, true, false, "JOHN Q PUBLIC",
     false, true, "01-10-28", "  expiry 01-10-28 written in BBS\\DOOR.SYS"},
    {"DOOR.SYS another call's now", JournalStage::kHandedBack, true, false, "SOMEONE ELSE",
     false, true, "01-10-27", "  BBS\\DOOR.SYS is another call's now: expiry not written there"},
};

class NextStart : public purchase_test::ScratchBbs, public ::testing::WithParamInterface<Left> {
 protected:
  // The door started by the next caller, who quits at the catalogue.
  void StartDoor() {
    KeyScript keys;
    keys.Then("x").Then("\r");
    EXPECT_EQ(Run(keys), 0);
  }
  std::size_t Entries() {
    const std::vector<std::string> log = platform::SplitLines(call.ReadFile("ONLINE.LOG"));
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), kEntry[0]));
  }
  // A dead call's journal and its stored record.
  void LeaveJournal(const PurchaseJournal& j, const std::string& stored = kCharge) {
    call.WriteFile("JOURNAL/46378-140013-2-1-77-abcdef.JNL", purchase::JournalText(j));
    call.WriteFile("JOURNAL/46378-140013-2-1-77-abcdef.REC", stored);
  }
  bool JournalLeft() { return call.Exists("JOURNAL/46378-140013-2-1-77-abcdef.JNL"); }
};

TEST_P(NextStart, RollsTheJournalForwardOrBack) {
  const Left& c = GetParam();
  // The next call is the one the BBS's DOOR.SYS names.
  std::vector<std::string> sfDoors = platform::SplitLines(call.ReadFile("SFDOORS.DAT"));
  sfDoors[1] = c.doorSysCaller;
  call.WriteFile("SFDOORS.DAT", platform::JoinLines(sfDoors, "\r\n"));
  PurchaseJournal j = Gold();
  j.stage = c.stage;
  j.dropFileBefore = c.dropFileAsBefore
                         ? purchase::RecordDigest(call.ReadFile("SFDOORS.DAT"))
                         : purchase::RecordDigest("what the BBS wrote for the call");
  LeaveJournal(j);
  call.WriteFile("SYSOP.CHG", kEarlierCharge + (c.charged ? kCharge : ""));
  if (c.logged) call.WriteFile("ONLINE.LOG", platform::JoinLines(kEntry));
  call.WriteFile("BBS/DOOR.SYS",
                 testing_fakes::DoorSysText({{10, c.doorSysCaller}, {25, "01-10-27"}}));
  const std::string users = call.ReadFile("BBS/SFUSERS.DAT");
  StartDoor();
  EXPECT_FALSE(JournalLeft()) << c.name;
  EXPECT_FALSE(call.Exists("JOURNAL/46378-140013-2-1-77-abcdef.REC")) << c.name;
  EXPECT_EQ(Line("BBS/DOOR.SYS", 25), c.doorSysExpiry) << c.name;
  EXPECT_EQ(call.ReadFile("BBS/SFUSERS.DAT").substr(630 + 152, 4),
            c.chargedAfter ? std::string("\x00\x00\x2A\x60", 4) : users.substr(630 + 152, 4))
      << c.name;
  EXPECT_EQ(call.ReadFile("SYSOP.CHG"), kEarlierCharge + (c.chargedAfter ? kCharge : ""))
      << c.name;
  EXPECT_EQ(Entries(), c.chargedAfter ? 1u : 0u) << c.name;
  const std::string log = call.ReadFile("ONLINE.LOG");
  EXPECT_NE(log.find(c.note), std::string::npos) << c.name << ":\n" << log;
  EXPECT_NE(log.find(c.chargedAfter ? "Completed late by node 1 on " : "Found unfinished by node "),
            std::string::npos)
      << c.name << ":\n" << log;
  EXPECT_NE(log.find("Invoice Number:  46378 14:00:13\r\nUser JOHN Q PUBLIC, Gold Membership "
                     "Cost: $2500, node 2\r\n"),
            std::string::npos)
      << c.name << ":\n" << log;
  ASSERT_FALSE(call.system.reports.empty()) << c.name;
  EXPECT_NE(call.system.reports[0].find(" invoice 46378 14:00:13, JOHN Q PUBLIC"),
            std::string::npos)
      << call.system.reports[0];
}

INSTANTIATE_TEST_SUITE_P(WhateverWasDone, NextStart, ::testing::ValuesIn(kLeft),
                         [](const ::testing::TestParamInfo<Left>& row) {
                           std::string name;
                           for (const char* c = row.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// The records all written, GRANT.BAT not run to its end: the next start
// runs it with the dead call's grant, and says so; with no GRANT.BAT there
// any more it says that the grant is the sysop's to apply.
TEST_F(NextStart, RunsAGrantBatThatDidNotRunToItsEnd) {
  for (const bool there : {true, false}) {
    if (there) call.WriteFile("GRANT.BAT", "#!/bin/sh\n");
    else std::filesystem::remove(call.dir() / "GRANT.BAT");
    PurchaseJournal j = Gold();
    j.stage = JournalStage::kLogged;
    j.grant = {{"MERCADOR_NAME", "JOHN Q PUBLIC"}, {"MERCADOR_LEVEL", "50"}};
    LeaveJournal(j);
    call.WriteFile("SYSOP.CHG", kEarlierCharge + kCharge);
    call.WriteFile("ONLINE.LOG", platform::JoinLines(kEntry));
    call.system.fakeRunner().ran.clear();
    StartDoor();
    EXPECT_FALSE(JournalLeft());
    std::vector<platform::Command> grants;
    for (const platform::Command& command : call.system.fakeRunner().ran)
      if (command.line == "GRANT.BAT") grants.push_back(command);
    ASSERT_EQ(grants.size(), there ? 1u : 0u);
    if (there) {
      EXPECT_EQ(grants[0].environment, j.grant);
    }
    const std::string log = call.ReadFile("ONLINE.LOG");
    EXPECT_NE(log.find(there ? "  GRANT.BAT run late"
                             : "  GRANT.BAT did not run to its end, and there is none now"),
              std::string::npos)
        << log;
    EXPECT_EQ(Entries(), 1u);
  }
}

class NextStartOf : public purchase_test::ScratchBbs {};

// A journal is not trusted: one that does not read is set aside and
// reported, with SYSOP.CHG as it was; one that names a file of no door's
// configuration has that file left alone.
TEST_F(NextStartOf, ATamperedJournalIsSetAsideOrHasItsStrangeFileLeftAlone) {
  call.WriteFile("SYSOP.CHG", kEarlierCharge);
  call.WriteFile("JOURNAL/A.JNL", "invoice= 1\ncharge.file=/tmp/anywhere\ngarbage\n");
  call.WriteFile("OTHER.DAT", std::string(2000, 'Z'));
  PurchaseJournal j = Gold();
  j.stage = JournalStage::kCharged;
  j.userFile = "OTHER.DAT";
  call.WriteFile("JOURNAL/B.JNL", purchase::JournalText(j));
  call.WriteFile("SYSOP.CHG", kEarlierCharge + kCharge);
  KeyScript keys;
  keys.Then("x").Then("\r");
  EXPECT_EQ(Run(keys), 0);
  EXPECT_FALSE(call.Exists("JOURNAL/A.JNL"));
  EXPECT_TRUE(call.Exists("JOURNAL/A.BAD"));
  EXPECT_EQ(call.ReadFile("OTHER.DAT"), std::string(2000, 'Z'));
  EXPECT_EQ(call.ReadFile("SYSOP.CHG"), kEarlierCharge + kCharge);
  bool reported = false;
  for (const std::string& report : call.system.reports)
    reported = reported || report.find("A.JNL could not be read: kept as ") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_NE(call.ReadFile("ONLINE.LOG").find("  OTHER.DAT is none of the door's files: left alone"),
            std::string::npos)
      << call.ReadFile("ONLINE.LOG");
}

// A journal that a running call holds is that call's to finish; another
// node's start leaves it alone.
TEST_F(NextStartOf, AJournalARunningCallHoldsIsLeftAlone) {
  PurchaseJournal charged = Gold();
  charged.stage = JournalStage::kCharged;
  call.WriteFile("JOURNAL/46378-140013-2-1.JNL", purchase::JournalText(charged));
  call.WriteFile("SYSOP.CHG", kEarlierCharge + kCharge);
  std::optional<platform::JournalFile> held =
      platform::JournalFile::Take((call.dir() / "JOURNAL/46378-140013-2-1.JNL").string());
  ASSERT_TRUE(held);
  KeyScript keys;
  keys.Then("x").Then("\r");
  EXPECT_EQ(Run(keys), 0);
  EXPECT_TRUE(call.Exists("JOURNAL/46378-140013-2-1.JNL"));
  EXPECT_FALSE(call.Exists("ONLINE.LOG"));
  EXPECT_EQ(call.ReadFile("BBS/SFUSERS.DAT").substr(630 + 152, 4), std::string(4, 'C'));
}

// A sealed charge whose mark the kill lost: the next start finds it by the
// digest the journal keeps; one not there is appended from the stored
// record, sealed as it was, and never twice.
TEST_F(NextStartOf, ASealedChargeIsFoundByItsDigestOrAppendedOnce) {
  const purchase::KeyPair pair = purchase::NewKeyPair();
  const std::string earlier = purchase::SealRecord(kChargeLine, pair.publicKey) + "\r\n";
  for (const bool charged : {true, false}) {
    const std::string sealed = purchase::SealRecord(kChargeLine, pair.publicKey);
    PurchaseJournal j = Gold();
    j.chargeSize = static_cast<std::int64_t>(earlier.size());
    j.chargeDigest = purchase::RecordDigest(sealed);
    j.stage = JournalStage::kDoorSys;
    call.WriteFile("JOURNAL/46378-140013-2-1.JNL", purchase::JournalText(j));
    call.WriteFile("JOURNAL/46378-140013-2-1.REC", sealed + "\r\n");
    call.WriteFile("SYSOP.CHG", earlier + (charged ? sealed + "\r\n" : ""));
    call.WriteFile("ONLINE.LOG", "");
    KeyScript keys;
    keys.Then("x").Then("\r");
    EXPECT_EQ(Run(keys), 0);
    EXPECT_FALSE(call.Exists("JOURNAL/46378-140013-2-1.JNL")) << charged;
    EXPECT_FALSE(call.Exists("JOURNAL/46378-140013-2-1.REC")) << charged;
    EXPECT_EQ(call.ReadFile("SYSOP.CHG"), earlier + sealed + "\r\n") << charged;
    const std::string log = call.ReadFile("ONLINE.LOG");
    EXPECT_NE(log.find(kEntry[0]), std::string::npos) << log;
    EXPECT_NE(log.find("Completed late by node "), std::string::npos) << log;
    EXPECT_EQ(log.find("the charge record appended") != std::string::npos, !charged) << log;
    EXPECT_EQ(call.ReadFile("BBS/SFUSERS.DAT").substr(630 + 152, 4),
              std::string("\x00\x00\x2A\x60", 4));
  }
}

// A charge a take has moved out since is not appended again.
TEST_F(NextStartOf, AChargeATakeMovedOutIsNotAppendedAgain) {
  PurchaseJournal j = Gold();
  j.stage = JournalStage::kDoorSys;
  call.WriteFile("JOURNAL/46378-140013-2-1.JNL", purchase::JournalText(j));
  call.WriteFile("JOURNAL/46378-140013-2-1.REC", kCharge);
  call.WriteFile("SYSOP.TKD", j.chargeDigest + "\r\n");
  KeyScript keys;
  keys.Then("x").Then("\r");
  EXPECT_EQ(Run(keys), 0);
  EXPECT_FALSE(call.Exists("SYSOP.CHG"));
  EXPECT_NE(call.ReadFile("ONLINE.LOG").find("Completed late by node "), std::string::npos);
}

// A packet item's journal stays from the record step until its delivery
// has begun: a call that died in between (its records all done) is named
// to the sysop as a packet never sent; one whose delivery began is not.
TEST_F(NextStartOf, APacketNeverSentIsNamedToTheSysop) {
  for (const bool begun : {false, true}) {
    PurchaseJournal j = Gold();
    j.packet = true;
    j.stage = JournalStage::kGranted;
    std::string text = purchase::JournalText(j);
    if (begun) text += purchase::DoneLine(purchase::kStepDelivery);
    call.WriteFile("JOURNAL/46378-140013-2-1.JNL", text);
    call.WriteFile("SYSOP.CHG", kEarlierCharge + kCharge);
    call.WriteFile("ONLINE.LOG", platform::JoinLines(kEntry));
    KeyScript keys;
    keys.Then("x").Then("\r");
    EXPECT_EQ(Run(keys), 0);
    EXPECT_FALSE(call.Exists("JOURNAL/46378-140013-2-1.JNL"));
    EXPECT_EQ(call.ReadFile("ONLINE.LOG").find("the packet was never made or sent") !=
                  std::string::npos,
              !begun)
        << call.ReadFile("ONLINE.LOG");
  }
}

// What a journal's writer killed in the middle of making it left: its
// temporary file, which goes; no journal, so nothing to finish.
TEST_F(NextStartOf, ATemporaryOfADeadWriterGoes) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const std::string temp =
      "JOURNAL/.46378-140013-2-1.JNL.door-" + std::to_string(child) + "-a1B2c3";
  call.WriteFile(temp, "invoice= 46378 14:00:13\n");
  call.WriteFile("JOURNAL/.OTHER.JNL.door-" + std::to_string(getpid()) + "-a1B2c3", "mine\n");
  KeyScript keys;
  keys.Then("x").Then("\r");
  EXPECT_EQ(Run(keys), 0);
  EXPECT_FALSE(call.Exists(temp));
  EXPECT_TRUE(call.Exists("JOURNAL/.OTHER.JNL.door-" + std::to_string(getpid()) + "-a1B2c3"));
  EXPECT_FALSE(call.Exists("ONLINE.LOG"));
}

// A stored record whose journal is gone goes; one beside its journal stays
// until that journal is finished.
TEST_F(NextStartOf, AStoredRecordWithoutItsJournalGoes) {
  call.WriteFile("JOURNAL/LONE.REC", kCharge);
  KeyScript keys;
  keys.Then("x").Then("\r");
  EXPECT_EQ(Run(keys), 0);
  EXPECT_FALSE(call.Exists("JOURNAL/LONE.REC"));
  EXPECT_FALSE(call.Exists("SYSOP.CHG"));
}

}  // namespace
