// The charge record and the log entry, written and read back: a table of
// records of every shape, each round trip compared whole.
#include "purchase/records_text.h"

#include <gtest/gtest.h>

namespace {

using purchase::ChargeRecord;
using purchase::LogEntryRecord;

// Fields not named here keep their empty defaults: company, joint names, bank fields, ssn and
// licence. The street holds a comma on purpose, so even the plain card row shows that a comma
// inside quotes doesn't end a field.
ChargeRecord Card() {
  return {.merchantId = "BBS-0042", .paymentMethod = "P", .amount = "2500",
          .cardNumber = "4111111111111111", .phone = "(217) 555-0100", .cardExpiry = "0728",
          .userFullName = "JOHN Q PUBLIC", .street = "12 MAIN ST, APT 4", .city = "SPRINGFIELD",
          .state = "IL", .zip = "62701", .country = "USA", .date = "12-22-2026",
          .firstName = "JOHN", .lastName = "PUBLIC", .accountType = "", .itemName = "Gold"};
}

// Starts from Card() so caller, address, date and item stay equal, then empties the two card
// fields and fills those only a check uses. Between them the two records put a value in each of
// the 25 fields.
ChargeRecord Check() {
  ChargeRecord r = Card();
  r.paymentMethod = "C";
  r.cardNumber.clear();
  r.cardExpiry.clear();
  r.routingNumber = "011000015";
  r.checkNumber = "1234";
  r.accountNumber = "987654321";
  r.accountType = "B";
  r.companyName = "ACME, INC.";
  r.jointFirstName = "JANE";
  r.jointLastName = "PUBLIC";
  r.ssn = "123-45-6789";
  r.driverLicense = "P123-4567";
  return r;
}

TEST(ChargeRecordText, EveryShapeReadsBackWhole) {
  // Stored as 25 pairs of quotes with nothing between them; reading must still count 25 fields,
  // not drop the blank ones.
  ChargeRecord empty;
  ChargeRecord commas = Card();
  commas.street = "1, 2,, 3 \",\" ST";  // a comma, and a quote that is stored as '
  commas.itemName = "Registration, Pro";
  const struct {
    const char* name;
    ChargeRecord record;
    ChargeRecord stored;  // what reading the line gives
  } rows[] = {
      {"a card", Card(), Card()},
      {"a check", Check(), Check()},
      {"every field empty", empty, empty},
      {"commas and a double quote", commas, [&] {
         // Only the quotes change. Written raw, the "," inside this street would look like one
         // field's end and the next one's start, and the line would read as 26 fields instead of
         // 25.
         ChargeRecord r = commas;
         r.street = "1, 2,, 3 ',' ST";
         return r;
       }()},
  };
  for (const auto& row : rows) {
    const std::string line = purchase::FormatChargeRecord(row.record);
    ASSERT_EQ(line.substr(line.size() - 2), "\r\n") << row.name;
    const std::optional<ChargeRecord> read = purchase::ParseChargeRecord(line);
    // An ASSERT, since the next check dereferences the optional, which must hold a record.
    ASSERT_TRUE(read) << row.name << ": " << line;
    EXPECT_TRUE(*read == row.stored) << row.name << ": " << line;
    EXPECT_EQ(purchase::ChargeRecordFields(line).size(), 25u) << row.name;
  }
}

// A round trip alone would still pass if writing and parsing swapped the same two fields. This
// pins each checked value to its place in the file, counted from 0: field 19, the routing number,
// is f[18].
TEST(ChargeRecordText, TheFieldsAreInTheirOrder) {
  const std::string line = purchase::FormatChargeRecord(Check());
  const std::vector<std::string> f = purchase::ChargeRecordFields(line);
  ASSERT_EQ(f.size(), 25u);
  EXPECT_EQ(f[0], "BBS-0042");
  EXPECT_EQ(f[1], "C");
  EXPECT_EQ(f[6], "JOHN Q PUBLIC");
  EXPECT_EQ(f[12], "12-22-2026");
  EXPECT_EQ(f[18], "011000015");
  EXPECT_EQ(f[19], "1234");
  EXPECT_EQ(f[20], "987654321");
  EXPECT_EQ(f[23], "B");
  EXPECT_EQ(f[24], "Gold");
  // Well quoted but with 2 fields instead of 25, so no partly filled record comes back. The sealed
  // line below fails earlier, having no quoted fields.
  EXPECT_FALSE(purchase::ParseChargeRecord("\"a\",\"b\"\r\n"));
  EXPECT_FALSE(purchase::ParseChargeRecord("SEALED abc"));
  EXPECT_TRUE(purchase::ChargeRecordFields("no quotes").empty());
}

TEST(LogEntryText, EveryShapeReadsBackWhole) {
  // The last row's item itself contains " on " and something like a date, so its line reads "A
  // item on sale on 1-1 on 11-24-26 Cost: $99". Only the final " on " may separate item from date.
  // The third row has no method line.
  const LogEntryRecord rows[] = {
      {"JOHN Q PUBLIC", " 46378 14:00:13", "12-22-26", "Gold", "2500", "P", "0728"},
      {"ANN", " 46350 10:00:00", "11-24-26", "Silver", "1000", "C", "1234"},
      {"BOB", " 46350 10:00:01", "11-24-26", "Bronze", "5", "", ""},
      {"O'NEIL \"BIG\"", " 46350 10:00:02", "11-24-26", "A item on sale on 1-1", "99", "P", "1229"},
  };
  std::string log;
  // A foreign line and an extra empty line follow each entry, so the parser must pass over them
  // without losing the next entry or adding one.
  for (const LogEntryRecord& row : rows) log += purchase::FormatLogEntry(row) + "A note\r\n\r\n";
  const std::vector<LogEntryRecord> read = purchase::ParseLogEntries(log);
  // Stops here on a different count, since the loop below indexes both lists by the same i.
  ASSERT_EQ(read.size(), std::size(rows));
  for (std::size_t i = 0; i < read.size(); ++i)
    EXPECT_TRUE(read[i] == rows[i]) << purchase::FormatLogEntry(read[i]);
  // The two spaces after "Invoice Number:" are right: the label ends with one and the invoice
  // value begins with another.
  EXPECT_EQ(purchase::FormatLogEntry(rows[0]),
            "User JOHN Q PUBLIC has done the following:\r\n"
            "Invoice Number:  46378 14:00:13\r\n"
            "Gold on 12-22-26 Cost: $2500\r\n"
            "Using a credit card which expires on: 0728\r\n\r\n");
}

// The log keeps the caller's double quote while the record holds an apostrophe, and the log's
// 12-22-26 has to match the record's 12-22-2026. Each later copy changes a single field, so that
// field alone must break the match.
TEST(LogEntryText, AnEntryAndItsRecordAreOnePurchase) {
  ChargeRecord r = Card();
  r.userFullName = "O'NEIL";
  const LogEntryRecord e{"O\"NEIL", " 46378 14:00:13", "12-22-26", "Gold", "2500", "P", "0728"};
  EXPECT_TRUE(purchase::SamePurchase(e, r));
  LogEntryRecord otherDay = e;
  otherDay.date = "12-23-26";
  EXPECT_FALSE(purchase::SamePurchase(otherDay, r));
  LogEntryRecord check = e;
  check.method = "C";
  EXPECT_FALSE(purchase::SamePurchase(check, r));
}

}  // namespace
