// The list-input syntax as a table; and a path joined as the settings join them.
#include "purchase/list_input.h"

#include <gtest/gtest.h>

#include "dropfile/getsys.h"

namespace purchase {
namespace {

// One input and the values that successive Text() calls must give for it. The list has to be
// complete, because the reader must be at its end after the last one.
struct TextCase {
  const char* input;
  std::vector<std::string> values;
};

TEST(ListInput, TextValues) {
  const TextCase cases[] = {
      {"Gold Membership, 2500", {"Gold Membership", "2500"}},
      {"   leading blanks\r\nnext line\r\n", {"leading blanks", "next line"}},
      {"trailing blanks   ,x", {"trailing blanks", "x"}},
      {"\"12 Main St, Apt 4\",NO", {"12 Main St, Apt 4", "NO"}},
      {"  \"  kept blanks \"  , after", {"  kept blanks ", "after"}},
      {"a,,b", {"a", "", "b"}},
      {"one\ntwo\n", {"one", "two"}},
      {"\r\nsecond", {"", "second"}},
  };
  for (const TextCase& c : cases) {
    ListReader in(c.input);
    for (const std::string& expected : c.values) EXPECT_EQ(in.Text(), expected) << c.input;
    // For "one\ntwo\n" this shows that the final line end closes the second value and does not
    // open an empty third one.
    EXPECT_TRUE(in.AtEnd()) << c.input;
  }
}

TEST(ListInput, NumbersEndAtACommaABlankOrALineEnd) {
  // A comma and the blank after it count as one separator, so "30, 50" has no empty value in
  // between, while the two commas after 1E2 enclose one.
  ListReader in("30, 50 365\r\n10\r\n-2.5,1E2,,+7");
  EXPECT_EQ(in.Number(), 30);
  EXPECT_EQ(in.Number(), 50);
  EXPECT_EQ(in.Number(), 365);
  EXPECT_EQ(in.Number(), 10);
  EXPECT_EQ(in.Number(), -2.5);
  EXPECT_EQ(in.Number(), 100);
  EXPECT_EQ(in.Number(), 0);  // an empty value
  EXPECT_EQ(in.Number(), 7);
}

TEST(ListInput, FaultsCarryTheDoorsErrorNumbers) {
  auto code = [](const char* text, auto read) {
    ListReader in(text);
    try {
      read(in);
    } catch (const dropfile::FormatError& e) {
      return e.code;
    }
    // 0 means the read raised no fault, as the 32767 case expects: the largest 16-bit value still
    // fits, 40000 does not.
    return 0;
  };
  EXPECT_EQ(code("ten", [](ListReader& in) { in.Number(); }), 13);
  EXPECT_EQ(code("12x", [](ListReader& in) { in.Number(); }), 13);
  EXPECT_EQ(code("40000", [](ListReader& in) { in.Integer16(); }), 6);
  EXPECT_EQ(code("3000000000", [](ListReader& in) { in.Integer32(); }), 6);
  EXPECT_EQ(code("  \r\n", [](ListReader& in) { in.Text(); in.Text(); }), 62);
  EXPECT_EQ(code("", [](ListReader& in) { in.Text(); }), 62);
  EXPECT_EQ(code("32767", [](ListReader& in) { in.Integer16(); }), 0);
}

}  // namespace
}  // namespace purchase
