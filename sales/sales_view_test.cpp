// The sales view on a small door directory: a card, a check and a LOCAL
// record, a caller's name with terminal controls in it, a short record, a
// sealed file with and without its key, an unfinished purchase and a packet
// kept undelivered.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/files.h"
#include "purchase/charge_file.h"
#include "purchase/purchase_test_support.h"
#include "sales/door_files.h"
#include "sales/ledger.h"
#include "purchase/seal.h"
#include "sales/report.h"
#include "sales/sales.h"

namespace sales {
namespace {

namespace fs = std::filesystem;

// Runs the back office over a scratch door directory and searches what it prints. Record and
// LogEntry build the lines of SYSOP.CHG and ONLINE.LOG; the fixture writes the log and one LOCAL
// mark, and a test adds the charge records it wants. Run replaces the output of the run before, so
// its checks must come ahead of the next Run. The last test uses another fixture and reads the
// ledger of a simulated purchase directly.
std::string Record(const std::string& method, const std::string& amount,
                   const std::string& card, const std::string& caller,
                   const std::string& date, const std::string& account,
                   const std::string& item) {
  // Twenty-five fields, the number the reader insists on. An empty card also empties the expiry,
  // and an empty account empties the two fields before it, so the same function makes card and
  // check records.
  const std::string f[25] = {"M1", method, amount, card, "(503) 555-0100", card.empty() ? "" : "1229",
                             caller, "1 Main St, Apt 4", "Town", "OR", "97201", "USA", date,
                             "", "Bob", "Red", "", "", account.empty() ? "" : "011000015",
                             account.empty() ? "" : "1234", account, "", "", "P", item};
  std::string line;
  // The first field opens with a quote alone, the later ones with a comma and a quote. No line end
  // is added: Charges does that, and the sealing and the LOCAL mark are given the bare line.
  for (const std::string& v : f) line += (line.empty() ? "\"" : ",\"") + v + "\"";
  return line;
}

// The log writes things differently from the record: the year has two digits ("12-25-26" against
// "12-25-2026"), and the invoice comes with a leading blank that the view drops. The amount after
// the dollar sign is in cents.
std::string LogEntry(const std::string& caller, const std::string& invoice,
                     const std::string& item, const std::string& date,
                     const std::string& amount, const std::string& method) {
  return "User " + caller + " has done the following:\r\nInvoice Number: " + invoice +
         "\r\n" + item + " on " + date + " Cost: $" + amount + "\r\n" + method + "\r\n\r\n";
}

// The R ends the \x07 escape because it is no hex digit. A name starting with A to F there would
// be read as part of the escape.
const std::string kEsc = "Bob \x1b[2J\x07Red";  // a caller who typed controls into his name
// Built from kEsc when the program starts, in order of definition, so kEsc has to stay above it.
const std::string kCard = Record("P", "2500", "4111111111111111", kEsc, "12-25-2026", "", "Gold");
const std::string kCheck = Record("C", "1000", "", "Ann", "11-24-2026", "987654321", "Silver");
const std::string kLocal = Record("P", "500", "4012888888881881", "Sysop", "12-25-2026", "", "Gold");

// GoogleTest makes a new fixture for each test, so each starts with the same log and with no
// SYSOP.CHG.
class SalesViewTest : public ::testing::Test {
 protected:
  SalesViewTest() {
    // Process number and test name together keep tests that run side by side in separate processes
    // out of each other's directory.
    home_ = fs::temp_directory_path() / ("sales_view_test_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Write appends, so files left by a run that was cut short would otherwise grow and show
    // purchases twice.
    fs::remove_all(home_);
    fs::create_directories(home_);
    // Two sales and a LOCAL run, with a note of another shape between them that the reader must
    // pass over. The day numbers agree with the dates: 46381 less 46350 is 31, the days from 24
    // November to 25 December.
    Write("ONLINE.LOG",
          LogEntry(kEsc, " 46381 14:05:09", "Gold", "12-25-26", "2500",
                   "Using a credit card which expires on: 1229") +
              LogEntry("Ann", " 46350 10:00:00", "Silver", "11-24-26", "1000",
                       "Using a check.  Check Number: 1234") +
              "Completed late: a note of another shape\r\n\r\n" +
              LogEntry("Sysop", " 46381 16:00:00", "Gold", "12-25-26", "500",
                       "Using a credit card which expires on: 1229"));
    // The mark is made from the record's line together with its invoice, so both must agree with
    // the Sysop entry above.
    Write("SYSOP.LOC", purchase::LocalMarkLine(kLocal, " 46381 16:00:00"));
  }
  ~SalesViewTest() override { fs::remove_all(home_); }

  // Appends, so a second call with the same name adds to the file; Charges builds SYSOP.CHG that
  // way. Parent directories are made first, which lets a test name "JOURNAL/N2.JNL" straight away.
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories((home_ / name).parent_path());
    platform::AppendFile((home_ / name).string(), text);
  }
  void Charges(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) Write("SYSOP.CHG", line + "\r\n");
  }
  // The directory is added at the end because Parse looks for a command in the first argument
  // alone.
  int Run(std::vector<std::string> args, bool terminal = false) {
    args.push_back("--dir");
    args.push_back(home_.string());
    out_.str("");
    err_.str("");
    return RunSales(args, out_, err_, terminal);
  }
  std::string out() const { return out_.str(); }
  // Gives the first line that holds the needle, so the needle must not occur in an earlier line.
  // When there is none it returns a sentence, which then shows up in the failure message.
  std::string Row(const std::string& needle) const {
    std::istringstream in(out_.str());
    for (std::string line; std::getline(in, line);)
      if (line.find(needle) != std::string::npos) return line;
    return "(no row with " + needle + ")";
  }
  // rfind with position 0 can match at the start of the line and nowhere else. This picks out the
  // totals, whose item names also occur inside the purchase rows.
  std::string RowStarting(const std::string& start) const {
    std::istringstream in(out_.str());
    for (std::string line; std::getline(in, line);)
      if (line.rfind(start, 0) == 0) return line;
    return "(no row starting " + start + ")";
  }

  fs::path home_;
  std::ostringstream out_, err_;
};

// No byte below 32 but the line ends, and no DEL, whatever the files held.
void ExpectNoControls(const std::string& text) {
  // A carriage return passes only before a line feed, since alone it would send the cursor back
  // over the line. The cast matters: bytes of UTF-8 above 127 could be negative as plain char and
  // fail the test for 0x20.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) continue;
    ASSERT_TRUE(c >= 0x20 && c != 0x7F) << "control byte " << int(c) << " at " << i;
  }
}

TEST_F(SalesViewTest, CardCheckAndLocalRecordsMaskedWithTotalsThatLeaveTheTestOut) {
  Charges({kCard, kCheck, kLocal});
  ASSERT_EQ(Run({}), 0) << err_.str();
  ExpectNoControls(out());
  EXPECT_NE(Row("Silver").find("2026-11-24 10:00:00 46350"), std::string::npos) << Row("Silver");
  // The check's account 987654321 is cut to its last four digits, just as a card number is.
  EXPECT_NE(Row("Silver").find("10.00 check ****4321"), std::string::npos) << Row("Silver");
  EXPECT_NE(Row("14:05:09").find("25.00 card  ****1111"), std::string::npos) << Row("14:05:09");
  EXPECT_EQ(Row("16:00:00").substr(0, 2), "L ");
  EXPECT_NE(Row("16:00:00").find("5.00 card  ****1881"), std::string::npos);
  for (const char* number : {"4111111111111111", "987654321", "4012888888881881"})
    EXPECT_EQ(out().find(number), std::string::npos) << number << " shown whole";
  // The caller's controls shown as their pictures: ESC, then BEL.
  EXPECT_NE(out().find("Bob \u241B[2J\u2407Red"), std::string::npos) << out();
  // The log has two Gold entries, but the LOCAL one is not counted: one sale, 25.00. With the
  // check's 10.00 that makes the 35.00 expected below.
  EXPECT_NE(RowStarting("  Gold ").find("     1        25.00"), std::string::npos) << out();
  EXPECT_NE(RowStarting("  2026-11 ").find("     1        10.00"), std::string::npos) << out();
  EXPECT_NE(RowStarting("  2026-12 ").find("     1        25.00"), std::string::npos) << out();
  EXPECT_NE(out().find("2 purchases, $35.00; 1 LOCAL test runs"), std::string::npos) << out();
  EXPECT_EQ(out().find("To look at"), std::string::npos) << out();
  EXPECT_EQ(out().find("\u2588"), std::string::npos);  // no bars but on a terminal
  ASSERT_EQ(Run({}, true), 0);
  // A month's bar against the best month's 40 cells: $10.00 of $25.00 is 16.
  auto bar = [](int cells) {
    // The two blanks before the blocks are part of the match, so a bar one cell too long fails as
    // well as one too short.
    std::string blocks = "  ";
    for (int i = 0; i < cells; ++i) blocks += "\u2588";
    return blocks;
  };
  const std::string december = RowStarting("  2026-12 "), november = RowStarting("  2026-11 ");
  // The sizes are in bytes: a block takes three in UTF-8, so bar(40) is 2 + 120 = 122 bytes cut
  // from the end of the row.
  EXPECT_EQ(december.substr(december.size() - bar(40).size()), bar(40)) << december;
  EXPECT_EQ(november.substr(november.size() - bar(16).size()), bar(16)) << november;
}

TEST_F(SalesViewTest, WhatDoesNotAddUpIsFlagged) {
  const std::string lone = Record("P", "700", "4111111111111111", "Zed", "12-20-2026", "", "Gold");
  // One good record, one of three fields, one the log does not know and one that is no record at
  // all. The numbers in the messages are places in the file, with bad lines counted, so "garbage"
  // is record 4.
  Charges({kCard, "\"M1\",\"P\",\"2500\"", lone, "garbage"});
  // This journal and the packet below carry the invoice of the log's 14:05:09 entry, though they
  // name the caller as plain Bob while the log has the controls in the name.
  Write("JOURNAL/N2.JNL", "invoice= 46381 14:05:09\ncaller=Bob\nitem=Gold\namount=2500\nnode=2\n");
  Write("UNDELIVERED/46381-140509/PURCHASE.TXT",
        "invoice= 46381 14:05:09\r\ncaller=Bob\r\nitem=Gold\r\nwhen=2026-12-25 14:06\r\n");
  // Bad records do not make the view fail: they are reported in its text and the exit code stays
  // 0.
  ASSERT_EQ(Run({}), 0) << err_.str();
  EXPECT_NE(out().find("SYSOP.CHG record 2 has 3 fields, not 25"), std::string::npos) << out();
  EXPECT_NE(out().find("SYSOP.CHG record 4 is not a record of quoted fields"), std::string::npos);
  EXPECT_NE(out().find("! SYSOP.CHG record 3 has no ONLINE.LOG entry"), std::string::npos);
  // Ann's check has no record: neither in SYSOP.CHG nor taken out.
  EXPECT_NE(out().find("! ONLINE.LOG entry with no charge record in SYSOP.CHG"), std::string::npos);
  EXPECT_NE(out().find("! unfinished purchase: JOURNAL/N2.JNL"), std::string::npos) << out();
  EXPECT_NE(Row("14:05:09").find("undelivered: UNDELIVERED/46381-140509"), std::string::npos)
      << Row("14:05:09");
}

TEST_F(SalesViewTest, ASealedFileShowsTheLogWithoutTheKeyAndEverythingWithIt) {
  const purchase::KeyPair keys = purchase::NewKeyPair();
  const purchase::KeyPair other = purchase::NewKeyPair();
  Charges({purchase::SealRecord(kCard, keys.publicKey), purchase::SealRecord(kCheck, keys.publicKey),
           purchase::SealRecord(kLocal, keys.publicKey)});
  const std::string secret = (home_ / "secret.key").string();
  const std::string otherSecret = (home_ / "other.key").string();
  Write("secret.key", purchase::SecretKeyText(keys));
  Write("other.key", purchase::SecretKeyText(other));
  // Without this the keys would have whatever mode the process gives new files, and one that
  // others can read is refused.
  fs::permissions(secret, fs::perms(0600));
  fs::permissions(otherSecret, fs::perms(0600));

  ASSERT_EQ(Run({}), 0);
  EXPECT_NE(out().find("3 charge records in SYSOP.CHG are sealed"), std::string::npos) << out();
  // Date, amount and method can come from the log, so without the key the number is what is
  // missing from this row.
  EXPECT_NE(Row("14:05:09").find("25.00 card  (sealed)"), std::string::npos) << Row("14:05:09");

  ASSERT_EQ(Run({"--key", secret}), 0) << err_.str();
  EXPECT_NE(Row("14:05:09").find("****1111"), std::string::npos) << out();
  EXPECT_NE(Row("Silver").find("****4321"), std::string::npos) << out();
  EXPECT_EQ(Row("16:00:00").substr(0, 2), "L ");  // the mark is of the sealed line
  // The heading names the directory, which holds this test's name. That has "Sealed" with a
  // capital, so the search for the small-letter word does not hit it; renaming the test could
  // change that.
  EXPECT_EQ(out().find("sealed"), std::string::npos) << out();

  // A key that does not fit is no failure of the command: the record is named in the report and
  // its number stays hidden.
  ASSERT_EQ(Run({"--key", otherSecret}), 0);
  EXPECT_NE(out().find("SYSOP.CHG record 1 was sealed to another key"), std::string::npos);
  EXPECT_EQ(out().find("****1111"), std::string::npos);
}

TEST_F(SalesViewTest, ASecretKeyOthersCanReadIsRefused) {
  const std::string secret = (home_ / "secret.key").string();
  Write("secret.key", purchase::SecretKeyText(purchase::NewKeyPair()));
  // 0644 lets group and others read, 0640 the group alone and 0604 the others alone, so either one
  // is enough for a refusal.
  for (unsigned mode : {0644u, 0640u, 0604u}) {
    fs::permissions(secret, fs::perms(mode));
    EXPECT_EQ(Run({"--key", secret}), 1) << std::oct << mode;
    EXPECT_NE(err_.str().find("can be read by others"), std::string::npos) << err_.str();
    // View loads the key before it prints, so a refusal leaves no half report behind.
    EXPECT_EQ(out(), "");
  }
  // The same file passes once its mode is narrowed, which shows that the mode was the reason and
  // not the key's text.
  fs::permissions(secret, fs::perms(0600));
  EXPECT_EQ(Run({"--key", secret}), 0) << err_.str();
}

TEST_F(SalesViewTest, CsvIsOneQuotedRowAPurchaseWithinTheDates) {
  Charges({kCard, kCheck, kLocal});
  // One date in each accepted form. Ann's check of 24 November falls before the range and drops
  // out.
  ASSERT_EQ(Run({"--csv", "--since", "12-01-2026", "--until", "2026-12-31"}), 0) << err_.str();
  ExpectNoControls(out());
  // The whole output is compared, so column order and line ends are fixed too. The packet column
  // is empty because this directory has no configuration and so no catalogue.
  EXPECT_EQ(out(),
            "Date,Time,Invoice,Caller,Item,Amount,Method,Number,Packet,Local,Flags\r\n"
            "2026-12-25,14:05:09,46381 14:05:09,Bob \u241B[2J\u2407Red,Gold,25.00,card,****1111,,no,\r\n"
            "2026-12-25,16:00:00,46381 16:00:00,Sysop,Gold,5.00,card,****1881,,yes,\r\n");
}

TEST_F(SalesViewTest, RecordsOutOfStepWithTheLogStillJoinTheirEntries) {
  // Two nodes: one wrote its record first and its log entry last.
  Charges({kLocal, kCheck, kCard});
  ASSERT_EQ(Run({}), 0);
  EXPECT_NE(Row("14:05:09").find("****1111"), std::string::npos) << out();
  EXPECT_NE(Row("Silver").find("****4321"), std::string::npos) << out();
  EXPECT_NE(Row("16:00:00").find("****1881"), std::string::npos) << out();
  // Flags are printed after an exclamation mark, so finding none means that nothing was flagged.
  EXPECT_EQ(out().find("!"), std::string::npos) << out();
}

TEST_F(SalesViewTest, AfterATakeTheLogEntriesItCoversAreShownTakenNotFlagged) {
  Charges({kLocal});
  // The take at 15:00:00 is later than the card's entry at 14:05:09 and the check's in November,
  // so it accounts for both missing records. The 16:00:00 run came after it and still has its
  // record.
  Write("SYSOP.TKN", "when=2026-12-25 15:00:00 records=2 file=/sysop/today.chg\r\n");
  ASSERT_EQ(Run({}), 0);
  EXPECT_NE(Row("14:05:09").find("card  (taken)"), std::string::npos) << out();
  EXPECT_NE(Row("Silver").find("check (taken)"), std::string::npos) << out();
  EXPECT_EQ(out().find("!"), std::string::npos) << out();
}

TEST_F(SalesViewTest, KeygenWritesTheTwoKeysOnceAndTheDoorSealsToThePublicOne) {
  const std::string secret = (home_ / "away" / "sysop.key").string();
  fs::create_directories(home_ / "away");
  ASSERT_EQ(Run({"keygen", secret}), 0) << err_.str();
  EXPECT_EQ(fs::status(secret).permissions(), fs::perms(0600));
  ASSERT_TRUE(fs::exists(home_ / "SYSOP.PUB"));
  const std::string publicText = platform::ReadFile((home_ / "SYSOP.PUB").string());
  // SYSOP.PUB is there already, so a second pair is refused. The checks below make sure that the
  // public key is unchanged and that no second secret file is left without a public half.
  EXPECT_EQ(Run({"keygen", (home_ / "second.key").string()}), 1);  // never over a key in use
  EXPECT_NE(err_.str().find("exists already"), std::string::npos) << err_.str();
  EXPECT_EQ(platform::ReadFile((home_ / "SYSOP.PUB").string()), publicText);
  EXPECT_FALSE(fs::exists(home_ / "second.key"));

  // Writes through the door's own function, which is given an open record; the run below finds it
  // sealed, so the new SYSOP.PUB was picked up from the directory.
  purchase::AppendChargeRecord(home_.string(), kCard + "\r\n", " 46381 14:05:09", false);
  ASSERT_EQ(Run({}), 0);
  EXPECT_NE(out().find("1 charge records in SYSOP.CHG are sealed"), std::string::npos) << out();
  // Opening the record with the secret file shows that the two files written by keygen belong
  // together.
  ASSERT_EQ(Run({"--key", secret}), 0) << err_.str();
  EXPECT_NE(Row("14:05:09").find("****1111"), std::string::npos) << out();
}

// The view over what a real purchase wrote (a whole call in virtual time):
// one purchase, its log entry joined to its record, though the caller's
// name holds a double quote that the record stores as an apostrophe.
class RealPurchase : public purchase_test::ScratchBbs {};

TEST_F(RealPurchase, TheViewCountsOnePurchaseJoined) {
  std::string drop = call.ReadFile("SFDOORS.DAT");
  // 13 is the length of "JOHN Q PUBLIC". Should the name no longer be in the file, find returns
  // npos and replace throws, so the test cannot go on with the wrong caller. DOOR.SYS below is
  // given the same name.
  drop.replace(drop.find("JOHN Q PUBLIC"), 13, "JOHN \"Q\" PUBLIC");
  call.WriteFile("SFDOORS.DAT", drop);
  call.WriteFile("BBS/DOOR.SYS",
                 testing_fakes::DoorSysText({{10, "JOHN \"Q\" PUBLIC"}, {25, "01-10-27"}}));
  purchase_test::KeyScript keys = Choose("1");
  purchase_test::PaymentKeys(keys, 'P');
  Leave(keys);
  ASSERT_EQ(Run(keys), 0) << call.sent() << call.ReadFile("PCULLIS.ERR");
  ASSERT_EQ(Charges().size(), 1u);
  // A double quote inside a quoted field would end it early, which is why the record has
  // apostrophes here.
  EXPECT_NE(Charges()[0].find("\"JOHN 'Q' PUBLIC\""), std::string::npos) << Charges()[0];
  const std::string home = call.dir().string();
  // Goes to the ledger without RunSales or a report, so the fields are compared raw: the amount in
  // cents, the method as its letter and the card number unmasked.
  const Ledger ledger =
      BuildLedger(LoadLedgerInput(home, ReadDoorSettings(home + "/DOOR.CFG"), std::nullopt));
  ASSERT_EQ(ledger.purchases.size(), 1u);
  const Purchase& p = ledger.purchases[0];
  EXPECT_TRUE(p.flags.empty()) << p.flags[0];
  // The name has its double quotes, so it cannot have been copied from the record; the join has to
  // accept the two spellings as one caller.
  EXPECT_EQ(p.caller, "JOHN \"Q\" PUBLIC");
  EXPECT_EQ(p.item, "Gold Membership");
  EXPECT_EQ(p.amount, "2500");
  EXPECT_EQ(p.method, "P");
  EXPECT_EQ(p.number, "4111111111111111");
  EXPECT_FALSE(p.invoice.empty());
  EXPECT_TRUE(ledger.problems.empty());
}

}  // namespace
}  // namespace sales
