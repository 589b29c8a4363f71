// DOS text lines: splitting, joining, and telling which line end a file has.
#include "platform/text_lines.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitLines, Cases) {
  // In a, CR, CR, b, CR no LF follows the run, so each CR ends a line and an empty one lies
  // between; a, CR, CR, LF is one line. The literals with \x1a before an a are split because the
  // hex escape would swallow that letter.
  const struct {
    std::string_view text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"a\n\n\nb\n", {"a", "", "", "b"}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\r\n", {"a"}},
      {"a\r\r\r\nb", {"a", "b"}},
      {"a\rb\n", {"a", "b"}},
      {"a\r", {"a"}},
      {"a\r\rb\r", {"a", "", "b"}},
      {"a\r\n\x1a"
       "after\r\n",
       {"a"}},
      {"a\x1a", {"a"}},
      {"\x1a"
       "a\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(SplitLines(c.text), c.lines);
  }
}

TEST(JoinLines, EachLineGetsItsEnd) {
  // The empty line gets its CR LF too, and so does the last line, whether or not the text it came
  // from had a final line end.
  EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
  EXPECT_EQ(JoinLines({"a", "b"}, "\n"), "a\nb\n");
  EXPECT_EQ(JoinLines({}), "");
}

TEST(LineEndOf, TheTextGoesBackWithTheLineEndsItCameWith) {
  // The CR LF past the Ctrl-Z does not count, so that text gives LF; before the mark, one CR LF
  // outweighs bare LFs wherever it stands.
  const struct {
    std::string_view text, end;
  } cases[] = {
      {"", "\r\n"},         {"a", "\r\n"},         {"a\nb\n", "\n"},
      {"a\r\nb\n", "\r\n"}, {"a\nb\r\n", "\r\n"},  {"a\rb\n", "\n"},
      {"\n", "\n"},         {"a\n\x1a\r\n", "\n"}, {"a\rb\r", "\r"},
      {"a\r\r\nb", "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(LineEndOf(c.text), c.end);
  }
}

// Rewriting a file with the line end it had gives back the same lines.
TEST(TextLines, RewriteKeepsLinesAndTheirEnd) {
  for (std::string_view text : {"one\ntwo\n", "one\r\ntwo\r\n", "x\r\ny", "one\rtwo\r"}) {
    std::string rewritten = JoinLines(SplitLines(text), LineEndOf(text));
    // Lines are compared, not bytes: x, CR LF, y comes back with a CR LF after y as well.
    EXPECT_EQ(SplitLines(rewritten), SplitLines(text));
    EXPECT_EQ(LineEndOf(rewritten), LineEndOf(text));
  }
}

}  // namespace
}  // namespace platform
