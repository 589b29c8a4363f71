// DOOR32.SYS as BBSes on Linux write it: eleven lines, bare LF or CR LF,
// often with the last line end missing or an empty line after the last.
#include "dropfile/door32.h"

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dropfile/number.h"

namespace dropfile {
namespace {

constexpr std::size_t kLines = 11;

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; }

// Blanks at both ends go: spaces, tabs and a CR that a CR CR LF left behind.
std::string_view Stripped(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsWholeNumber(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Line `number` as a whole number that fits an int, or the reason it is not.
std::optional<int> WholeLine(std::string_view text, int number,
                             const char *field, std::string &error) {
  const std::string where =
      "DOOR32.SYS line " + std::to_string(number) + " (" + field + ") ";
  if (!IsWholeNumber(text)) {
    error = where + "is not a number: " + Quoted(text);
    return std::nullopt;
  }
  const std::int64_t value = NumberValue(text);
  if (value < std::numeric_limits<int>::min() ||
      value > std::numeric_limits<int>::max()) {
    error = where + "is out of range: " + Quoted(text);
    return std::nullopt;
  }
  return static_cast<int>(value);
}

Door32Read Failed(std::string error) {
  Door32Read read;
  read.error = std::move(error);
  return read;
}

}  // namespace

Door32Read ReadDoor32Sys(const std::vector<std::string> &lines) {
  if (lines.size() < kLines) {
    return Failed("DOOR32.SYS has " + std::to_string(lines.size()) +
                  " lines; it needs " + std::to_string(kLines));
  }
  auto line = [&lines](int number) { return Stripped(lines[number - 1]); };
  std::string error;
  const std::optional<int> type = WholeLine(line(1), 1, "comm type", error);
  if (!type) return Failed(error);
  if (*type < 0 || *type > 2) {
    return Failed("DOOR32.SYS line 1 (comm type) is " + Quoted(line(1)) +
                  ": it must be 0 (local), 1 (serial) or 2 (telnet)");
  }
  const std::optional<int> handle =
      WholeLine(line(2), 2, "comm or socket handle", error);
  if (!handle) return Failed(error);

  Door32Read read;
  read.ok = true;
  Door32Info &info = read.info;
  info.commType = static_cast<Door32CommType>(*type);  // 1
  info.handle = *handle;                               // 2
  info.baudRate = Number32(line(3));                   // 3
  info.bbsName = std::string(line(4));                 // 4
  info.userRecord = Number32(line(5));                 // 5
  info.realName = std::string(line(6));                // 6
  info.alias = std::string(line(7));                   // 7
  info.securityLevel = Number32(line(8));              // 8
  info.minutesLeft = Number32(line(9));                // 9
  info.emulation = Number32(line(10));                 // 10
  info.node = Number32(line(11));                      // 11
  return read;
}

}  // namespace dropfile
