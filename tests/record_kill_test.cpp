// mercador killed with SIGKILL at many moments after the caller's last "y"
// (a purchase of item 1 of the example BBS: level 50, 30 minutes, 365 days),
// for real on a pseudo-terminal. Whatever the moment, after the next start
// of the door the files show nothing at all, or the charge, the log entry
// and every grant, and a journal's start told the sysop which. Two moments
// are held still by a lock on the file the door is about to append to, so
// the state they leave is known; the others fall wherever the door is at
// the time and only the rule is asserted of them. (Every file call of the
// record step is killed in turn in virtual time: record_step_test.cpp.)
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "tests/mercador_call.h"
#include "tests/pty_harness.h"

namespace {

namespace fs = std::filesystem;
using pty_harness::Lines;
using pty_harness::PtyDoor;
using pty_harness::ScratchDir;

const std::string kDoor = BIN_DIR "/mercador";
using mercador_call::kAliceExpiry;
const std::string kEntryStart = "User ALICE CALLER has done the following:";

// When the door is killed, counted from the "y".
struct Moment {
  const char* name;
  int afterMicros = -1;             // a plain delay
  const char* untilJournalHas = nullptr;  // or: once the journal shows this
  const char* lockedFile = nullptr; // held locked by the test meanwhile
  const char* untilPrompt = nullptr;  // or: once the caller sees this
  bool declineReceipt = false;        // "n" to the receipt question first
};

void PrintTo(const Moment& moment, std::ostream* os) { *os << moment.name; }

// An open-file lock held on a file for the test's scope: the door's append
// to it waits in the kernel until the lock goes.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    locked_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
  }
  ~HeldLock() {
    if (fd_ >= 0) close(fd_);
  }
  bool locked() const { return locked_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

class KilledPurchase : public ::testing::TestWithParam<Moment> {
 protected:
  void SetUp() override {
    fs::copy(SOURCE_DIR "/examples/mercador", dir.path(), fs::copy_options::recursive);
    ASSERT_EQ(std::system((dir.path() + "/make_bbs.sh").c_str()), 0);
    std::vector<std::string> lines = Lines(dir.Read("SFDOORS.DAT"));
    lines[4] = "38400";  // the caller on the line, not the sysop
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    dir.Write("SFDOORS.DAT", text);
    users = dir.Read("BBS/SFUSERS.DAT");
    doorSys = dir.Read("BBS/DOOR.SYS");
    dropFile = dir.Read("SFDOORS.DAT");
  }

  // Up to the last "y" of item 1, paid by card.
  void UpToTheLastYes(mercador_call::Caller<PtyDoor>& caller) {
    caller.Choose(1);
    caller.Pay();
  }

  // Waits (reading the door's output) until the journal shows `text`:
  // false when the record step ended first (the journal came and went, or
  // the next screen is there), or after a minute: a door held by a lock
  // gets there however loaded the machine is.
  bool JournalShows(PtyDoor& door, const std::string& text, std::size_t from) {
    bool seen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::vector<std::string> journals = Journals();
      for (const std::string& name : journals)
        if (dir.Read("JOURNAL/" + name).find(text) != std::string::npos) return true;
      if ((seen && journals.empty()) ||
          door.output().find("Would you like a Receipt", from) != std::string::npos)
        return false;
      seen = seen || !journals.empty();
      door.WaitFor("\x01never\x01", 5);
    }
    return false;
  }

  std::vector<std::string> Journals() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir.path() + "/JOURNAL", error))
      if (entry.path().extension() == ".JNL") names.push_back(entry.path().filename().string());
    return names;
  }

  std::size_t Charges() const {
    std::size_t n = 0;
    for (const std::string& line : Lines(dir.Read("SYSOP.CHG")))
      if (line.find("\"ALICE CALLER\"") != std::string::npos) ++n;
    return n;
  }
  std::size_t Entries() const {
    const std::vector<std::string> log = Lines(dir.Read("ONLINE.LOG"));
    return std::size_t(std::count(log.begin(), log.end(), kEntryStart));
  }
  std::string Line(const std::string& file, int number) const {
    std::vector<std::string> lines = Lines(dir.Read(file));
    return number <= int(lines.size()) ? lines[number - 1] : "<missing>";
  }

  // The expiry grant in both of the BBS's files, agreeing: DOOR.SYS line 25
  // moved, and the user record's stamp the DOS date of that day.
  bool ExpiryGranted() const {
    const std::string line25 = Line("BBS/DOOR.SYS", 25);
    if (line25 == Lines(doorSys)[24] || line25.size() != 8) return false;
    const int month = std::stoi(line25.substr(0, 2));
    const int day = std::stoi(line25.substr(3, 2));
    const int year = 2000 + std::stoi(line25.substr(6, 2));
    const unsigned date = unsigned(year - 1980) * 512 + unsigned(month) * 32 + unsigned(day);
    const std::string stamp{'\0', '\0', char(date & 0xFF), char(date >> 8)};
    return dir.Read("BBS/SFUSERS.DAT").substr(kAliceExpiry, 4) == stamp;
  }
  bool DropFileGranted() const {
    return Line("SFDOORS.DAT", 11) == "50" && Line("SFDOORS.DAT", 16) == "5400";
  }
  bool NothingGranted() const {
    return dir.Read("BBS/SFUSERS.DAT") == users && dir.Read("BBS/DOOR.SYS") == doorSys &&
           Line("SFDOORS.DAT", 11) == "20";
  }

  // The next caller's start of the door: he quits at the catalogue.
  void NextStart() {
    PtyDoor door({kDoor, "MERCADOR.CFG", "/FD"}, dir.path(), {}, dir.path() + "/next.err");
    ASSERT_TRUE(door.started());
    mercador_call::Caller<PtyDoor> caller(door, door.master(), false);
    caller.Answer("\x1b[6n", "\x1b[12;1R");
    caller.Answer("\xC3\xA9\x1b[6n", "\x1b[12;3R");
    caller.Answer("Press Any Key to Continue", "x");
    caller.Answer("ENTER: ", "\r");
    EXPECT_GE(door.WaitExit(20000), 0);
  }

  void ExpectNoEmptyRecordFiles() const {
    for (const char* name : {"SYSOP.CHG", "ONLINE.LOG", "PCULLIS.ERR"})
      if (dir.Exists(name)) {
        EXPECT_NE(dir.Read(name), "") << name << " left empty";
      }
  }

  // After the kill and the next start: nothing at all, or the charge, the
  // log entry and every grant; a journal's start said which.
  void ExpectAllOrNothing(bool hadJournal) {
    EXPECT_TRUE(Journals().empty()) << dir.Read("next.err");
    ASSERT_LE(Charges(), 1u);
    const std::string log = dir.Read("ONLINE.LOG");
    if (Charges() == 1) {
      EXPECT_TRUE(ExpiryGranted());
      EXPECT_TRUE(DropFileGranted());
      EXPECT_EQ(Entries(), 1u) << log;
      if (hadJournal) {
        EXPECT_NE(log.find("Completed late by node "), std::string::npos) << log;
        EXPECT_NE(dir.Read("next.err").find("Completed late by node "), std::string::npos);
      }
    } else {
      EXPECT_TRUE(NothingGranted()) << Line("SFDOORS.DAT", 11);
      EXPECT_EQ(Entries(), 0u) << log;
      if (hadJournal) {
        EXPECT_NE(log.find("nothing was charged"), std::string::npos) << log;
      }
    }
    ExpectNoEmptyRecordFiles();
    // What the killed writer had half made is gone with the next start.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename().string().find(".door-"), std::string::npos)
          << entry.path();
  }

  ScratchDir dir;
  std::string users;
  std::string doorSys;
  std::string dropFile;
};

TEST_P(KilledPurchase, AfterTheNextStartAllOrNothing) {
  const Moment& m = GetParam();
  std::unique_ptr<HeldLock> lock;
  if (m.lockedFile != nullptr) {
    dir.Write(m.lockedFile, "an earlier record\r\n");
    // SYSOP.CHG's appends are held by SYSOP.LCK beside it, the lock that
    // taking the charges out shares; ONLINE.LOG's by the file itself.
    const std::string held = std::string(m.lockedFile) == "SYSOP.CHG" ? "SYSOP.LCK" : m.lockedFile;
    lock = std::make_unique<HeldLock>(dir.path() + "/" + held);
    ASSERT_TRUE(lock->locked());
  }
  {
    PtyDoor door({kDoor, "MERCADOR.CFG", "/FD"}, dir.path());
    ASSERT_TRUE(door.started());
    mercador_call::Caller<PtyDoor> caller(door, door.master(), false);
    UpToTheLastYes(caller);
    if (m.afterMicros >= 0) std::this_thread::sleep_for(std::chrono::microseconds(m.afterMicros));
    // Held by a lock, the door must get there; otherwise it may be past it.
    const bool there =
        m.untilJournalHas == nullptr || JournalShows(door, m.untilJournalHas, caller.mark);
    if (m.lockedFile != nullptr) {
      ASSERT_TRUE(there);
    }
    if (m.declineReceipt) caller.Answer("Would you like a Receipt [y/N] ", "n");
    if (m.untilPrompt != nullptr) {
      ASSERT_TRUE(door.WaitFor(m.untilPrompt, 10000, caller.mark));
    }
    door.Signal(SIGKILL);
    EXPECT_EQ(door.WaitExit(10000), -1);  // killed, not ended
  }
  lock.reset();
  ExpectNoEmptyRecordFiles();
  ASSERT_LE(Charges(), 1u);
  const bool journal = !Journals().empty();
  // Where the kill fell, for the report of the run (asserted of no moment).
  RecordProperty("state", std::string(journal ? "journal, " : "no journal, ") +
                              (Charges() == 1 ? "charged" : "not charged") +
                              (DropFileGranted() ? ", drop file granted" : ""));
  if (m.lockedFile != nullptr) {
    // Held still: the door was waiting to append to this file, with the
    // grants only this call can make already made.
    EXPECT_TRUE(journal);
    EXPECT_EQ(Charges() == 1, std::string(m.lockedFile) == "ONLINE.LOG");
    EXPECT_TRUE(DropFileGranted());
    EXPECT_EQ(Entries(), 0u);
  }
  NextStart();  // the next caller, journal or not
  ExpectAllOrNothing(journal);
}

// The packet item (item 4: level 25, 10 minutes, 30 days, a key made and
// sent by Zmodem) with a receipt, killed at a random moment from the last
// "y" to the end of the call, download included, while the caller goes on
// answering. Whatever the moment, after the next start: no charge without
// every grant, the key either received whole or kept for the sysop, and
// nothing of the call's left in the packet directory. Every other run
// seals its charge record (SYSOP.PUB). A few moments in the
// suite; MERCADOR_KILLS=200 tries more by hand (MERCADOR_KILL_SEED repeats
// a run).
TEST_F(KilledPurchase, ThePacketItemKilledAtRandomMomentsToTheEndOfTheCall) {
  const char* asked = std::getenv("MERCADOR_KILLS");
  const int runs = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 3;
  const char* seedText = std::getenv("MERCADOR_KILL_SEED");
  const unsigned seed = seedText != nullptr ? unsigned(std::atol(seedText)) : std::random_device{}();
  std::mt19937 random(seed);
  // Run -1 is the whole call without a kill: how long it takes from the
  // "y" to the door's exit is the span the kills are spread over.
  std::int64_t span = 0;
  const std::string users0 = users;
  const std::string doorSys0 = doorSys;
  const std::string drop0 = dropFile;
  for (int run = -1; run < runs; ++run) {
    // A fresh BBS for each run: the files as the fixture made them.
    for (const char* leftover : {"SYSOP.CHG", "ONLINE.LOG", "PCULLIS.ERR", "CUSTOM.LST",
                                 "PACKET.LCK", "next.err", "rz.log", "SYSOP.PUB", "SECRET"})
      fs::remove(dir.path() + "/" + leftover);
    for (const char* folder : {"JOURNAL", "UNDELIVERED", "received", "PACKET"})
      fs::remove_all(dir.path() + "/" + folder);
    fs::create_directory(dir.path() + "/PACKET");
    fs::create_directory(dir.path() + "/received");
    dir.Write("BBS/SFUSERS.DAT", users0);
    dir.Write("BBS/DOOR.SYS", doorSys0);
    dir.Write("SFDOORS.DAT", drop0);
    // Every other run seals its charge record, which the next start can
    // find only by the digest its journal keeps.
    const bool sealed = run % 2 != 0;
    if (sealed) {
      const std::string keygen = "cd '" + dir.path() + "' && " BIN_DIR "/mercador-sales keygen '" +
                                 dir.path() + "/SECRET' > /dev/null";
      ASSERT_EQ(std::system(keygen.c_str()), 0);
    }
    // This run's charges: SYSOP.CHG holds no other, sealed or not.
    auto charges = [&] {
      std::size_t n = 0;
      for (const std::string& line : Lines(dir.Read("SYSOP.CHG"))) {
        if (line.empty()) continue;
        EXPECT_EQ(line.rfind("SEALED ", 0) == 0, sealed) << line;
        ++n;
      }
      return n;
    };
    const std::int64_t delay =
        run < 0 ? -1 : std::uniform_int_distribution<std::int64_t>(0, span)(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run) + ", killed " +
                 std::to_string(delay) + "us after the last \"y\"" + (sealed ? ", sealed" : ""));
    std::string lastPrompt = "the last y";
    {
      PtyDoor door({kDoor, "MERCADOR.CFG", "/FD"}, dir.path());
      ASSERT_TRUE(door.started());
      mercador_call::Caller<PtyDoor> caller(door, door.master(), false);
      caller.Choose(4);
      caller.Pay();
      const auto yes = std::chrono::steady_clock::now();
      std::thread killer([&door, delay] {
        if (delay < 0) return;
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        door.Signal(SIGKILL);
      });
      for (const mercador_call::Step& step : mercador_call::PacketSteps("Nite Owl\r")) {
        if (!door.WaitFor(step.prompt, 10000, caller.mark)) break;  // killed
        lastPrompt = step.prompt;
        caller.mark = door.output().size();
        if (step.keys != nullptr) caller.Type(step.keys);
        else caller.Receive(dir.path() + "/received", dir.path() + "/rz.log");
      }
      killer.join();
      const int status = door.WaitExit(10000);
      if (run < 0) {
        ASSERT_EQ(status, 0) << "the call without a kill";
        span = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - yes).count();
        RecordProperty("span", std::to_string(span) + "us, " + lastPrompt);
      }
    }
    if (run >= 0)
      RecordProperty("run" + std::to_string(run), std::to_string(delay) + "us, " + lastPrompt);
    ExpectNoEmptyRecordFiles();
    ASSERT_LE(charges(), 1u);
    NextStart();
    // Rolled forward or back by the next start: all or nothing.
    EXPECT_TRUE(Journals().empty()) << dir.Read("next.err");
    ASSERT_LE(charges(), 1u);
    const bool charged = charges() == 1;
    EXPECT_EQ(Entries(), charged ? 1u : 0u) << dir.Read("ONLINE.LOG");
    if (charged) {
      EXPECT_TRUE(ExpiryGranted());
      EXPECT_TRUE(Line("SFDOORS.DAT", 11) == "25" && Line("SFDOORS.DAT", 16) == "4200")
          << "the drop file's grants";
    } else {
      EXPECT_EQ(dir.Read("BBS/SFUSERS.DAT"), users0);
      EXPECT_EQ(dir.Read("BBS/DOOR.SYS"), doorSys0);
      EXPECT_EQ(Line("SFDOORS.DAT", 11), "20") << "no grant without the charge";
    }
    // The paid key reached the caller whole, or is the sysop's to send.
    const bool received = Line("received/REGISTER.KEY", 2) == "Registered to: ALICE CALLER" &&
                          Line("received/REGISTER.KEY", 4) != "<missing>";
    bool kept = false;
    std::error_code none;
    for (const auto& folder : fs::directory_iterator(dir.path() + "/UNDELIVERED", none))
      kept = kept || fs::exists(folder.path() / "PURCHASE.TXT");
    // Reported: kept with what was made of it, or (killed before any of it
    // was made) named in the next start's late note.
    const bool named =
        dir.Read("ONLINE.LOG").find("the packet was never made or sent") != std::string::npos;
    if (charged) {
      EXPECT_TRUE(received || kept || named) << "paid, and neither delivered nor reported; "
                                    << lastPrompt << "\n" << dir.Read("ONLINE.LOG");
    } else {
      EXPECT_FALSE(received);
    }
    EXPECT_TRUE(fs::is_empty(dir.path() + "/PACKET"));
    EXPECT_FALSE(dir.Exists("CUSTOM.LST"));
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename().string().find(".door-"), std::string::npos)
          << entry.path();
    if (HasFailure()) break;
  }
}

std::vector<Moment> Moments() {
  std::vector<Moment> moments;
  static const char* const kDelayNames[] = {
      "at once",      "after 100us",  "after 200us", "after 400us", "after 700us",
      "after 1ms",    "after 1500us", "after 2ms",   "after 3ms",   "after 4ms",
      "after 5ms",    "after 6500us", "after 8ms",   "after 10ms",  "after 13ms",
      "after 16ms",   "after 20ms",   "after 25ms",  "after 35ms",  "after 50ms",
      "after 80ms",   "after 120ms"};
  const int delays[] = {0,    100,   200,   400,   700,   1000,  1500,  2000,
                        3000, 4000,  5000,  6500,  8000,  10000, 13000, 16000,
                        20000, 25000, 35000, 50000, 80000, 120000};
  for (std::size_t i = 0; i < std::size(delays); ++i)
    moments.push_back({.name = kDelayNames[i], .afterMicros = delays[i]});
  moments.push_back({.name = "once the journal is there", .untilJournalHas = "invoice="});
  moments.push_back({.name = "once the hand-back begins", .untilJournalHas = "done=handback"});
  moments.push_back({.name = "once the drop file is back", .untilJournalHas = "done=dropfile"});
  moments.push_back({.name = "once the charge is made", .untilJournalHas = "done=charge"});
  moments.push_back({.name = "waiting to append the charge",
                     .untilJournalHas = "done=doorsys", .lockedFile = "SYSOP.CHG"});
  moments.push_back({.name = "waiting to append the log entry",
                     .untilJournalHas = "done=users", .lockedFile = "ONLINE.LOG"});
  moments.push_back({.name = "at the receipt question", .untilPrompt = "Would you like a Receipt"});
  moments.push_back({.name = "at the additional purchase question",
                     .untilPrompt = "Do you wish to make an additional purchase?",
                     .declineReceipt = true});
  return moments;
}

INSTANTIATE_TEST_SUITE_P(AfterTheLastYes, KilledPurchase, ::testing::ValuesIn(Moments()),
                         [](const ::testing::TestParamInfo<Moment>& row) {
                           std::string name;
                           for (const char* c = row.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
