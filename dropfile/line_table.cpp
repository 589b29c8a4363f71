// The numbered-line view shared by the text readers and writers.
#include "dropfile/line_table.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <type_traits>
#include <variant>

#include "dropfile/number.h"
#include "platform/text_lines.h"

namespace dropfile {

std::vector<std::string> DropFileLines(std::string_view text) {
  return platform::SplitLines(text);
}

std::string DropFileLineEnd(std::string_view text) { return platform::LineEndOf(text); }

std::string LineTable::Text(int n) const { return Trim(Raw(n)); }
// The number rule is given the untrimmed line, so how blanks and non-numeric text count is decided
// there. A line the file lacks is read as empty text.
std::int16_t LineTable::N16(int n) const { return Number16(Raw(n)); }
std::int32_t LineTable::N32(int n) const { return Number32(Raw(n)); }

// A kept number that does not fit its field's width (Synchronet writes
// 4294967295 where it has no limit) is kept as the text it came as, so the
// BBS gets back what it wrote instead of the width's limit.
template <typename Int>
KeptLine KeptNumberOf(const std::string& raw) {
  const std::int64_t value = NumberValue(raw);
  // The test is made in 64 bits before the cast, so the cast cannot lose digits: 40000 stays the
  // text "40000" for N16 but becomes a number for N32.
  if (value < std::numeric_limits<Int>::min() ||
      value > std::numeric_limits<Int>::max())
    return Trim(raw);
  return static_cast<Int>(value);
}

void LineTable::Keep(std::span<const KeptLineSpec> specs,
                     CallerRecord& caller) const {
  for (const KeptLineSpec& spec : specs) {
    // The entry is created even when the file is too short to have the line, and an entry already
    // there is overwritten.
    KeptLine& kept = caller.keptLines[spec.line];
    switch (spec.as) {
      case KeptAs::Text:
        kept = Text(spec.line);
        break;
      case KeptAs::Raw:
        kept = Raw(spec.line);
        break;
      case KeptAs::N16:
        kept = KeptNumberOf<std::int16_t>(Raw(spec.line));
        break;
      case KeptAs::N32:
        kept = KeptNumberOf<std::int32_t>(Raw(spec.line));
        break;
    }
  }
}

void LineTable::KeepBeyondFormat(CallerRecord& caller) const {
  // Blank lines count too, since Has looks at the number of lines and not their content. With 13
  // format lines and 15 in the file, 14 and 15 are kept.
  for (int n = formatLines_ + 1; Has(n); ++n) caller.keptLines[n] = Raw(n);
}

std::string KeptText(const CallerRecord& caller, int line) {
  const auto found = caller.keptLines.find(line);
  if (found == caller.keptLines.end()) return "";
  return std::visit(
      [](const auto& value) -> std::string {
        // The choice is made at compile time because each alternative of the variant has its own
        // type, and text must not reach NumberText.
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>,
                                     std::string>) {
          return value;
        } else {
          return NumberText(value);
        }
      },
      found->second);
}

bool HasLinesBeyond(const CallerRecord& caller, int formatLines) {
  // The keys are ordered, so the last is the highest. A key that is not a line number must not
  // exceed the format's count, or it would be written out as a line.
  return !caller.keptLines.empty() &&
         caller.keptLines.rbegin()->first > formatLines;
}

void AppendLinesBeyond(const CallerRecord& caller, int formatLines,
                       std::vector<std::string>& out) {
  if (!HasLinesBeyond(caller, formatLines)) return;
  const int last = caller.keptLines.rbegin()->first;
  for (int n = formatLines + 1; n <= last; ++n) {
    out.push_back(KeptText(caller, n));
  }
}

std::string Mid(std::string_view text, std::size_t pos, std::size_t count) {
  // The check comes first because substr throws when pos is past the end.
  return pos < text.size() ? std::string(text.substr(pos, count)) : "";
}

std::string Right(std::string_view text, std::size_t count) {
  // The min keeps the unsigned subtraction from wrapping when the text is shorter than count.
  return std::string(text.substr(text.size() - std::min(count, text.size())));
}

void CallBeganNow(DropFileState& door, CallerRecord& caller, const platform::CivilTime& now) {
  caller.logonTime = ClockText(now);
  // Taken from the text just stored, so the minute and the shown time agree.
  door.logonMinute = MinuteOfDay(caller.logonTime);
  caller.timesOn = 1;
  caller.lastCallDate = "01-01-80";
}

std::string ClockText(const platform::CivilTime& now) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", now.hour % 100,
                now.minute % 100);
  return text;
}

std::string ShortDateText(const platform::CivilTime& now) {
  char text[12];
  // The remainders hold each part to two digits, so 2024 gives "24" and the text fits the buffer.
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", now.month % 100,
                now.day % 100, now.year % 100);
  return text;
}

std::string YesNo(bool on) { return on ? "Y" : "N"; }
std::string TrueFalse(bool on) { return on ? "TRUE" : "FALSE"; }

}  // namespace dropfile
