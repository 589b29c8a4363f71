// Helpers for the reader tests: a reader run on a sample, the sample with
// one line changed, and a table of fields with their expected texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dropfile/getsys.h"
#include "dropfile/testdata/fixture_lines.h"

namespace dropfile::testdata::reader_cases {

// 10:20:05 on 16 March 2024.
inline const platform::CivilTime kNow{
    .year = 2024, .month = 3, .day = 16, .hour = 10, .minute = 20, .second = 5};

using Reader = void (*)(const std::vector<std::string>&, dropfile::DropFileState&,
                        CallerRecord&, const platform::CivilTime&);

struct Read {
  dropfile::DropFileState door;
  CallerRecord caller;
};

inline Read ReadWith(Reader reader, const std::vector<std::string>& lines,
                     const std::string& path = "") {
  Read r;
  r.door.dropFilePath = path;
  reader(lines, r.door, r.caller, kNow);
  return r;
}

// The sample `name` with line `n` (1-based) replaced, growing it if needed.
inline std::vector<std::string> SampleWith(const std::string& name, int n,
                                           const std::string& text) {
  std::vector<std::string> lines = FixtureLines(name);
  if (static_cast<int>(lines.size()) < n) lines.resize(n);
  lines[n - 1] = text;
  return lines;
}

struct FieldCase {
  const char* name;
  std::string actual;
  std::string expected;
};

inline std::string Num(long long v) { return std::to_string(v); }
inline std::string Flag(bool on) { return on ? "on" : "off"; }

inline void ExpectFields(const std::vector<FieldCase>& cases) {
  for (const FieldCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

inline int FormatErrorCode(Reader reader,
                           const std::vector<std::string>& lines) {
  try {
    ReadWith(reader, lines);
  } catch (const FormatError& e) {
    return e.code;
  }
  return 0;
}

}  // namespace dropfile::testdata::reader_cases
