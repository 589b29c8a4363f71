// The lines of a text drop file by their 1-based numbers, seen from both
// sides. The readers see trimmed texts, numbers by the number rule and the
// lines a short file lacks as empty; the writers see the kept lines as text
// and put the lines a BBS wrote beyond the format's count back in place.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dropfile/caller_record.h"
#include "dropfile/drop_file_state.h"
#include "platform/clock.h"

namespace dropfile {

// How a pass-through line is kept: trimmed text, text exactly as read, or a
// number in its field's width (one beyond the width stays the trimmed text).
enum class KeptAs { Text, Raw, N16, N32 };

// A line kept for the writer: its number, and how it is kept.
struct KeptLineSpec {
  int line;
  KeptAs as;
};

// The lines of a drop file's text, by the rule of every text file the door
// reads (platform::SplitLines): LF, CR LF, CR CR LF and a lone CR all end a
// line, and a Ctrl-Z ends the text.
std::vector<std::string> DropFileLines(std::string_view text);

// The line end to write the file back with (platform::LineEndOf): CR LF when
// the text has one, else LF when it has one, else CR; CR LF for none.
std::string DropFileLineEnd(std::string_view text);

// The lines of a text drop file by number, as a reader sees them; `formatLines`
// is the format's own count of lines.
class LineTable {
 public:
  LineTable(const std::vector<std::string>& lines, int formatLines)
      : raw_(lines), formatLines_(formatLines) {}

  // True when the file has line `n`.
  bool Has(int n) const { return n >= 1 && n <= static_cast<int>(raw_.size()); }
  std::string Raw(int n) const { return Has(n) ? raw_[n - 1] : ""; }
  std::string Text(int n) const;
  std::int16_t N16(int n) const;
  std::int32_t N32(int n) const;
  // Only a capital "Y" turns a flag on.
  bool Flag(int n) const { return Text(n) == "Y"; }

  // Keeps the lines that `specs` names in the caller's keptLines, each in the
  // form its entry gives, so that the writer puts them back.
  void Keep(std::span<const KeptLineSpec> specs, CallerRecord& caller) const;
  // Lines past the format's count go back exactly as they came, untrimmed:
  // newer BBS programs put their own values there.
  void KeepBeyondFormat(CallerRecord& caller) const;

 private:
  const std::vector<std::string>& raw_;
  int formatLines_;
};

// Kept line `line` as the writers put it: text as stored, a number in its
// canonical form, a line that was never kept as empty.
std::string KeptText(const CallerRecord& caller, int line);

// Whether the reader kept lines past the format's count.
bool HasLinesBeyond(const CallerRecord& caller, int formatLines);

// Puts the kept lines past the format's count after `out`, each in its
// place (a gap stays empty).
void AppendLinesBeyond(const CallerRecord& caller, int formatLines,
                       std::vector<std::string>& out);

// Up to `count` characters of `text` from 0-based `pos`, as many as exist.
std::string Mid(std::string_view text, std::size_t pos, std::size_t count);
// The last `count` characters, or the whole text when it is shorter.
std::string Right(std::string_view text, std::size_t count);

// "hh:mm", the first five characters of the time now; "MM-DD-YY", the date.
std::string ClockText(const platform::CivilTime& now);
std::string ShortDateText(const platform::CivilTime& now);

// For a drop file that says nothing of the call's history: the call began
// at the door's start (`now`), it is the caller's first, and his last call
// is the date BBSes write for none, "01-01-80".
void CallBeganNow(DropFileState& door, CallerRecord& caller, const platform::CivilTime& now);

// CALLINFO.BBS line 2 holds the connect speed as a code; a code not in the
// table stands for itself both ways.
struct SpeedCode {
  std::string_view code;
  std::string_view speed;
};
inline constexpr SpeedCode kCallInfoSpeedCodes[] = {
    {"0", "2400"}, {"1", "300"},   {"2", "1200"},
    {"3", "9600"}, {"4", "19200"}, {"5", "LOCAL"},
};

// A flag as the drop files write it: "Y" or "N", "TRUE" or "FALSE".
std::string YesNo(bool on);
std::string TrueFalse(bool on);

}  // namespace dropfile
