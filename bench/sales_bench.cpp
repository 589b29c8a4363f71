// What the back office costs: sealing one charge record as the door writes
// it (libsodium's sealed box, base64, the marker), and the sales view of a
// door directory with 100 000 purchases (SYSOP.CHG and ONLINE.LOG read,
// joined, totalled and written out as text).
//
//   sales-bench [records]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>

#include "purchase/seal.h"
#include "sales/sales.h"

namespace {

namespace fs = std::filesystem;

// CPU time of this process so far, so only the difference between two readings means anything;
// time spent asleep or waiting on the disk does not count.
double CpuMs() {
  return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Four weeks of sales in time order, as the door writes them.
int total = 100000;

// The extra 1 keeps the last purchase inside day 28 and the divisor above zero: 100000 records
// give 3572 a day, and n = 99999 falls on day 1 + 27 = 28.
int PerDay() { return total / 28 + 1; }
int DayOf(int n) { return 1 + n / PerDay(); }

// The price and the item both follow n % 7, as in LogEntry, so the two files tell the same story
// about purchase n: n = 1 costs 1000 and buys Item 1 in each.
std::string Record(int n) {
  const std::string day = std::to_string(DayOf(n));
  const std::string date = "12-" + std::string(day.size() < 2 ? "0" : "") + day + "-2026";
  return "\"BBS-0042\",\"P\",\"" + std::to_string(500 + n % 7 * 500) +
         "\",\"4111111111111111\",\"(217) 555-0100\",\"1229\",\"CALLER " + std::to_string(n) +
         "\",\"12 MAIN ST, APT 4\",\"SPRINGFIELD\",\"IL\",\"62701\",\"USA\",\"" + date +
         "\",\"\",\"JOHN\",\"PUBLIC\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"Item " +
         std::to_string(n % 7) + "\"";
}

std::string LogEntry(int n) {
  const int day = DayOf(n);
  char invoice[32];
  // The day's purchases in time order, spread over its seconds.
  const int second = static_cast<int>(86399LL * (n % PerDay()) / PerDay());
  // With 3572 a day, n = 1 comes at second 24, 00:00:24, and the day's last at 86374, 23:59:34.
  // The product is taken in 64 bits because larger record counts would overflow an int. The
  // leading number moves in step with the date below.
  std::snprintf(invoice, sizeof invoice, "%d %02d:%02d:%02d", 46356 + day, second / 3600,
                second / 60 % 60, second % 60);
  char date[32];
  std::snprintf(date, sizeof date, "12-%02d-26", day);
  return "User CALLER " + std::to_string(n) + " has done the following:\r\nInvoice Number:  " +
         invoice + "\r\nItem " + std::to_string(n % 7) + " on " + date + " Cost: $" +
         std::to_string(500 + n % 7 * 500) +
         "\r\nUsing a credit card which expires on: 1229\r\n\r\n";
}

void SealBench() {
  const purchase::KeyPair keys = purchase::NewKeyPair();
  const std::string record = Record(1);
  constexpr int kRounds = 20000;
  // Adding up the sizes puts each sealed result to use and gives the mean length for the report.
  std::size_t bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) bytes += purchase::SealRecord(record, keys.publicKey).size();
  const double us = std::chrono::duration<double, std::micro>(
                        std::chrono::steady_clock::now() - start).count() / kRounds;
  std::printf("seal one charge record (%zu bytes sealed as %zu): %.1f us\n", record.size(),
              bytes / kRounds, us);
}

void ViewBench(int records) {
  const fs::path home = fs::temp_directory_path() / ("sales-bench-" + std::to_string(::getpid()));
  fs::create_directories(home);
  {
    // Binary mode keeps the CR LF pairs as written. The inner block closes both streams, and so
    // flushes them, before RunSales reads the files.
    std::ofstream charges(home / "SYSOP.CHG", std::ios::binary);
    std::ofstream log(home / "ONLINE.LOG", std::ios::binary);
    for (int n = 0; n < records; ++n) {
      charges << Record(n) << "\r\n";
      log << LogEntry(n);
    }
  }
  // The report is collected in memory, so the speed of a terminal stays out of the timing.
  std::ostringstream out, err;
  const double cpu = CpuMs();
  const auto start = std::chrono::steady_clock::now();
  const int code = sales::RunSales({"--dir", home.string()}, out, err, false);
  const double ms = std::chrono::duration<double, std::milli>(
                        std::chrono::steady_clock::now() - start).count();
  std::printf("sales view of %d purchases: %.0f ms (%.0f ms CPU), %zu bytes of report, exit %d\n",
              records, ms, CpuMs() - cpu, out.str().size(), code);
  fs::remove_all(home);
}

}  // namespace

int main(int argc, char** argv) {
  // Set before any record is made, since PerDay derives the dates from it. ViewBench must get the
  // same count, or the days could run past 28. Text that is not a number counts as 1.
  if (argc > 1) total = std::max(1, std::atoi(argv[1]));
  SealBench();
  ViewBench(total);
  return 0;
}
