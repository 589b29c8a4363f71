// The two records a purchase leaves for the sysop, said once: the SYSOP.CHG
// charge record (25 quoted fields) and the ONLINE.LOG entry, each with its
// fields by name and a format/parse pair. The door writes them, the journal
// and the sales tool read them, all through this unit. Pure text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace purchase {

// One SYSOP.CHG record, in the order of its fields.
struct ChargeRecord {
  std::string merchantId{};     // 1
  std::string paymentMethod{};  // 2: "C" check, "P" credit card
  std::string amount{};         // 3: cents digits
  std::string cardNumber{};     // 4
  std::string phone{};          // 5
  std::string cardExpiry{};     // 6: MMYY
  std::string userFullName{};   // 7
  std::string street{};         // 8
  std::string city{};           // 9
  std::string state{};          // 10
  std::string zip{};            // 11
  std::string country{};        // 12
  std::string date{};           // 13: "MM-DD-YYYY"
  std::string companyName{};    // 14
  std::string firstName{};      // 15
  std::string lastName{};       // 16
  std::string jointFirstName{};  // 17
  std::string jointLastName{};   // 18
  std::string routingNumber{};  // 19
  std::string checkNumber{};    // 20
  std::string accountNumber{};  // 21
  std::string ssn{};            // 22
  std::string driverLicense{};  // 23
  std::string accountType{};    // 24: "P" personal, "B" business
  std::string itemName{};       // 25

  bool operator==(const ChargeRecord&) const = default;
};

inline constexpr std::size_t kChargeFieldCount = 25;

// A value as the charge record stores it: a double quote, which no reader
// of the file could tell from a field's end, as an apostrophe.
std::string AsCharged(std::string_view value);

// The record's line: 25 fields, each in double quotes (values AsCharged),
// separated by commas, ended by CR LF.
std::string FormatChargeRecord(const ChargeRecord& record);

// The quoted fields of a line (its line end left off), as many as it has;
// none when the line is not of quoted fields at all.
std::vector<std::string> ChargeRecordFields(std::string_view line);

// The record a line holds; nothing unless it has exactly 25 quoted fields.
std::optional<ChargeRecord> ParseChargeRecord(std::string_view line);
ChargeRecord ChargeRecordOf(const std::vector<std::string>& fields);  // 25 of them

// One ONLINE.LOG entry: "User <caller> has done the following:", the
// invoice line, "<item> on <MM-DD-YY> Cost: $<amount>", the method's line
// ("C": the check number, "P": the card's expiry, otherwise none), and an
// empty line; each ended by CR LF.
struct LogEntryRecord {
  std::string caller;
  std::string invoice;      // as after "Invoice Number: " (" 46381 14:05:09")
  std::string date;         // "MM-DD-YY"
  std::string item;
  std::string amount;       // cents digits
  std::string method;       // "C", "P" or another (no line)
  std::string methodValue;  // the check number or the card's expiry

  bool operator==(const LogEntryRecord&) const = default;
};

inline constexpr std::string_view kInvoiceLabel = "Invoice Number: ";

std::string FormatLogEntry(const LogEntryRecord& entry);

// The entries of a log's text; lines of other shapes (the notes the door
// adds) are passed over. An entry without a method line has method "".
std::vector<LogEntryRecord> ParseLogEntries(std::string_view text);

// Whether a log entry and a charge record are of one purchase: the caller
// and item as the record stores them, the amount, the method, and the date
// (the log's two-digit year against the record's four).
bool SamePurchase(const LogEntryRecord& entry, const ChargeRecord& record);

}  // namespace purchase
