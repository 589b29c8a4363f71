// The records of a purchase as strings: the SYSOP.CHG line, the ONLINE.LOG
// entry, the receipt, and the expiry rules.
#include "purchase/records.h"

#include <gtest/gtest.h>

#include "purchase/dates.h"
#include "purchase/receipt.h"

namespace purchase {
namespace {

// The expected texts below depend on this moment: its day serial is 35231, and 14:05:09 supplies
// the rest of the invoice number.
const platform::CivilTime kAt{1996, 6, 15, 14, 5, 9, 0};

// The street holds a comma and the first name double quotes, the two characters that could upset a
// quoted, comma-separated line. The check, joint-name and company fields are left unset, and the
// tests expect them to come out empty.
PurchaseRun CardPurchase() {
  PurchaseRun run;
  run.settings.merchantId = "BBS-0042";
  PaymentRecord& p = run.payment;
  p.paymentMethod = "P";
  p.amount = "1995";
  p.itemName = "Gold Membership";
  p.cardNumber = "4111111111111111";
  p.cardExpiry = "0798";
  p.phone = "(217) 555-0100";
  p.street = "12 MAIN ST, APT 4";
  p.city = "SPRINGFIELD";
  p.state = "IL";
  p.zip = "62701";
  p.country = "USA";
  p.firstName = "JOHN \"JACK\"";
  p.lastName = "PUBLIC";
  return run;
}

// The full name differs from the payment's first and last names, so a field filled from the wrong
// source shows up: field 7 comes from here, fields 15 and 16 from the payment.
const RecordContext kContext{"JOHN Q PUBLIC", "Test BBS", "Sam Sysop", kAt};

// Splits a SYSOP.CHG line the way a reader that knows nothing of escapes
// does: at every comma outside a pair of double quotes.
std::vector<std::string> Fields(const std::string& line) {
  // Starts with one empty field because a separator only opens the next one: 24 commas outside
  // quotes give 25 fields, even when the last is empty.
  std::vector<std::string> fields(1);
  bool quoted = false;
  // Drops the closing CR LF, which would otherwise end up in the last field.
  for (char c : line.substr(0, line.size() - 2)) {
    // The quotes themselves are not kept, so an empty value, written as two quotes, reads back as
    // an empty string.
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

TEST(SysopChg, TwentyFiveQuotedFieldsWhateverTheValuesHold) {
  const std::string line = SysopChgLine(CardPurchase(), kContext);
  ASSERT_EQ(line.substr(line.size() - 2), "\r\n");
  const std::string start =
      "\"BBS-0042\",\"P\",\"1995\",\"4111111111111111\",\"(217) 555-0100\",\"0798\",";
  EXPECT_EQ(line.substr(0, start.size()), start);
  const std::vector<std::string> f = Fields(line);
  // Must stop the test on a mismatch, since the checks below index up to 24.
  ASSERT_EQ(f.size(), 25u);
  EXPECT_EQ(f[5], "0798");
  EXPECT_EQ(f[6], "JOHN Q PUBLIC");
  EXPECT_EQ(f[7], "12 MAIN ST, APT 4");  // the comma stays inside its field
  EXPECT_EQ(f[11], "USA");
  EXPECT_EQ(f[12], "06-15-1996");
  EXPECT_EQ(f[14], "JOHN 'JACK'");  // a double quote is written as an apostrophe
  EXPECT_EQ(f[15], "PUBLIC");
  EXPECT_EQ(f[24], "Gold Membership");
  // Indexes count from 0, while the failure message counts fields from 1.
  for (int i : {13, 16, 17, 18, 19, 20, 21, 22, 23}) EXPECT_EQ(f[i], "") << "field " << i + 1;
}

TEST(SysopChg, AQuoteCannotAddOrMoveAField) {
  PurchaseRun run = CardPurchase();
  // Written unchanged, this value would close its own quotes and read as three fields, making 27.
  // With each double quote turned into an apostrophe, the commas stay inside one pair of quotes.
  run.payment.street = "1 A\",\"B\",\"C";
  run.payment.itemName = "\"";
  const std::vector<std::string> f = Fields(SysopChgLine(run, kContext));
  ASSERT_EQ(f.size(), 25u);
  EXPECT_EQ(f[7], "1 A','B','C");
  EXPECT_EQ(f[24], "'");
}

TEST(OnlineLog, TheEntryOfACheckAndOfACard) {
  // The leading space belongs to the number's print form, which is why two spaces follow the colon
  // in the invoice line.
  EXPECT_EQ(InvoiceNumber(kAt), " 35231 14:05:09");
  EXPECT_EQ(InvoiceLine(kAt), "Invoice Number:  35231 14:05:09");
  PurchaseRun run = CardPurchase();
  EXPECT_EQ(OnlineLogEntry(run, kContext),
            "User JOHN Q PUBLIC has done the following:\r\n"
            "Invoice Number:  35231 14:05:09\r\n"
            "Gold Membership on 06-15-96 Cost: $1995\r\n"
            "Using a credit card which expires on: 0798\r\n"
            "\r\n");
  run.payment.paymentMethod = "C";
  run.payment.checkNumber = "1042";
  // The match begins at the previous line's end and runs through the blank line, so the check text
  // must stand on its own line and close the entry.
  EXPECT_NE(OnlineLogEntry(run, kContext).find("\r\nUsing a check.  Check Number: 1042\r\n\r\n"),
            std::string::npos);
  // The run still carries the card number here; switching the method to a check must not let it
  // into the log.
  EXPECT_EQ(OnlineLogEntry(run, kContext).find("4111"), std::string::npos);
  // A method that is neither C nor P adds no payment line.
  run.payment.paymentMethod = "X";
  EXPECT_EQ(OnlineLogEntry(run, kContext).find("Using"), std::string::npos);
}

TEST(Receipt, NineteenLinesWithTheLastFourDigitsOnly) {
  PurchaseRun run = CardPurchase();
  const std::vector<std::string> lines = ReceiptLines(run, kContext);
  // Guards the loop below, which reads a line for each expected entry.
  ASSERT_EQ(lines.size(), 19u);
  const std::string rule(76, '=');
  const std::vector<std::string> expected = {
      rule,
      "BBS:     Test BBS",
      "SYSOP:   Sam Sysop",
      "Date:    Jun 15,1996",
      "Invoice Number:  35231 14:05:09",
      "",
      rule,
      "",
      "NAME: JOHN Q PUBLIC",
      "12 MAIN ST, APT 4",
      "SPRINGFIELD, IL  62701",
      "Telephone Number: (217) 555-0100",
      "",
      "",
      "Check Number: ",
      "Checking Account Number: ",
      "Credit Card Number: ************1111   Credit Card Exp. 0798",
      "",
      " Item Purchased: Gold Membership  Cost: $19.95",
  };
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

// Masking keeps the length: 12 digits become 8 asterisks and the last 4. Amounts are cents as
// text, so a lone "5" is padded to 0.05, an empty one counts as zero and a leading zero is
// dropped.
TEST(Receipt, CheckAccountCutAndAmountsInDollarsAndCents) {
  EXPECT_EQ(LastFourOnly("000123456789"), "********6789");
  EXPECT_EQ(LastFourOnly("1234"), "1234");
  EXPECT_EQ(LastFourOnly(""), "");
  struct Case { const char* cents; const char* dollars; };
  for (const Case& c : {Case{"1995", "19.95"}, Case{"500", "5.00"}, Case{"2500", "25.00"},
                        Case{"5", "0.05"}, Case{"", "0.00"}, Case{"012500", "125.00"}})
    EXPECT_EQ(DollarsText(c.cents), c.dollars) << c.cents;
}

// The expiry rules: (expiry before, text kept, days, moment) -> after.
TEST(ExpiryRules, TheDesignsCases) {
  struct Case {
    const char* name;
    const char* before;  // the expiry text as the door keeps it
    std::int32_t expiryDay;
    float days;
    platform::CivilTime at;
    const char* after;
  };
  const std::int32_t june20 = DaySerial(1996, 6, 20);
  const std::int32_t june10 = DaySerial(1996, 6, 10);
  const std::int32_t june15 = DaySerial(1996, 6, 15);
  const Case cases[] = {
      {"running", "06-20-96", june20, 30, {1996, 6, 15, 9, 0, 0, 0}, "07-20-96"},
      {"lapsed, morning", "06-10-96", june10, 30, {1996, 6, 15, 9, 0, 0, 0}, "07-15-96"},
      {"lapsed, afternoon", "06-10-96", june10, 30, {1996, 6, 15, 15, 0, 0, 0}, "07-16-96"},
      // Noon itself is the afternoon, whether the day's serial is odd or even.
      {"lapsed, noon", "06-10-96", june10, 30, {1996, 6, 15, 12, 0, 0, 0}, "07-16-96"},
      {"lapsed, noon of an even day", "06-10-96", june10, 30, {1996, 6, 16, 12, 0, 0, 0},
       "07-17-96"},
      {"lapsed, a second before noon", "06-10-96", june10, 30, {1996, 6, 16, 11, 59, 59, 0},
       "07-16-96"},
      {"never, 0 days", "00-00-00", june15, 0, {1996, 6, 15, 9, 0, 0, 0}, "00-00-00"},
      {"existing, 0 days", "06-20-96", june20, 0, {1996, 6, 15, 9, 0, 0, 0}, "06-20-96"},
      // An empty line: none bought stays none; days bought count from today.
      {"empty, 0 days", "", june15, 0, {1996, 6, 15, 9, 0, 0, 0}, ""},
      {"empty, 30 days", "", june15, 30, {1996, 6, 15, 9, 0, 0, 0}, "07-15-96"},
      {"never, 30 days", "00-00-00", june15, 30, {1996, 6, 15, 9, 0, 0, 0}, "07-15-96"},
      {"slashes kept", "06/20/96", june20, 30, {1996, 6, 15, 9, 0, 0, 0}, "07/20/96"},
      {"never as a BBS writes it, 0 days", "12/31/99", june15, 0, {1996, 6, 15, 9, 0, 0, 0},
       "12/31/99"},
      // A subscription that never expires is never shortened.
      {"never as a BBS writes it, 30 days", "12/31/99", june15, 30, {1996, 6, 15, 9, 0, 0, 0},
       "12/31/99"},
      {"four-digit year kept", "06-20-1996", june20, 30, {1996, 6, 15, 9, 0, 0, 0},
       "07-20-1996"},
      {"one-digit month, slashes", "6/20/96", june20, 30, {1996, 6, 15, 9, 0, 0, 0},
       "07/20/96"},
      {"into 2000", "12-20-99", DaySerial(1999, 12, 20), 30, {1999, 12, 1, 9, 0, 0, 0}, "01-19-00"},
  };
  for (const Case& c : cases) {
    NewExpiry e = ExpiryAfterPurchase(c.expiryDay, c.before, c.days,
                                      DaySerialWithTime(c.at), false);
    EXPECT_EQ(e.text, c.after) << c.name;
  }
  NewExpiry pcb = ExpiryAfterPurchase(june20, "960620", 30, june15 + 0.4, true);
  EXPECT_EQ(pcb.text, "960720");
  EXPECT_EQ(ExpiryAfterPurchase(june15, "000000", 0, june15 + 0.4, true).text, "000000");
}

TEST(ExpiryRules, TwoPurchasesMoveTheExpiryByBoth) {
  const double now = DaySerialWithTime({1996, 6, 15, 9, 0, 0, 0});
  NewExpiry first = ExpiryAfterPurchase(DaySerial(1996, 6, 20), "06-20-96", 30, now, false);
  // Feeds the first result's day and text back in, as RecordTransaction does through the run and
  // the caller. June 20 plus 30 is July 20, still ahead of now, so the 60 days count from there to
  // September 18.
  NewExpiry second = ExpiryAfterPurchase(first.expiryDay, first.text, 60, now, false);
  EXPECT_EQ(second.text, "09-18-96");
}

}  // namespace
}  // namespace purchase
