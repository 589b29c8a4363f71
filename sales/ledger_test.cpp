// The ledger on its own: the log's entries read, the record's dates, and
// the purchases joined from what the files said (two purchases alike, a
// note with no entry, the catalogue's packets, a LOCAL run by its invoice).
#include "sales/ledger.h"

#include <gtest/gtest.h>

namespace sales {
namespace {

std::string Record(const std::string& card, const std::string& caller, const std::string& date,
                   const std::string& item, const std::string& amount) {
  const std::string f[25] = {"M1", "P", amount, card, "(503) 555-0100", "1229", caller,
                             "1 Main St", "Town", "OR", "97201", "USA", date, "", "Bob", "Red",
                             "", "", "", "", "", "", "", "P", item};
  std::string line;
  for (const std::string& v : f) line += (line.empty() ? "\"" : ",\"") + v + "\"";
  return line + "\r\n";
}

std::string Entry(const std::string& caller, const std::string& invoice, const std::string& item,
                  const std::string& amount) {
  return "User " + caller + " has done the following:\r\nInvoice Number: " + invoice + "\r\n" +
         item + " on 12-25-26 Cost: $" + amount +
         "\r\nUsing a credit card which expires on: 1229\r\n\r\n";
}

TEST(OnlineLog, EntriesAreReadAndThoseWithoutADayArePassedOver) {
  const std::vector<LogEntry> log = ParseOnlineLog(
      Entry("Ann", " 46381 14:05:09", "Gold", "2500") + "A note of another shape\r\n\r\n" +
      Entry("Bob", " none", "Gold", "2500"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].caller, "Ann");
  EXPECT_EQ(log[0].invoice, "46381 14:05:09");
  EXPECT_EQ(log[0].day, 46381);
  EXPECT_EQ(log[0].time, "14:05:09");
  EXPECT_EQ(log[0].item, "Gold");
  EXPECT_EQ(log[0].amount, "2500");
  EXPECT_EQ(log[0].method, "P");
  EXPECT_EQ(log[0].methodValue, "1229");
  EXPECT_EQ(IsoOfDay(log[0].day), "2026-12-25");
}

TEST(RecordDate, OnlyAWholeMonthDayYearIsTurned) {
  struct Case {
    const char* record;
    const char* iso;
  };
  const Case cases[] = {{"12-25-2026", "2026-12-25"}, {" 01-02-2027 ", "2027-01-02"},
                        {"12-25-26", ""},             {"12/25/2026", ""},
                        {"1x-25-2026", ""},           {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(IsoOfRecordDate(c.record), c.iso) << c.record;
}

// Two purchases alike (same day, caller, item, amount, method) take their
// records in file order, whatever order the log holds them in.
TEST(BuildLedger, PurchasesAlikeTakeTheirRecordsInFileOrder) {
  LedgerInput in;
  in.charges = ParseChargeFile(Record("4111111111111111", "Ann", "12-25-2026", "Gold", "2500") +
                                   Record("4012888888881881", "Ann", "12-25-2026", "Gold", "2500"),
                               std::nullopt);
  in.log = ParseOnlineLog(Entry("Ann", " 46381 16:00:00", "Gold", "2500") +
                          Entry("Ann", " 46381 09:00:00", "Gold", "2500"));
  const Ledger ledger = BuildLedger(in);
  ASSERT_EQ(ledger.purchases.size(), 2u);
  EXPECT_EQ(ledger.purchases[0].time, "09:00:00");  // in time order
  EXPECT_EQ(ledger.purchases[0].number, "4012888888881881");
  EXPECT_EQ(ledger.purchases[1].time, "16:00:00");
  EXPECT_EQ(ledger.purchases[1].number, "4111111111111111");
  for (const Purchase& p : ledger.purchases) EXPECT_TRUE(p.flags.empty()) << p.flags[0];
  EXPECT_TRUE(ledger.problems.empty());
}

// A journal or a kept packet whose purchase has no log entry is a row of
// its own, dated by its invoice, and flagged.
TEST(BuildLedger, ANoteWithoutALogEntryIsARowOfItsOwn) {
  struct Case {
    bool journal;
    std::string packet, flag;
  };
  const Case cases[] = {
      {true, "unfinished", "unfinished purchase: JOURNAL/N2.JNL (no ONLINE.LOG entry)"},
      {false, "undelivered: UNDELIVERED/46381-140509",
       "undelivered packet UNDELIVERED/46381-140509 has no ONLINE.LOG entry"},
  };
  for (const Case& c : cases) {
    LedgerInput in;
    SideNote note{c.journal ? "JOURNAL/N2.JNL" : "UNDELIVERED/46381-140509", {}};
    note.values.pairs = {{"invoice", " 46381 14:05:09"}, {"caller", "Bob"}, {"item", "Gold"},
                         {"amount", "2500"}};
    (c.journal ? in.journals : in.undelivered).push_back(note);
    const Ledger ledger = BuildLedger(in);
    ASSERT_EQ(ledger.purchases.size(), 1u) << c.flag;
    const Purchase& p = ledger.purchases[0];
    EXPECT_EQ(p.date, "2026-12-25");
    EXPECT_EQ(p.time, "14:05:09");
    EXPECT_EQ(p.caller, "Bob");
    EXPECT_EQ(p.packet, c.packet);
    EXPECT_EQ(p.flags, std::vector<std::string>{c.flag});
  }
}

// The catalogue says which items have a packet; an item it does not know
// is said nothing of.
TEST(BuildLedger, ThePacketColumnComesFromTheCatalogue) {
  LedgerInput in;
  in.log = ParseOnlineLog(Entry("Ann", " 46381 09:00:00", "Gold", "2500") +
                          Entry("Ann", " 46381 10:00:00", "Time", "500") +
                          Entry("Ann", " 46381 11:00:00", "Gone", "100"));
  in.lastTake = "2026-12-25 12:00:00";  // their records were taken out
  in.itemHasPacket = {{"Gold", true}, {"Time", false}};
  const Ledger ledger = BuildLedger(in);
  ASSERT_EQ(ledger.purchases.size(), 3u);
  EXPECT_EQ(ledger.purchases[0].packet, "delivered");
  EXPECT_EQ(ledger.purchases[1].packet, "no packet");
  EXPECT_EQ(ledger.purchases[2].packet, "");
  for (const Purchase& p : ledger.purchases) EXPECT_EQ(p.number, "(taken)");
}

// A LOCAL run is known by its invoice even when its record is gone (take
// --local removed it): no flag for the missing record.
TEST(BuildLedger, ALocalRunIsKnownByItsInvoiceWithoutItsRecord) {
  LedgerInput in;
  in.log = ParseOnlineLog(Entry("Sysop", " 46381 16:00:00", "Gold", "500") +
                          Entry("Ann", " 46381 17:00:00", "Gold", "2500"));
  in.localInvoices = {"46381 16:00:00"};
  const Ledger ledger = BuildLedger(in);
  ASSERT_EQ(ledger.purchases.size(), 2u);
  EXPECT_TRUE(ledger.purchases[0].local);
  EXPECT_TRUE(ledger.purchases[0].flags.empty());
  EXPECT_FALSE(ledger.purchases[1].local);
  EXPECT_EQ(ledger.purchases[1].flags,
            std::vector<std::string>{"ONLINE.LOG entry with no charge record in SYSOP.CHG"});
}

}  // namespace
}  // namespace sales
