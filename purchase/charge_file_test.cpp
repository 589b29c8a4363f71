// The one append of SYSOP.CHG: as the 25 fields stand without a public key,
// sealed (one line, opened by the right key only) with one, LOCAL runs
// marked beside it, and a file others could read made the owner's only.
#include "purchase/charge_file.h"
#include "purchase/home_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/text_lines.h"
#include "purchase/seal.h"
#include "testing/door_fixture.h"

namespace purchase {
namespace {

// Exercises AppendChargeRecord and SecureChargeFile on real files in a scratch home, then the key
// texts that sealing relies on. Each fixture test prepares the home first (a key file, or a
// SYSOP.CHG with loose permissions), makes its calls, and compares the exact bytes, the permission
// bits and the rows of the door's console. The record below has all 25 fields and its CR LF, so
// what is stored and what is digested can both be derived from it.
const std::string kRecord =
    "\"M1\",\"P\",\"2500\",\"4111111111111111\",\"(503) 555-0100\",\"1229\",\"BOB\","
    "\"1 MAIN\",\"TOWN\",\"OR\",\"97201\",\"USA\",\"12-25-2026\",\"\",\"BOB\",\"RED\",\"\","
    "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"Gold\"\r\n";

class ChargeFileTest : public ::testing::Test {
 protected:
  ChargeFileTest() {
    // The process id and the test's name keep tests that run side by side out of each other's
    // home.
    home_ = std::filesystem::temp_directory_path() /
            ("charge_file_test_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that died before its destructor left under the same process id; the
    // appends below would otherwise add to old files.
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
  }
  ~ChargeFileTest() override { std::filesystem::remove_all(home_); }

  std::string home() const { return home_.string(); }
  std::string Read(const char* name) const { return platform::ReadFile(home() + "/" + name); }
  // The mask drops the file type bits: a plain file's 0100600 compares as 0600.
  unsigned Mode(const char* name) const {
    struct stat info {};
    stat((home_ / name).c_str(), &info);
    return info.st_mode & 0777;
  }

  // The tests that count console messages read this door's screen.
  testing_fakes::DoorFixture door_;
  std::filesystem::path home_;
};

TEST_F(ChargeFileTest, WithoutAPublicKeyTheRecordIsWrittenAsItStands) {
  AppendChargeRecord(home(), kRecord, " 46381 14:05:09", false);
  AppendChargeRecord(home(), kRecord, " 46381 14:05:10", false);
  // The exact join of both records shows that the second append neither replaced the first nor
  // added a line end of its own.
  EXPECT_EQ(Read("SYSOP.CHG"), kRecord + kRecord);
  EXPECT_EQ(Mode("SYSOP.CHG"), 0600u);
  EXPECT_FALSE(std::filesystem::exists(home_ / "SYSOP.LOC"));  // no test run, no mark
}

TEST_F(ChargeFileTest, WithAPublicKeyEachRecordIsOneSealedLineOnlyTheRightKeyOpens) {
  const KeyPair keys = NewKeyPair();
  const KeyPair other = NewKeyPair();
  // The key has to be in place before the first append, because sealing is decided by what the
  // home holds at that moment.
  platform::AppendFile(home() + "/SYSOP.PUB", PublicKeyText(keys));
  AppendChargeRecord(home(), kRecord, " 46381 14:05:09", false);
  AppendChargeRecord(home(), kRecord, " 46381 14:05:10", false);
  const std::vector<std::string> lines = platform::SplitLines(Read("SYSOP.CHG"));
  // An assertion that stops the test, since lines[0] and lines[1] are indexed below.
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.rfind("SEALED ", 0), 0u) << line;
    EXPECT_EQ(line.find("4111"), std::string::npos) << "a card number in the clear";
    // The sealed text holds the record without its CR LF, so the last two characters are cut from
    // the expected value.
    EXPECT_EQ(OpenRecord(line, keys), kRecord.substr(0, kRecord.size() - 2));
    EXPECT_EQ(OpenRecord(line, other), std::nullopt);
  }
  EXPECT_NE(lines[0], lines[1]);  // each sealed afresh: equal records do not show
}

TEST_F(ChargeFileTest, APublicKeyFileThatHoldsNoKeyIsRefusedBeforeAnythingIsWritten) {
  platform::AppendFile(home() + "/SYSOP.PUB", "not a key\n");
  try {
    AppendChargeRecord(home(), kRecord, " 46381 14:05:09", false);
    // Reached only when nothing was thrown; without it a silent success would pass the try block.
    FAIL() << "the record was written";
  } catch (const platform::FileError& e) {
    EXPECT_NE(e.path.find("SYSOP.PUB"), std::string::npos) << e.path;
  }
  EXPECT_FALSE(std::filesystem::exists(home_ / "SYSOP.CHG"));
}

TEST_F(ChargeFileTest, ALocalRunIsMarkedBesideAndTheFieldsStayAsTheyAre) {
  AppendChargeRecord(home(), kRecord, " 46381 14:05:09", true);
  EXPECT_EQ(Read("SYSOP.CHG"), kRecord);
  // The digest covers the stored line without its CR LF, which is why the two last characters are
  // cut here too.
  EXPECT_EQ(Read("SYSOP.LOC"),
            RecordDigest(kRecord.substr(0, kRecord.size() - 2)) + "  46381 14:05:09\r\n");
  EXPECT_EQ(Mode("SYSOP.LOC"), 0600u);
}

TEST_F(ChargeFileTest, AFileOthersCouldReadIsMadeTheOwnersAndTheConsoleSaysSoOnce) {
  platform::AppendFile(home() + "/SYSOP.CHG", kRecord);
  // Set explicitly, so that the starting mode does not depend on the umask or on how AppendFile
  // creates files.
  std::filesystem::permissions(home_ / "SYSOP.CHG", std::filesystem::perms(0644));
  // Counts the screen rows that carry the message. An earlier message stays on the screen, so 1
  // after the second append means that nothing more was said.
  auto said = [&] {
    int rows = 0;
    for (int row = 1; row <= 25; ++row)
      rows += door_.door().console.screen().RowText(row).find("OWNER'S ONLY") != std::string::npos;
    return rows;
  };
  EXPECT_EQ(said(), 0);
  AppendChargeRecord(home(), kRecord, "", false);
  EXPECT_EQ(Mode("SYSOP.CHG"), 0600u);
  EXPECT_EQ(said(), 1);
  AppendChargeRecord(home(), kRecord, "", false);
  EXPECT_EQ(said(), 1);
  // Three records: the one put there by hand survives the change of mode, followed by the two
  // appended.
  EXPECT_EQ(Read("SYSOP.CHG"), kRecord + kRecord + kRecord);
}

TEST_F(ChargeFileTest, AtTheStartAnExistingFileOthersCouldReadIsMadeTheOwnersOnce) {
  auto said = [&] {
    int rows = 0;
    for (int row = 1; row <= 25; ++row)
      rows += door_.door().console.screen().RowText(row).find("OWNER'S ONLY") != std::string::npos;
    return rows;
  };
  SecureChargeFile(HomeFilesIn(home()));  // no file: nothing to do, nothing said
  EXPECT_FALSE(std::filesystem::exists(home_ / "SYSOP.CHG"));
  platform::AppendFile(home() + "/SYSOP.CHG", kRecord);
  // Read permission for the group alone is enough to count as readable by others.
  std::filesystem::permissions(home_ / "SYSOP.CHG", std::filesystem::perms(0640));
  SecureChargeFile(HomeFilesIn(home()));
  EXPECT_EQ(Mode("SYSOP.CHG"), 0600u);
  SecureChargeFile(HomeFilesIn(home()));
  EXPECT_EQ(said(), 1);
  EXPECT_EQ(Read("SYSOP.CHG"), kRecord);
}

TEST(SecretKey, OnlyAPairThatBelongsTogetherIsTaken) {
  const KeyPair a = NewKeyPair();
  const KeyPair b = NewKeyPair();
  ASSERT_TRUE(ParseSecretKey(SecretKeyText(a)).has_value());
  EXPECT_EQ(ParseSecretKey(SecretKeyText(a))->secretKey, a.secretKey);
  // The public half of one pair with the secret half of another: each half is well formed, so only
  // a check that they match can refuse it.
  const KeyPair mixed{a.publicKey, b.secretKey};
  EXPECT_EQ(ParseSecretKey(SecretKeyText(mixed)), std::nullopt);
  EXPECT_EQ(ParseSecretKey(PublicKeyText(a)), std::nullopt);  // the other kind of file
  EXPECT_EQ(ParsePublicKey(SecretKeyText(a)), std::nullopt);
  EXPECT_EQ(ParsePublicKey(PublicKeyText(a)), a.publicKey);
}

}  // namespace
}  // namespace purchase
