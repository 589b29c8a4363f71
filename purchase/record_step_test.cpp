// The record step all or nothing, in whole calls in virtual time: a file that
// fails at each step of it (a check before the charge, a write before it,
// a write after it), what the caller and the sysop are told, what the files
// hold, and the next start of the door finishing what was left.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/files.h"
#include "platform/text_lines.h"
#include "purchase/purchase_test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::FileAction;
using purchase_test::KeyScript;
using purchase_test::PaymentKeys;
using testing_fakes::ScriptedCall;

// A failing disk for the length of a test: `action` on a path that holds
// `file` fails with `error`, every time or only the first.
class FailingDisk {
 public:
  FailingDisk(FileAction action, std::string file, int error, bool once) {
    platform::SetFileFault([=, this](FileAction a, const std::string& path) {
      if (a != action || path.find(file) == std::string::npos) return 0;
      if (once && failed_ > 0) return 0;
      ++failed_;
      return error;
    });
  }
  ~FailingDisk() { platform::SetFileFault({}); }
  int failed() const { return failed_; }

 private:
  int failed_ = 0;
};

// The files of a directory tree whose names say they are a rewrite's
// temporary files, or a journal.
std::vector<std::string> FilesLike(const fs::path& dir, const std::string& mark) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.path().filename().string().find(mark) != std::string::npos)
      found.push_back(entry.path().filename().string());
  return found;
}

bool AnyHas(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

class RecordStep : public purchase_test::ScratchBbs {
 protected:
  // Item 1 (30 minutes, level 50, 365 days) paid by card, then whatever
  // the call does after the record step.
  KeyScript Purchase() {
    KeyScript keys = Choose("1");
    PaymentKeys(keys, 'P');
    return keys;
  }

  // The next start of the door, on the files this call left: a caller who
  // reads the introduction and quits at the catalogue.
  void NextStart(ScriptedCall& next) {
    fs::copy(call.dir(), next.dir(), fs::copy_options::recursive);
    KeyScript keys;
    keys.Then("x").Then("\r");
    keys.PlayOn(next);
    EXPECT_EQ(next.Run("DOOR.CFG /FD", purchase::RunMercador), 0);
  }

  std::vector<std::string> Journals(const fs::path& dir) { return FilesLike(dir, ".JNL"); }
};

struct Fault {
  const char* name;
  FileAction action;
  const char* file;  // a part of the native path that fails
  int error;
  bool charged;      // the failure comes after the charge
  const char* named;  // what PCULLIS.ERR names
};

const Fault kFaults[] = {
    {"SYSOP.CHG that cannot be written to", FileAction::kCheck, "SYSOP.CHG", EACCES, false,
     "SYSOP.CHG"},
    {"ONLINE.LOG on a read-only disk", FileAction::kCheck, "ONLINE.LOG", EROFS, false,
     "ONLINE.LOG"},
    {"a read-only SFUSERS.DAT", FileAction::kCheck, "BBS/SFUSERS.DAT", EROFS, false,
     "SFUSERS.DAT"},
    {"a read-only DOOR.SYS of the BBS", FileAction::kCheck, "BBS/DOOR.SYS", EACCES, false,
     "DOOR.SYS"},
    {"a read-only drop file", FileAction::kCheck, "SFDOORS.DAT", EACCES, false, "SFDOORS.DAT"},
    {"an unreadable closing file", FileAction::kCheck, "CLOSING.TXT", EACCES, false,
     "CLOSING.TXT"},
    {"a full disk", FileAction::kFreeSpace, "", ENOSPC, false, "ERROR #  61 "},
    {"a journal the disk cannot take", FileAction::kWrite, "JOURNAL", ENOSPC, false, "JOURNAL"},
    {"a drop file the disk cannot take", FileAction::kWrite, "SFDOORS.DAT", EIO, false,
     "SFDOORS.DAT"},
    {"a DOOR.SYS the disk cannot take", FileAction::kWrite, "BBS/DOOR.SYS", ENOSPC, false,
     "DOOR.SYS"},
    {"a charge record the disk cannot take", FileAction::kWrite, "SYSOP.CHG", ENOSPC, false,
     "SYSOP.CHG"},
    {"a user record the disk cannot take", FileAction::kWrite, "BBS/SFUSERS.DAT", EIO, true,
     "SFUSERS.DAT"},
    {"a log entry the disk cannot take", FileAction::kWrite, "ONLINE.LOG", ENOSPC, true,
     "ONLINE.LOG"},
};

// The row's name in a failure message.
void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.name; }

class RecordStepFault : public RecordStep, public ::testing::WithParamInterface<Fault> {};

// Before the charge: nothing written, the caller told he was not charged,
// back at the catalogue. After it: every grant the call can make is made,
// the caller told what he has, and the next start finishes the rest.
TEST_P(RecordStepFault, NoChargeWithoutEveryGrant) {
  const Fault& f = GetParam();
  const std::string users = call.ReadFile("BBS/SFUSERS.DAT");
  KeyScript keys = Purchase();
  if (f.charged) {
    keys.Then("x", 1000);  // the notice of what he has
    Leave(keys);
  } else {
    keys.Then("\r", 4000);  // the catalogue again: he leaves
  }
  {
    FailingDisk disk(f.action, f.file, f.error, /*once=*/f.action == FileAction::kWrite);
    EXPECT_EQ(Run(keys), 0) << f.name;
    EXPECT_GE(disk.failed(), 1) << f.name;
  }
  const std::string errors = call.ReadFile("PCULLIS.ERR");
  EXPECT_NE(errors.find(" in Line 250 "), std::string::npos) << f.name << ": " << errors;
  EXPECT_NE(errors.find(f.named), std::string::npos) << f.name << ": " << errors;
  EXPECT_TRUE(FilesLike(call.dir(), ".door-").empty()) << f.name;
  if (!f.charged) {
    EXPECT_EQ(Count("You have NOT been charged."), 1u) << f.name;
    EXPECT_EQ(Count("ENTER: "), 2u) << f.name;  // back at the catalogue
    EXPECT_TRUE(AnyHas(call.system.reports, "Purchase refused, nothing charged: ")) << f.name;
    EXPECT_FALSE(call.Exists("SYSOP.CHG")) << f.name;
    EXPECT_FALSE(call.Exists("ONLINE.LOG")) << f.name;
    EXPECT_EQ(Line("BBS/DOOR.SYS", 25), "01-10-27") << f.name;
    EXPECT_EQ(call.ReadFile("BBS/SFUSERS.DAT"), users) << f.name;
    EXPECT_EQ(Line("SFDOORS.DAT", 11), "10") << f.name;
    EXPECT_EQ(Line("SFDOORS.DAT", 16), "3600") << f.name;
    EXPECT_TRUE(Journals(call.dir()).empty()) << f.name;
    return;
  }
  EXPECT_EQ(Count("Your purchase has been recorded.  You now have:"), 1u) << f.name;
  EXPECT_EQ(Count("security level 50, 30 more minutes, expiry 01-10-28"), 1u) << f.name;
  EXPECT_EQ(Count("The sysop has been told,"), 1u) << f.name;
  EXPECT_TRUE(AnyHas(call.system.reports, "Purchase charged, not finished")) << f.name;
  EXPECT_EQ(Charges().size(), 1u) << f.name;
  EXPECT_EQ(Line("SFDOORS.DAT", 11), "50") << f.name;
  EXPECT_EQ(Line("SFDOORS.DAT", 16), "5400") << f.name;
  EXPECT_EQ(Line("BBS/DOOR.SYS", 25), "01-10-28") << f.name;
  if (call.Exists("ONLINE.LOG")) {
    EXPECT_NE(call.ReadFile("ONLINE.LOG"), "") << f.name;
  }
  ASSERT_EQ(Journals(call.dir()).size(), 1u) << f.name;

  ScriptedCall next;
  NextStart(next);
  EXPECT_TRUE(Journals(next.dir()).empty()) << f.name;
  EXPECT_EQ(next.ReadFile("BBS/SFUSERS.DAT").substr(630 + 152, 4),
            std::string("\x00\x00\x2A\x60", 4))
      << f.name;
  const std::vector<std::string> log = platform::SplitLines(next.ReadFile("ONLINE.LOG"));
  EXPECT_EQ(std::count(log.begin(), log.end(), "User JOHN Q PUBLIC has done the following:"), 1)
      << f.name;
  EXPECT_TRUE(AnyHas(log, "Completed late by node 1 on ")) << f.name;
  EXPECT_TRUE(AnyHas(next.system.reports, "Completed late by node 1 on ")) << f.name;
  EXPECT_EQ(platform::SplitLines(next.ReadFile("SYSOP.CHG")).size(), 1u) << f.name;
}

INSTANTIATE_TEST_SUITE_P(AtEachStep, RecordStepFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& row) {
                           std::string name;
                           for (const char* c = row.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

TEST_F(RecordStep, APacketItemWithoutItsPacketDirectoryIsRefused) {
  fs::remove(call.dir() / "PACKET");
  KeyScript keys = Choose("2");
  PaymentKeys(keys, 'P');
  keys.Then("\r", 4000);
  EXPECT_EQ(Run(keys), 0);
  EXPECT_EQ(Count("You have NOT been charged."), 1u);
  EXPECT_NE(call.ReadFile("PCULLIS.ERR").find("ERROR #  76 "), std::string::npos);
  EXPECT_FALSE(call.Exists("SYSOP.CHG"));
  EXPECT_TRUE(call.system.fakeRunner().ran.empty());
}

TEST_F(RecordStep, AllDoneLeavesNoJournalAndTheDropFileIsHandedBackAtOnce) {
  std::string dropFileDuringPacket;
  call.system.fakeRunner().during = [&](const platform::Command&) {
    dropFileDuringPacket = call.ReadFile("SFDOORS.DAT");
  };
  KeyScript keys = Choose("2");  // the packet item: its command runs after the record step
  PaymentKeys(keys, 'P');
  keys.Then("my bbs\r").Then("n").Then("a").Then("n").Then("x").Then("x");
  call.WriteFile("ITEMS.DAT",
                 "\"Gold Membership\",2500,30,50,365,10,30,NO,NO\r\n"
                 "\"Registration, Pro\",1995,15,60,0,0,0,YES,\"sh makepacket.sh\"\r\n");
  EXPECT_EQ(Run(keys), 0);
  // In the middle of the call the BBS would already find the grants.
  const std::vector<std::string> during = platform::SplitLines(dropFileDuringPacket);
  ASSERT_GE(during.size(), 16u);
  EXPECT_EQ(during[10], "60");
  EXPECT_EQ(during[15], "4500");  // 60 minutes and 15
  EXPECT_EQ(Line("SFDOORS.DAT", 11), "60");
  EXPECT_TRUE(Journals(call.dir()).empty());
  EXPECT_FALSE(call.Exists("PCULLIS.ERR"));
}

// With DOOR.SYS as the drop file the expiry goes back in it too, at once.
TEST_F(RecordStep, ADoorSysDropFileHasEveryGrantBeforeTheCallGoesOn) {
  call.WriteFile("DOOR.CFG", purchase_test::DoorCfg("DOOR.SYS"));
  call.WriteFile("DOOR.SYS", testing_fakes::DoorSysText({{25, "01/10/27"}, {15, "10"}}));
  std::vector<std::string> during;
  call.system.fakeRunner().during = [&](const platform::Command&) {
    during = platform::SplitLines(call.ReadFile("DOOR.SYS"));
  };
  KeyScript keys = Choose("2");
  PaymentKeys(keys, 'P');
  keys.Then("my bbs\r").Then("n").Then("a").Then("n").Then("x").Then("x");
  call.WriteFile("ITEMS.DAT",
                 "\"Gold Membership\",2500,30,50,365,10,30,NO,NO\r\n"
                 "\"Registration, Pro\",1995,15,60,30,0,0,YES,\"sh makepacket.sh\"\r\n");
  EXPECT_EQ(Run(keys), 0);
  ASSERT_GE(during.size(), 25u);
  EXPECT_EQ(during[14], "60");        // 15: the level
  EXPECT_EQ(during[24], "02/09/27");  // 25: 01/10/27 and 30 days
  EXPECT_TRUE(Journals(call.dir()).empty());
}

// The invoice number and time are taken once: the log and the receipt name
// the same moment however long the caller takes over the receipt question.
TEST_F(RecordStep, TheLogAndTheReceiptShowOneInvoice) {
  std::string receipt;
  call.system.fakeRunner().during = [&](const platform::Command& command) {
    if (command.line.rfind("ONP.BAT", 0) == 0) receipt = call.ReadFile("PACKET/RECEIPT.TXT");
  };
  KeyScript keys = Choose("2");
  PaymentKeys(keys, 'P');
  keys.Then("my bbs\r").Then("y", 7000).Then("a").Then("n").Then("x").Then("x");
  EXPECT_EQ(Run(keys), 0);
  const std::string invoice = Line("ONLINE.LOG", 2);
  ASSERT_EQ(invoice.rfind("Invoice Number:  ", 0), 0u) << invoice;
  const std::vector<std::string> lines = platform::SplitLines(receipt);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[4], invoice);
}

}  // namespace
