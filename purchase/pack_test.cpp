// The DOS date stamp of the BBS's user file.
#include "purchase/pack.h"

#include <gtest/gtest.h>

#include "purchase/dates.h"

namespace purchase {
namespace {

TEST(PackDosDate, TheStampOfTheBbsUserFile) {
  // 07-20-96: DOS date 20F4 in the high word, time 0 in the low word.
  EXPECT_EQ(PackDosDate(DaySerial(1996, 7, 20)), 0x20F40000u);
  EXPECT_EQ(PackDosDate(DaySerial(1980, 1, 1)), 0x00210000u);
  EXPECT_EQ(PackDosDate(DaySerial(1979, 12, 31)), (12u * 32 + 31) << 16);
  // From 2044 the year sets the top bit; unsigned, the stamp stays right.
  EXPECT_EQ(PackDosDate(DaySerial(2044, 1, 1)), 0x80210000u);
  EXPECT_EQ(PackDosDate(DaySerial(2107, 12, 31)), 0xFF9F0000u);
}

}  // namespace
}  // namespace purchase
