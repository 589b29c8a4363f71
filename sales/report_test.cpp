// The view's own texts: what a caller typed made harmless for the sysop's
// terminal, numbers masked, cents as dollars, the dates the sysop types,
// and the CSV's quoting.
#include "sales/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace sales {
namespace {

// Checks the report's text helpers through tables of input and expected text, then hands small
// ledgers built in memory to the CSV and the report. The table tests run all their cases and print
// the failing one's text, so a broken row names itself. The two ledger tests set just the Purchase
// fields they need and leave the others at their defaults, so no door file is read.
TEST(VisibleText, ControlsBecomeTheirPicturesAndCp437BecomesUtf8) {
  struct Case {
    std::string cp437, shown;
  };
  // The NUL case gives its length, 3, because a plain literal would stop at the NUL and test
  // nothing but "a".
  const Case cases[] = {
      {"Bob", "Bob"},
      {"\x1b[2J", "\u241B[2J"},
      {std::string("a\0b", 3), "a\u2400b"},
      {"\x07\x1f", "\u2407\u241F"},
      {"\x7f", "\u2421"},
      {"Jos\x82", "Jos\u00E9"},
      {"\xdb\xb0", "\u2588\u2591"},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleText(c.cp437), c.shown) << c.shown;
}

TEST(MaskedNumber, OnlyTheLastFourDigitsAreShown) {
  struct Case {
    const char* number;
    const char* shown;
  };
  // Blanks between the groups do not count as digits. With fewer than four digits what there is
  // follows the stars, and with none the result is empty rather than bare stars.
  const Case cases[] = {{"4111111111111111", "****1111"}, {"4111 1111 1111 1234", "****1234"},
                        {"123", "****123"},              {"", ""},
                        {"no digits", ""}};
  for (const Case& c : cases) EXPECT_EQ(MaskedNumber(c.number), c.shown) << c.number;
}

TEST(Dollars, CentsAreShownWithTwoPlacesAndAnythingElseAsItIs) {
  struct Case {
    const char* cents;
    const char* shown;
  };
  // "5" is padded to 0.05. A sign, a point or sixteen digits makes the text come back unchanged.
  const Case cases[] = {{"2500", "25.00"}, {"5", "0.05"},     {"0", "0.00"},
                        {"12.50", "12.50"}, {"", ""},         {"-100", "-100"},
                        {"1234567890123456", "1234567890123456"}};
  for (const Case& c : cases) EXPECT_EQ(Dollars(c.cents), c.shown) << c.cents;
}

TEST(DateArgument, EitherOrderOfTheDateIsTakenAndNothingElse) {
  struct Case {
    const char* typed;
    const char* iso;
  };
  // Month and day need both their digits, so "2026-1-25" is refused.
  const Case cases[] = {{"2026-12-25", "2026-12-25"}, {"12-25-2026", "2026-12-25"},
                        {"12/25/2026", ""},           {"2026-1-25", ""},
                        {"20261225", ""},             {"2026-12-2x", ""},
                        {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(DateArgument(c.typed), c.iso) << c.typed;
}

TEST(Csv, FieldsAreQuotedAsRfc4180Asks) {
  Ledger ledger;
  Purchase p;
  p.date = "2026-12-25";
  p.caller = "Smith, \"Bo\"";
  // A spreadsheet would run a cell beginning with "=" as a formula; the apostrophe expected below
  // makes it plain text.
  p.item = "=HYPERLINK(1)";
  p.amount = "100";
  ledger.purchases.push_back(p);
  const std::string csv = SalesCsv(ledger, {});
  EXPECT_NE(csv.find(",\"Smith, \"\"Bo\"\"\",'=HYPERLINK(1),1.00,"), std::string::npos) << csv;
}

// The dates bound the rows and the totals alike; a LOCAL run is no sale.
TEST(SalesReport, TheDatesBoundTheRowsAndTheTotals) {
  Ledger ledger;
  // One row lies a day before the range and one a day after it. Of the two inside, the LOCAL one
  // stays out of the takings, which leaves 2500 cents, $25.00.
  for (const auto& [date, amount, local] :
       {std::tuple{"2026-11-30", "1000", false}, std::tuple{"2026-12-01", "2500", false},
        std::tuple{"2026-12-02", "500", true}, std::tuple{"2027-01-01", "700", false}}) {
    Purchase p;
    p.date = date;
    p.item = "Gold";
    p.amount = amount;
    p.local = local;
    ledger.purchases.push_back(p);
  }
  const std::string report = SalesReport(ledger, {"2026-12-01", "2026-12-31", false, "T"});
  EXPECT_NE(report.find("1 purchases, $25.00; 1 LOCAL test runs"), std::string::npos) << report;
  EXPECT_EQ(report.find("2026-11-30"), std::string::npos) << report;
  EXPECT_EQ(report.find("2027-01-01"), std::string::npos) << report;
  const std::string csv = SalesCsv(ledger, {"2026-12-01", "2026-12-31", false, "T"});
  // The LOCAL row of 2 December is inside the dates and keeps its CSV row, although the total
  // leaves it out.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;  // the heading and two rows
}

}  // namespace
}  // namespace sales
