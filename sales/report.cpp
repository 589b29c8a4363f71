// The sales view's text and its CSV.
#include "sales/report.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/cp437.h"

namespace sales {
namespace {

// Dates are YYYY-MM-DD text, so text order is date order. Both ends are included and an empty
// bound is open. A purchase with no date falls outside as soon as since is given.
bool InRange(const Purchase& p, const ViewOptions& o) {
  if (!o.since.empty() && p.date < o.since) return false;
  if (!o.until.empty() && p.date > o.until) return false;
  return true;
}

std::size_t CodePoints(std::string_view utf8) {
  std::size_t n = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), one for each character.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Visible text cut or padded to `width` columns.
std::string Column(std::string_view cp437, std::size_t width, bool right = false) {
  // Converted first, so that the width counts the characters printed and not the CP437 bytes.
  std::string text = VisibleText(cp437);
  if (CodePoints(text) > width) {
    std::string cut;
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
      // Stops only where a character starts, so none is cut in half, and leaves one column for the
      // ellipsis: "ABCDEFG" in 5 columns becomes "ABCD" and the ellipsis.
      if (starts && ++n > width - 1) break;
      cut += text[i];
    }
    return cut + "\u2026";
  }
  // The cut above has returned for longer texts, so this subtraction cannot go below zero.
  const std::string pad(width - CodePoints(text), ' ');
  return right ? pad + text : text + pad;
}

std::optional<std::int64_t> Cents(std::string_view text) {
  // Fifteen digits stay far inside 64 bits, so the loop needs no overflow test. Signs, blanks and
  // points are refused too, as only digits pass.
  if (text.empty() || text.size() > 15) return std::nullopt;
  std::int64_t cents = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    cents = cents * 10 + (c - '0');
  }
  return cents;
}

std::string DollarsOf(std::int64_t cents) {
  char text[32];
  // The cents are padded to two digits: 1505 gives "15.05" and 5 gives "0.05".
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                static_cast<long long>(cents % 100));
  return text;
}

std::string MethodName(std::string_view method) {
  if (method == "P") return "card";
  if (method == "C") return "check";
  return std::string(method);
}

std::string NumberShown(std::string_view number) {
  // The ledger's "(sealed)" and "(taken)" hold no digits, and masking would turn them into an
  // empty text.
  if (!number.empty() && number.front() == '(') return std::string(number);
  return MaskedNumber(number);
}

// A bar of `eighths` eighths of a character cell, in block characters.
std::string Bar(int eighths) {
  static const char* const kPartial[] = {"", "\u258F", "\u258E", "\u258D", "\u258C",
                                         "\u258B", "\u258A", "\u2589"};
  std::string bar;
  for (int i = 0; i < eighths / 8; ++i) bar += "\u2588";
  return bar + kPartial[eighths % 8];
}

struct Total {
  int count = 0;
  std::int64_t cents = 0;
};

struct Totals {
  std::map<std::string, Total> byItem, byMonth;
  int purchases = 0, local = 0, flagged = 0;
  std::int64_t cents = 0;
};

Totals TotalsOf(const Ledger& ledger, const ViewOptions& o) {
  Totals t;
  for (const Purchase& p : ledger.purchases) {
    if (!InRange(p, o)) continue;
    // Counted before local runs are left, because their rows show their flags as well. The counts
    // and sums below are for real purchases only.
    if (!p.flags.empty()) ++t.flagged;
    if (p.local) {
      ++t.local;
      continue;
    }
    // An amount that is not plain digits still counts as a purchase, but adds nothing to the sums.
    const std::int64_t cents = Cents(p.amount).value_or(0);
    ++t.purchases;
    t.cents += cents;
    Total& item = t.byItem[p.item];
    ++item.count;
    item.cents += cents;
    Total& month = t.byMonth[p.date.substr(0, 7)];
    ++month.count;
    month.cents += cents;
  }
  return t;
}

void AppendRows(std::string& out, const Ledger& ledger, const ViewOptions& o) {
  out += "  Date       Time     Invoice Caller               Item                    Amount "
         "Paid  Number    Packet\n";
  for (const Purchase& p : ledger.purchases) {
    if (!InRange(p, o)) continue;
    // Keeps the part before the blank, as the time has its own column: "46381 14:05:09" shows as
    // "46381". Without a blank, find gives npos and the whole invoice stays.
    std::string invoice = p.invoice.substr(0, p.invoice.find(' '));
    out += p.local ? "L " : "  ";
    out += Column(p.date, 10) + " " + Column(p.time, 8) + " " + Column(invoice, 7) + " " +
           Column(p.caller, 20) + " " + Column(p.item, 20) + " " +
           Column(Dollars(p.amount), 9, true) + " " + Column(MethodName(p.method), 5) + " " +
           Column(NumberShown(p.number), 9) + " " + VisibleText(p.packet) + "\n";
    for (const std::string& flag : p.flags) out += "     ! " + VisibleText(flag) + "\n";
  }
}

void AppendTotals(std::string& out, const Totals& t, const ViewOptions& o) {
  out += "\nTotals by item\n";
  for (const auto& [item, total] : t.byItem)
    out += "  " + Column(item, 30) + " " + Column(std::to_string(total.count), 6, true) + " " +
           Column(DollarsOf(total.cents), 12, true) + "\n";
  out += "\nTotals by month\n";
  std::int64_t most = 0;
  for (const auto& entry : t.byMonth) most = std::max(most, entry.second.cents);
  for (const auto& [month, total] : t.byMonth) {
    out += "  " + Column(month, 7) + " " + Column(std::to_string(total.count), 6, true) + " " +
           Column(DollarsOf(total.cents), 12, true);
    // The largest month gets 40 cells, which is 320 eighths, and the others their share: half the
    // sales give 20 cells. Multiplying before dividing keeps the fraction, and most > 0 keeps a
    // view without sales from dividing by zero.
    if (o.bars && most > 0) out += "  " + Bar(static_cast<int>(total.cents * 40 * 8 / most));
    out += "\n";
  }
  out += "\n" + std::to_string(t.purchases) + " purchases, $" + DollarsOf(t.cents);
  if (t.local > 0) out += "; " + std::to_string(t.local) + " LOCAL test runs (marked L) left out";
  out += "\n";
}

void AppendProblems(std::string& out, const Ledger& ledger, const Totals& t) {
  if (ledger.sealedUnopened > 0)
    out += std::to_string(ledger.sealedUnopened) +
           " charge records in SYSOP.CHG are sealed: give --key SECRET to open them\n";
  // The flagged count covers the chosen dates only, while the ledger's problems belong to no
  // purchase and are listed whatever the dates.
  if (ledger.problems.empty() && t.flagged == 0) return;
  out += "\nTo look at:\n";
  if (t.flagged > 0) out += "  " + std::to_string(t.flagged) + " purchases flagged with ! above\n";
  for (const std::string& problem : ledger.problems) out += "  " + VisibleText(problem) + "\n";
}

// RFC 4180: a field with a comma, a quote or a line end is quoted, its
// quotes doubled. A field a spreadsheet would take for a formula gets a
// leading apostrophe, as a caller chooses his own name.
std::string CsvField(std::string_view cp437) {
  std::string text = VisibleText(cp437);
  // Done before the quoting, so the apostrophe ends up inside the quotes: =1,2 becomes "'=1,2".
  if (!text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos)
    text.insert(0, "'");
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string VisibleText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (unsigned char c : cp437) {
    if (c < 0x20) {
      out += "\xE2\x90";
      // The third byte of the UTF-8 form carries the code: a CR, 0x0D, gives E2 90 8D, which is
      // U+240D.
      out += static_cast<char>(0x80 + c);  // U+2400 + c: the control's picture
    } else if (c == 0x7F) {
      out += "\u2421";
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += platform::Cp437ToUtf8(c);
    }
  }
  return out;
}

// Keeps the digits alone, then shows the last four: "55-1234567" gives "****4567". A text without
// digits gives an empty result, not bare stars.
std::string MaskedNumber(std::string_view number) {
  std::string digits;
  for (char c : number)
    if (c >= '0' && c <= '9') digits += c;
  if (digits.empty()) return "";
  return "****" + digits.substr(digits.size() > 4 ? digits.size() - 4 : 0);
}

std::string Dollars(std::string_view cents) {
  const auto value = Cents(cents);
  // Text that is not cents is shown unchanged, so an odd amount stays visible in its row.
  return value ? DollarsOf(*value) : std::string(cents);
}

std::string DateArgument(std::string_view text) {
  // Does not check the length itself; the size test below must come before its first call.
  auto digits = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
      if (text[i] < '0' || text[i] > '9') return false;
    return true;
  };
  if (text.size() != 10) return {};
  if (text[4] == '-' && text[7] == '-' && digits(0, 4) && digits(5, 2) && digits(8, 2))
    return std::string(text);
  // The second accepted shape, turned around so that InRange can compare it as text: "12-24-2026"
  // becomes "2026-12-24". An empty result means neither shape fits.
  if (text[2] == '-' && text[5] == '-' && digits(0, 2) && digits(3, 2) && digits(6, 4))
    return std::string(text.substr(6, 4)) + "-" + std::string(text.substr(0, 2)) + "-" +
           std::string(text.substr(3, 2));
  return {};
}

std::string SalesReport(const Ledger& ledger, const ViewOptions& options) {
  std::string out;
  // The title is split before VisibleText sees it, as that would turn each LF into a visible
  // picture instead of a new line.
  for (std::string_view rest = options.title; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    out += VisibleText(rest.substr(0, end)) + "\n";
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  out += "\n";
  AppendRows(out, ledger, options);
  const Totals totals = TotalsOf(ledger, options);
  AppendTotals(out, totals, options);
  AppendProblems(out, ledger, totals);
  return out;
}

// Takes the same date range and number masking as the report, but keeps amounts and names at full
// length. Local runs are not set apart, only marked in their own column, so whoever sums the file
// must leave them out.
std::string SalesCsv(const Ledger& ledger, const ViewOptions& options) {
  std::string out = "Date,Time,Invoice,Caller,Item,Amount,Method,Number,Packet,Local,Flags\r\n";
  for (const Purchase& p : ledger.purchases) {
    if (!InRange(p, options)) continue;
    std::string flags;
    for (const std::string& flag : p.flags) flags += (flags.empty() ? "" : "; ") + flag;
    const std::string fields[] = {p.date, p.time, p.invoice, p.caller, p.item,
                                  Dollars(p.amount), MethodName(p.method), NumberShown(p.number),
                                  p.packet, p.local ? "yes" : "no", flags};
    std::string row;
    for (const std::string& field : fields) row += (row.empty() ? "" : ",") + CsvField(field);
    out += row + "\r\n";
  }
  return out;
}

}  // namespace sales
