// The dates a purchase writes, as a test expects them: calendar dates, day
// serial numbers, the moment of a purchase as the door itself recorded it
// (its invoice number in ONLINE.LOG), and the expiry an item moves to. An
// expectation taken from that moment, not from the test's own clock, holds
// across noon and midnight and under any date.
#pragma once

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace purchase_dates {

// A calendar date.
struct Date {
  int year, month, day;
};

inline bool operator<=(Date a, Date b) {
  return std::tie(a.year, a.month, a.day) <= std::tie(b.year, b.month, b.day);
}

// Days from 30 December 1899.
inline int DaySerial(Date d) {
  using namespace std::chrono;
  sys_days day{year{d.year} / d.month / d.day};
  return (day - sys_days{1899y / 12 / 30}).count();
}

inline Date DateOfSerial(int serial) {
  using namespace std::chrono;
  year_month_day ymd{sys_days{1899y / 12 / 30} + days{serial}};
  return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
}

// The local date of a moment of the wall clock.
inline Date LocalDate(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

inline std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
inline std::string ShortDate(Date d) { return Two(d.month) + "-" + Two(d.day) + "-" + Two(d.year % 100); }
inline std::string LongDate(Date d) { return Two(d.month) + "-" + Two(d.day) + "-" + std::to_string(d.year); }

// "MM-DD-YY" as DOOR.SYS holds it; years 00-79 are the 2000s.
inline Date DateOfShortText(const std::string& text) {
  const int yy = std::stoi(text.substr(6, 2));
  return {yy < 80 ? 2000 + yy : 1900 + yy, std::stoi(text.substr(0, 2)), std::stoi(text.substr(3, 2))};
}

// The moment of a purchase as the door recorded it: the invoice number of
// its ONLINE.LOG entry, "Invoice Number:  <day serial> hh:mm:ss". Every
// date the door wrote for the purchase is that moment's.
struct Moment {
  int serial = 0;
  int secondOfDay = 0;
  Date date() const { return DateOfSerial(serial); }
};

inline std::optional<Moment> MomentOfInvoice(const std::string& line) {
  const std::string label = "Invoice Number:  ";
  if (line.rfind(label, 0) != 0) return std::nullopt;
  int serial = 0, hh = 0, mm = 0, ss = 0;
  if (std::sscanf(line.c_str() + label.size(), "%d %2d:%2d:%2d", &serial, &hh, &mm, &ss) != 4)
    return std::nullopt;
  return Moment{serial, hh * 3600 + mm * 60 + ss};
}

// The new expiry of an item of `days` days bought at `at`: a running
// subscription moves on from its expiry; a lapsed one (or one that ends
// earlier that day) restarts from the day of the purchase before noon and
// from the next day from noon on.
inline Date ExpiryAfter(Date expiry, int days, const Moment& at) {
  const int oldDay = DaySerial(expiry);
  const bool lapsed = oldDay * 86400.0 < at.serial * 86400.0 + at.secondOfDay;
  const int from = lapsed ? at.serial + (at.secondOfDay >= 12 * 3600 ? 1 : 0) : oldDay;
  return DateOfSerial(from + days);
}

// The DOS date stamp bytes: time word 0, then the date word, little-endian.
inline std::string DosStamp(Date d) {
  unsigned date = unsigned(d.year - 1980) * 512 + unsigned(d.month) * 32 + unsigned(d.day);
  return std::string{'\0', '\0', char(date & 0xFF), char(date >> 8)};
}

// The moment of the purchase whose ONLINE.LOG entry is the first in `log`
// (the whole file's text).
inline std::optional<Moment> FirstInvoiceMoment(const std::string& log) {
  std::size_t start = 0;
  for (std::size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = log.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (const std::optional<Moment> moment = MomentOfInvoice(line)) return moment;
  }
  return std::nullopt;
}

}  // namespace purchase_dates
