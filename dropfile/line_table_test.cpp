// How a drop file's text becomes lines: LF, CR LF, stray CRs before the LF,
// CR-only files and the Ctrl-Z end mark; and the line end it goes back with.
#include "dropfile/line_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dropfile {
namespace {

using Lines = std::vector<std::string>;

TEST(DropFileLines, EveryKindOfLineEndEndsALine) {
  struct SplitCase {
    std::string text;
    Lines lines;
  };
  const SplitCase cases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB\n", {"A", "B"}},
      {"A\r\r\nB\r\r\n", {"A", "B"}},
      {"A\r\r\r\nB", {"A", "B"}},
      {"A\rB\r", {"A", "B"}},
      {"A\r\rB\r", {"A", "", "B"}},
      {"A\rB\nC\r\nD", {"A", "B", "C", "D"}},
      {"\r\n\r\nC\r\n", {"", "", "C"}},
      {"A\r\n\x1a"
       "B\r\n",
       {"A"}},
      {"A\r\x1a", {"A"}},
      {"", {}},
      {"A", {"A"}},
      {"A \r\n", {"A "}},
      {"A\tB\r\n", {"A\tB"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(DropFileLines(c.text), c.lines) << testing::PrintToString(c.text);
  }
}

TEST(DropFileLineEnd, TheFileGoesBackWithTheLineEndsItCameWith) {
  const std::pair<const char*, const char*> cases[] = {
      {"A\r\nB\r\n", "\r\n"}, {"A\nB\n", "\n"},     {"A\rB\r", "\r"},
      {"A\r\r\nB", "\r\n"},   {"A\nB\r\n", "\r\n"}, {"A", "\r\n"},
      {"", "\r\n"},
  };
  for (const auto& [text, end] : cases) {
    EXPECT_EQ(DropFileLineEnd(text), end) << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace dropfile
