// Whole purchases in virtual time: an SFDOORS.DAT BBS in a scratch directory
// (its DOOR.SYS and SFUSERS.DAT in BBS\), the sysop's catalogue and texts,
// a scripted caller, and the screens and files looked at afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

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
using testing_fakes::Millis;
using testing_fakes::ScriptedCall;

std::string Centred(const std::string& text) {
  return std::string((80 - text.size()) / 2 - 1, ' ') + text;
}

class PurchaseCall : public purchase_test::ScratchBbs {
 protected:
  // The folders of UNDELIVERED: one a purchase not delivered.
  std::vector<std::filesystem::path> Undelivered() {
    std::vector<std::filesystem::path> folders;
    if (!call.Exists("UNDELIVERED")) return folders;
    for (const auto& entry : std::filesystem::directory_iterator(call.dir() / "UNDELIVERED"))
      folders.push_back(entry.path());
    return folders;
  }
  // The packet command leaves the caller's key in the packet directory and
  // keeps what it found in CUSTOM.LST; ONP.BAT ends with `transferStatus`.
  void PacketCommandMakesAKey(int transferStatus = 0) {
    call.system.fakeRunner().during = [this, transferStatus](const platform::Command& command) {
      const bool packet = command.line == "sh makepacket.sh";
      if (packet) {
        customLists.push_back(call.ReadFile("CUSTOM.LST"));
        call.WriteFile("PACKET/REG.KEY", "KEY OF " + platform::SplitLines(customLists.back())[0]);
      }
      call.system.fakeRunner().result = packet ? 0 : transferStatus;
    };
  }
  std::vector<std::string> customLists;
};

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

// A purchase in 2080: the two-digit years of the BBS's files read on the
// window around today, so "06-20-80" is 19 days away, not 100 years past,
// and a year on is 06-20-81, in DOOR.SYS and in the user file's DOS date
// (year 101 past 1980).
TEST_F(PurchaseCall, APurchaseIn2080KeepsTheCentury) {
  call.system.fakeClock().SetStart({2080, 6, 1, 14, 0, 0, 0});
  SetExpiry("06-20-80");
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Line("BBS/DOOR.SYS", 25), "06-20-81");
  const std::string users = call.ReadFile("BBS/SFUSERS.DAT");
  ASSERT_EQ(users.size(), 4u * 315);
  EXPECT_EQ(users.substr(630 + 152, 4), std::string("\x00\x00\xD4\xCA", 4));  // DOS date CAD4
  EXPECT_NE(call.ReadFile("SYSOP.CHG").find("\"06-01-2080\""), std::string::npos);
}

// The BBS's DOOR.SYS read and rewritten in whatever line ends it has: CR
// LF, bare LF, or bare CR (every line end a CR, which LINE INPUT reads as
// well as CR LF). Only line 25 changes; the file keeps its line ends. A
// file of mixed ends comes back with CR LF throughout when it has any, and
// a DOS end-of-file mark (Ctrl-Z) after the last line is not written back.
struct DoorSysForm {
  const char* name;
  std::vector<std::string> ends;  // the line ends, taken in turn
  std::string tail;               // what follows the last line end
  std::string rewrittenEnd;       // every line end of the file written back
};

void PrintTo(const DoorSysForm& form, std::ostream* out) { *out << form.name; }

class BbsDoorSysLineEnds : public purchase_test::ScratchBbs,
                           public ::testing::WithParamInterface<DoorSysForm> {};

TEST_P(BbsDoorSysLineEnds, OnlyTheExpiryChanges) {
  const DoorSysForm& form = GetParam();
  std::vector<std::string> lines =
      platform::SplitLines(testing_fakes::DoorSysText({{25, "01-10-27"}}));
  auto text = [&](const std::vector<std::string>& ends, const std::string& tail) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) joined += lines[i] + ends[i % ends.size()];
    return joined + tail;
  };
  call.WriteFile("BBS/DOOR.SYS", text(form.ends, form.tail));
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  EXPECT_FALSE(call.Exists("PCULLIS.ERR"));
  lines[24] = "01-10-28";  // 01-10-27 plus 365 days
  EXPECT_EQ(call.ReadFile("BBS/DOOR.SYS"), text({form.rewrittenEnd}, ""));
}

INSTANTIATE_TEST_SUITE_P(
    AsBbsesWriteIt, BbsDoorSysLineEnds,
    ::testing::Values(DoorSysForm{"CrLf", {"\r\n"}, "", "\r\n"},
                      DoorSysForm{"Lf", {"\n"}, "", "\n"},
                      DoorSysForm{"Cr", {"\r"}, "", "\r"},
                      DoorSysForm{"CrLfThenCtrlZ", {"\r\n"}, "\x1A", "\r\n"},
                      DoorSysForm{"LfThenCtrlZ", {"\n"}, "\x1A", "\n"},
                      DoorSysForm{"LfAndCrLf", {"\n", "\n", "\r\n"}, "", "\r\n"},
                      DoorSysForm{"CrAndLf", {"\r", "\n"}, "", "\n"}),
    [](const ::testing::TestParamInfo<DoorSysForm>& row) { return std::string(row.param.name); });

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

// A catalogue whose lines end in a lone CR is read line by line like any
// other text file; a Ctrl-Z ends it.
TEST_F(PurchaseCall, ACatalogueOfCrOnlyLinesIsReadByLine) {
  call.WriteFile("ITEMS.DAT",
                 "Pro,1995,0,0,0,0,0,YES,NO\rGold,2500,30,50,365,10,30,NO,NO\r\x1a"
                 "Stray,1,0,0,0,0,0,NO,NO\r");
  KeyScript keys;
  keys.Then("x").Then("3\r", 400).Then("2\r", 3500);
  call.CarrierDropsAt(keys.now() + 300);
  Run(keys);
  EXPECT_EQ(Count("You are unable to make that selection.  Please try another selection."), 1u)
      << "item 3 lies past the Ctrl-Z";
  EXPECT_EQ(call.CallerRow(21).find("You selected Item 2 for purchase."), 0u);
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
  // The fault the catalogue handled is logged by the exit: input past end.
  EXPECT_EQ(Line("PCULLIS.ERR", 1).find("Portcullis: ERROR #  62  AT LINE  240  ON 12-22-2026 AT "),
            0u)
      << Line("PCULLIS.ERR", 1);
  EXPECT_EQ(Line("PCULLIS.ERR", 2), "<none>");
}

// A record a value short would make the next item's name its packet
// command: the item is refused, the sysop's console names the record and
// what is wrong with it, and nothing is run; no item after it can be read
// either. A price that is no whole number of cents is refused the same way.
TEST_F(PurchaseCall, ACatalogueRecordOutOfShapeIsRefusedAndNamed) {
  call.WriteFile("ITEMS.DAT",
                 "Gold,2500,30,50,365,10,30,NO,NO\r\n"
                 "Cheap,25.00,0,0,0,0,0,YES,\"sh make.sh\"\r\n"
                 "Short,2500,30,50,365,10,30,NO\r\n"
                 "\"sh evil.sh\",100,0,0,0,0,0,YES,NO\r\n");
  std::vector<std::string> sysopSaw;
  call.system.fakeConsole().onShow = [&](const platform::VideoScreen& screen) {
    const std::string row = screen.RowText(22);
    if (row.find("ITEMS.DAT item") == 0 && (sysopSaw.empty() || sysopSaw.back() != row))
      sysopSaw.push_back(row);
  };
  KeyScript keys;
  keys.Then("x").Then("3\r").Then("4\r", 3500).Then("2\r", 3500);
  call.CarrierDropsAt(keys.now() + 3500);
  Run(keys);
  EXPECT_EQ(Count("You are unable to make that selection.  Please try another selection."), 3u);
  EXPECT_EQ(Count("You selected Item"), 0u);
  EXPECT_TRUE(call.system.fakeRunner().ran.empty());
  ASSERT_EQ(sysopSaw.size(), 3u);
  EXPECT_EQ(sysopSaw[0].find("ITEMS.DAT item 3 (Short): the record does not end its line"), 0u)
      << sysopSaw[0];
  EXPECT_EQ(sysopSaw[1].find("ITEMS.DAT item 3: the record does not end its line"), 0u)
      << sysopSaw[1];
  EXPECT_EQ(sysopSaw[2],
            "ITEMS.DAT item 2 (Cheap): price \"25.00\" is not a whole positive number of cents");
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
  // Two receipts of the second item, the account cut to its last four, kept
  // for the sysop: the caller hung up before any transfer.
  EXPECT_FALSE(call.Exists("PACKET/RECEIPT.TXT"));
  const auto folders = Undelivered();
  ASSERT_EQ(folders.size(), 1u);
  const std::string kept = call.ReadFile("UNDELIVERED/" + folders[0].filename().string() +
                                         "/RECEIPT.TXT");
  auto receipt = platform::SplitLines(kept);
  ASSERT_EQ(receipt.size(), 38u);
  EXPECT_EQ(receipt[15], "Checking Account Number: ********6789");
  EXPECT_EQ(receipt[18], " Item Purchased: Registration, Pro  Cost: $19.95");
  EXPECT_EQ(receipt[37], receipt[18]);
  EXPECT_EQ(kept.find("000123456789"), std::string::npos);
  // 365 days of the first item; the second adds none. Level 50 stays.
  EXPECT_EQ(Line("BBS/DOOR.SYS", 25), "01-10-28");
  auto log = platform::SplitLines(call.ReadFile("ONLINE.LOG"));
  ASSERT_EQ(log.size(), 13u);
  EXPECT_EQ(log[8], "Using a check.  Check Number: 1042");
  EXPECT_EQ(log[10],
            "User JOHN Q PUBLIC: the download of Registration, Pro did not complete.");
}

// The grants of two purchases: the expiry moves by both, the level is the
// highest, the time credits add up (30 minutes and none).
TEST_F(PurchaseCall, TwoPurchasesAccumulateTheirGrants) {
  PacketCommandMakesAKey();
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
  EXPECT_TRUE(ran[0].privateFiles);
  EXPECT_EQ(customLists, std::vector<std::string>{"JOHN Q PUBLIC\r\nMY BBS\r\n"});
  // Sent: the caller's files are gone, and so is nothing else.
  EXPECT_FALSE(call.Exists("CUSTOM.LST"));
  EXPECT_FALSE(call.Exists("PACKET/REG.KEY"));
  EXPECT_TRUE(Undelivered().empty());
}

// The receipt question's answers: Enter is "N"; an item with a packet is
// downloaded without the receipt, one without a packet goes on to the
// additional-purchase question.
TEST_F(PurchaseCall, EnterAtTheReceiptQuestionIsNoAndAPacketIsStillDownloaded) {
  struct Case {
    const char* item;
    const char* answer;
    bool downloaded;
    bool receipt;
  };
  const Case cases[] = {
      {"2", "\r", true, false},
      {"2", "n", true, false},
      {"2", "y", true, true},
      {"1", "\r", false, false},
  };
  for (const Case& c : cases) {
    ScriptedCall one;
    std::filesystem::copy(call.dir(), one.dir(), std::filesystem::copy_options::recursive);
    KeyScript keys = Choose(c.item);
    PaymentKeys(keys, 'P');
    if (std::string(c.item) == "2") keys.Then("my bbs\r");
    keys.Then(c.answer);
    if (c.downloaded) keys.Then("a");
    keys.Then("n").Then("x").Then("x");
    bool receiptSent = false;
    one.system.fakeRunner().during = [&](const platform::Command& command) {
      if (command.line.rfind("ONP.BAT", 0) == 0)
        receiptSent = std::filesystem::exists(one.dir() / "PACKET" / "RECEIPT.TXT");
    };
    keys.PlayOn(one);
    const std::string name = std::string("item ") + c.item + ", answer " +
                             (c.answer[0] == '\r' ? "Enter" : c.answer);
    EXPECT_EQ(one.Run("DOOR.CFG /FD", purchase::RunMercador), 0) << name;
    std::vector<std::string> ran;
    for (const platform::Command& command : one.system.fakeRunner().ran) ran.push_back(command.line);
    const bool transferred = std::find(ran.begin(), ran.end(), "ONP.BAT A") != ran.end();
    EXPECT_EQ(transferred, c.downloaded) << name;
    EXPECT_EQ(static_cast<int>(purchase_test::Count(one.sent(), "Please select A, B, or C. ")),
              c.downloaded ? 1 : 0)
        << name;
    EXPECT_EQ(receiptSent, c.receipt) << name;
    EXPECT_FALSE(one.Exists("PACKET/RECEIPT.TXT")) << name;
    EXPECT_EQ(platform::SplitLines(one.ReadFile("SYSOP.CHG")).size(), 1u) << name;
  }
}

// Limits run on the monotonic clock: the wall clock set back 2.5 hours (or
// on) in the middle of the forms ends nothing, and the purchase is recorded.
TEST_F(PurchaseCall, AWallClockSetBackOrOnEndsNoCall) {
  for (const Millis delta : {-150 * 60'000LL, 150 * 60'000LL}) {
    ScriptedCall moved;
    std::filesystem::copy(call.dir(), moved.dir(), std::filesystem::copy_options::recursive);
    KeyScript keys = Choose("1");
    keys.Wait(1000);
    moved.system.fakeClock().SetWallClockAt(keys.now(), delta);
    PaymentKeys(keys, 'P');
    Leave(keys);
    keys.PlayOn(moved);
    EXPECT_EQ(moved.Run("DOOR.CFG /FD", purchase::RunMercador), 0) << delta;
    EXPECT_EQ(purchase_test::Count(moved.sent(), "Sorry, but your time has expired!"), 0) << delta;
    EXPECT_EQ(platform::SplitLines(moved.ReadFile("SYSOP.CHG")).size(), 1u) << delta;
    EXPECT_EQ(purchase_test::Count(moved.sent(), "Come back soon"), 1) << delta;
  }
}

// A caller who stops typing at a prompt that asks again by itself (the
// catalogue after its 60-second time-out, the additional-purchase question
// after its 30) is logged off when the idle limit has passed since his
// last key, however often the prompt came back.
TEST_F(PurchaseCall, AnIdleCallerAtTheCatalogueIsLoggedOffAfterTheIdleLimit) {
  KeyScript keys;
  keys.Then("x");  // the introduction; then nothing more
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Count("Keyboard timeout after 4.0 minutes . . ."), 1u);
  const Millis idle = call.elapsed() - keys.now();
  EXPECT_GT(idle, 240'000);
  EXPECT_LT(idle, 250'000);
  EXPECT_LE(Count("ENTER: "), 4u);
}

TEST_F(PurchaseCall, AnIdleCallerAtTheAdditionalPurchaseQuestionIsLoggedOff) {
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  keys.Then("n");  // no receipt; the additional-purchase question then waits
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Count("Keyboard timeout after 4.0 minutes . . ."), 1u);
  const std::size_t asked = Count("Do you wish to make an additional purchase?");
  EXPECT_GE(asked, 7u);
  EXPECT_LE(asked, 9u);
  EXPECT_LT(call.elapsed() - keys.now(), 250'000);
  EXPECT_EQ(Charges().size(), 1u);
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

// A node killed before its transfer ended (kill -9, a power cut) left a
// receipt and a packet behind, and its note in the lock file: the next
// caller's download must not carry them, and the sysop gets them to send.
TEST_F(PurchaseCall, WhatADeadNodeLeftInThePacketDirectoryIsNotSent) {
  call.WriteFile("PACKET/RECEIPT.TXT", "NAME: SOMEONE ELSE\r\n");
  call.WriteFile("PACKET/REG.KEY", "SOMEONE ELSE\r\n");
  call.system.fakeLock().note =
      "invoice=46012 10:00:00\r\ncaller=SOMEONE ELSE\r\nitem=Registration, Pro\r\n"
      "when=2026-12-21 10:00:00\r\nnode=2\r\n";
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
  EXPECT_EQ(call.ReadFile("UNDELIVERED/46012-100000-N2/REG.KEY"), "SOMEONE ELSE\r\n");
  EXPECT_EQ(call.ReadFile("UNDELIVERED/46012-100000-N2/RECEIPT.TXT"), "NAME: SOMEONE ELSE\r\n");
  EXPECT_NE(call.ReadFile("ONLINE.LOG").find("User SOMEONE ELSE: the download of"),
            std::string::npos);
}

// The sysop learns of it at the next start of the door, whatever that
// caller does.
TEST_F(PurchaseCall, WhatADeadNodeLeftIsSetAsideAtTheNextStart) {
  call.WriteFile("PACKET/REG.KEY", "SOMEONE ELSE\r\n");
  call.WriteFile("PACKET/README.SYS", "the sysop's own\r\n");
  call.WriteFile("CUSTOM.LST", "SOMEONE ELSE\r\n\r\n");
  call.system.fakeLock().note =
      "invoice=46012 10:00:00\r\ncaller=SOMEONE ELSE\r\nitem=Registration, Pro\r\n"
      "when=2026-12-21 10:00:00\r\nnode=2\r\nbefore=README.SYS\r\n";
  KeyScript keys;
  keys.Then("x").Then("0\r");  // buys nothing
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(call.ReadFile("UNDELIVERED/46012-100000-N2/REG.KEY"), "SOMEONE ELSE\r\n");
  EXPECT_TRUE(call.Exists("PACKET/README.SYS"));
  EXPECT_FALSE(call.Exists("CUSTOM.LST"));
  EXPECT_EQ(call.system.fakeLock().note, "");
  EXPECT_FALSE(call.system.fakeLock().Held());
  EXPECT_EQ(call.ReadFile("ONLINE.LOG"),
            "User SOMEONE ELSE: the download of Registration, Pro did not complete.\r\n"
            "Invoice Number: 46012 10:00:00  Kept for the sysop in UNDELIVERED/46012-100000-N2\r\n"
            "\r\n");
}

TEST_F(PurchaseCall, TimeoutsOnThePacketPathAndTheClosingScreens) {
  PacketCommandMakesAKey();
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
  EXPECT_EQ(customLists, (std::vector<std::string>{"JOHN Q PUBLIC\r\n\r\n",
                                                   "JOHN Q PUBLIC\r\nSECOND\r\n"}));
  EXPECT_GE(call.elapsed(), 21'000 + 31'000 + 90'000 + 90'000);
}

// A paid packet is downloaded whatever the receipt answer: yes, no, a
// typo, or no answer at all.
TEST_F(PurchaseCall, APaidPacketIsDownloadedWhateverTheReceiptAnswer) {
  for (const char* answer : {"y", "n", "q", ""}) {
    ScriptedCall each;
    std::filesystem::copy(call.dir(), each.dir(), std::filesystem::copy_options::recursive);
    KeyScript keys = Choose("2");
    PaymentKeys(keys, 'P');
    keys.Then("my bbs\r");
    if (*answer != '\0') keys.Then(answer); else keys.Wait(31'000);
    keys.Then("c").Then("n").Then("x").Then("x");
    keys.PlayOn(each);
    EXPECT_EQ(each.Run("DOOR.CFG /FD", purchase::RunMercador), 0) << answer;
    const auto& ran = each.system.fakeRunner().ran;
    ASSERT_EQ(ran.size(), 2u) << answer;
    EXPECT_EQ(ran[1].line, "ONP.BAT C") << answer;
    EXPECT_EQ(each.Exists("PACKET/RECEIPT.TXT"), false) << answer;
  }
}

// ONP.BAT says the transfer failed: the caller is told, may try again, and
// when he gives up his packet and receipt are kept for the sysop, the call
// going on as after any download.
TEST_F(PurchaseCall, AFailingTransferIsReportedAndThePacketKept) {
  PacketCommandMakesAKey(1);
  KeyScript keys = Choose("2");
  PaymentKeys(keys, 'P');
  keys.Then("my bbs\r").Then("y").Then("c");  // the receipt, Zmodem: fails
  keys.Then("b");                              // Ymodem: fails too
  keys.Then("n");                              // gives up
  keys.Then("n").Then("x").Then("x");
  EXPECT_EQ(Run(keys), 0);
  const auto& ran = call.system.fakeRunner().ran;
  ASSERT_EQ(ran.size(), 3u);
  EXPECT_EQ(ran[2].line, "ONP.BAT B");
  EXPECT_EQ(Count("Your download did not complete."), 2u);
  EXPECT_EQ(Count("Do you wish to make an additional purchase? [y/n] "), 1u);
  const auto folders = Undelivered();
  ASSERT_EQ(folders.size(), 1u);
  const std::string folder = "UNDELIVERED/" + folders[0].filename().string();
  EXPECT_EQ(call.ReadFile(folder + "/REG.KEY"), "KEY OF JOHN Q PUBLIC");
  EXPECT_NE(call.ReadFile(folder + "/RECEIPT.TXT").find("NAME: JOHN Q PUBLIC"), std::string::npos);
  EXPECT_NE(call.ReadFile(folder + "/PURCHASE.TXT").find("caller=JOHN Q PUBLIC\r\n"),
            std::string::npos);
  EXPECT_FALSE(call.Exists("PACKET/REG.KEY"));
  EXPECT_FALSE(call.Exists("CUSTOM.LST"));
  EXPECT_NE(call.ReadFile("ONLINE.LOG").find("Kept for the sysop in UNDELIVERED/" +
                                             folders[0].filename().string()),
            std::string::npos);
}

// A packet command that fails made no packet: the charge stands and the
// caller is told his packet will come from the sysop, nothing more is asked
// or sent for it, and the call goes on to the additional-purchase question
// and its end as after any download.
TEST_F(PurchaseCall, AFailedPacketCommandIsTheSysopsToSendAndTheCallGoesOn) {
  call.system.fakeRunner().during = [this](const platform::Command& command) {
    if (command.line == "sh makepacket.sh") call.WriteFile("PACKET/REG.KEY", "HALF A KEY");
    call.system.fakeRunner().result = 2;
  };
  KeyScript keys = Choose("2");
  PaymentKeys(keys, 'P');
  keys.Then("my bbs\r").Then("x");  // the notice read
  keys.Then("n").Then("x").Then("x");
  EXPECT_EQ(Run(keys), 0);
  const auto& ran = call.system.fakeRunner().ran;
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].line, "sh makepacket.sh");
  EXPECT_EQ(Count("Your purchase is recorded and paid for."), 1u);
  EXPECT_EQ(Count("Your registration packet could not be made ready now."), 1u);
  EXPECT_EQ(Count("Would you like a Receipt [y/N] "), 0u);
  EXPECT_EQ(Count("Please select A, B, or C. "), 0u);
  EXPECT_EQ(Count("Do you wish to make an additional purchase? [y/n] "), 1u);
  EXPECT_EQ(Count("Come back soon"), 1u);
  EXPECT_NE(call.ReadFile("SYSOP.CHG").find("\"Registration, Pro\""), std::string::npos)
      << call.ReadFile("SYSOP.CHG");
  const auto folders = Undelivered();
  ASSERT_EQ(folders.size(), 1u);
  const std::string folder = "UNDELIVERED/" + folders[0].filename().string();
  EXPECT_EQ(call.ReadFile(folder + "/REG.KEY"), "HALF A KEY");
  EXPECT_FALSE(call.Exists("PACKET/REG.KEY"));
  EXPECT_FALSE(call.Exists("CUSTOM.LST"));
  EXPECT_NE(call.ReadFile("ONLINE.LOG").find("did not complete"), std::string::npos);
}

// The call ends at the protocol menu, by a hang-up or by the BBS ending the
// door: the paid packet is kept for the sysop, the caller's files leave the
// shared directory and the lock is given back.
TEST_F(PurchaseCall, ACallEndingBeforeTheDownloadKeepsThePacketForTheSysop) {
  for (bool hangUp : {true, false}) {
    ScriptedCall each;
    std::filesystem::copy(call.dir(), each.dir(), std::filesystem::copy_options::recursive);
    each.system.fakeRunner().during = [&each](const platform::Command& command) {
      if (command.line == "sh makepacket.sh") each.WriteFile("PACKET/REG.KEY", "KEY");
    };
    KeyScript keys = Choose("2");
    PaymentKeys(keys, 'P');
    keys.Then("my bbs\r").Then("y");
    if (hangUp) each.CarrierDropsAt(keys.now() + 5000);
    else each.BbsStopsAt(keys.now() + 5000);
    keys.PlayOn(each);
    each.Run("DOOR.CFG /FD", purchase::RunMercador);
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(each.dir() / "UNDELIVERED"))
      folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u) << hangUp;
    EXPECT_TRUE(std::filesystem::exists(folders[0] / "REG.KEY")) << hangUp;
    EXPECT_TRUE(std::filesystem::exists(folders[0] / "RECEIPT.TXT")) << hangUp;
    EXPECT_TRUE(std::filesystem::is_empty(each.dir() / "PACKET")) << hangUp;
    EXPECT_FALSE(each.Exists("CUSTOM.LST")) << hangUp;
    EXPECT_FALSE(each.system.fakeLock().Held()) << hangUp;
    EXPECT_EQ(each.system.fakeRunner().ran.size(), 1u) << hangUp;  // no transfer
  }
}

// What would stop the record step part-way is found before the charge: a
// record number outside the user file, a DOOR.TMP left over, a SYSOP.CHG
// that cannot be written, an ONLINE.LOG that cannot be appended to, a BBS
// directory where DOOR.SYS cannot be replaced. Nothing is charged, the
// caller is told so, the error log names the fault and the file (as it is
// on this machine), and no BBS file is half written or left behind.
TEST_F(PurchaseCall, AFileTheRecordsCannotTakeRefusesThePurchaseBeforeTheCharge) {
  const std::string doorSys = call.ReadFile("BBS/DOOR.SYS");
  const std::string users = call.ReadFile("BBS/SFUSERS.DAT");
  struct Case {
    const char* name;
    std::function<void(ScriptedCall&)> spoil;
    std::vector<std::string> logged;  // in PCULLIS.ERR; "~/" is the home
    bool leftover = false;            // the DOOR.TMP it plants stays as it was
    bool needsNoRoot = false;         // root writes into a read-only directory all the same
  };
  const Case cases[] = {
      {"a record number outside the user file",
       [](ScriptedCall& c) { c.WriteFile("SFDOORS.DAT", purchase_test::SfDoorsDat(9)); },
       {"ERROR #  63 ", "SFUSERS.DAT"}},
      {"a leftover DOOR.TMP", [](ScriptedCall& c) { c.WriteFile("BBS/DOOR.TMP", "old"); },
       {"ERROR #  58 "}, true},
      {"SYSOP.CHG a directory",
       [](ScriptedCall& c) { std::filesystem::create_directory(c.dir() / "SYSOP.CHG"); },
       {" ~/SYSOP.CHG\r\n"}},
      {"ONLINE.LOG a directory",
       [](ScriptedCall& c) { std::filesystem::create_directory(c.dir() / "ONLINE.LOG"); }, {}},
      {"a read-only BBS directory",
       [](ScriptedCall& c) { chmod((c.dir() / "BBS").c_str(), 0555); }, {}, false, true},
  };
  std::string skipped;
  for (const Case& c : cases) {
    if (c.needsNoRoot && geteuid() == 0) {
      skipped += skipped.empty() ? c.name : std::string(", ") + c.name;
      continue;
    }
    ScriptedCall one;
    std::filesystem::copy(call.dir(), one.dir(), std::filesystem::copy_options::recursive);
    c.spoil(one);
    KeyScript keys = Choose("1");
    PaymentKeys(keys, 'P');
    Leave(keys);
    keys.PlayOn(one);
    one.Run("DOOR.CFG /FD", purchase::RunMercador);
    chmod((one.dir() / "BBS").c_str(), 0755);
    EXPECT_FALSE(one.Exists("SYSOP.CHG") && !std::filesystem::is_directory(one.dir() / "SYSOP.CHG"))
        << c.name;
    EXPECT_FALSE(one.Exists("ONLINE.LOG") && !std::filesystem::is_directory(one.dir() / "ONLINE.LOG"))
        << c.name;
    EXPECT_EQ(purchase_test::Count(one.sent(), "You have NOT been charged."), 1u) << c.name;
    EXPECT_EQ(one.ReadFile("BBS/DOOR.SYS"), doorSys) << c.name;
    if (c.leftover) {
      EXPECT_EQ(one.ReadFile("BBS/DOOR.TMP"), "old") << c.name;
    } else {
      EXPECT_FALSE(one.Exists("BBS/DOOR.TMP")) << c.name;
    }
    EXPECT_EQ(one.ReadFile("BBS/SFUSERS.DAT"), users) << c.name;
    const std::vector<std::string> handedBack = platform::SplitLines(one.ReadFile("SFDOORS.DAT"));
    ASSERT_GE(handedBack.size(), 11u) << c.name;
    EXPECT_EQ(handedBack[10], "10") << c.name << ": the level handed back as it was";
    const std::string log = one.ReadFile("PCULLIS.ERR");
    EXPECT_FALSE(log.empty()) << c.name;
    EXPECT_EQ(log.find("4111"), std::string::npos) << c.name;
    const std::string home = std::filesystem::canonical(one.dir()).string();
    for (std::string text : c.logged) {
      if (const std::size_t at = text.find("~/"); at != std::string::npos)
        text.replace(at, 1, home);
      EXPECT_NE(log.find(text), std::string::npos) << c.name << ": " << log;
    }
  }
  // The other rows ran; these need a user whom permissions stop.
  if (!skipped.empty()) GTEST_SKIP() << "as root, not tried: " << skipped;
}

// The transfer sends everything in the packet directory, so it must hold
// nothing of the door's, the BBS's or its users': a packet directory that is
// not set, the door's home or one above it, the BBS directory, the
// user-file directory, the drop file's directory or the root is refused at
// start, before anything is shown or deleted, with the setting named. So is
// one that others may write, where they could plant what would be sent.
TEST_F(PurchaseCall, APacketDirectoryThatHoldsOthersFilesIsRefused) {
  struct Case {
    const char* packetDir;
    const char* userFileDir;
    const char* dropFile;
    const char* why;
    unsigned mode = 0;  // the packet directory made with these permissions
  };
  for (const Case& c : {
           Case{"", "BBS", "SFDOORS.DAT", "is not set"},
           Case{".", "BBS", "SFDOORS.DAT", "is the door's own directory"},
           Case{"./", "BBS", "SFDOORS.DAT", "is the door's own directory"},
           Case{"HOME", "BBS", "SFDOORS.DAT", "is the door's own directory"},  // a link
           Case{"..", "BBS", "SFDOORS.DAT", "is above the door's directory"},
           Case{"/", "BBS", "SFDOORS.DAT", "is the root directory"},
           Case{"C:\\", "BBS", "SFDOORS.DAT", "is the root directory"},
           Case{"bbs\\", "USERS", "SFDOORS.DAT", "is the BBS directory"},
           Case{"USERS\\..\\USERS", "USERS", "SFDOORS.DAT", "is the user-file directory"},
           Case{"NODE1", "BBS", "NODE1\\SFDOORS.DAT", "is the drop file's directory"},
           Case{"OPEN", "BBS", "SFDOORS.DAT", "may be written by others", 0777},
           Case{"OPEN", "BBS", "SFDOORS.DAT", "may be written by others", 01777},
           Case{"OPEN", "BBS", "SFDOORS.DAT", "may be written by others", 0770},
       }) {
    ScriptedCall refused;
    std::filesystem::copy(call.dir(), refused.dir(), std::filesystem::copy_options::recursive);
    std::filesystem::create_directory(refused.dir() / "USERS");
    std::filesystem::create_directory(refused.dir() / "NODE1");
    std::filesystem::copy(refused.dir() / "SFDOORS.DAT", refused.dir() / "NODE1" / "SFDOORS.DAT");
    std::filesystem::create_directory_symlink(refused.dir(), refused.dir() / "HOME");
    if (c.mode != 0) {
      std::filesystem::create_directory(refused.dir() / c.packetDir);
      std::filesystem::permissions(refused.dir() / c.packetDir, std::filesystem::perms(c.mode));
    }
    std::string settings = Settings("NO", 10, c.packetDir);
    settings.replace(settings.find("\r\nBBS\r\n"), 7, std::string("\r\n") + c.userFileDir + "\r\n");
    refused.WriteFile("DOOR.CFG", DoorCfg(c.dropFile, settings));
    refused.WriteFile("SYSOP.CHG", "\"an earlier charge\"\r\n");
    KeyScript keys = Choose("1");
    keys.PlayOn(refused);
    EXPECT_EQ(refused.Run("DOOR.CFG /FD", purchase::RunMercador), door::kFatalExitCode)
        << c.packetDir;
    EXPECT_EQ(refused.ReadFile("PCULLIS.ERR").rfind("Portcullis: ERROR #  64  in Line 280 ", 0),
              0u)
        << c.packetDir << ": " << refused.ReadFile("PCULLIS.ERR");
    EXPECT_NE(refused.ReadFile("PCULLIS.ERR")
                  .find(std::string(" (Bad file name): Packet directory (config line 9) ") + c.why),
              std::string::npos)
        << c.packetDir << ": " << refused.ReadFile("PCULLIS.ERR");
    EXPECT_EQ(refused.ConsoleRow(22),
              std::string("Packet directory (config line 9) ") + c.why)
        << c.packetDir;
    EXPECT_EQ(refused.ReadFile("SYSOP.CHG"), "\"an earlier charge\"\r\n") << c.packetDir;
    EXPECT_TRUE(refused.Exists("ITEMS.DAT")) << c.packetDir;
    EXPECT_TRUE(refused.Exists("BBS/SFUSERS.DAT")) << c.packetDir;
    EXPECT_EQ(Count("ENTER: "), 0u) << c.packetDir;
  }
}

// A packet directory of its own, even one that others could reach by
// another spelling of a part of its path, is the door's to use.
TEST_F(PurchaseCall, APacketDirectoryOfItsOwnIsAccepted) {
  for (const char* dir : {"PACKET", "packet\\", "BBS\\..\\PACKET"}) {
    ScriptedCall accepted;
    std::filesystem::copy(call.dir(), accepted.dir(), std::filesystem::copy_options::recursive);
    accepted.WriteFile("DOOR.CFG", DoorCfg("SFDOORS.DAT", Settings("NO", 10, dir)));
    KeyScript keys;
    keys.Then("x").Then("0\r");
    keys.PlayOn(accepted);
    EXPECT_EQ(accepted.Run("DOOR.CFG /FD", purchase::RunMercador), 0) << dir;
    EXPECT_FALSE(accepted.Exists("PCULLIS.ERR")) << dir;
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
// error, on the console, in the report on standard error and in PCULLIS.ERR
// after the line's own text, so the sysop knows which of his files to look
// at.
TEST_F(PurchaseCall, TheTrapNamesTheFileItCouldNotRead) {
  struct Case {
    const char* file;
    const char* named;
  };
  for (const Case& c : {Case{"ITEMS.DAT", "ITEMS.DAT"}, Case{"BLOCKED.TXT", "BLOCKED.TXT"},
                        Case{"BBS/DOOR.SYS", "BBS/DOOR.SYS"}, Case{"ITEMS.TXT", "ITEMS.TXT"},
                        Case{"SFDOORS.DAT", "SFDOORS.DAT"}}) {
    ScriptedCall missing;
    std::filesystem::copy(call.dir(), missing.dir(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(missing.dir() / c.file);
    KeyScript keys = Choose("1");
    keys.PlayOn(missing);
    EXPECT_EQ(missing.Run("DOOR.CFG /FD", purchase::RunMercador), door::kFatalExitCode) << c.file;
    EXPECT_EQ(missing.ConsoleRow(22), c.named) << c.file;
    const std::string log = missing.ReadFile("PCULLIS.ERR");
    EXPECT_EQ(log.rfind("Portcullis: ERROR #  53  in Line", 0), 0u) << log;
    EXPECT_NE(log.find(" (File not found): " + std::string(c.named) + "\r\n"), std::string::npos)
        << log;
    EXPECT_EQ(platform::SplitLines(log).size(), 1u) << log;
  }
}

// SFDOORS.DAT on Synchronet: it writes no DOOR.SYS in the BBS directory
// (nor SFUSERS.DAT), and the door says which drop type to choose instead.
TEST_F(PurchaseCall, SfDoorsDatOnSynchronetNamesTheDropTypeToChoose) {
  for (bool synchronet : {false, true}) {
    ScriptedCall missing;
    std::filesystem::copy(call.dir(), missing.dir(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(missing.dir() / "BBS/DOOR.SYS");
    if (synchronet) missing.system.env["SBBSNODE"] = (missing.dir() / "node1/").string();
    KeyScript keys = Choose("1");
    keys.PlayOn(missing);
    EXPECT_EQ(missing.Run("DOOR.CFG /FD", purchase::RunMercador), door::kFatalExitCode);
    const std::string advice =
        "Synchronet writes no DOOR.SYS for SFDOORS.DAT: choose drop type DOOR.SYS";
    EXPECT_EQ(missing.ConsoleRow(22).rfind(synchronet ? advice : "BBS", 0), 0u)
        << missing.ConsoleRow(22);
    EXPECT_NE(missing.ReadFile("PCULLIS.ERR").find("ERROR #  53 "), std::string::npos);
  }
}

// The BBS's DOOR.SYS must be this caller's: one an earlier call left (its
// name line another's) is neither read nor rewritten; the door stops before
// anything is sold, tells the caller so in a line and names both callers
// in PCULLIS.ERR. Another letter case or blanks around the name are the
// same caller.
TEST_F(PurchaseCall, ABbsDoorSysOfAnotherCallerStopsTheDoorBeforeAnySale) {
  const std::string stale = testing_fakes::DoorSysText({{10, "MARY ROE"}, {25, "01-10-27"}});
  call.WriteFile("BBS/DOOR.SYS", stale);
  const std::string sfdoors = call.ReadFile("SFDOORS.DAT");
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  EXPECT_EQ(Run(keys), door::kFatalExitCode);
  EXPECT_EQ(Count("nothing can be sold now,"), 1u);
  EXPECT_EQ(Count("and you have not been charged."), 1u);
  EXPECT_EQ(Count("ENTER: "), 0u);
  const std::string log = call.ReadFile("PCULLIS.ERR");
  EXPECT_NE(log.find("DOOR.SYS is not this caller's: its line 10 names \"MARY ROE\", the drop "
                     "file \"JOHN Q PUBLIC\""),
            std::string::npos)
      << log;
  EXPECT_FALSE(call.Exists("SYSOP.CHG"));
  EXPECT_EQ(call.ReadFile("BBS/DOOR.SYS"), stale);
  EXPECT_EQ(call.ReadFile("SFDOORS.DAT"), sfdoors);

  ScriptedCall same;  // (the scratch directory the next run works in)
  std::filesystem::copy(call.dir(), same.dir(), std::filesystem::copy_options::recursive);
  std::filesystem::remove(same.dir() / "PCULLIS.ERR");
  same.WriteFile("BBS/DOOR.SYS",
                 testing_fakes::DoorSysText({{10, " john q Public "}, {25, "01-10-27"}}));
  Leave(keys);
  keys.PlayOn(same);
  EXPECT_EQ(same.Run("DOOR.CFG /FD", purchase::RunMercador), 0);
  EXPECT_FALSE(same.Exists("PCULLIS.ERR"));
  EXPECT_EQ(platform::SplitLines(same.ReadFile("SYSOP.CHG")).size(), 1u);
}

TEST_F(PurchaseCall, ASettingThatIsNotANumberEndsInTheTrap) {
  call.WriteFile("DOOR.CFG", DoorCfg("SFDOORS.DAT", Settings("NO", 10).replace(
                                 Settings().find("\r\n10\r\n"), 6, "\r\nten\r\n")));
  Run(KeyScript());
  EXPECT_NE(call.ReadFile("PCULLIS.ERR").find("ERROR #  13 "), std::string::npos);
  // The line names the file and the setting to mend.
  EXPECT_NE(call.ReadFile("PCULLIS.ERR")
                .find(" (Type Mismatch): DOOR.CFG: setting 11 (NotAllowMaxSecurity) is not a "
                      "number\r\n"),
            std::string::npos)
      << call.ReadFile("PCULLIS.ERR");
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
// (14:00 rounds to the next day); 01-15-27 is still running, so they count
// from it, which only a year-first reading finds.
TEST_F(PurchaseCall, WithPcboardTheExpiryGoesBackInTheUserRecord) {
  using dropfile::testdata::Le16;
  using dropfile::testdata::Put;
  struct Case {
    const char* stored;
    const char* after;
  };
  for (const Case& c : {Case{"251231", "271223"}, Case{"270115", "280115"}}) {
    ScriptedCall pcb;
    std::filesystem::copy(call.dir(), pcb.dir(), std::filesystem::copy_options::recursive);
    std::string pcbSys = dropfile::testdata::PcbSysImage();
    Put(pcbSys, 23, Le16(2));
    std::vector<std::string> dat(78, "setting");
    dat[28] = "USERS";
    dat[29] = "CALLER";
    dat[77] = "-1";
    std::string record = dropfile::testdata::UserRecordImage();
    Put(record, 185, c.stored);
    pcb.WriteFile("DOOR.CFG", DoorCfg("PCBOARD.SYS"));
    pcb.WriteFile("pcboard.sys", pcbSys);
    pcb.WriteFile("pcboard.dat", Lines(dat));
    pcb.WriteFile("users", std::string(400, 'A') + record + std::string(400, 'C'));
    KeyScript keys = Choose("1");
    PaymentKeys(keys, 'P');
    Leave(keys);
    keys.PlayOn(pcb);
    EXPECT_EQ(pcb.Run("DOOR.CFG /FD", purchase::RunMercador), 0) << c.stored;
    const std::string users = pcb.ReadFile("users");
    ASSERT_EQ(users.size(), 1200u);
    EXPECT_EQ(users.substr(400 + 185, 6), c.after) << c.stored;
    EXPECT_EQ(users[400 + 107], static_cast<char>(110));  // 110 is above the item's 50
    EXPECT_EQ(platform::SplitLines(pcb.ReadFile("BBS/DOOR.SYS"))[24], "01-10-27");
  }
}

// An item of no days moves no expiry: DOOR.SYS line 25 is written back as it
// was (the never-expires mark included, in the form the BBS wrote it), but
// for a line that is no date, which counts as today; the user record is written
// back unchanged. A DOOR.SYS whose line 25 stays as it was is not rewritten
// at all (the same file, not a copy renamed over it).
TEST_F(PurchaseCall, AnItemOfNoDaysLeavesTheExpiryAndTheUserRecord) {
  struct Case {
    const char* line25;
    const char* after;
  };
  // The never mark stays as the BBS wrote it.
  for (const Case& c : {Case{"01-10-27", "01-10-27"}, Case{"12-31-99", "12-31-99"},
                        Case{"01/10/2027", "01/10/2027"}, Case{"00-00-00", "00-00-00"},
                        Case{"13-45-26", "12-22-26"}}) {
    ScriptedCall one;
    std::filesystem::copy(call.dir(), one.dir(), std::filesystem::copy_options::recursive);
    one.WriteFile("BBS/DOOR.SYS", testing_fakes::DoorSysText({{25, c.line25}}));
    const std::string users = one.ReadFile("BBS/SFUSERS.DAT");
    const std::filesystem::path doorSys = one.dir() / "BBS/DOOR.SYS";
    std::filesystem::create_hard_link(doorSys, one.dir() / "DOOR.OLD");
    KeyScript keys = Choose("2");  // Registration, Pro: no days, a packet
    PaymentKeys(keys, 'P');
    keys.Then("my bbs\r").Then("n").Then("a");
    keys.Then("n").Then("x").Then("x");
    keys.PlayOn(one);
    EXPECT_EQ(one.Run("DOOR.CFG /FD", purchase::RunMercador), 0) << c.line25;
    EXPECT_EQ(platform::SplitLines(one.ReadFile("BBS/DOOR.SYS"))[24], c.after) << c.line25;
    // Still linked to the old name only when it was never replaced.
    EXPECT_EQ(std::filesystem::hard_link_count(doorSys) == 2u, std::string(c.line25) == c.after)
        << c.line25;
    EXPECT_TRUE(one.ReadFile("BBS/SFUSERS.DAT") == users) << c.line25 << ": SFUSERS.DAT changed";
    EXPECT_EQ(platform::SplitLines(one.ReadFile("SYSOP.CHG")).size(), 1u) << c.line25;
  }
}

// The item number is read up to its whole part: 2.7 reads two records, so
// the caller buys item 2 (item 3 would need level 50).
TEST_F(PurchaseCall, AFractionalItemNumberReadsItsWholePart) {
  KeyScript keys = Choose("2.7");
  PaymentKeys(keys, 'P');
  keys.Then("my bbs\r").Then("n").Then("a");
  keys.Then("n").Then("x").Then("x");
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Count("You selected Item 2.7 for purchase."), 1u);
  EXPECT_EQ(Count("Your not allowed to purchase that item!"), 0u);
  ASSERT_EQ(Charges().size(), 1u);
  EXPECT_NE(Charges()[0].find("\"Registration, Pro\""), std::string::npos) << Charges()[0];
}

// The BBS's DOOR.SYS must reach line 25; one of 24 lines is a fault that
// the trap reports before the catalogue, with nothing recorded.
TEST_F(PurchaseCall, ABbsDoorSysWithoutLine25EndsInTheTrap) {
  std::vector<std::string> lines =
      platform::SplitLines(testing_fakes::DoorSysText({{25, "01-10-27"}}));
  lines.resize(24);
  call.WriteFile("BBS/DOOR.SYS", Lines(lines));
  KeyScript keys = Choose("1");
  EXPECT_EQ(Run(keys), door::kFatalExitCode);
  EXPECT_EQ(call.ReadFile("PCULLIS.ERR").find("Portcullis: ERROR #  62 "), 0u)
      << call.ReadFile("PCULLIS.ERR");
  EXPECT_EQ(Count("ENTER: "), 0u);
  EXPECT_FALSE(call.Exists("SYSOP.CHG"));
}

}  // namespace

// DOOR.SYS line 25 in each form a BBS writes it: read as the date it is (the
// window rule on it), and written back a year on in the same form.
TEST_F(PurchaseCall, TheExpiryIsReadAndWrittenBackInTheBbssForm) {
  struct Case {
    const char* line25;
    const char* after;  // empty: refused by the window (over 30 days away)
  };
  for (const Case& c : {Case{"01-10-2027", "01-10-2028"}, Case{"1/15/27", "01/15/28"},
                        Case{"01/5/27", "01/05/28"}, Case{"1/5/2027", "01/05/2028"},
                        Case{"12-31-2027", ""}}) {
    ScriptedCall one;
    std::filesystem::copy(call.dir(), one.dir(), std::filesystem::copy_options::recursive);
    one.WriteFile("BBS/DOOR.SYS", testing_fakes::DoorSysText({{25, c.line25}}));
    KeyScript keys;
    if (*c.after) {
      keys = Choose("1");
      PaymentKeys(keys, 'P');
      Leave(keys);
    } else {
      keys.Then("x").Then("1\r").Then("0\r");  // refused: back at the list, leaves
    }
    keys.PlayOn(one);
    EXPECT_EQ(one.Run("DOOR.CFG /FD", purchase::RunMercador), 0) << c.line25;
    const std::string line25 = platform::SplitLines(one.ReadFile("BBS/DOOR.SYS"))[24];
    EXPECT_EQ(line25, *c.after ? c.after : c.line25) << c.line25;
    EXPECT_EQ(one.Exists("SYSOP.CHG"), *c.after != 0) << c.line25;
    EXPECT_EQ(purchase_test::Count(one.sent(), "subscription expiration!") != 0, *c.after == 0)
        << c.line25;
  }
}

// A caller whose subscription never expires: an item of days is refused by
// the window rule as for any caller far from expiry; an item sold at any
// time grants its level and minutes, and the never mark stays in DOOR.SYS
// and the user record as they were.
TEST_F(PurchaseCall, ALifetimeCallerIsNeverShortened) {
  SetExpiry("12-31-99");
  call.WriteFile("ITEMS.DAT",
                 "\"Gold Membership\",2500,30,50,365,10,30,NO,NO\r\n"
                 "\"Booster\",1000,45,60,30,0,0,YES,NO\r\n");
  const std::string users = call.ReadFile("BBS/SFUSERS.DAT");
  KeyScript keys;
  keys.Then("x").Then("1\r");  // refused: no confirmation, the list again
  keys.Then("2\r").Then("y");  // the booster
  PaymentKeys(keys, 'P');
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Count("subscription expiration!"), 1u);
  ASSERT_EQ(Charges().size(), 1u);
  EXPECT_NE(Charges()[0].find("\"Booster\""), std::string::npos) << Charges()[0];
  EXPECT_EQ(Line("BBS/DOOR.SYS", 25), "12-31-99");
  EXPECT_TRUE(call.ReadFile("BBS/SFUSERS.DAT") == users) << "SFUSERS.DAT changed";
  EXPECT_EQ(Line("SFDOORS.DAT", 11), "60");
  EXPECT_EQ(Line("SFDOORS.DAT", 16), "6300");  // 60 minutes and the booster's 45
  EXPECT_FALSE(call.Exists("PCULLIS.ERR"));
}

// The same with DOOR.SYS as the drop file, its mark written with slashes.
TEST_F(PurchaseCall, ALifetimeCallerOnDoorSysKeepsTheMark) {
  call.WriteFile("DOOR.CFG", DoorCfg("DOOR.SYS"));
  call.WriteFile("DOOR.SYS", testing_fakes::DoorSysText({{25, "12/31/99"}, {15, "10"}}));
  call.WriteFile("ITEMS.DAT", "\"Booster\",1000,45,60,30,0,0,YES,NO\r\n");
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Charges().size(), 1u);
  EXPECT_EQ(Line("DOOR.SYS", 25), "12/31/99");
  EXPECT_EQ(Line("DOOR.SYS", 15), "60");
}

// A 37-character street and a name with an accent: the confirmation and
// SYSOP.CHG hold the whole street, the picture the 23 characters that fit
// before "PH."; the name is upper-cased in CP437, é to É.
TEST_F(PurchaseCall, ALongStreetIsKeptWholeAndAnAccentedNameUpperCased) {
  const std::string street = "1600 PENNSYLVANIA AVENUE NW, SUITE 12";
  ASSERT_EQ(street.size(), 37u);
  purchase_test::TestPayment pay;
  pay.firstName = "Ren\x82" "e";
  pay.street = street;
  bool confirmed = false, pictured = false;
  call.system.fakeConsole().onShow = [&](const platform::VideoScreen& screen) {
    for (int row = 18; row <= 22; ++row)
      if (screen.RowText(row).find("Is " + street + " correct [Y/n]") != std::string::npos)
        confirmed = true;
    const std::string row10 = screen.RowText(10);
    if (row10.size() >= 30 && row10.substr(6, 24) == street.substr(0, 23) + " ") pictured = true;
  };
  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P', pay);
  Leave(keys);
  EXPECT_EQ(Run(keys), 0);
  ASSERT_EQ(Charges().size(), 1u);
  EXPECT_NE(Charges()[0].find(",\"" + street + "\","), std::string::npos) << Charges()[0];
  EXPECT_NE(Charges()[0].find(",\"REN\x90" "E\","), std::string::npos) << Charges()[0];
  EXPECT_TRUE(confirmed) << "the confirmation shows the whole street";
  EXPECT_TRUE(pictured) << "the picture shows what fits before PH.";
  EXPECT_FALSE(call.Exists("PCULLIS.ERR"));
}

// A caller of one name ("ALICE", SFDOORS.DAT line 4 empty, as the BBS
// writes it): a call without a purchase hands the drop file back byte for
// byte; after a purchase only the level and the time lines change, and line
// 4 stays empty.
TEST_F(PurchaseCall, AOneWordNameGoesBackAsTheBbsWroteIt) {
  std::vector<std::string> lines = platform::SplitLines(SfDoorsDat());
  lines[1] = "ALICE";
  lines[3] = "";
  const std::string sfDoors = Lines(lines);
  call.WriteFile("SFDOORS.DAT", sfDoors);
  SetExpiry("01-10-27");
  call.WriteFile("BBS/DOOR.SYS", testing_fakes::DoorSysText({{25, "01-10-27"}, {10, "ALICE"}}));
  ScriptedCall buyer;
  std::filesystem::copy(call.dir(), buyer.dir(), std::filesystem::copy_options::recursive);

  KeyScript leave;
  leave.Then("x").Then("0\r");
  EXPECT_EQ(Run(leave), 0);
  EXPECT_TRUE(call.ReadFile("SFDOORS.DAT") == sfDoors) << call.ReadFile("SFDOORS.DAT");

  KeyScript keys = Choose("1");
  PaymentKeys(keys, 'P');
  Leave(keys);
  keys.PlayOn(buyer);
  EXPECT_EQ(buyer.Run("DOOR.CFG /FD", purchase::RunMercador), 0);
  const std::vector<std::string> after = platform::SplitLines(buyer.ReadFile("SFDOORS.DAT"));
  ASSERT_EQ(after.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 6 || i == 10 || i == 15) continue;  // minutes left, level, time credit
    EXPECT_EQ(after[i], lines[i]) << "line " << i + 1;
  }
  EXPECT_EQ(after[10], "50");
  EXPECT_NE(buyer.ReadFile("SYSOP.CHG").find("\"ALICE\""), std::string::npos);
}
