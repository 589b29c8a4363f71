// The number rule and the number forms, as tables of texts and values.
#include "dropfile/number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace dropfile {
namespace {

// Runs tables of texts through the number functions and compares each result with a known value.
// Reading comes first (numerals, halves, cut fractions, tiny and huge values), then the narrower
// widths, clock texts and the written forms. EXPECT_EQ does not stop a test, so one run reports
// all failing rows of a table.
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

// The value is 64 bits wide so the same row type also serves Number16 and Number32, whose results
// widen without loss.
struct ValueCase {
  const char* text;
  std::int64_t value;
};

TEST(NumberValue, ReadsNumeralsAsTheRuleSays) {
  // Only the blank is skipped, so the tab in "\t5" ends the numeral before any digit and gives 0.
  // Leading zeros are dropped before the size is counted: 1E18 has 1 + 18 = 19 whole digits, the
  // most that are worked out rather than capped.
  const ValueCase cases[] = {
      {"0", 0},          {"42", 42},     {"+7", 7},      {"-13", -13},
      {"", 0},           {"abc", 0},     {" 12abc", 12}, {"1 2", 12},
      {"  - 4 5 ", -45}, {"007", 7},     {"12.", 12},    {".", 0},
      {"-", 0},          {"1e2", 100},   {"1E+2", 100},  {"2.5e1", 25},
      {"00000000000001E18", 1000000000000000000},
      {"1D3", 1000},     {"15e-1", 2},   {"1e", 1},      {"1e-", 1},
      {"3x4", 3},        {"1.2.3", 1},   {"1-2", 1},     {"110 points", 110},
      {"\t5", 0},        {"12DAYS", 12}, {"0e99999", 0},
  };
  for (const ValueCase& c : cases) {
    EXPECT_EQ(NumberValue(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumberValue, RoundsHalvesToTheEvenNeighbour) {
  // "25e-1" keeps 2 and drops "5", an exact half, so the even 2 stays; "2.500001" drops "500001",
  // more than half, and goes up to 3.
  const ValueCase cases[] = {
      {"2.5", 2},     {"3.5", 4},     {"-2.5", -2},    {"-3.5", -4},
      {"0.5", 0},     {"1.5", 2},     {".5", 0},       {"2.51", 3},
      {"2.49999", 2}, {"2.50000", 2}, {"2.500001", 3}, {"-0.4", 0},
      {"0.6", 1},     {"25e-1", 2},   {"35E-1", 4},    {"99.5", 100},
  };
  for (const ValueCase& c : cases) {
    EXPECT_EQ(NumberValue(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(WholeNumberValue, CutsTheFractionOff) {
  // "15e-1" is cut to the digit 1 before rounding, where NumberValue gives 2. In "1.99e2" the
  // exponent cancels the two fraction digits, so nothing is cut.
  const ValueCase cases[] = {
      {"2.7", 2},   {"2.5", 2},    {"-2.7", -2}, {"0.99", 0},   {" 1 2 . 9", 12},
      {"1e1", 10},  {"15e-1", 1},  {"1.99e2", 199}, {"abc", 0}, {"3.9x", 3},
      {"9.5e-1", 0}, {"1e30", kMax64}, {"-1e30", kMin64},
  };
  for (const ValueCase& c : cases) {
    EXPECT_EQ(WholeNumberValue(c.text), c.value) << '"' << c.text << '"';
  }
}

// A value below 0.1 is nearer 0 than 1, however its zeros are written
// ("COM0.06" is port 0).
TEST(NumberValue, ValuesBelowATenthRoundToZero) {
  // In "0.06" the 6 stands for hundredths (1 digit, exponent -2), so it must not be tested as a
  // tenths digit, which would round up to 1.
  const ValueCase cases[] = {
      {"0.06", 0}, {".06", 0},      {"-0.06", 0}, {"0.09999", 0},
      {"0.05", 0}, {"0.0999e1", 1}, {"9E-2", 0},  {"0.006", 0},
      {"6e-3", 0}, {"0.1", 0},      {"0.096", 0}, {"00.07", 0},
      {"1.06", 1}, {"0.0", 0},      {"-0.09", 0}, {"0.51", 1},
  };
  for (const ValueCase& c : cases) {
    EXPECT_EQ(NumberValue(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumberValue, SaturatesBeyondSixtyFourBits) {
  // The magnitude is capped at 2^63, which becomes the minimum with a minus sign and the maximum
  // without one.
  const ValueCase cases[] = {
      {"9223372036854775807", kMax64},
      {"9223372036854775808", kMax64},
      {"99999999999999999999999", kMax64},
      {"-9223372036854775808", kMin64},
      {"-9223372036854775809", kMin64},
      {"1e19", kMax64},
      {"-1e400", kMin64},
      {"9223372036854775806.5", 9223372036854775806},
      {"1e-400", 0},
  };
  for (const ValueCase& c : cases) {
    EXPECT_EQ(NumberValue(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumberWidths, SaturateToTheFieldWidth) {
  const ValueCase cases16[] = {
      {"32767", 32767},   {"32768", 32767},   {"100000", 32767},
      {"-32768", -32768}, {"-32769", -32768}, {"1e9", 32767},
      {"12", 12},
  };
  for (const ValueCase& c : cases16) {
    EXPECT_EQ(Number16(c.text), c.value) << '"' << c.text << '"';
  }
  const ValueCase cases32[] = {
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"-2147483649", -2147483648LL},
      {"70000", 70000},
  };
  for (const ValueCase& c : cases32) {
    EXPECT_EQ(Number32(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(MinuteOfDay, CountsFromTheFirstAndLastTwoCharacters) {
  // "9:05" takes "9:" and "05", and the colon ends the first numeral. In shorter texts the two
  // cuts overlap: "07" serves as both hours and minutes, giving 427.
  const std::pair<const char*, int> cases[] = {
      {"14:35", 14 * 60 + 35},
      {"00:00", 0},
      {"23:59", 1439},
      {"9:05", 9 * 60 + 5},
      {"07", 7 * 60 + 7},
      {"5", 5 * 60 + 5},
      {"", 0},
      {"ab:cd", 0},
  };
  for (const auto& [text, minute] : cases) {
    EXPECT_EQ(MinuteOfDay(text), minute) << '"' << text << '"';
  }
}

TEST(NumberForms, CanonicalSpacedAndPrint) {
  struct FormCase {
    std::int64_t value;
    const char* canonical;
    const char* spaced;
    const char* print;
  };
  const FormCase cases[] = {
      {0, "0", " 0", " 0 "},
      {100, "100", " 100", " 100 "},
      {-5, "-5", "-5", "-5 "},
      {53, "53", " 53", " 53 "},
      {kMin64, "-9223372036854775808", "-9223372036854775808",
       "-9223372036854775808 "},
  };
  for (const FormCase& c : cases) {
    // The left side is a std::string, so the characters are compared, not the pointers.
    EXPECT_EQ(NumberText(c.value), c.canonical);
    EXPECT_EQ(SpacedNumber(c.value), c.spaced);
    EXPECT_EQ(PrintNumber(c.value), c.print);
  }
}

}  // namespace
}  // namespace dropfile
