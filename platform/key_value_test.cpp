// key=value lines both ways: any byte in a value comes back, a cut last
// line is told apart from a line that is no pair, numbers read strictly,
// and a record type's table drives both directions.
#include "platform/key_value.h"

#include <gtest/gtest.h>

namespace {

using platform::KeyValue;

TEST(KeyValueText, EveryValueReadsBack) {
  const std::vector<KeyValue> pairs = {
      {"plain", "JOHN Q PUBLIC"},
      {"empty", ""},
      {"equals", "a=b=c"},
      {"ends", "line\r\nbreak\rand\nmore"},
      {"nul", std::string("a\0b", 3)},
      {"percent", "100% %0A %25 %zz %"},
      {"plain", "a second of the same key"},
  };
  const std::string text = platform::KeyValueText(pairs);
  // One line feed for each of the seven pairs: those inside the "ends" value went out as %0A.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const platform::KeyValueLines read = platform::ParseKeyValueText(text);
  EXPECT_TRUE(read.whole);
  EXPECT_FALSE(read.cutShort);
  // Compares order and repeated keys too, so the second "plain" must come back in its place.
  EXPECT_EQ(read.pairs, pairs);
  EXPECT_EQ(read.Get("plain"), "JOHN Q PUBLIC");
  // Get gives an empty string both for an empty value and for a missing key; only Has tells the
  // two apart.
  EXPECT_TRUE(read.Has("empty"));
  EXPECT_FALSE(read.Has("missing"));
}

TEST(KeyValueText, ACutLineAndALineThatIsNoPair) {
  // "c=" has no line feed after it, so it is dropped as cut short although it holds an "=", and
  // `whole` stays true.
  platform::KeyValueLines read = platform::ParseKeyValueText("a=1\r\nb=2\nc=");
  EXPECT_TRUE(read.whole);
  EXPECT_TRUE(read.cutShort);
  EXPECT_EQ(read.pairs, (std::vector<KeyValue>{{"a", "1"}, {"b", "2"}}));
  // "garbage" and "=no key" each clear `whole`, the blank line is passed over, and reading goes on
  // to "b=2".
  read = platform::ParseKeyValueText("a=1\ngarbage\n=no key\n\nb=2\n");
  EXPECT_FALSE(read.whole);
  EXPECT_EQ(read.pairs, (std::vector<KeyValue>{{"a", "1"}, {"b", "2"}}));
  // An older file with a "%" not of an escape reads as it was written.
  EXPECT_EQ(platform::ParseKeyValueText("file=C:%PCBDRIVE%\\X\n").Get("file"), "C:%PCBDRIVE%\\X");
}

TEST(KeyValueText, NumbersReadStrictly) {
  EXPECT_EQ(platform::KeyValueNumber("630"), 630);
  EXPECT_EQ(platform::KeyValueNumber("-5"), -5);
  // The twenty nines are all digits but exceed long long, so they fail on range and not on form.
  for (const char* bad : {"", "12x", " 1", "1 ", "+1", "0x10", "99999999999999999999"})
    EXPECT_FALSE(platform::KeyValueNumber(bad)) << bad;
}

struct Sample {
  std::string name;
  long long count = 0;
  std::vector<std::string> lines;
  bool operator==(const Sample&) const = default;
};

// The lambdas capture nothing, which lets them convert to the plain function pointers of
// KeyValueField.
const platform::KeyValueField<Sample> kSampleFields[] = {
    {"name", [](const Sample& s, std::vector<std::string>& v) { v.push_back(s.name); },
     [](Sample& s, std::string_view value) {
       s.name = std::string(value);
       return true;
     }},
    {"count", [](const Sample& s, std::vector<std::string>& v) { v.push_back(std::to_string(s.count)); },
     [](Sample& s, std::string_view value) {
       const auto n = platform::KeyValueNumber(value);
       // A value that does not parse leaves `count` alone, and the false returned makes ReadFields
       // give nothing.
       if (n) s.count = *n;
       return n.has_value();
     }},
    {"line", [](const Sample& s, std::vector<std::string>& v) {
       // Each element becomes a "line" pair of its own, so an empty vector writes none; the reader
       // appends them one by one in the same order.
       v.insert(v.end(), s.lines.begin(), s.lines.end());
     },
     [](Sample& s, std::string_view value) {
       s.lines.emplace_back(value);
       return true;
     }},
};

TEST(KeyValueFields, OneTableWritesAndReadsARecord) {
  // The third row goes out as "name=a%0Ab", "count=-7" and "line=%25", one to a line.
  const Sample rows[] = {{"a", 1, {}}, {"", 0, {"x", "", "y=z"}}, {"a\nb", -7, {"%"}}};
  for (const Sample& row : rows) {
    // Sample is named outright because T cannot be deduced from an array passed where a span is
    // expected.
    const std::string text = platform::WriteFields<Sample>(row, kSampleFields);
    const auto read = platform::ReadFields<Sample>(platform::ParseKeyValueText(text).pairs,
                                                   kSampleFields);
    ASSERT_TRUE(read) << text;
    EXPECT_TRUE(*read == row) << text;
  }
  EXPECT_FALSE(platform::ReadFields<Sample>(platform::ParseKeyValueText("other=1\n").pairs,
                                            kSampleFields));
  EXPECT_FALSE(platform::ReadFields<Sample>(platform::ParseKeyValueText("count=one\n").pairs,
                                            kSampleFields));
}

}  // namespace
