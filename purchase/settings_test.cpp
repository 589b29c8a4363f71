// The application's settings: thirteen values one a line and the retailer's
// block, the faults of a value out of shape; and the expiry as read from the
// drop file.
#include "purchase/settings.h"

#include <gtest/gtest.h>

#include "dropfile/getsys.h"
#include "purchase/list_input.h"

namespace purchase {
namespace {

// Checks ParseSettings on one well-formed text and on edited copies of it, then ExpiryOf on a
// table of dates. The settings tests wrap their text in a ListReader and either compare the parsed
// fields or catch dropfile::FormatError and compare its code. They share nothing but this
// constant, and copy it before changing it, so they can run in any order.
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
  // Blanks around a line and the quotes around the city go, but the two blanks before 97201 stay,
  // and a comma does not end the value.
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
  // The line ends are part of the search so that 10 matches as a whole line; the replacement puts
  // both back, and the count of values stays thirteen.
  text.replace(text.find("\r\n10\r\n"), 6, "\r\nten\r\n");
  ListReader in(text);
  try {
    ParseSettings(in);
    FAIL() << "read a level of \"ten\"";
  } catch (const dropfile::FormatError& e) {
    // A bad value and a short text both arrive as FormatError, so the code has to tell them apart.
    EXPECT_EQ(e.code, 13);
  }
}

TEST(Settings, TwelveValuesAreInputPastEnd) {
  std::string text = kSettings;
  // Cuts right before the thirteenth value, leaving the twelfth with its line end.
  text.resize(text.find("BLOCKED.NOT"));
  ListReader in(text);
  try {
    ParseSettings(in);
    FAIL();
  } catch (const dropfile::FormatError& e) {
    EXPECT_EQ(e.code, 62);
  }
}

TEST(Dates, TheExpiryAsReadFromDoorSys) {
  struct Case { const char* line; const char* kept; const char* effective; };
  const Case cases[] = {
      {"06-20-96", "06-20-96", "06-20-96"},
      {"12-31-99", "12-31-99", "12-22-26"},  // never expires: kept, today
      {"00-00-00", "00-00-00", "12-22-26"},
      {"12/31/99", "12/31/99", "12-22-26"},
      {" 07-04-27 ", "07-04-27", "07-04-27"},
      {"12-31-2027", "12-31-2027", "12-31-2027"},
      {"1/15/27", "1/15/27", "1/15/27"},
      {"13-01-27", "13-01-27", "12-22-26"},  // no date: today
  };
  for (const Case& c : cases) {
    // Today and its year are passed in, so the results do not depend on the clock.
    Expiry e = ExpiryOf(c.line, "12-22-26", 2026);
    EXPECT_EQ(e.expirationDate, c.kept) << c.line;
    EXPECT_EQ(e.effectiveText, c.effective) << c.line;
  }
}

}  // namespace
}  // namespace purchase
