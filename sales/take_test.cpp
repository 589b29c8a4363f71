// Taking the charges out: everything moved once, whatever step a take was
// stopped at (as a kill would stop it); sealed records opened on the way
// with the right key only; the LOCAL test records removed and nothing else.
#include "sales/take.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/files.h"
#include "platform/text_lines.h"
#include "purchase/charge_file.h"
#include "purchase/seal.h"
#include "sales/door_files.h"
#include "sales/ledger.h"

namespace sales {
namespace {

namespace fs = std::filesystem;

std::string Record(int n) {
  std::string line = "\"M1\",\"P\",\"" + std::to_string(100 + n) + "\",\"4111111111111111\"";
  for (int i = 5; i <= 25; ++i) line += ",\"" + std::string(i == 13 ? "12-25-2026" : "") + "\"";
  return line + "\r\n";
}

class TakeTest : public ::testing::Test {
 protected:
  TakeTest() {
    home_ = fs::temp_directory_path() / ("take_test_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  ~TakeTest() override { fs::remove_all(home_); }

  std::string home() const { return home_.string(); }
  std::string file() const { return (home_ / "taken.chg").string(); }
  void Append(int n, bool local = false) {
    purchase::AppendChargeRecord(home(), Record(n), " 46381 14:05:" + std::to_string(n), local);
  }
  std::string Read(const std::string& path) const {
    return fs::exists(path) ? platform::ReadFile(path) : std::string("(none)");
  }
  std::string ChargeFile() const { return Read((home_ / "SYSOP.CHG").string()); }
  void ExpectNothingInTransit() const {
    EXPECT_FALSE(fs::exists(home_ / "SYSOP.TAK"));
    EXPECT_FALSE(fs::exists(home_ / "SYSOP.TKI"));
  }

  TakeOptions Into(const std::string& path, bool plain = false,
                   std::optional<purchase::KeyPair> key = std::nullopt, int stop = 0) const {
    return {.homeDir = home(), .file = path, .plain = plain, .key = std::move(key),
            .stopAfterStep = stop};
  }

  fs::path home_;
};

// The sysop's file is none of the door's own, however it is named: in
// another letter case, through a link or "..", or not made yet; and the
// intent (written first) names the file whole, from where the take was
// started.
TEST_F(TakeTest, NoneOfTheDoorsOwnFilesIsTakenInto) {
  Append(1);
  fs::create_directories(home_ / "sub");
  fs::create_symlink(home_ / "SYSOP.CHG", home_ / "link.chg");
  for (const fs::path& own : {home_ / "SYSOP.CHG", home_ / "sysop.chg", home_ / "link.chg",
                              home_ / "sub" / ".." / "SYSOP.CHG", home_ / "SYSOP.TKN",
                              home_ / "SYSOP.LOC", home_ / "sub" / ".." / "sysop.tki"}) {
    EXPECT_THROW(TakeCharges(Into(own.string())), SalesError) << own;
    EXPECT_EQ(ChargeFile(), Record(1)) << own;
  }
  const fs::path previous = fs::current_path();
  fs::current_path(home_ / "sub");
  EXPECT_THROW(TakeCharges(Into("taken.chg", false, std::nullopt, 1)), TakeStopped);
  fs::current_path(previous);
  const std::string intent = Read((home_ / "SYSOP.TKI").string());
  EXPECT_NE(intent.find("file=" + fs::canonical(home_ / "sub").string() + "/taken.chg"),
            std::string::npos)
      << intent;
}

TEST_F(TakeTest, EveryRecordGoesIntoTheFileOwnerOnlyAndAppendedToIt) {
  platform::AppendFile(file(), Record(0));
  fs::permissions(file(), fs::perms(0644));  // card numbers go in: made the owner's
  Append(1);
  Append(2);
  const TakeResult r = TakeCharges(Into(file()));
  EXPECT_EQ(r.records, 2);
  EXPECT_EQ(Read(file()), Record(0) + Record(1) + Record(2));
  EXPECT_EQ(fs::status(file()).permissions(), fs::perms(0600));
  EXPECT_EQ(ChargeFile(), "(none)");
  ExpectNothingInTransit();
  // The next record starts a new SYSOP.CHG; a take with nothing to take
  // leaves the file alone.
  Append(3);
  EXPECT_EQ(ChargeFile(), Record(3));
  TakeCharges(Into(file()));
  EXPECT_EQ(TakeCharges(Into(file())).records, 0);
  EXPECT_EQ(Read(file()), Record(0) + Record(1) + Record(2) + Record(3));
  const std::string note = Read((home_ / "SYSOP.TKN").string());
  EXPECT_EQ(platform::SplitLines(note).size(), 2u) << note;
  EXPECT_NE(note.find(" records=1 file=" + file()), std::string::npos) << note;
}

TEST_F(TakeTest, ATakeStoppedAtAnyStepIsFinishedOrUndoneByTheNext) {
  for (int stop = 1; stop <= 6; ++stop) {
    SCOPED_TRACE("stopped after step " + std::to_string(stop));
    fs::remove(file());
    Append(1);
    Append(2);
    EXPECT_THROW(TakeCharges(Into(file(), false, std::nullopt, stop)), TakeStopped);
    Append(3);  // a door on another node goes on meanwhile
    TakeCharges(Into(file()));
    EXPECT_EQ(Read(file()), Record(1) + Record(2) + Record(3));
    EXPECT_EQ(ChargeFile(), "(none)");
    ExpectNothingInTransit();
  }
}

TEST_F(TakeTest, PlainOpensSealedRecordsWithTheRightKeyAndRefusesAnother) {
  const purchase::KeyPair keys = purchase::NewKeyPair();
  Append(1);  // from before the key was put there
  platform::AppendFile((home_ / "SYSOP.PUB").string(), purchase::PublicKeyText(keys));
  Append(2);
  const std::string before = ChargeFile();
  EXPECT_THROW(TakeCharges(Into(file(), true, purchase::NewKeyPair())), SalesError);
  EXPECT_THROW(TakeCharges(Into(file(), true, std::nullopt)), SalesError);
  EXPECT_EQ(ChargeFile(), before);  // nothing taken
  EXPECT_FALSE(fs::exists(file()));

  // Stopped with the records in transit, it can only be finished with the key.
  EXPECT_THROW(TakeCharges(Into(file(), true, keys, 2)), TakeStopped);
  EXPECT_THROW(TakeCharges(Into(file())), SalesError);
  EXPECT_FALSE(fs::exists(file()));
  const TakeResult r = TakeCharges(Into(file(), true, keys));
  EXPECT_NE(r.finished.find("2 records of an interrupted take"), std::string::npos) << r.finished;
  EXPECT_EQ(Read(file()), Record(1) + Record(2));
  ExpectNothingInTransit();
}

TEST_F(TakeTest, SealedRecordsTakenWithoutPlainStaySealed) {
  const purchase::KeyPair keys = purchase::NewKeyPair();
  platform::AppendFile((home_ / "SYSOP.PUB").string(), purchase::PublicKeyText(keys));
  Append(1);
  const std::string sealed = ChargeFile();
  EXPECT_EQ(TakeCharges(Into(file())).sealedRecords, 1);
  EXPECT_EQ(Read(file()), sealed);
  EXPECT_EQ(purchase::OpenRecord(platform::SplitLines(sealed)[0], keys),
            Record(1).substr(0, Record(1).size() - 2));
}

TEST_F(TakeTest, LocalRemovesTheTestRunsOnlyAndTheViewStillKnowsThem) {
  Append(1);
  Append(2, true);
  Append(3);
  Append(4, true);
  EXPECT_EQ(RemoveLocalRecords(home()), 2);
  EXPECT_EQ(ChargeFile(), Record(1) + Record(3));
  EXPECT_EQ(RemoveLocalRecords(home()), 0);
  const LedgerInput in = LoadLedgerInput(home(), std::nullopt, std::nullopt);
  EXPECT_EQ(in.localInvoices, (std::set<std::string>{"46381 14:05:2", "46381 14:05:4"}));
  // A take counts the test records it moves, so the sysop hears of them.
  Append(5, true);
  EXPECT_EQ(TakeCharges(Into(file())).localRecords, 1);
}

TEST_F(TakeTest, TheDoorsOwnFilesAreNoPlaceToTakeInto) {
  Append(1);
  for (const char* name : {"SYSOP.CHG", "sysop.chg", "SYSOP.LOC", "SYSOP.TAK"})
    EXPECT_THROW(TakeCharges(Into((home_ / name).string())), SalesError) << name;
  EXPECT_EQ(ChargeFile(), Record(1));
}

// A take, finished at once or after a stop, notes the digest of every record
// it moved: the door's next start then knows a charge a dead call's journal
// names was made, and never appends it again.
TEST_F(TakeTest, TheDigestsOfTheRecordsMovedOutAreKept) {
  for (int stop : {0, 3}) {
    fs::remove(home_ / "SYSOP.TKD");
    Append(1);
    Append(2);
    const std::vector<std::string> stored = platform::SplitLines(ChargeFile());
    ASSERT_EQ(stored.size(), 2u);
    if (stop == 0) {
      TakeCharges(Into(file()));
    } else {
      EXPECT_THROW(TakeCharges(Into(file(), false, std::nullopt, stop)), TakeStopped);
      EXPECT_FALSE(purchase::ChargeHeld(home(), "no such digest"));
      TakeCharges(Into(file()));  // finishes the stopped one
    }
    for (const std::string& line : stored)
      EXPECT_TRUE(purchase::ChargeHeld(home(), purchase::RecordDigest(line))) << stop;
    EXPECT_TRUE(ChargeFile() == "(none)" || ChargeFile().empty()) << ChargeFile();
  }
}

}  // namespace
}  // namespace sales
