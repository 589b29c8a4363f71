// The charge record and the log entry, both ways.
#include "purchase/records_text.h"

#include "platform/text_lines.h"

namespace purchase {
namespace {

using Field = std::string ChargeRecord::*;

// The fields in the record's order: the one place that order is said.
constexpr Field kFields[kChargeFieldCount] = {
    &ChargeRecord::merchantId,     &ChargeRecord::paymentMethod, &ChargeRecord::amount,
    &ChargeRecord::cardNumber,     &ChargeRecord::phone,         &ChargeRecord::cardExpiry,
    &ChargeRecord::userFullName,   &ChargeRecord::street,        &ChargeRecord::city,
    &ChargeRecord::state,          &ChargeRecord::zip,           &ChargeRecord::country,
    &ChargeRecord::date,           &ChargeRecord::companyName,   &ChargeRecord::firstName,
    &ChargeRecord::lastName,       &ChargeRecord::jointFirstName, &ChargeRecord::jointLastName,
    &ChargeRecord::routingNumber,  &ChargeRecord::checkNumber,   &ChargeRecord::accountNumber,
    &ChargeRecord::ssn,            &ChargeRecord::driverLicense, &ChargeRecord::accountType,
    &ChargeRecord::itemName};

constexpr std::string_view kUser = "User ";
constexpr std::string_view kDone = " has done the following:";
constexpr std::string_view kOn = " on ";
constexpr std::string_view kCost = " Cost: $";
constexpr std::string_view kCheck = "Using a check.  Check Number: ";
constexpr std::string_view kCard = "Using a credit card which expires on: ";

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The item line; an item's name may itself hold " on ", so both marks are
// looked for from the end.
bool ParseItemLine(std::string_view line, LogEntryRecord& entry) {
  const std::size_t cost = line.rfind(kCost);
  if (cost == std::string_view::npos) return false;
  const std::size_t on = line.substr(0, cost).rfind(kOn);
  if (on == std::string_view::npos) return false;
  entry.item = std::string(line.substr(0, on));
  entry.date = std::string(line.substr(on + kOn.size(), cost - on - kOn.size()));
  entry.amount = std::string(line.substr(cost + kCost.size()));
  return true;
}

bool ParseMethodLine(std::string_view line, LogEntryRecord& entry) {
  if (StartsWith(line, kCheck)) {
    entry.method = "C";
    entry.methodValue = std::string(line.substr(kCheck.size()));
  } else if (StartsWith(line, kCard)) {
    entry.method = "P";
    entry.methodValue = std::string(line.substr(kCard.size()));
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string AsCharged(std::string_view value) {
  std::string stored(value);
  for (char& c : stored)
    if (c == '"') c = '\'';
  return stored;
}

std::string FormatChargeRecord(const ChargeRecord& record) {
  std::string line;
  for (Field field : kFields) {
    if (!line.empty()) line += ',';
    line += '"' + AsCharged(record.*field) + '"';
  }
  return line + "\r\n";
}

std::vector<std::string> ChargeRecordFields(std::string_view line) {
  line = WithoutLineEnd(line);
  if (line.size() < 2 || line.front() != '"' || line.back() != '"') return {};
  // A double quote inside a value is stored as an apostrophe, so the only
  // quotes are the fields' own.
  std::vector<std::string> fields;
  std::string_view rest = line.substr(1, line.size() - 2);
  for (;;) {
    const std::size_t split = rest.find("\",\"");
    fields.emplace_back(rest.substr(0, split));
    if (split == std::string_view::npos) break;
    rest.remove_prefix(split + 3);
  }
  return fields;
}

ChargeRecord ChargeRecordOf(const std::vector<std::string>& fields) {
  ChargeRecord record;
  for (std::size_t i = 0; i < kChargeFieldCount && i < fields.size(); ++i)
    record.*kFields[i] = fields[i];
  return record;
}

std::optional<ChargeRecord> ParseChargeRecord(std::string_view line) {
  const std::vector<std::string> fields = ChargeRecordFields(line);
  if (fields.size() != kChargeFieldCount) return std::nullopt;
  return ChargeRecordOf(fields);
}

std::string FormatLogEntry(const LogEntryRecord& e) {
  std::string entry = std::string(kUser) + e.caller + std::string(kDone) + "\r\n";
  entry += std::string(kInvoiceLabel) + e.invoice + "\r\n";
  entry += e.item + std::string(kOn) + e.date + std::string(kCost) + e.amount + "\r\n";
  if (e.method == "C") entry += std::string(kCheck) + e.methodValue + "\r\n";
  else if (e.method == "P") entry += std::string(kCard) + e.methodValue + "\r\n";
  return entry + "\r\n";
}

std::vector<LogEntryRecord> ParseLogEntries(std::string_view text) {
  std::vector<LogEntryRecord> entries;
  const std::vector<std::string> lines = platform::SplitLines(text);
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    const std::string_view head = lines[i];
    if (!StartsWith(head, kUser) || !EndsWith(head, kDone)) continue;
    if (!StartsWith(lines[i + 1], kInvoiceLabel)) continue;
    LogEntryRecord e;
    e.caller = std::string(head.substr(kUser.size(), head.size() - kUser.size() - kDone.size()));
    e.invoice = lines[i + 1].substr(kInvoiceLabel.size());
    if (!ParseItemLine(lines[i + 2], e)) continue;
    const bool method = i + 3 < lines.size() && ParseMethodLine(lines[i + 3], e);
    entries.push_back(std::move(e));
    i += method ? 3 : 2;
  }
  return entries;
}

bool SamePurchase(const LogEntryRecord& e, const ChargeRecord& r) {
  const bool sameDay = e.date.size() == 8 && r.date.size() == 10 &&
                       e.date.substr(0, 6) == r.date.substr(0, 6) &&
                       e.date.substr(6) == r.date.substr(8);
  return AsCharged(e.caller) == r.userFullName && AsCharged(e.item) == r.itemName &&
         e.amount == r.amount && e.method == r.paymentMethod && sameDay;
}

}  // namespace purchase
