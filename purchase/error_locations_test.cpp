// The error locations of the framework and the application: no two steps
// share a number, so the log's "in Line" names one step.
#include "purchase/error_locations.h"

#include <gtest/gtest.h>

#include <map>

#include "door/error_locations.h"

namespace purchase {
namespace {

// One hand-written table feeds two passes: the first looks for a number used twice, the second
// checks which steps hold the tens from 10 to 70. A new location is tested only once it has a row
// here. The EXPECT checks let the loops run on, so one run reports each clash.
TEST(ErrorLocations, EachStepHasANumberOfItsOwn) {
  const std::pair<const char*, int> locations[] = {
      {"write", door::kWriteLocation},
      {"error log", door::kErrorLogLocation},
      {"config", door::kConfigLocation},
      {"game files", door::kGameFilesLocation},
      {"port", door::kPortLocation},
      {"CALLINFO.BBS", door::kCallInfoLocation},
      {"DOOR.SYS", door::kDoorSysLocation},
      {"DOOR32.SYS", door::kDoor32SysLocation},
      {"CHAIN.TXT", door::kChainTxtLocation},
      {"EXITINFO.BBS", door::kExitInfoLocation},
      {"BBSDEV.DRP", door::kBbsDevLocation},
      {"DORINFOx.DEF", door::kDorInfoLocation},
      {"GTUSER.BBS", door::kGtUserLocation},
      {"PCBOARD.SYS", door::kPcboardSysLocation},
      {"PCBOARD.DAT", door::kPcboardDatLocation},
      {"PCBoard user file", door::kUserFileLocation},
      {"USERS.SYS", door::kUsersSysLocation},
      {"PCBoard user file write", door::kUserFileWriteLocation},
      {"caller log", door::kCallerLogLocation},
      {"TRIBBS.SYS", door::kTriBbsLocation},
      {"USERINFO.DAT", door::kUserInfoLocation},
      {"SFDOORS.DAT", door::kSfDoorsLocation},
      {"settings", kSettingsLocation},
      {"expiry", kExpiryLocation},
      {"text file", kTextFileLocation},
      {"catalogue", kCatalogueLocation},
      {"records", kRecordsLocation},
      {"receipt", kReceiptLocation},
      {"CUSTOM.LST", kCustomListLocation},
      {"packet removal", kRemoveLocation},
      {"packet directory", kPacketDirLocation},
      {"node lock", kLockLocation},
      {"kept packet", kKeepLocation},
      {"grant log", kGrantLogLocation},
  };
  std::map<int, const char*> seen;
  for (const auto& [step, number] : locations) {
    EXPECT_NE(number, door::kUnplacedLocation) << step;
    // emplace leaves an entry already there untouched, so on a clash "at" still points to the
    // earlier step and the message can name both.
    const auto [at, fresh] = seen.emplace(number, step);
    EXPECT_TRUE(fresh) << step << " shares " << number << " with " << at->second;
  }
  // The readers' existence checks alone are multiples of ten up to 70.
  for (const auto& [step, number] : locations) {
    // 210 is a multiple of ten but above 70, and 5 is below 10, so both give false.
    const bool readerCheck = number >= 10 && number <= 70 && number % 10 == 0;
    // Compared by number, not by row: another step given a reader's number would pass here, and
    // only the first loop would catch it.
    const bool isReader = number == door::kPortLocation || number == door::kCallInfoLocation ||
                          number == door::kDoorSysLocation || number == door::kDorInfoLocation ||
                          number == door::kPcboardSysLocation;
    // Equality works both ways: a listed reader moved off the tens fails, and so does any other
    // step placed on one.
    EXPECT_EQ(readerCheck, isReader) << step << " at " << number;
  }
}

}  // namespace
}  // namespace purchase
