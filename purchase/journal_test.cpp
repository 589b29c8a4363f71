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

// Item 1 bought by JOHN Q PUBLIC on node 2: 365 days, level 50, 30 minutes.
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
  j.chargeDate = "12-22-2026";
  j.logFile = "ONLINE.LOG";
  j.logLines = kEntry;
  j.expiryText = "01-10-28";
  j.expirySerial = 46395;
  j.doorSysFile = "BBS\\DOOR.SYS";
  j.userFile = "BBS\\SFUSERS.DAT";
  j.userOffset = 630;
  j.userStamp = true;
  j.stamp = 0x602A0000;
  j.level = 50;
  j.levelRaised = true;
  j.minutes = 30;
  j.dropFile = "SFDOORS.DAT";
  return j;
}

TEST(JournalText, ReadsBackWhatWasWrittenAndLeavesOutAnUnfinishedLine) {
  std::string text = purchase::JournalText(Gold()) + purchase::DoneLine(purchase::kStepDropFile) +
                     purchase::DoneLine(purchase::kStepCharge) + "done=use";  // a kill cut it
  const PurchaseJournal j = purchase::ParseJournal(text);
  EXPECT_EQ(j.invoice, " 46378 14:00:13");
  EXPECT_EQ(j.caller, "JOHN Q PUBLIC");
  EXPECT_EQ(j.amount, "2500");
  EXPECT_EQ(j.node, 2);
  EXPECT_EQ(j.chargeSize, static_cast<std::int64_t>(kEarlierCharge.size()));
  EXPECT_EQ(j.logLines, kEntry);
  EXPECT_EQ(j.doorSysFile, "BBS\\DOOR.SYS");
  EXPECT_EQ(j.userOffset, 630);
  EXPECT_EQ(j.stamp, 0x602A0000u);
  EXPECT_EQ(j.level, 50);
  EXPECT_EQ(j.minutes, 30);
  EXPECT_EQ(j.done, (std::set<std::string, std::less<>>{"charge", "dropfile"}));
  EXPECT_EQ(purchase::GrantsText(j), "security level 50, 30 more minutes, expiry 01-10-28");
  EXPECT_NE(text.find("invoice= 46378 14:00:13\n"), std::string::npos);
  EXPECT_EQ(text.find("4111"), std::string::npos);  // no payment data
}

TEST(JournalText, TheChargeIsFoundByItsAmountCallerDateAndItem) {
  const PurchaseJournal j = Gold();
  EXPECT_TRUE(purchase::HoldsCharge(kEarlierCharge + kCharge, j));
  EXPECT_FALSE(purchase::HoldsCharge(kEarlierCharge, j));
  PurchaseJournal quoted = j;
  quoted.item = "The \"Gold\" Membership";
  std::string charge = kCharge;
  charge.replace(charge.find("\"Gold Membership\""), 17, "\"The 'Gold' Membership\"");
  EXPECT_TRUE(purchase::HoldsCharge(charge, quoted));
  PurchaseJournal otherDay = j;
  otherDay.chargeDate = "12-23-2026";
  EXPECT_FALSE(purchase::HoldsCharge(kCharge, otherDay));
}

// With SYSOP.PUB the stored line is sealed: no field of it can be read, so
// the journal keeps the digest of the very line the door stores.
TEST(JournalText, ASealedChargeIsFoundByTheDigestOfItsStoredLine) {
  const purchase::KeyPair keys = purchase::NewKeyPair();
  const std::string sealed = purchase::SealRecord(kCharge.substr(0, kCharge.size() - 2),
                                                  keys.publicKey);
  const std::string other = purchase::SealRecord(kCharge.substr(0, kCharge.size() - 2),
                                                 keys.publicKey);  // sealed again: other bytes
  PurchaseJournal j = Gold();
  j.chargeDigest = purchase::RecordDigest(sealed);
  const PurchaseJournal read = purchase::ParseJournal(purchase::JournalText(j));
  EXPECT_EQ(read.chargeDigest, j.chargeDigest);
  EXPECT_TRUE(purchase::HoldsCharge(other + "\r\n" + sealed + "\r\n", read));
  EXPECT_FALSE(purchase::HoldsCharge(other + "\r\n", read));
  // The digest decides: the same fields in the clear are another record.
  EXPECT_FALSE(purchase::HoldsCharge(kCharge, read));
  PurchaseJournal clear = Gold();
  clear.chargeDigest = purchase::RecordDigest(kCharge.substr(0, kCharge.size() - 2));
  EXPECT_TRUE(purchase::HoldsCharge(kEarlierCharge + kCharge, clear));
}

struct Left {
  const char* name;
  std::vector<std::string_view> done;
  bool charged;        // SYSOP.CHG holds the charge
  bool logged;         // ONLINE.LOG holds the entry
  const char* doorSysCaller;
  // What the start must leave.
  const char* doorSysExpiry;
  bool stamped;
  const char* note;    // in the late note of ONLINE.LOG
};

void PrintTo(const Left& left, std::ostream* os) { *os << left.name; }

const Left kLeft[] = {
    {"charged and marked, the rest not done", {"dropfile", "doorsys", "charge"}, true, false,
     "JOHN Q PUBLIC", "01-10-27", true, "  expiry 01-10-28 written in BBS\\SFUSERS.DAT"},
    {"charged, the mark lost to the kill", {"dropfile", "doorsys"}, true, false,
     "JOHN Q PUBLIC", "01-10-27", true, "  the purchase's ONLINE.LOG entry written"},
    {"charged and logged, the marks lost", {"dropfile", "doorsys"}, true, true, "JOHN Q PUBLIC",
     "01-10-27", true, "Completed late by node 1 on "},
    {"killed before the charge", {"dropfile", "doorsys"}, false, false, "JOHN Q PUBLIC",
     "01-10-27", false, "  no charge record in SYSOP.CHG: nothing was charged"},
    {"killed before any grant", {}, false, false, "JOHN Q PUBLIC", "01-10-27", false,
     "Found unfinished by node 1 on "},
    {"DOOR.SYS still the caller's", {"dropfile", "charge"}, true, false, "JOHN Q PUBLIC",
     "01-10-28", true, "  expiry 01-10-28 written in BBS\\DOOR.SYS"},
    {"DOOR.SYS another call's now", {"dropfile", "charge"}, true, false, "SOMEONE ELSE",
     "01-10-27", true, "  BBS\\DOOR.SYS is another call's now: expiry not written there"},
    {"the drop file never handed back", {"charge"}, true, false, "JOHN Q PUBLIC", "01-10-28",
     true,
     "  not granted, the call had ended: security level 50, 30 more minutes, expiry 01-10-28"},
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
};

TEST_P(NextStart, FinishesWhatTheJournalLeft) {
  const Left& c = GetParam();
  std::string journal = purchase::JournalText(Gold());
  for (std::string_view step : c.done) journal += purchase::DoneLine(step);
  call.WriteFile("JOURNAL/46378-140013-2-1.JNL", journal);
  call.WriteFile("SYSOP.CHG", kEarlierCharge + (c.charged ? kCharge : ""));
  if (c.logged) call.WriteFile("ONLINE.LOG", platform::JoinLines(kEntry));
  call.WriteFile("BBS/DOOR.SYS",
                 testing_fakes::DoorSysText({{10, c.doorSysCaller}, {25, "01-10-27"}}));
  // The next call is the one the BBS's DOOR.SYS names.
  std::vector<std::string> sfDoors = platform::SplitLines(call.ReadFile("SFDOORS.DAT"));
  sfDoors[1] = c.doorSysCaller;
  call.WriteFile("SFDOORS.DAT", platform::JoinLines(sfDoors, "\r\n"));
  const std::string users = call.ReadFile("BBS/SFUSERS.DAT");
  StartDoor();
  EXPECT_FALSE(call.Exists("JOURNAL/46378-140013-2-1.JNL")) << c.name;
  EXPECT_EQ(Line("BBS/DOOR.SYS", 25), c.doorSysExpiry) << c.name;
  EXPECT_EQ(call.ReadFile("BBS/SFUSERS.DAT").substr(630 + 152, 4),
            c.stamped ? std::string("\x00\x00\x2A\x60", 4) : users.substr(630 + 152, 4))
      << c.name;
  EXPECT_EQ(call.ReadFile("SYSOP.CHG"), kEarlierCharge + (c.charged ? kCharge : "")) << c.name;
  EXPECT_EQ(Entries(), c.charged ? 1u : 0u) << c.name;
  const std::string log = call.ReadFile("ONLINE.LOG");
  EXPECT_NE(log.find(c.note), std::string::npos) << c.name << ":\n" << log;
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

class NextStartOf : public purchase_test::ScratchBbs {};

// A journal that a running call holds is that call's to finish; another
// node's start leaves it alone.
TEST_F(NextStartOf, AJournalARunningCallHoldsIsLeftAlone) {
  call.WriteFile("JOURNAL/46378-140013-2-1.JNL",
                 purchase::JournalText(Gold()) + purchase::DoneLine("charge"));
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
// digest the journal keeps, and finishes the purchase; an earlier sealed
// record of the same purchase's fields is not taken for it.
TEST_F(NextStartOf, ASealedChargeIsFoundByItsDigest) {
  const purchase::KeyPair pair = purchase::NewKeyPair();
  const std::string record = kCharge.substr(0, kCharge.size() - 2);
  const std::string earlier = purchase::SealRecord(record, pair.publicKey) + "\r\n";
  for (const bool charged : {true, false}) {
    const std::string sealed = purchase::SealRecord(record, pair.publicKey);
    PurchaseJournal j = Gold();
    j.chargeSize = static_cast<std::int64_t>(earlier.size());
    j.chargeDigest = purchase::RecordDigest(sealed);
    call.WriteFile("JOURNAL/46378-140013-2-1.JNL", purchase::JournalText(j) +
                                                       purchase::DoneLine("dropfile") +
                                                       purchase::DoneLine("doorsys"));
    call.WriteFile("SYSOP.CHG", earlier + (charged ? sealed + "\r\n" : ""));
    call.WriteFile("ONLINE.LOG", "");
    const std::string users = call.ReadFile("BBS/SFUSERS.DAT");
    KeyScript keys;
    keys.Then("x").Then("\r");
    EXPECT_EQ(Run(keys), 0);
    EXPECT_FALSE(call.Exists("JOURNAL/46378-140013-2-1.JNL")) << charged;
    const std::string log = call.ReadFile("ONLINE.LOG");
    EXPECT_EQ(log.find(kEntry[0]) != std::string::npos, charged) << log;
    EXPECT_NE(log.find(charged ? "Completed late by node " : "nothing was charged"),
              std::string::npos) << log;
    EXPECT_EQ(call.ReadFile("BBS/SFUSERS.DAT").substr(630 + 152, 4),
              charged ? std::string("\x00\x00\x2A\x60", 4) : users.substr(630 + 152, 4));
  }
}

// A packet item's journal stays from the record step until its delivery
// has begun: a call that died in between (its records all done) is named
// to the sysop as a packet never sent; one whose delivery began is not.
TEST_F(NextStartOf, APacketNeverSentIsNamedToTheSysop) {
  for (const bool begun : {false, true}) {
    PurchaseJournal j = Gold();
    j.packet = true;
    std::string text = purchase::JournalText(j);
    EXPECT_TRUE(purchase::ParseJournal(text).packet);
    for (std::string_view step : {"dropfile", "doorsys", "charge", "users", "log"})
      text += purchase::DoneLine(step);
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

}  // namespace
