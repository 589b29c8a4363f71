// Whole calls with the back office's files in the door's home: the charge
// record sealed to SYSOP.PUB as it is written, a LOCAL run's record marked in
// SYSOP.LOC while its 25 fields stay as they are (and no GRANT.BAT run for
// it), a SYSOP.CHG others could read made the owner's as the door starts,
// and a SYSOP.CHG link or a SYSOP.PUB that is no key file refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/text_lines.h"
#include "purchase/charge_file.h"
#include "purchase/flow.h"
#include "purchase/purchase_test_support.h"
#include "purchase/seal.h"

namespace {

using purchase_test::KeyScript;
using purchase_test::PaymentKeys;

const std::string kCardRecord =
    "\"BBS-0042\",\"P\",\"2500\",\"4111111111111111\",\"(217) 555-0100\",\"0728\","
    "\"JOHN Q PUBLIC\",\"12 MAIN ST, APT 4\",\"SPRINGFIELD\",\"IL\",\"62701\",\"USA\","
    "\"12-22-2026\",\"\",\"JOHN\",\"PUBLIC\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
    "\"Gold Membership\"";

class SealedPurchaseCall : public purchase_test::ScratchBbs {};

TEST_F(SealedPurchaseCall, WithAPublicKeyTheChargeRecordIsSealedAsItIsWritten) {
  const purchase::KeyPair keys = purchase::NewKeyPair();
  call.WriteFile("SYSOP.PUB", purchase::PublicKeyText(keys));
  KeyScript script = Choose("1");
  PaymentKeys(script, 'P');
  Leave(script);
  EXPECT_EQ(Run(script), 0);
  const std::vector<std::string> lines = platform::SplitLines(call.ReadFile("SYSOP.CHG"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find("4111"), std::string::npos);
  EXPECT_EQ(purchase::OpenRecord(lines[0], keys), kCardRecord);
  EXPECT_EQ(purchase::OpenRecord(lines[0], purchase::NewKeyPair()), std::nullopt);
  EXPECT_FALSE(call.Exists("SYSOP.LOC"));  // a caller's purchase is no test
}

TEST_F(SealedPurchaseCall, ALocalRunIsMarkedBesideTheRecord) {
  KeyScript keys = Choose("3");
  PaymentKeys(keys, 'P');
  Leave(keys);
  keys.PressOn(call);
  EXPECT_EQ(call.Run("DOOR.CFG LOCAL", purchase::RunMercador), 0);
  const std::string record = call.ReadFile("SYSOP.CHG");
  ASSERT_EQ(record.substr(record.size() - 2), "\r\n");
  EXPECT_EQ(std::count(record.begin(), record.end(), '"'), 50) << record;
  const std::string mark = call.ReadFile("SYSOP.LOC");
  EXPECT_EQ(mark.substr(0, 33), purchase::RecordDigest(record.substr(0, record.size() - 2)) + " ")
      << mark;
}

TEST_F(SealedPurchaseCall, ASysopChgOthersCouldReadIsTheOwnersOnceTheDoorHasStarted) {
  call.WriteFile("SYSOP.CHG", "\"an earlier charge\"\r\n");
  std::filesystem::permissions(call.dir() / "SYSOP.CHG", std::filesystem::perms(0644));
  KeyScript script = Choose("Q");  // buys nothing
  Run(script);
  EXPECT_EQ(std::filesystem::status(call.dir() / "SYSOP.CHG").permissions(),
            std::filesystem::perms(0600));
  EXPECT_EQ(call.ReadFile("SYSOP.CHG"), "\"an earlier charge\"\r\n");
}

// A LOCAL test purchase is the sysop's own: GRANT.BAT, which would grant a
// user called SysOp level 255, is not run, and the console says so.
TEST_F(SealedPurchaseCall, ALocalTestPurchaseRunsNoGrantBat) {
  call.WriteFile("GRANT.BAT", "#!/bin/sh\n");
  std::string shown;
  call.system.fakeConsole().onShow = [&shown](const platform::VideoScreen& screen) {
    for (int row = 1; row <= 25; ++row) shown += screen.RowText(row) + "\n";
  };
  KeyScript keys = Choose("3");
  PaymentKeys(keys, 'P');
  Leave(keys);
  keys.PressOn(call);
  EXPECT_EQ(call.Run("DOOR.CFG LOCAL", purchase::RunMercador), 0);
  EXPECT_EQ(platform::SplitLines(call.ReadFile("SYSOP.CHG")).size(), 1u);
  for (const platform::Command& command : call.system.fakeRunner().ran)
    EXPECT_NE(command.line, "GRANT.BAT");
  EXPECT_NE(shown.find("LOCAL TEST: GRANT.BAT IS NOT RUN FOR A TEST PURCHASE"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(call.dir() / "JOURNAL"));
}

// Files the door may not write through: SYSOP.CHG as a symbolic link (the
// records would stay where it points after a take), a SYSOP.PUB that is no
// key file (a directory: the records would go in the clear). The purchase
// is refused before anything is written, PCULLIS.ERR and the console say
// why, and the caller is told he was not charged.
TEST_F(SealedPurchaseCall, APlantedSysopChgLinkOrAKeyThatIsNoFileStopsThePurchase) {
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "SYSOP.CHG a link" : "SYSOP.PUB a directory");
    testing_fakes::ScriptedCall c;
    std::filesystem::copy(call.dir(), c.dir(), std::filesystem::copy_options::recursive);
    if (link) {
      c.WriteFile("ELSEWHERE", "");
      std::filesystem::create_symlink(c.dir() / "ELSEWHERE", c.dir() / "SYSOP.CHG");
    } else {
      std::filesystem::create_directory(c.dir() / "SYSOP.PUB");
    }
    KeyScript keys = Choose("1");
    PaymentKeys(keys, 'P');
    keys.Then("\r", 4000);
    keys.PlayOn(c);
    EXPECT_EQ(c.Run("DOOR.CFG /FD", purchase::RunMercador), 0);
    EXPECT_EQ(purchase_test::Count(c.sent(), "You have NOT been charged."), 1);
    const std::string errors = c.ReadFile("PCULLIS.ERR");
    EXPECT_NE(errors.find(link ? "SYSOP.CHG" : "SYSOP.PUB"), std::string::npos) << errors;
    EXPECT_EQ(c.ReadFile("ELSEWHERE"), "");
    if (!link) {
      EXPECT_FALSE(c.Exists("SYSOP.CHG"));
    }
    EXPECT_FALSE(c.Exists("ONLINE.LOG"));
    EXPECT_EQ(platform::SplitLines(c.ReadFile("SFDOORS.DAT"))[10], "10");
  }
}

}  // namespace
