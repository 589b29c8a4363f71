// Whole purchases in virtual time: an SFDOORS.DAT BBS in a scratch directory
// (its DOOR.SYS and SFUSERS.DAT in BBS\), the sysop's catalogue and texts,
// a scripted caller, and the screens and files looked at afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "door/error_trap.h"
#include "dropfile/testdata/pcboard_images.h"
#include "platform/text_lines.h"
#include "purchase/flow.h"
#include "purchase/purchase_test_support.h"

namespace {

using purchase_test::DoorCfg;
using purchase_test::KeyScript;
using purchase_test::Lines;
using purchase_test::PaymentKeys;
using purchase_test::Settings;
using purchase_test::SfDoorsDat;
using testing_fakes::ScriptedCall;

std::string Centred(const std::string& text) {
  return std::string((80 - text.size()) / 2 - 1, ' ') + text;
}

class PurchaseCall : public purchase_test::ScratchBbs {};

TEST_F(PurchaseCall, ACardPurchaseWritesEveryRecordAndGrant) {
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  // The charge record: owner-only, one line of 25 fields.
  const std::string chg = call.ReadFile("SYSOP.CHG");
  EXPECT_EQ(chg,
            "\"BBS-0042\",\"P\",\"2500\",\"4111111111111111\",\"(217) 555-0100\",\"0728\","
            "\"JOHN Q PUBLIC\",\"12 MAIN ST, APT 4\",\"SPRINGFIELD\",\"IL\",\"62701\",\"USA\","
            "\"12-22-2026\",\"\",\"JOHN\",\"PUBLIC\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
            "\"Gold Membership\"\r\n");
  struct stat info {};
  ASSERT_EQ(stat((call.dir() / "SYSOP.CHG").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The log entry names no card number.
  const std::string log = call.ReadFile("ONLINE.LOG");
  EXPECT_EQ(Line("ONLINE.LOG", 1), "User JOHN Q PUBLIC has done the following:");
  EXPECT_EQ(Line("ONLINE.LOG", 3), "Gold Membership on 12-22-26 Cost: $2500");
  EXPECT_EQ(Line("ONLINE.LOG", 4), "Using a credit card which expires on: 0728");
  EXPECT_EQ(log.find("4111"), std::string::npos);
  // 01-10-27 plus 365 days, in the BBS's DOOR.SYS and the user record.
  EXPECT_EQ(Line("BBS/DOOR.SYS", 25), "01-10-28");
  EXPECT_EQ(Line("BBS/DOOR.SYS", 24), "1");
  EXPECT_FALSE(call.Exists("BBS/DOOR.TMP"));
  const std::string users = call.ReadFile("BBS/SFUSERS.DAT");
  ASSERT_EQ(users.size(), 4u * 315);
  EXPECT_EQ(users.substr(630 + 152, 4), std::string("\x00\x00\x2A\x60", 4));  // DOS date 602A
  EXPECT_EQ(users.substr(630, 152), std::string(152, 'C'));
  EXPECT_EQ(users.substr(630 + 156, 159), std::string(159, 'C'));
  EXPECT_EQ(users.substr(0, 630), std::string(315, 'A') + std::string(315, 'B'));
  // The level and the 30 bonus minutes go back in SFDOORS.DAT.
  EXPECT_EQ(Line("SFDOORS.DAT", 11), "50");
  EXPECT_FALSE(call.Exists("PACKET/RECEIPT.TXT"));
  EXPECT_FALSE(call.Exists("PCULLIS.ERR"));
  // The completion notice of a card, with the retailer's lines.
  EXPECT_EQ(Count("Thank you for purchase from this BBS and Corvane Business Services, Inc."), 1u);
  // The retailer's line: once on the card notice, once on the completion.
  EXPECT_EQ(Count("Corvane Business Services, Inc., 12 Harbour Road"), 2u);
  EXPECT_EQ(Count("Come back soon"), 1u);
  ExpectScreensAgree();
}

// The BBS's DOOR.SYS read and rewritten in whatever line ends it has: CR
// LF, bare LF, or bare CR (every line end a CR, which LINE INPUT reads as
// well as CR LF). Only line 25 changes; the file keeps its line ends.
class BbsDoorSysLineEnds : public purchase_test::ScratchBbs,
                           public ::testing::WithParamInterface<std::string> {};

TEST_P(BbsDoorSysLineEnds, OnlyTheExpiryChanges) {
  const std::string lineEnd = GetParam();
  std::vector<std::string> lines =
      platform::SplitLines(testing_fakes::DoorSysText({{25, "01-10-27"}}));
  auto text = [&] {
    std::string joined;
    for (const std::string& line : lines) joined += line + lineEnd;
    return joined;
  };
  call.WriteFile("BBS/DOOR.SYS", text());
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  EXPECT_FALSE(call.Exists("PCULLIS.ERR"));
  lines[24] = "01-10-28";  // 01-10-27 plus 365 days
  EXPECT_EQ(call.ReadFile("BBS/DOOR.SYS"), text());
}

INSTANTIATE_TEST_SUITE_P(CrLfLfAndCr, BbsDoorSysLineEnds,
                         ::testing::Values("\r\n", "\n", "\r"));

// Each contact line of the notice keeps its row when one before it is
// left out: the card notice has them on rows 12, 13 and 14.
TEST_F(PurchaseCall, AContactLineLeftOutMovesNoOther) {
  std::string settings = Settings();
  settings.replace(settings.find("12 Harbour Road"), 15, "");
  call.WriteFile("DOOR.CFG", DoorCfg("SFDOORS.DAT", settings));
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  keys.Then("n").Then("n");
  call.CarrierDropsAt(keys.now() + 500);  // at the notice's prompt
  Run(keys);
  EXPECT_EQ(call.CallerRow(11), "");
  EXPECT_EQ(call.CallerRow(12), "");
  EXPECT_EQ(call.CallerRow(13), Centred("Portland, OR  97201"));
  EXPECT_EQ(call.CallerRow(14), Centred("Voice (503) 555-0100  Data (503) 555-0101"));
}

TEST_F(PurchaseCall, TheCatalogueAndItsPrompts) {
  KeyScript keys = Choose("1");
  call.CarrierDropsAt(keys.now() + 200);
  Run(keys);
  EXPECT_NE(call.sent().find("You selected Item 1 for purchase.  Is this correct [Y/n]? "),
            std::string::npos);
  EXPECT_NE(call.sent().find("  1. Gold Membership    $25.00"), std::string::npos);
  EXPECT_NE(call.sent().find("ENTER: "), std::string::npos);
  EXPECT_EQ(call.CallerRow(1).find("MERCADOR  Ver 1.00.3"), 29u);  // column 30
}

TEST_F(PurchaseCall, TheBannerIsARaisedBluePanel) {
  call.CarrierDropsAt(1000);  // during its 2-second wait
  Run(KeyScript());
  EXPECT_EQ(call.CallerRow(9).substr(21), " \xB3" + std::string(12, ' ') + "MERCADOR" +
                                              std::string(12, ' ') + "\xB3");
  EXPECT_EQ(call.CallerRow(10).find("P U R C H A S E"), 31u);
  EXPECT_EQ(call.CallerRow(11).find("Version 1.00.3"), 32u);
  const auto& screen = call.callerScreen();
  EXPECT_EQ(screen.At(8, 23).ch, 218);
  EXPECT_EQ(screen.At(8, 56).ch, 191);
  EXPECT_EQ(screen.At(12, 23).ch, 192);
  EXPECT_EQ(screen.At(12, 56).ch, 217);
  EXPECT_EQ(screen.At(8, 23).attr, 0x10);   // black on blue
  EXPECT_EQ(screen.At(8, 56).attr, 0x1F);   // bright white on blue
  EXPECT_EQ(screen.At(9, 36).attr, 0x1A);   // bright green on blue
  EXPECT_EQ(screen.At(11, 33).attr, 0x1B);  // bright cyan on blue
  EXPECT_EQ(screen.At(12, 40).ch, 196);
  EXPECT_EQ(screen.At(12, 40).attr, 0x10);
  EXPECT_NE(call.CallerRow(14), "");
  EXPECT_NE(call.CallerRow(15), "");
}

TEST_F(PurchaseCall, PagedFilesAreCentredAndBreakAtCode16) {
  call.WriteFile("INTRO.TXT", "First page\r\n\r\nmore\r\n\x10\r\nSecond page\r\n");
  KeyScript keys;
  keys.Then("x");
  call.CarrierDropsAt(keys.now() + 300);  // at the closing prompt
  Run(keys);
  EXPECT_EQ(call.CallerRow(2), Centred("Second page"));
  EXPECT_EQ(call.CallerRow(3), "");
  EXPECT_EQ(call.CallerRow(21).substr(28), "Press Any Key to Continue");
  EXPECT_EQ(call.callerScreen().At(21, 29).attr, 0x0E);  // yellow
  EXPECT_EQ(Count("First page"), 1u);
  EXPECT_EQ(Count("Press Any Key to Continue"), 2u);
}

TEST_F(PurchaseCall, ReshowAndAConfirmationThatIsNeitherYNorN) {
  KeyScript keys;
  keys.Then("x").Then(" r \r").Then("1\r").Then("q");
  call.CarrierDropsAt(keys.now() + 500);  // during the 3-second pause
  Run(keys);
  EXPECT_EQ(call.CallerRow(22), Centred("You must enter either a Y or a N."));
  EXPECT_EQ(Count("  2. Registration"), 2u);  // shown, then shown again for " r "
}

TEST_F(PurchaseCall, ACallerBelowTheItemsLevelIsRefused) {
  KeyScript keys = Choose("3");
  call.CarrierDropsAt(keys.now() + 500);  // during the 3-second pause
  Run(keys);
  EXPECT_EQ(call.CallerRow(22), Centred("Your not allowed to purchase that item!"));
  EXPECT_EQ(call.callerScreen().At(22, 20).attr, 0x84);  // blinking red
  EXPECT_FALSE(call.Exists("SYSOP.CHG"));
}

TEST_F(PurchaseCall, TheWindowRefusesAnExpiry31DaysAwayAndAllows30) {
  SetExpiry("01-22-27");  // 31 days after 12-22-26
  KeyScript keys = Choose("1");
  call.CarrierDropsAt(keys.now() - 200);  // the confirmation is never reached
  Run(keys);
  EXPECT_EQ(call.CallerRow(20),
            "Your not allowed to purchase that item until you are within 30 day(s) of your");
  EXPECT_EQ(call.CallerRow(21), "subscription expiration!");
}

TEST_F(PurchaseCall, AnExpiry30DaysAwayPasses) {
  SetExpiry("01-21-27");
  KeyScript keys = Choose("1");
  call.CarrierDropsAt(keys.now() - 200);
  Run(keys);
  EXPECT_EQ(call.CallerRow(21).find("You selected Item 1 for purchase."), 0u);
}

TEST_F(PurchaseCall, ANameOnTheBlockListInOtherCaseAndBlanksIsRefused) {
  call.WriteFile("BLOCKED.TXT", "SOMEONE ELSE\r\n   john q Public  \r\n");
  KeyScript keys;
  keys.Then("x");
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Count("You may not buy here"), 1u);
  EXPECT_EQ(Count("Welcome to the store"), 0u);
  EXPECT_EQ(Count("ENTER: "), 0u);
}

TEST_F(PurchaseCall, AnEmptyBlockListRefusesNobody) {
  call.WriteFile("BLOCKED.TXT", "");
  KeyScript keys;
  keys.Then("x").Then("0\r");
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Count("Welcome to the store"), 1u);
  EXPECT_EQ(Count("ENTER: "), 1u);
}

TEST_F(PurchaseCall, NotAllowHangsUpOnACallerWhoBoughtNothing) {
  call.WriteFile("DOOR.CFG", DoorCfg("SFDOORS.DAT", Settings("yes", 10)));
  KeyScript keys;
  keys.Then("x").Then("\r");  // Enter alone quits the catalogue
  const int code = Run(keys);
  EXPECT_EQ(Count("Members only, sorry"), 1u);
  EXPECT_NE(code, 0);  // mode "G": the hang-up's exit code
}

TEST_F(PurchaseCall, NotAllowLetsACallerGoWhosePurchaseRaisedTheLevel) {
  call.WriteFile("DOOR.CFG", DoorCfg("SFDOORS.DAT", Settings("yes", 10)));
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'C');
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Count("Members only, sorry"), 0u);
  EXPECT_EQ(Line("SFDOORS.DAT", 11), "50");
  EXPECT_EQ(Count("Please do not use check #"), 1u);
}

TEST_F(PurchaseCall, ItemNumbersThatAreNoItemAreUnavailable) {
  KeyScript keys;
  keys.Then("x").Then("-1\r", 400).Then("ab\r", 3500).Then("9\r", 3500).Then("2x\r", 3500);
  call.CarrierDropsAt(keys.now() + 300);
  Run(keys);
  EXPECT_EQ(Count("You are unable to make that selection.  Please try another selection."), 3u);
  // "2x" reads item 2, and the question quotes it as typed.
  EXPECT_EQ(call.CallerRow(21).find("You selected Item 2x for purchase."), 0u);
}

// An item number is read by the number rule, exponent and all.
TEST_F(PurchaseCall, AnItemNumberWithAnExponentReadsThatManyRecords) {
  KeyScript keys;
  keys.Then("x").Then("1e1\r");  // ten records: the catalogue has three
  call.CarrierDropsAt(keys.now() + 500);
  Run(keys);
  EXPECT_EQ(call.CallerRow(21),
            Centred("You are unable to make that selection.  Please try another selection."));
  EXPECT_EQ(Count("You selected Item"), 0u);
}

TEST_F(PurchaseCall, TwoPurchasesInOneCallAndAnInvalidProtocolLetter) {
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  keys.Then("n").Then("y");  // no receipt; another purchase
  keys.Then("2\r").Then("y");
  PaymentKeys(keys, 'C');
  keys.Then("my bbs\r").Then("y").Then("x");  // receipt, then no protocol
  keys.Then("my bbs\r").Then("y");            // the packet again, a second receipt
  call.CarrierDropsAt(keys.now() + 500);      // at the protocol menu again
  Run(keys);
  auto chg = Charges();
  ASSERT_EQ(chg.size(), 2u);
  EXPECT_NE(chg[1].find("\"C\",\"1995\",\"\""), std::string::npos);
  EXPECT_NE(chg[1].find("\"Registration, Pro\""), std::string::npos);
  EXPECT_EQ(Count("What protocol would you like to use?"), 2u);
  EXPECT_EQ(Count("Enter your BBS name then press Enter: "), 2u);
  EXPECT_EQ(Count("Would you like a Receipt [y/N] "), 3u);
  // Two receipts of the second item, the account cut to its last four.
  auto receipt = platform::SplitLines(call.ReadFile("PACKET/RECEIPT.TXT"));
  ASSERT_EQ(receipt.size(), 38u);
  EXPECT_EQ(receipt[15], "Checking Account Number: ********6789");
  EXPECT_EQ(receipt[18], " Item Purchased: Registration, Pro  Cost: $19.95");
  EXPECT_EQ(receipt[37], receipt[18]);
  EXPECT_EQ(call.ReadFile("PACKET/RECEIPT.TXT").find("000123456789"), std::string::npos);
  // 365 days of the first item; the second adds none. Level 50 stays.
  EXPECT_EQ(Line("BBS/DOOR.SYS", 25), "01-10-28");
  auto log = platform::SplitLines(call.ReadFile("ONLINE.LOG"));
  ASSERT_EQ(log.size(), 10u);
  EXPECT_EQ(log[8], "Using a check.  Check Number: 1042");
}

// The grants of two purchases: the expiry moves by both, the level is the
// highest, the time credits add up (30 minutes and none).
TEST_F(PurchaseCall, TwoPurchasesAccumulateTheirGrants) {
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  keys.Then("n").Then("y");
  keys.Then("2\r").Then("y");
  PaymentKeys(keys, 'P');
  keys.Then("my bbs\r").Then("n").Then("a");  // no receipt: the packet alone
  keys.Then("n").Then("x").Then("x");
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Charges().size(), 2u);
  EXPECT_EQ(Line("BBS/DOOR.SYS", 25), "01-10-28");
  EXPECT_EQ(Line("SFDOORS.DAT", 11), "50");
  EXPECT_EQ(Line("SFDOORS.DAT", 16), "5400");  // 60 minutes and the first item's 30
  const auto& ran = call.system.fakeRunner().ran;
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_EQ(ran[0].line, "sh makepacket.sh");
  EXPECT_EQ(ran[1].line, "ONP.BAT A");
  EXPECT_EQ(Line("CUSTOM.LST", 2), "MY BBS");
}

// A caller who pays twice for time gets both: 60 minutes, then 5 more.
TEST_F(PurchaseCall, TheMinutesOfTwoPurchasesAddUp) {
  call.WriteFile("ITEMS.DAT",
                 "\"An Hour\",500,60,0,0,0,0,YES,NO\r\n\"Five Minutes\",100,5,0,0,0,0,YES,NO\r\n");
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  keys.Then("n").Then("y");  // no receipt; another purchase
  keys.Then("2\r").Then("y");
  PaymentKeys(keys, 'P');
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Charges().size(), 2u);
  EXPECT_EQ(Line("SFDOORS.DAT", 16), "7500");  // (60 + 60 + 5) minutes in seconds
  // Minutes left: the 60 the BBS gave, less the minutes spent, plus 65.
  const int left = std::stoi(Line("SFDOORS.DAT", 7));
  EXPECT_GT(left, 60 + 5);
  EXPECT_LE(left, 60 + 65);
}

TEST_F(PurchaseCall, ATimeoutAtEachPromptLosesNothing) {
  KeyScript keys;
  keys.Wait(91'000);               // the introduction's prompt times out
  keys.Wait(61'000).Then("1\r", 3500);  // the item number times out: unavailable
  keys.Wait(61'000);               // the confirmation times out: Y or N
  keys.Then("1\r", 3500).Then("y");
  keys.Wait(0);
  PaymentKeys(keys, 'P');
  keys.Wait(31'000);               // the receipt question: no receipt
  keys.Wait(31'000).Then("n");     // the additional-purchase question repeats
  keys.Then("x").Then("x");
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Count("You are unable to make that selection."), 1u);
  EXPECT_EQ(Count("You must enter either a"), 1u);
  EXPECT_EQ(Count("Do you wish to make an additional purchase? [y/n] "), 2u);
  EXPECT_EQ(Charges().size(), 1u);
}

// A caller who hung up before the transfer ended left a receipt and a
// packet behind: the next caller's download must not carry them.
TEST_F(PurchaseCall, WhatAnEarlierCallLeftInThePacketDirectoryIsNotSent) {
  call.WriteFile("PACKET/RECEIPT.TXT", "NAME: SOMEONE ELSE\r\n");
  call.WriteFile("PACKET/REG.KEY", "SOMEONE ELSE\r\n");
  std::vector<std::string> sent;
  call.system.fakeRunner().during = [&](const platform::Command& command) {
    if (command.line.rfind("ONP.BAT", 0) != 0) return;
    for (const auto& entry : std::filesystem::directory_iterator(call.dir() / "PACKET"))
      sent.push_back(entry.path().filename().string());
  };
  KeyScript keys = Choose("2");
  PaymentKeys(keys, 'P');
  keys.Then("my bbs\r").Then("n").Then("a");  // the packet alone, by Xmodem
  keys.Then("n").Then("x").Then("x");
  EXPECT_EQ(Run(keys), 0);
  ASSERT_EQ(call.system.fakeRunner().ran.size(), 2u);
  EXPECT_TRUE(sent.empty());  // the packet command here writes nothing
}

TEST_F(PurchaseCall, TimeoutsOnThePacketPathAndTheClosingScreens) {
  KeyScript keys = Choose("2");
  PaymentKeys(keys, 'P');
  keys.Wait(21'000);                     // the BBS name times out: empty
  keys.Then("n");                        // no receipt: the packet alone
  keys.Wait(31'000);                     // the protocol times out: PACKET again
  keys.Then("second\r").Then("n").Then("c").Then("n");
  keys.Wait(91'000).Wait(91'000);        // the notice and the closing file
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Count("Enter your BBS name then press Enter: "), 2u);
  EXPECT_EQ(Count("Please select A, B, or C. "), 2u);
  EXPECT_EQ(Count("Come back soon"), 1u);
  const auto& ran = call.system.fakeRunner().ran;
  ASSERT_EQ(ran.size(), 3u);  // the packet command twice, one transfer
  EXPECT_EQ(ran[2].line, "ONP.BAT C");
  EXPECT_EQ(Line("CUSTOM.LST", 2), "SECOND");
  EXPECT_GE(call.elapsed(), 21'000 + 31'000 + 90'000 + 90'000);
}

// What would stop the record step part-way refuses the purchase before
// anything is written: the caller is told he was not charged, and is back
// at the catalogue.
TEST_F(PurchaseCall, ARecordNumberOutsideTheUserFileIsRefusedBeforeAnyWrite) {
  call.WriteFile("SFDOORS.DAT", SfDoorsDat(9));
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  keys.Then("\r", 4000);
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Count("Sorry, this purchase cannot be completed now.  You have NOT been charged."), 1u);
  EXPECT_NE(call.ReadFile("PCULLIS.ERR").find("ERROR #  63 "), std::string::npos);
  EXPECT_NE(call.ReadFile("PCULLIS.ERR").find("SFUSERS.DAT"), std::string::npos);
  EXPECT_FALSE(call.Exists("SYSOP.CHG"));
  EXPECT_FALSE(call.Exists("ONLINE.LOG"));
  EXPECT_EQ(Line("BBS/DOOR.SYS", 25), "01-10-27");
}

TEST_F(PurchaseCall, ALeftoverDoorTmpIsTheFault) {
  call.WriteFile("BBS/DOOR.TMP", "old");
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  keys.Then("\r", 4000);
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Count("You have NOT been charged."), 1u);
  EXPECT_NE(call.ReadFile("PCULLIS.ERR").find("ERROR #  58 "), std::string::npos);
  EXPECT_FALSE(call.Exists("SYSOP.CHG"));
  EXPECT_EQ(Line("BBS/DOOR.SYS", 25), "01-10-27");
}

TEST_F(PurchaseCall, AnUnwritableChargeFileIsRefusedBeforeAnyGrant) {
  std::filesystem::create_directory(call.dir() / "SYSOP.CHG");
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  keys.Then("\r", 4000);
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Count("You have NOT been charged."), 1u);
  EXPECT_TRUE(call.Exists("PCULLIS.ERR"));
  EXPECT_EQ(call.ReadFile("PCULLIS.ERR").find("4111"), std::string::npos);
  EXPECT_EQ(Line("BBS/DOOR.SYS", 25), "01-10-27");
  EXPECT_EQ(Line("SFDOORS.DAT", 11), "10");
}

// The packet directory is emptied after every download: one that is not set,
// or that is the door's own, is refused at start, before anything is shown
// or deleted.
TEST_F(PurchaseCall, APacketDirectoryThatIsNoneOrTheDoorsOwnIsRefused) {
  for (const char* dir : {"", ".", "./"}) {
    ScriptedCall refused;
    std::filesystem::copy(call.dir(), refused.dir(), std::filesystem::copy_options::recursive);
    refused.WriteFile("DOOR.CFG", DoorCfg("SFDOORS.DAT", Settings("NO", 10, dir)));
    refused.WriteFile("SYSOP.CHG", "\"an earlier charge\"\r\n");
    KeyScript keys = Choose("1");
    keys.PlayOn(refused);
    EXPECT_EQ(refused.Run("DOOR.CFG /FD", purchase::RunMercador), door::kFatalExitCode) << dir;
    EXPECT_EQ(refused.ReadFile("PCULLIS.ERR").rfind("Portcullis: ERROR #  64  in Line 280 ", 0),
              0u)
        << dir << ": " << refused.ReadFile("PCULLIS.ERR");
    EXPECT_EQ(refused.ReadFile("SYSOP.CHG"), "\"an earlier charge\"\r\n") << dir;
    EXPECT_TRUE(refused.Exists("ITEMS.DAT")) << dir;
  }
}

// A sysop's file that is missing ends the door in the trap, with the error
// named on the console and in PCULLIS.ERR, and nothing recorded.
TEST_F(PurchaseCall, AMissingSysopFileEndsInTheTrap) {
  for (const char* file : {"INTRO.TXT", "ITEMS.TXT", "ITEMS.DAT", "BLOCKED.TXT", "BBS/DOOR.SYS"}) {
    ScriptedCall missing;
    std::filesystem::copy(call.dir(), missing.dir(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(missing.dir() / file);
    KeyScript keys = Choose("1");
    keys.PlayOn(missing);
    EXPECT_EQ(missing.Run("DOOR.CFG /FD", purchase::RunMercador), door::kFatalExitCode) << file;
    EXPECT_NE(missing.ReadFile("PCULLIS.ERR").find("ERROR #  53 "), std::string::npos) << file;
    EXPECT_NE(missing.ConsoleRow(20).find("File not found  Aborting......."), std::string::npos)
        << file;
    EXPECT_FALSE(missing.Exists("SYSOP.CHG")) << file;
  }
}

// The trap names the file it could not read (where it looked), below the
// error, on the console and in the report on standard error, so the sysop
// knows which of his files to look at; the PCULLIS.ERR line stays as it is.
TEST_F(PurchaseCall, TheTrapNamesTheFileItCouldNotRead) {
  struct Case {
    const char* file;
    const char* named;
  };
  for (const Case& c : {Case{"ITEMS.DAT", "ITEMS.DAT"}, Case{"BLOCKED.TXT", "BLOCKED.TXT"},
                        Case{"BBS/DOOR.SYS", "BBS/DOOR.SYS"}}) {
    ScriptedCall missing;
    std::filesystem::copy(call.dir(), missing.dir(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(missing.dir() / c.file);
    KeyScript keys = Choose("1");
    keys.PlayOn(missing);
    EXPECT_EQ(missing.Run("DOOR.CFG /FD", purchase::RunMercador), door::kFatalExitCode) << c.file;
    EXPECT_EQ(missing.ConsoleRow(22), c.named) << c.file;
    EXPECT_EQ(missing.ReadFile("PCULLIS.ERR").find(c.named), std::string::npos) << c.file;
  }
}

TEST_F(PurchaseCall, ASettingThatIsNotANumberEndsInTheTrap) {
  call.WriteFile("DOOR.CFG", DoorCfg("SFDOORS.DAT", Settings("NO", 10).replace(
                                 Settings().find("\r\n10\r\n"), 6, "\r\nten\r\n")));
  Run(KeyScript());
  EXPECT_NE(call.ReadFile("PCULLIS.ERR").find("ERROR #  13 "), std::string::npos);
  EXPECT_EQ(Count("ENTER: "), 0u);
}

TEST_F(PurchaseCall, LocalTestModeSellsAnythingAndWritesOnlyTheTwoRecords) {
  KeyScript keys = Choose("3");  // level 50 needed: the local sysop has 255
  PaymentKeys(keys, 'P');
  Leave(keys);
  keys.PressOn(call);
  EXPECT_EQ(call.Run("DOOR.CFG LOCAL", purchase::RunMercador), 0);
  EXPECT_NE(call.ReadFile("SYSOP.CHG").find("\"SysOp\""), std::string::npos);
  EXPECT_NE(call.ReadFile("ONLINE.LOG").find("Elite on 12-22-26"), std::string::npos);
  EXPECT_EQ(Line("BBS/DOOR.SYS", 25), "01-10-27");
  EXPECT_EQ(call.ReadFile("BBS/SFUSERS.DAT").substr(630, 315), std::string(315, 'C'));
  EXPECT_EQ(Line("SFDOORS.DAT", 11), "10");
}

TEST_F(PurchaseCall, WithADoorSysDropFileTheExpiryGoesBackInIt) {
  call.WriteFile("DOOR.CFG", DoorCfg("DOOR.SYS"));
  call.WriteFile("DOOR.SYS", testing_fakes::DoorSysText({{25, "01/10/27"}, {15, "10"}}));
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Line("DOOR.SYS", 25), "01/10/28");
  EXPECT_EQ(Line("DOOR.SYS", 15), "50");
  EXPECT_EQ(Line("BBS/DOOR.SYS", 25), "01-10-27");  // not the SFDOORS.DAT BBS's
  EXPECT_EQ(call.ReadFile("BBS/SFUSERS.DAT").substr(630, 315), std::string(315, 'C'));
}

// The BBS's own mark for an expiry that never comes goes back as the BBS
// wrote it: a caller who buys nothing, or buys no days, keeps it.
TEST_F(PurchaseCall, WithADoorSysDropFileNeverExpiringStaysAsTheBbsWroteIt) {
  call.WriteFile("DOOR.CFG", DoorCfg("DOOR.SYS"));
  call.WriteFile("DOOR.SYS", testing_fakes::DoorSysText({{25, "12/31/99"}, {15, "10"}}));
  KeyScript keys;
  keys.Then("x").Then("0\r");
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Line("DOOR.SYS", 25), "12/31/99");
}

// PCBoard: the expiry is the user record's "YYMMDD" and goes back there.
// 12-31-25 has lapsed, so 365 days count from the day of the purchase
// (14:00 rounds to the next day).
TEST_F(PurchaseCall, WithPcboardTheExpiryGoesBackInTheUserRecord) {
  using dropfile::testdata::Le16;
  using dropfile::testdata::Put;
  std::string pcbSys = dropfile::testdata::PcbSysImage();
  Put(pcbSys, 23, Le16(2));
  std::vector<std::string> dat(78, "setting");
  dat[28] = "USERS";
  dat[29] = "CALLER";
  dat[77] = "-1";
  const std::string record = dropfile::testdata::UserRecordImage();
  call.WriteFile("DOOR.CFG", DoorCfg("PCBOARD.SYS"));
  call.WriteFile("pcboard.sys", pcbSys);
  call.WriteFile("pcboard.dat", Lines(dat));
  call.WriteFile("users", std::string(400, 'A') + record + std::string(400, 'C'));
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  const std::string users = call.ReadFile("users");
  ASSERT_EQ(users.size(), 1200u);
  EXPECT_EQ(users.substr(400 + 185, 6), "271223");
  EXPECT_EQ(users[400 + 107], static_cast<char>(110));  // 110 is above the item's 50
  EXPECT_EQ(Line("BBS/DOOR.SYS", 25), "01-10-27");
}

}  // namespace
