// The catalogue's records as they are read: their shape, and the values an
// item may be sold with.
#include "purchase/catalogue.h"

#include <gtest/gtest.h>

#include "purchase/dates.h"

namespace purchase {
namespace {

// What LoadItem makes of `data` read up to record `count`: the fault, or
// the packet command of the record that stayed.
struct Loaded {
  long record = 0;  // 0: no fault
  std::string what;
  std::string packetCommand;
};

Loaded Load(const std::string& data, long count) {
  PurchaseRun run;
  ListReader in(data);
  try {
    LoadItem(run, in, count);
  } catch (const CatalogueFault& fault) {
    return {fault.record, fault.what, {}};
  }
  return {0, {}, run.item.packetCommand};
}

TEST(CatalogueRecords, EachIsNineValuesEndingItsLine) {
  const std::string good = "Gold,2500,30,50,365,10,30,NO,NO\r\n";
  struct Case {
    std::string data;
    long count;
    long faultRecord;      // 0: read without a fault
    std::string contains;  // in the fault, or the packet command
  };
  const Case cases[] = {
      {good + "Pro,1995,0,0,0,0,0,YES,\"sh make.sh\"\r\n", 2, 0, "sh make.sh"},
      // One value a line is the same record.
      {"Gold\n2500\n30\n50\n365\n10\n30\nNO\nsh make.sh\n", 1, 0, "sh make.sh"},
      {good + "Pro,1995,0,0,0,0,0,YES,\"sh make.sh\"", 2, 0, "sh make.sh"},  // no last line end
      // A value short: the next item's name must not become a command.
      {"Gold,2500,30,50,365,10,30,NO\r\nrm -rf x,100,0,0,0,0,0,NO,NO\r\n", 1, 1,
       "does not end its line after 9 values"},
      // ...and an item after the short one is not read shifted either.
      {"Gold,2500,30,50,365,10,30,NO\r\nrm -rf x,100,0,0,0,0,0,NO,NO\r\n", 2, 1,
       "does not end its line"},
      {"Gold,2500,30,50,365,10,30,NO,NO,extra\r\n", 1, 1, "does not end its line"},
      // A blank inside a number parts two values.
      {"Gold,2500,30,50,3 65,10,30,NO,NO\r\n", 1, 1, "does not end its line"},
      {good, 2, 2, "value 1 (name) is missing"},
      {"Gold,2500,30,50,365,10,30\r\n", 1, 1, "value 8 (any-time flag) is missing"},
      {"Gold,2500,thirty,50,365,10,30,NO,NO\r\n", 1, 1, "value 3 (bonus minutes) is not a number"},
      {"Gold,2500,30,5e10,365,10,30,NO,NO\r\n", 1, 1, "value 4 (granted level) does not fit"},
      {"Gold,2500,30,50,365,10,40000,NO,NO\r\n", 1, 1, "value 7 (window days) does not fit"},
      {"Bad,2500,x,50,365,10,30,NO,NO\r\n" + good, 2, 1, "value 3 (bonus minutes)"},
  };
  for (const Case& c : cases) {
    const Loaded loaded = Load(c.data, c.count);
    EXPECT_EQ(loaded.record, c.faultRecord) << c.data;
    const std::string& text = c.faultRecord == 0 ? loaded.packetCommand : loaded.what;
    EXPECT_NE(text.find(c.contains), std::string::npos) << c.data << ": " << text;
  }
}

TEST(CatalogueRecords, TheValuesAnItemMaySellWith) {
  const ItemLimits limits{.expiryDay = DaySerial(2027, 1, 10),
                          .today = DaySerial(2026, 12, 22),
                          .lastDay = LastExpressibleDay(2026),
                          .maxLevel = 32767};
  struct Case {
    std::string price;
    float minutes, days;
    std::int32_t level;
    std::string fault;  // empty: may be sold; else a part of the fault
  };
  const float kUpToTheWindow =
      static_cast<float>(LastExpressibleDay(2026) - DaySerial(2027, 1, 10));
  const Case cases[] = {
      {"2500", 30, 365, 50, ""},
      {"1", 0, 0, 0, ""},
      {"9999999", 32767, 0, 32767, ""},
      {"0500", 0, 0, 0, ""},
      {"25.00", 30, 365, 50, "price \"25.00\" is not a whole positive number of cents"},
      {"0", 30, 365, 50, "price \"0\" is not a whole positive"},
      {"000", 30, 365, 50, "price \"000\" is not"},
      {"-2500", 30, 365, 50, "price \"-2500\" is not"},
      {"", 30, 365, 50, "price \"\" is not"},
      {"$25", 30, 365, 50, "price \"$25\" is not"},
      {"10000000", 0, 0, 0, "is more than 9999999 cents"},
      {"2500", -5, 365, 50, "bonus minutes -5 are negative"},
      {"2500", 2.5f, 365, 50, "bonus minutes 2.5 are not whole"},
      {"2500", 40000, 365, 50, "bonus minutes 40000 are more than 32767"},
      {"2500", 1e30f, 365, 50, "bonus minutes 1e+30 are more than 32767"},
      {"2500", 30, -1, 50, "subscription days -1 are negative"},
      {"2500", 30, 0.5f, 50, "subscription days 0.5 are not whole"},
      {"2500", 30, kUpToTheWindow, 50, ""},
      {"2500", 30, kUpToTheWindow + 1, 50, "would move the expiry past 12-31-75 (2075)"},
      {"2500", 30, 36500, 50, "would move the expiry past"},
      {"2500", 30, 365, -1, "granted level -1 is negative"},
      {"2500", 30, 365, 32768, "granted level 32768 is above 32767"},
  };
  for (const Case& c : cases) {
    PurchaseRun run;
    run.payment.amount = c.price;
    run.item.bonusMinutes = c.minutes;
    run.item.subscriptionDays = c.days;
    run.item.grantedSecurity = c.level;
    const std::string fault = ItemFault(run, limits);
    if (c.fault.empty()) {
      EXPECT_EQ(fault, "") << c.price << " " << c.minutes << " " << c.days << " " << c.level;
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos)
          << c.price << " " << c.minutes << " " << c.days << " " << c.level << ": " << fault;
    }
  }
}

// A caller whose expiry has passed gets the days from today (tomorrow after
// noon): the window's end counts from there.
TEST(CatalogueRecords, DaysCountFromTodayWhenTheExpiryHasPassed) {
  const std::int32_t today = DaySerial(2026, 12, 22);
  const ItemLimits limits{.expiryDay = DaySerial(2020, 1, 1), .today = today,
                          .lastDay = LastExpressibleDay(2026), .maxLevel = 255};
  PurchaseRun run;
  run.payment.amount = "100";
  run.item.subscriptionDays = static_cast<float>(LastExpressibleDay(2026) - today - 1);
  EXPECT_EQ(ItemFault(run, limits), "");
  run.item.subscriptionDays += 1;
  EXPECT_NE(ItemFault(run, limits), "");
  run.item.subscriptionDays = 1;
  run.item.grantedSecurity = 256;
  EXPECT_NE(ItemFault(run, limits).find("above 255"), std::string::npos);
}

TEST(CatalogueRecords, TheLastExpiryAPurchaseMayGive) {
  EXPECT_EQ(LastSellableExpiry(2026), DaySerial(2075, 12, 31));
  EXPECT_EQ(LastSellableExpiry(2058), DaySerial(2107, 12, 31));
  EXPECT_EQ(LastSellableExpiry(2080), DaySerial(2107, 12, 31));  // the DOS date's end
}

TEST(CatalogueRecords, TheLevelADropFileCanHold) {
  EXPECT_EQ(MaxGrantedLevel(dropfile::DropFileKind::PcboardSys), 255);
  EXPECT_EQ(MaxGrantedLevel(dropfile::DropFileKind::UsersSys), 32767);
  EXPECT_EQ(MaxGrantedLevel(dropfile::DropFileKind::SfDoorsDat), 32767);
  EXPECT_EQ(MaxGrantedLevel(dropfile::DropFileKind::DoorSys), 32767);
}

}  // namespace
}  // namespace purchase
