// The record step all or nothing, in whole calls in virtual time: a file that
// fails at each step of it (a check before the charge, a write before it,
// a write after it), what the caller and the sysop are told, what the files
// hold, and the next start of the door finishing what was left.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/files.h"
#include "platform/text_lines.h"
#include "purchase/catalogue.h"
#include "purchase/purchase_test_support.h"
#include "purchase/seal.h"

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
    // The first record is linked into the home; the directory's flush fails.
    {"a charge record whose flush fails", FileAction::kSync, "SYSOP.CHG", EIO, true,
     "ERROR #  57 "},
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

// The BBS's DOOR.SYS fails after the drop file carries the grants, and so
// does the hand-back that would take them back: the grants stay (the exit
// hands them back), the caller is told his purchase will be completed, and
// the next start charges it with every grant.
TEST_F(RecordStep, GrantsThatCannotBeTakenBackAreCompletedNotDenied) {
  int doorSys = 0;
  int dropFile = 0;
  platform::SetFileFault([&](FileAction a, const std::string& path) {
    if (a != FileAction::kWrite) return 0;
    if (path.find("BBS/DOOR.SYS") != std::string::npos) return ++doorSys == 1 ? EIO : 0;
    if (path.find("SFDOORS.DAT") != std::string::npos) return ++dropFile == 2 ? EIO : 0;
    return 0;
  });
  KeyScript keys = Purchase();
  keys.Then("\r", 4000);
  EXPECT_EQ(Run(keys), 0);
  platform::SetFileFault({});
  EXPECT_EQ(Count("You have NOT been charged."), 0u);
  EXPECT_EQ(Count("and it will be completed for you: security level 50, 30 more minutes, "
                  "expiry 01-10-28."),
            1u);
  EXPECT_EQ(Line("SFDOORS.DAT", 11), "50");  // handed back by the exit
  ASSERT_EQ(Journals(call.dir()).size(), 1u);
  ScriptedCall next;
  NextStart(next);
  EXPECT_TRUE(Journals(next.dir()).empty());
  EXPECT_EQ(platform::SplitLines(next.ReadFile("SYSOP.CHG")).size(), 1u);
  EXPECT_EQ(next.ReadFile("BBS/SFUSERS.DAT").substr(630 + 152, 4),
            std::string("\x00\x00\x2A\x60", 4));
  EXPECT_NE(next.ReadFile("ONLINE.LOG").find("Completed late by node 1 on "), std::string::npos);
}

// An existing SYSOP.CHG whose flush fails after the record is appended:
// the record is there, so the purchase is charged, never denied; the next
// start flushes it and finishes.
TEST_F(RecordStep, AChargeOnTheDiskWhoseFlushFailedIsNotDenied) {
  call.WriteFile("SYSOP.CHG", "\"an earlier charge\"\r\n");
  KeyScript keys = Purchase();
  keys.Then("x", 1000);
  Leave(keys);
  {
    FailingDisk disk(FileAction::kSync, "SYSOP.CHG", EIO, /*once=*/true);
    EXPECT_EQ(Run(keys), 0);
    EXPECT_EQ(disk.failed(), 1);
  }
  EXPECT_EQ(Count("You have NOT been charged."), 0u);
  EXPECT_EQ(Count("Your purchase has been recorded.  You now have:"), 1u);
  EXPECT_EQ(Charges().size(), 2u);
  EXPECT_EQ(Line("SFDOORS.DAT", 11), "50");
  ASSERT_EQ(Journals(call.dir()).size(), 1u);
  ScriptedCall next;
  NextStart(next);
  EXPECT_TRUE(Journals(next.dir()).empty());
  EXPECT_EQ(platform::SplitLines(next.ReadFile("SYSOP.CHG")).size(), 2u);
  EXPECT_NE(next.ReadFile("ONLINE.LOG").find("Completed late by node 1 on "), std::string::npos);
}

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

// A name the records could not hold whole (a carriage return or a NUL in
// its quotes) is refused like any other bad value of the catalogue.
TEST(CatalogueName, ACarriageReturnOrANulInANameIsRefused) {
  const purchase::ItemLimits limits{.expiryDay = 46395, .today = 46378, .lastDay = 55000,
                                    .maxLevel = 255};
  for (const std::string& name : {std::string("Gold\rMembership"), std::string("Gold\0X", 6),
                                  std::string("Gold, \"Plus\"")}) {
    purchase::PurchaseRun run;
    run.payment.itemName = name;
    run.payment.amount = "2500";
    const bool bad = name.find_first_of(std::string_view("\r\0", 2)) != std::string::npos;
    EXPECT_EQ(purchase::ItemFault(run, limits), bad ? "name holds a carriage return or a NUL" : "")
        << name;
  }
  // Read from the data file as the door reads it, the quoted CR stays in.
  purchase::PurchaseRun run;
  purchase::ListReader in("\"Gold\rX\",2500,30,50,365,10,30,NO,NO\r\n");
  purchase::LoadItem(run, in, 1);
  EXPECT_EQ(run.payment.itemName, "Gold\rX");
}

// Every file call of the record step, killed in turn and failed in turn,
// on an SFDOORS.DAT node and a DOOR.SYS node, sealed and plain, with and
// without GRANT.BAT. After the kill or the fault and the next start there is
// nothing at all, or the charge, the log entry and every grant (GRANT.BAT
// included), and the caller (a fault) or the sysop (a kill) was told which.
struct Node {
  const char* name;
  bool doorSysDropFile;  // DOOR.SYS is the drop file (else SFDOORS.DAT)
  bool sealed;           // SYSOP.PUB seals the charge record
  bool grantBat;         // the sysop has a GRANT.BAT
};

void PrintTo(const Node& node, std::ostream* os) { *os << node.name; }

const Node kNodes[] = {
    {"SFDOORS.DAT plain", false, false, false},
    {"SFDOORS.DAT plain with GRANT.BAT", false, false, true},
    {"SFDOORS.DAT sealed", false, true, false},
    {"SFDOORS.DAT sealed with GRANT.BAT", false, true, true},
    {"DOOR.SYS plain", true, false, false},
    {"DOOR.SYS plain with GRANT.BAT", true, false, true},
    {"DOOR.SYS sealed", true, true, false},
    {"DOOR.SYS sealed with GRANT.BAT", true, true, true},
};

// The file calls of the record step (writes and flushes, from the journal's
// making on) counted; at call `at` the process is killed, or the call
// fails with `error`. RECORD_STEP_CALLS=1 lists the calls as they come.
class CallCounter {
 public:
  CallCounter(int at, int error) {
    platform::SetFileFault([=, this](FileAction action, const std::string& path) {
      if (action != FileAction::kWrite && action != FileAction::kSync) return 0;
      armed_ = armed_ || (action == FileAction::kWrite && path.find("/JOURNAL/") != std::string::npos);
      if (!armed_) return 0;
      if (std::getenv("RECORD_STEP_CALLS") != nullptr)
        std::fprintf(stderr, "call %d: %s %s\n", calls_ + 1,
                     action == FileAction::kWrite ? "write" : "sync", path.c_str());
      if (++calls_ != at) return 0;
      if (error == 0) raise(SIGKILL);
      return error;
    });
  }
  ~CallCounter() { platform::SetFileFault({}); }
  int calls() const { return calls_; }

 private:
  bool armed_ = false;
  int calls_ = 0;
};

class EveryFileCall : public RecordStep, public ::testing::WithParamInterface<Node> {
 protected:
  void SetUp() override {
    RecordStep::SetUp();
    const Node& n = GetParam();
    if (n.doorSysDropFile) {
      call.WriteFile("DOOR.CFG", purchase_test::DoorCfg("DOOR.SYS"));
      call.WriteFile("DOOR.SYS", testing_fakes::DoorSysText({{25, "01/10/27"}, {15, "10"}}));
    }
    if (n.sealed)
      call.WriteFile("SYSOP.PUB", purchase::PublicKeyText(purchase::NewKeyPair()));
    if (n.grantBat) call.WriteFile("GRANT.BAT", "#!/bin/sh\n");
  }

  // GRANT.BAT's runs leave a line each in GRANT.RAN.
  static void CountGrants(ScriptedCall& c) {
    const fs::path dir = c.dir();
    c.system.fakeRunner().during = [dir](const platform::Command& command) {
      if (command.line == "GRANT.BAT") std::ofstream(dir / "GRANT.RAN", std::ios::app) << "ran\n";
    };
  }

  // One call on a fresh copy of the node, killed or failed at file call
  // `at`, then the next start: false once `at` is past the step's last
  // call. What was seen goes to `outcome`.
  bool Trial(int at, bool kill, std::string& outcome, int error = EIO) {
    ScriptedCall trial;
    fs::copy(call.dir(), trial.dir(), fs::copy_options::recursive);
    CountGrants(trial);
    KeyScript keys = Purchase();
    keys.Then("x", 1000);
    Leave(keys);
    keys.PlayOn(trial);
    const pid_t child = fork();
    if (child == 0) {
      int calls = 0;
      {
        CallCounter counter(at, kill ? 0 : error);
        trial.Run("DOOR.CFG /FD", purchase::RunMercador);
        calls = counter.calls();
      }
      std::ofstream(trial.dir() / "CALLER.OUT", std::ios::binary) << trial.sent();
      _exit(calls >= at ? 0 : 3);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    const bool killed = WIFSIGNALED(status);
    if (!killed && WEXITSTATUS(status) == 3) return false;  // no call that far
    EXPECT_EQ(killed, kill) << "call " << at;
    bool journal = false;
    for (const std::string& name : Journals(trial.dir()))
      journal = journal || name.ends_with(".JNL");
    const std::string caller = trial.ReadFile("CALLER.OUT");
    ScriptedCall next;
    CountGrants(next);
    fs::copy(trial.dir(), next.dir(), fs::copy_options::recursive);
    KeyScript quit;
    quit.Then("x").Then("\r");
    quit.PlayOn(next);
    EXPECT_EQ(next.Run("DOOR.CFG /FD", purchase::RunMercador), 0);
    outcome = Check(next, journal, kill ? "" : caller);
    return true;
  }

  // All or nothing after the next start; the outcome for the record.
  std::string Check(ScriptedCall& c, bool hadJournal, const std::string& caller) {
    const Node& n = GetParam();
    SCOPED_TRACE(n.name);
    EXPECT_TRUE(Journals(c.dir()).empty());
    EXPECT_TRUE(FilesLike(c.dir(), ".REC").empty());
    EXPECT_TRUE(FilesLike(c.dir(), ".door-").empty());
    const std::vector<std::string> charges = platform::SplitLines(c.ReadFile("SYSOP.CHG"));
    EXPECT_LE(charges.size(), 1u);
    const bool charged = charges.size() == 1;
    if (charged) {
      EXPECT_EQ(charges[0].rfind("SEALED ", 0) == 0, n.sealed);
    }
    const std::vector<std::string> log = platform::SplitLines(c.ReadFile("ONLINE.LOG"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "User JOHN Q PUBLIC has done the following:"),
              charged ? 1 : 0);
    auto line = [&](const std::string& file, int number) {
      const std::vector<std::string> lines = platform::SplitLines(c.ReadFile(file));
      return number <= int(lines.size()) ? lines[number - 1] : std::string("<none>");
    };
    if (n.doorSysDropFile) {
      EXPECT_EQ(line("DOOR.SYS", 15), charged ? "50" : "10");
      EXPECT_EQ(line("DOOR.SYS", 25), charged ? "01/10/28" : "01/10/27");
    } else {
      EXPECT_EQ(line("SFDOORS.DAT", 11), charged ? "50" : "10");
      EXPECT_EQ(line("SFDOORS.DAT", 16), charged ? "5400" : "3600");
      EXPECT_EQ(line("BBS/DOOR.SYS", 25), charged ? "01-10-28" : "01-10-27");
      EXPECT_EQ(c.ReadFile("BBS/SFUSERS.DAT").substr(630 + 152, 4),
                charged ? std::string("\x00\x00\x2A\x60", 4) : std::string(4, 'C'));
    }
    // GRANT.BAT ran, at least once, exactly when there was a charge.
    EXPECT_EQ(c.Exists("GRANT.RAN"), charged && n.grantBat);
    // Who was told: the sysop by the next start when a journal was left,
    // the caller by the call itself when it was failed.
    if (hadJournal) {
      EXPECT_NE(c.ReadFile("ONLINE.LOG").find(charged ? "Completed late by node "
                                                      : "nothing was charged"),
                std::string::npos)
          << c.ReadFile("ONLINE.LOG");
    }
    if (!caller.empty()) {
      EXPECT_EQ(caller.find("You have NOT been charged") != std::string::npos, !charged);
    }
    return std::string(charged ? "charged" : "nothing") + (hadJournal ? " late" : "");
  }
};

TEST_P(EveryFileCall, KilledAtEachAllOrNothingAfterTheNextStart) {
  std::map<std::string, int> outcomes;
  int at = 1;
  for (std::string outcome; at < 80 && Trial(at, /*kill=*/true, outcome); ++at) {
    ++outcomes[outcome];
    if (HasFailure()) {
      ADD_FAILURE() << "killed at file call " << at;
      break;
    }
  }
  EXPECT_GT(at, 5) << "the record step makes more file calls than that";
  for (const auto& [outcome, count] : outcomes) RecordProperty(outcome, count);
}

TEST_P(EveryFileCall, FailedAtEachAllOrNothingAndTheCallerTold) {
  std::map<std::string, int> outcomes;
  int at = 1;
  for (std::string outcome; at < 80 && Trial(at, /*kill=*/false, outcome); ++at) {
    ++outcomes[outcome];
    if (HasFailure()) {
      ADD_FAILURE() << "failed at file call " << at;
      break;
    }
  }
  EXPECT_GT(at, 5);
  for (const auto& [outcome, count] : outcomes) RecordProperty(outcome, count);
}

// By hand: MERCADOR_FAULTS=1000 spreads that many kills and faults (EIO,
// ENOSPC, EROFS) over the nodes at random file calls of the record step
// (MERCADOR_FAULT_SEED repeats a run).
TEST_P(EveryFileCall, RandomKillsAndFaultsByHand) {
  const char* asked = std::getenv("MERCADOR_FAULTS");
  if (asked == nullptr || std::atoi(asked) <= 0) GTEST_SKIP() << "MERCADOR_FAULTS not set";
  const int runs = (std::atoi(asked) + int(std::size(kNodes)) - 1) / int(std::size(kNodes));
  const char* seedText = std::getenv("MERCADOR_FAULT_SEED");
  const unsigned seed = seedText != nullptr ? unsigned(std::atol(seedText)) : std::random_device{}();
  std::mt19937 random(seed + unsigned(GetParam().name[0]) + unsigned(std::strlen(GetParam().name)));
  std::map<std::string, int> outcomes;
  const int errors[] = {EIO, ENOSPC, EROFS};
  for (int run = 0; run < runs && !HasFailure(); ++run) {
    const int at = std::uniform_int_distribution<int>(1, 20)(random);
    const bool kill = random() % 2 == 0;
    const int error = errors[random() % 3];
    std::string outcome;
    SCOPED_TRACE("seed " + std::to_string(seed) + " run " + std::to_string(run) + ": " +
                 (kill ? "killed" : "failed with " + std::to_string(error)) + " at call " +
                 std::to_string(at));
    if (!Trial(at, kill, outcome, error)) outcome = "past the last call";
    ++outcomes[(kill ? "kill: " : "fault: ") + outcome];
  }
  for (const auto& [outcome, count] : outcomes) RecordProperty(outcome, count);
}

INSTANTIATE_TEST_SUITE_P(OnEachNode, EveryFileCall, ::testing::ValuesIn(kNodes),
                         [](const ::testing::TestParamInfo<Node>& row) {
                           std::string name;
                           for (const char* c = row.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
