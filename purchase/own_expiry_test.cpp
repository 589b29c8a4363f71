// The door's own expiry record: which hosts need it, its lines both ways, a
// file the door did not write, and nodes writing it at once.
#include "purchase/own_expiry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/scripted_call.h"

namespace {

using dropfile::DropFileKind;
using purchase::OwnExpiry;

constexpr std::int32_t k20261222 = 46378;
constexpr std::int32_t k20270122 = 46409;
constexpr std::int32_t k20270221 = 46439;

TEST(OwnExpiry, NeededWhereTheHostGivesNoExpiry) {
  struct Case {
    DropFileKind kind;
    const char* line25;
    bool needed;
  } cases[] = {
      {DropFileKind::DoorSys, "01/01/99", true},  // ENiGMA½, whoever calls
      {DropFileKind::DoorSys, " 01/01/99 ", true},
      {DropFileKind::DoorSys, "01/10/27", false},
      {DropFileKind::DoorSys, "12/31/99", false},  // never expires: the host's own mark
      {DropFileKind::DoorSys, "01-01-99", false},
      {DropFileKind::DoorSys, "", true},  // Envy leaves line 25 empty
      {DropFileKind::DoorSys, "  ", true},
      {DropFileKind::DorInfoDef, "", true},
      {DropFileKind::Door32Sys, "", true},
      {DropFileKind::CallInfoBbs, "", true},
      {DropFileKind::TriBbsSys, "", true},
      {DropFileKind::SfDoorsDat, "01/01/99", false},
      {DropFileKind::PcboardSys, "270115", false},
      {DropFileKind::UsersSys, "270115", false},
      {DropFileKind::UserInfoDat, "01/10/27", false},
      {DropFileKind::None, "", false},  // the local test
  };
  for (const Case& c : cases)
    EXPECT_EQ(purchase::HostKeepsNoExpiry(c.kind, c.line25), c.needed)
        << static_cast<int>(c.kind) << " " << c.line25;
}

TEST(OwnExpiry, LinesBothWays) {
  const OwnExpiry gold{.userNumber = 7,
                       .name = "JOHN Q PUBLIC",
                       .expiryDay = k20270122,
                       .changed = "2026-12-22T14:00:13"};
  EXPECT_EQ(purchase::OwnExpiryLine(gold), "7 2027-01-22 2026-12-22T14:00:13 JOHN Q PUBLIC\r\n");
  EXPECT_EQ(purchase::ParseOwnExpiryLine("7 2027-01-22 2026-12-22T14:00:13 JOHN Q PUBLIC\r\n"),
            gold);
  EXPECT_EQ(purchase::ParseOwnExpiryLine("0 2027-02-21 2027-01-04T06:50:00  Mary  Roe "),
            (OwnExpiry{.userNumber = 0,
                       .name = "Mary  Roe",
                       .expiryDay = k20270221,
                       .changed = "2027-01-04T06:50:00"}));
  EXPECT_EQ(purchase::ParseOwnExpiryLine("-25536 2027-01-22 2026-12-22T14:00:13 JOHN")->userNumber,
            -25536);  // a user number past 16 bits, as the reader gave it
  for (const char* bad :
       {"", "7", "7 2027-01-22", "7 2027-01-22 2026-12-22T14:00:13",
        "x 2027-01-22 2026-12-22T14:00:13 JOHN", "--7 2027-01-22 2026-12-22T14:00:13 JOHN",
        "7 2027-02-30 2026-12-22T14:00:13 JOHN", "7 01/22/27 2026-12-22T14:00:13 JOHN",
        "7 2027-01-22 2026-12-22 14:00:13 JOHN", "7 2027-01-22 2026-12-22T14-00-13 JOHN",
        "7  2027-01-22 2026-12-22T14:00:13 JOHN"})
    EXPECT_EQ(purchase::ParseOwnExpiryLine(bad), std::nullopt) << "[" << bad << "]";
}

// A line the door did not write is no caller's, and stays where the sysop
// can see it when the file is written again; blank lines go.
TEST(OwnExpiry, AFileWithLinesOfNoCallerKeepsThem) {
  const purchase::OwnExpiryFile file = purchase::ParseOwnExpiryFile(
      "7 2027-01-22 2026-12-22T14:00:13 JOHN Q PUBLIC\r\n"
      "garbage here\r\n"
      "\r\n"
      "8 2027-13-01 2026-12-22T14:00:13 MARY ROE\n"
      "9 2027-02-21 2026-12-22T14:00:13 SAM SMITH");
  ASSERT_EQ(file.entries.size(), 2u);
  EXPECT_EQ(file.entries[1].name, "SAM SMITH");
  EXPECT_EQ(file.otherLineNumbers, (std::vector<int>{2, 4}));
  EXPECT_EQ(purchase::OwnExpiryFileText(file),
            "7 2027-01-22 2026-12-22T14:00:13 JOHN Q PUBLIC\r\n"
            "9 2027-02-21 2026-12-22T14:00:13 SAM SMITH\r\n"
            "garbage here\r\n"
            "8 2027-13-01 2026-12-22T14:00:13 MARY ROE\r\n");
}

// The host's user number and the name both name the caller: a number given
// to a new user, or another caller's name, finds nothing.
TEST(OwnExpiry, FoundByNumberAndName) {
  const purchase::OwnExpiryFile file = purchase::ParseOwnExpiryFile(
      "7 2027-01-22 2026-12-22T14:00:13 JOHN Q PUBLIC\r\n"
      "0 2027-02-21 2026-12-22T14:00:13 MARY ROE\r\n");
  ASSERT_NE(purchase::FindOwnExpiry(file, 7, " john q public "), nullptr);
  EXPECT_EQ(purchase::FindOwnExpiry(file, 7, "JOHN Q PUBLIC")->expiryDay, k20270122);
  EXPECT_EQ(purchase::FindOwnExpiry(file, 0, "MARY ROE")->expiryDay, k20270221);
  EXPECT_EQ(purchase::FindOwnExpiry(file, 8, "JOHN Q PUBLIC"), nullptr);
  EXPECT_EQ(purchase::FindOwnExpiry(file, 7, "MARY ROE"), nullptr);
}

constexpr platform::CivilTime kNow{2026, 12, 22, 9, 30, 0, 0};

TEST(OwnExpiry, KeptOwnerOnlyAndReadBack) {
  testing_fakes::ScriptedCall scratch;
  const std::string home = scratch.dir().string();
  EXPECT_EQ(purchase::ReadOwnExpiry(home, 7, "JOHN Q PUBLIC"), std::nullopt);
  EXPECT_EQ(purchase::KeepOwnExpiry(home, 7, "JOHN Q PUBLIC", 0, k20270122, kNow), k20270122);
  EXPECT_EQ(purchase::KeepOwnExpiry(home, 0, "MARY ROE", 0, k20270221, kNow), k20270221);
  EXPECT_EQ(scratch.ReadFile("EXPIRES.DAT"),
            "7 2027-01-22 2026-12-22T09:30:00 JOHN Q PUBLIC\r\n"
            "0 2027-02-21 2026-12-22T09:30:00 MARY ROE\r\n");
  struct stat info {};
  ASSERT_EQ(stat((scratch.dir() / "EXPIRES.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(scratch.Exists("EXPIRES.DAT.new"));
  // John's line is changed where it is.
  EXPECT_EQ(purchase::KeepOwnExpiry(home, 7, "john q public", k20270122, k20270221, kNow),
            k20270221);
  EXPECT_EQ(purchase::ReadOwnExpiry(home, 7, "JOHN Q PUBLIC"), k20270221);
  EXPECT_EQ(scratch.ReadFile("EXPIRES.DAT").substr(0, 13), "7 2027-02-21 ");
}

// The same caller on two nodes: node B read no record, node A then bought
// 30 days (to 01-22-27); B's 60 days, counted from today, come on top.
TEST(OwnExpiry, DaysBoughtMeanwhileOnAnotherNodeCount) {
  testing_fakes::ScriptedCall scratch;
  const std::string home = scratch.dir().string();
  const std::int32_t today = k20261222;
  purchase::KeepOwnExpiry(home, 7, "JOHN Q PUBLIC", today, today + 31, kNow);
  EXPECT_EQ(purchase::KeepOwnExpiry(home, 7, "JOHN Q PUBLIC", today, today + 60, kNow), today + 91);
  // A record that was what this node read is simply replaced.
  EXPECT_EQ(purchase::KeepOwnExpiry(home, 7, "JOHN Q PUBLIC", today + 91, today + 121, kNow),
            today + 121);
}

// Two nodes writing at once, each for callers of its own: every caller's
// line is in the file afterwards, none lost to the other node's rewrite.
TEST(OwnExpiry, TwoNodesWritingAtOnceLoseNothing) {
  testing_fakes::ScriptedCall scratch;
  const std::string home = scratch.dir().string();
  constexpr int kEach = 25;
  pid_t nodes[2];
  for (int node = 0; node < 2; ++node) {
    nodes[node] = fork();
    ASSERT_GE(nodes[node], 0);
    if (nodes[node] == 0) {
      int status = 0;
      for (int i = 0; i < kEach; ++i) {
        const int user = node * 100 + i;
        try {
          purchase::KeepOwnExpiry(home, user, "CALLER " + std::to_string(user), 0, k20270122 + user,
                                  kNow);
        } catch (...) {
          status = 1;
        }
      }
      _exit(status);
    }
  }
  for (pid_t pid : nodes) {
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const purchase::OwnExpiryFile file =
      purchase::ParseOwnExpiryFile(scratch.ReadFile("EXPIRES.DAT"));
  EXPECT_EQ(file.entries.size(), 2u * kEach);
  EXPECT_TRUE(file.otherLines.empty());
  for (int node = 0; node < 2; ++node)
    for (int i = 0; i < kEach; ++i) {
      const int user = node * 100 + i;
      const OwnExpiry* e = purchase::FindOwnExpiry(file, user, "CALLER " + std::to_string(user));
      ASSERT_NE(e, nullptr) << "user " << user;
      EXPECT_EQ(e->expiryDay, k20270122 + user) << "user " << user;
    }
}

}  // namespace
