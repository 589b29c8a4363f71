// The BBS's files as the record step changes them, and the checks before
// the charge: line 25 of a DOOR.SYS with the BBS's own line ends, the
// caller's user record read and stamped in place, and the first reason a
// plan cannot be carried out.
#include "purchase/record_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace purchase {
namespace {

namespace fs = std::filesystem;

// Gives each test a scratch directory of its own, removed with everything in it when the test
// ends.
class RecordFilesTest : public ::testing::Test {
 protected:
  RecordFilesTest() {
    // The process id and the test's name keep tests that run side by side out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("record_files_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run may have left under the same name, so each test starts with an
    // empty directory.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~RecordFilesTest() override {
    // A failed ASSERT leaves its test early, so a fault still set is cleared here, before the
    // files are removed and the next test runs.
    platform::SetFileFault({});
    fs::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& text) {
    // Binary mode keeps "\r\n" and "\n" as given. The unnamed stream closes at the end of the
    // statement, so the file is complete when its path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return Path(name);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

std::string DoorSys(int lines, const std::string& end) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += (i == 10 ? "ALICE CALLER" : std::to_string(i)) + end;
  return text;
}

TEST_F(RecordFilesTest, TheExpiryGoesOnLine25WithTheBbsOwnLineEnds) {
  for (const std::string end : {"\r\n", "\n"}) {
    const std::string path = Write("DOOR.SYS", DoorSys(30, end));
    SetDoorSysExpiry(path, "12/31/27");
    std::string expected = DoorSys(30, end);
    // Looks for "25" as a whole line, steps over the line end before it, and replaces just those 2
    // characters.
    expected.replace(expected.find(end + "25" + end) + end.size(), 2, "12/31/27");
    EXPECT_EQ(platform::ReadFile(path), expected) << (end == "\n" ? "LF" : "CR LF");
    EXPECT_EQ(DoorSysCaller(path), "ALICE CALLER");
  }
  // A DOOR.SYS too short for an expiry is left as it is.
  const std::string shortFile = Write("SHORT.SYS", DoorSys(20, "\r\n"));
  SetDoorSysExpiry(shortFile, "12/31/27");
  EXPECT_EQ(platform::ReadFile(shortFile), DoorSys(20, "\r\n"));
  EXPECT_EQ(DoorSysCaller(Write("NINE.SYS", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n")), "");
  EXPECT_EQ(DoorSysCaller(Path("MISSING.SYS")), "");
}

TEST_F(RecordFilesTest, AUserRecordIsReadWholeAndStampedInPlace) {
  std::string users;
  for (char c : {'a', 'b', 'c'}) users += std::string(315, c);
  // Three whole records and 7 bytes of a fourth, 952 bytes in all.
  const std::string path = Write("SFUSERS.DAT", users + "partial");
  EXPECT_EQ(ReadUserRecord(path, 315), std::string(315, 'b'));
  // Four different bytes prove the order, lowest first: 0x04030201 is stored as 01 02 03 04 from
  // byte 315 + 152 = 467. None is zero, which would end the expected literal early.
  StampUserRecord(path, 315, 0x04030201u);
  std::string expected = users + "partial";
  expected.replace(315 + 152, 4, "\x01\x02\x03\x04");
  EXPECT_EQ(platform::ReadFile(path), expected);
  // Before the file, at the partial record (945, where 7 bytes are left), and wholly past the end
  // (1260).
  for (std::int64_t offset : {std::int64_t{-1}, std::int64_t{3 * 315}, std::int64_t{4 * 315}}) {
    try {
      ReadUserRecord(path, offset);
      ADD_FAILURE() << "a record at " << offset << " read";
    } catch (const platform::FileError& e) {
      EXPECT_EQ(e.code, platform::kBadRecordNumber) << offset;
    }
  }
}

TEST_F(RecordFilesTest, TheFirstReasonAPlanCannotBeCarriedOutIsGivenWithoutWriting) {
  const std::string doorSys = Write("DOOR.SYS", DoorSys(30, "\r\n"));
  const std::string users = Write("SFUSERS.DAT", std::string(2 * 315, 'u'));
  Write("CUSTOM.LST", "left over");
  // Passes every check, although SYSOP.CHG does not exist yet: a file to append to may be missing.
  // Offset 315 is the last whole record of the two.
  const RecordPlan good{.appended = {Path("SYSOP.CHG")},
                        .replaced = {doorSys},
                        .absent = {Path("RECEIPT.TXT")},
                        .directories = {dir_.string()},
                        .readable = {doorSys},
                        .userFile = users,
                        .userOffset = 315,
                        .bytes = 400};
  EXPECT_EQ(CheckBeforeCharge(good), std::nullopt);

  struct Case {
    const char* what;
    RecordPlan plan;
    int code;
  };
  // Each plan differs from the good one in a single field, so the error can come only from that
  // field.
  RecordPlan missing = good, there = good, noDir = good, outside = good, unreadable = good;
  missing.replaced = {Path("GONE.SYS")};
  there.absent = {Path("CUSTOM.LST")};
  noDir.directories = {Path("NO-SUCH-DIR")};
  // 630 is exactly the file's length, the first offset with no record.
  outside.userOffset = 2 * 315;
  unreadable.readable = {Path("GONE.TXT")};
  const Case cases[] = {
      {"a file to rewrite missing", missing, platform::kFileNotFound},
      {"a file that must not be there", there, 58},
      {"a missing directory", noDir, platform::kPathNotFound},
      {"a user record past the file's end", outside, platform::kBadRecordNumber},
      {"a file to read missing", unreadable, platform::kFileNotFound},
  };
  for (const Case& c : cases) {
    const auto error = CheckBeforeCharge(c.plan);
    // Stops here when no error came back, since the next line reads the code out of the optional.
    ASSERT_TRUE(error.has_value()) << c.what;
    EXPECT_EQ(error->code, c.code) << c.what;
  }
  // A disk with no room: said as disk full, before anything is written.
  platform::SetFileFault([](platform::FileAction action, const std::string&) {
    // Only the question for free space fails; the other file actions go on as usual, and the plan
    // is the one that passed above.
    return action == platform::FileAction::kFreeSpace ? ENOSPC : 0;
  });
  const auto full = CheckBeforeCharge(good);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->code, platform::kDiskFull);
  platform::SetFileFault({});
  // Covers all the checks above, as each plan named SYSOP.CHG for appending and none may have
  // created it.
  EXPECT_FALSE(fs::exists(dir_ / "SYSOP.CHG"));
  EXPECT_EQ(platform::ReadFile(doorSys), DoorSys(30, "\r\n"));
}

}  // namespace
}  // namespace purchase
