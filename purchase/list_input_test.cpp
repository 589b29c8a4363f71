// The list-input syntax as a table; and a path joined as the settings join them.
#include "purchase/list_input.h"

#include <gtest/gtest.h>

#include "dropfile/getsys.h"
#include "purchase/settings.h"

namespace purchase {
namespace {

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
    EXPECT_TRUE(in.AtEnd()) << c.input;
  }
}

TEST(ListInput, NumbersEndAtACommaABlankOrALineEnd) {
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

constexpr const char* kSettings =
    "1\r\nBBS-0042\r\n1.5\r\nC:\\SF\r\nC:\\SF\\PACKET\r\nINTRO.TXT\r\n"
    "CLOSING.TXT\r\nITEMS.DAT\r\nITEMS.TXT\r\nyes\r\n10\r\nBLOCKED.TXT\r\n"
    "BLOCKED.NOT\r\n";

TEST(Settings, ThirteenValuesOneALine) {
  ListReader in(kSettings);
  ApplicationSettings s = ParseSettings(in);
  EXPECT_EQ(s.merchantId, "BBS-0042");
  EXPECT_EQ(s.userFileDir, "C:\\SF");
  EXPECT_EQ(s.packetDir, "C:\\SF\\PACKET");
  EXPECT_EQ(s.introFile, "INTRO.TXT");
  EXPECT_EQ(s.closingFile, "CLOSING.TXT");
  EXPECT_EQ(s.itemDataFile, "ITEMS.DAT");
  EXPECT_EQ(s.itemListFile, "ITEMS.TXT");
  EXPECT_EQ(s.notAllowEnabled, "yes");
  EXPECT_EQ(s.notAllowMaxSecurity, 10);
  EXPECT_EQ(s.blockedNamesFile, "BLOCKED.TXT");
  EXPECT_EQ(s.blockedNoticeFile, "BLOCKED.NOT");
  EXPECT_EQ(s.retailerStreet, "");  // no retailer block: the lines are left out
}

TEST(Settings, TheRetailerBlockIsWholeLinesCommasAndAll) {
  ListReader in(std::string(kSettings) +
                "  12 Harbour Road, Suite 4 \r\n\"Portland, OR  97201\"\r\n"
                "Voice (503) 555-0100  Data (503) 555-0101\r\n");
  ApplicationSettings s = ParseSettings(in);
  EXPECT_EQ(s.retailerStreet, "12 Harbour Road, Suite 4");
  EXPECT_EQ(s.retailerCity, "Portland, OR  97201");
  EXPECT_EQ(s.retailerPhone, "Voice (503) 555-0100  Data (503) 555-0101");
}

TEST(Settings, ALevelThatIsNotANumberIsATypeMismatch) {
  std::string text = kSettings;
  text.replace(text.find("\r\n10\r\n"), 6, "\r\nten\r\n");
  ListReader in(text);
  try {
    ParseSettings(in);
    FAIL() << "read a level of \"ten\"";
  } catch (const dropfile::FormatError& e) {
    EXPECT_EQ(e.code, 13);
  }
}

TEST(Settings, TwelveValuesAreInputPastEnd) {
  std::string text = kSettings;
  text.resize(text.find("BLOCKED.NOT"));
  ListReader in(text);
  try {
    ParseSettings(in);
    FAIL();
  } catch (const dropfile::FormatError& e) {
    EXPECT_EQ(e.code, 62);
  }
}

}  // namespace
}  // namespace purchase
