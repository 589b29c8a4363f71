// mercador run for real, as a BBS runs it: channel mode on a pseudo-terminal,
// the example BBS in a scratch directory, a caller who buys the item with a
// registration packet, asks for a receipt, picks Zmodem and receives both
// files with rz at his end, every byte relayed both ways as a terminal
// program does, and meets the next screen at once. Then every file the
// purchase wrote is checked.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <tuple>
#include <map>
#include <memory>
#include <vector>

#include "tests/line_harness.h"
#include "tests/mercador_call.h"
#include "tests/pty_harness.h"
#include "tests/purchase_dates.h"

namespace {

namespace fs = std::filesystem;
using pty_harness::Lines;
using pty_harness::PtyDoor;
using pty_harness::ScratchDir;

const std::string kDoor = BIN_DIR "/mercador";
using namespace purchase_dates;

// Bytes as hexadecimal pairs, for a failure message.
std::string Bytes(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", c);
    out += (out.empty() ? "" : " ") + std::string(hex);
  }
  return out;
}

// The example BBS's DOOR.SYS is as a BBS writes it: every line, the expiry
// on line 25 among them, ends in one CR LF, so a copy of it is a fair model
// of the file mercador rewrites on a real BBS.
TEST(ExampleBbs, DoorSysLinesEndInOneCrLf) {
  std::FILE* file = std::fopen(SOURCE_DIR "/examples/mercador/BBS/DOOR.SYS", "rb");
  ASSERT_NE(file, nullptr);
  std::string text;
  for (int ch; (ch = std::fgetc(file)) != EOF;) text.push_back(char(ch));
  std::fclose(file);
  int line = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    ++line;
    std::string body = text.substr(start, end - start);
    ASSERT_FALSE(body.empty()) << "line " << line;
    EXPECT_EQ(body.back(), '\r') << "line " << line;
    EXPECT_EQ(body.find('\r'), body.size() - 1) << "line " << line;
  }
  EXPECT_EQ(start, text.size());
  EXPECT_GE(line, 25);
}

class MercadorRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(SOURCE_DIR "/examples/mercador", dir.path(), fs::copy_options::recursive);
    ASSERT_EQ(std::system((dir.path() + "/make_bbs.sh").c_str()), 0);
    originalUsers = dir.Read("BBS/SFUSERS.DAT");
    originalDoorSys = dir.Read("BBS/DOOR.SYS");
    // The caller on the line at 38400 instead of the sysop at the keyboard.
    std::vector<std::string> lines = Lines(dir.Read("SFDOORS.DAT"));
    lines[4] = "38400";
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    dir.Write("SFDOORS.DAT", text);
    fs::create_directory(dir.path() + "/received");
  }

  // The purchase of item 4 with a receipt and the Zmodem download, up to
  // the completion notice.
  template <class Door>
  void Buy(mercador_call::Caller<Door>& caller) {
    UpToTheDownload(caller);
    EXPECT_EQ(caller.Receive(dir.path() + "/received", dir.path() + "/rz.log"), 0)
        << dir.Read("rz.log") << dir.Read("ONP.LOG");
    // rz ended with the session (its end-of-session frame answered, not
    // sent again after ten seconds), took nothing of the door's next
    // screen, and that screen came at once, whole.
    const auto received = std::chrono::steady_clock::now();
    EXPECT_LT(caller.receiverRan, std::chrono::seconds(8)) << dir.Read("rz.log");
    EXPECT_EQ(caller.toReceiver.find("\x1b[2J"), std::string::npos)
        << mercador_call::Printable(caller.toReceiver.substr(caller.toReceiver.size() > 300 ? caller.toReceiver.size() - 300 : 0));
    caller.Answer("Do you wish to make an additional purchase? [y/n] ", "n");
    EXPECT_LT(std::chrono::steady_clock::now() - received, std::chrono::seconds(3));
    caller.Answer("Press Any Key to Continue", "x");  // the completion notice
  }

  // The purchase up to the start of the download: Zmodem chosen.
  template <class Door>
  void UpToTheDownload(mercador_call::Caller<Door>& caller) {
    caller.UpToTheDownload(4, " Nite Owl", true);
  }

  // mercador on a TCP connection handed over in DOOR32.SYS, with telnet
  // chosen by the socket (whatever the environment says).
  std::unique_ptr<line_harness::LineDoor> StartOnDoor32Socket() {
    std::vector<std::string> config = Lines(dir.Read("MERCADOR.CFG"));
    config[0] = "door32.sys";
    std::string text;
    for (const std::string& line : config) text += line + "\n";
    dir.Write("MERCADOR.CFG", text);
    // Alice Caller, the third user record, security level 20, 60 minutes.
    dir.Write("door32.sys", "2\n" + std::to_string(line_harness::kTcpHandle) +
                                "\n38400\nTest BBS\n3\nALICE CALLER\nalice\n20\n60\n1\n1\n");
    return std::make_unique<line_harness::LineDoor>(
        line_harness::LineKind::kTcp, std::vector<std::string>{kDoor, "MERCADOR.CFG", "/FD"},
        dir.path(), std::map<std::string, std::string>{{"DOOR_TELNET", ""}});
  }

  // What the caller received: the packet and the receipt; the packet
  // directory emptied.
  void CheckReceived() {
    EXPECT_EQ(Lines(dir.Read("received/REGISTER.KEY")).size(), 4u);
    EXPECT_EQ(Line("received/REGISTER.KEY", 1), "MERCADOR EXAMPLE REGISTRATION KEY");
    EXPECT_EQ(Line("received/REGISTER.KEY", 2), "Registered to: ALICE CALLER");
    EXPECT_EQ(Line("received/REGISTER.KEY", 3), "For the BBS:  NITE OWL");
    std::string receipt = dir.Read("received/RECEIPT.TXT");
    EXPECT_NE(receipt.find("Registered Door Key"), std::string::npos) << receipt;
    EXPECT_NE(receipt.find("$19.95"), std::string::npos) << receipt;
    EXPECT_EQ(receipt.find("4111111111111111"), std::string::npos) << receipt;
    EXPECT_NE(receipt.find("1111"), std::string::npos) << receipt;
    EXPECT_TRUE(fs::is_empty(dir.path() + "/PACKET"));
    // Delivered: what was made for the caller is gone, nothing kept.
    EXPECT_FALSE(dir.Exists("CUSTOM.LST"));
    EXPECT_FALSE(dir.Exists("UNDELIVERED"));
  }

  // The folders of UNDELIVERED: the paid packets kept for the sysop.
  std::vector<fs::path> UndeliveredFolders() const {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(dir.path() + "/UNDELIVERED"))
      folders.push_back(entry.path());
    return folders;
  }

  std::string Line(const std::string& file, int number) const {
    std::vector<std::string> lines = Lines(dir.Read(file));
    return number <= int(lines.size()) ? lines[number - 1] : "<missing>";
  }

  // SFUSERS.DAT after a purchase by the caller of record `record` (from 1):
  // that record's expiry stamp (bytes 152-155) moved to `expiry`, and not
  // one other byte of the file changed. A failure names the field or the
  // first byte that differs, not the 1260 bytes of the file.
  void CheckUserFile(const std::string& users, int record, Date expiry) const {
    ASSERT_EQ(users.size(), originalUsers.size()) << "the size of SFUSERS.DAT";
    const std::size_t stamp = std::size_t(record - 1) * 315 + 152;
    EXPECT_EQ(Bytes(users.substr(stamp, 4)), Bytes(DosStamp(expiry)))
        << "the expiry stamp of record " << record << " (bytes 152-155), for "
        << LongDate(expiry);
    for (std::size_t at = 0; at < users.size(); ++at) {
      if (at >= stamp && at < stamp + 4) continue;
      if (users[at] != originalUsers[at]) {
        ADD_FAILURE() << "SFUSERS.DAT changed outside the expiry stamp: record " << at / 315 + 1
                      << ", byte " << at % 315 << " is " << Bytes(users.substr(at, 1))
                      << ", was " << Bytes(originalUsers.substr(at, 1));
        break;
      }
    }
  }

  ScratchDir dir;
  std::string originalUsers;
  std::string originalDoorSys;
};

TEST_F(MercadorRun, BuysThePacketItemAndReceivesPacketAndReceiptByZmodem) {
  PtyDoor door({kDoor, "MERCADOR.CFG", "/FD"}, dir.path());
  ASSERT_TRUE(door.started());
  mercador_call::Caller<PtyDoor> caller(door, door.master(), false);
  Buy(caller);
  caller.Answer("Press Any Key to Continue", "x");  // the closing file
  EXPECT_EQ(door.WaitExit(20000), 0);
  const std::time_t endedAt = std::time(nullptr);

  // The log entry: its invoice number is the door's record of the moment
  // of the purchase, which every other date below is checked against. It
  // lies between the caller's last key and the end of the call.
  std::vector<std::string> log = Lines(dir.Read("ONLINE.LOG"));
  ASSERT_EQ(log.size(), 5u) << dir.Read("ONLINE.LOG");
  EXPECT_EQ(log[0], "User ALICE CALLER has done the following:");
  const std::optional<Moment> bought = MomentOfInvoice(log[1]);
  ASSERT_TRUE(bought) << log[1];
  const Date today = bought->date();
  EXPECT_TRUE(LocalDate(caller.boughtAt) <= today && today <= LocalDate(endedAt)) << log[1];
  EXPECT_EQ(log[2], "Registered Door Key on " + ShortDate(today) + " Cost: $1995");
  EXPECT_EQ(log[3], "Using a credit card which expires on: " + mercador_call::CardExpiry());
  EXPECT_EQ(log[4], "");

  // The example caller's expiry (line 25 of the BBS's DOOR.SYS) and the
  // item's 30 days.
  const Date expiry = ExpiryAfter(DateOfShortText(Lines(originalDoorSys).at(24)), 30, *bought);

  CheckReceived();

  // The charge record, for the sysop's eyes only.
  EXPECT_EQ(dir.Read("SYSOP.CHG"),
            "\"EXAMPLE-BBS-0001\",\"P\",\"1995\",\"4111111111111111\",\"(503) 555-0142\","
            "\"" + mercador_call::CardExpiry() + "\",\"ALICE CALLER\",\"1 ELM STREET\",\"PORTLAND\",\"OR\",\"97201\","
            "\"USA\",\"" + LongDate(today) + "\",\"\",\"ALICE\",\"CALLER\",\"\",\"\",\"\","
            "\"\",\"\",\"\",\"\",\"\",\"Registered Door Key\"\r\n");
  struct stat info {};
  ASSERT_EQ(stat((dir.path() + "/SYSOP.CHG").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The BBS's DOOR.SYS: line 25 moved on, every other line and end as it was.
  std::vector<std::string> before = Lines(originalDoorSys);
  std::vector<std::string> after = Lines(dir.Read("BBS/DOOR.SYS"));
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i], i == 24 ? ShortDate(expiry) : before[i]) << "DOOR.SYS line " << i + 1;
  }
  EXPECT_EQ(dir.Read("BBS/DOOR.SYS").size(), originalDoorSys.size());
  EXPECT_FALSE(dir.Exists("BBS/DOOR.TMP"));

  // The caller's SFUSERS.DAT record (the third): its expiry stamp only.
  CheckUserFile(dir.Read("BBS/SFUSERS.DAT"), 3, expiry);

  // SFDOORS.DAT back to the BBS: level 25, ten more minutes.
  EXPECT_EQ(Lines(dir.Read("SFDOORS.DAT")).size(), 33u);
  EXPECT_EQ(Line("SFDOORS.DAT", 2), "ALICE CALLER");
  EXPECT_EQ(Line("SFDOORS.DAT", 11), "25");
  EXPECT_EQ(Line("SFDOORS.DAT", 16), "4200");

  EXPECT_FALSE(dir.Exists("PCULLIS.ERR")) << dir.Read("PCULLIS.ERR");
}

// The same purchase on a socket BBS: the caller's TCP connection handed to
// mercador as the descriptor DOOR32.SYS names, telnet on it, and ONP.BAT's
// sz relayed through telnet to rz at the caller's end.
TEST_F(MercadorRun, BuysThePacketItemOverTelnetOnADoor32SysSocket) {
  auto started = StartOnDoor32Socket();
  line_harness::LineDoor& door = *started;
  ASSERT_TRUE(door.started());
  mercador_call::Caller<line_harness::LineDoor> caller(door, door.callerOutput(), true);
  ASSERT_TRUE(door.WaitFor("\x1b[6n"));
  ASSERT_EQ(door.output().rfind("\xff\xfb\x01\xff\xfb\x03", 0), 0u) << "telnet is on";
  Buy(caller);
  caller.Answer("Press Any Key to Continue", "x");  // the closing file
  EXPECT_EQ(door.WaitExit(20000), 0) << mercador_call::Printable(door.output().substr(caller.mark));
  CheckReceived();
  EXPECT_NE(dir.Read("ONP.LOG").find("Transfer complete"), std::string::npos) << dir.Read("ONP.LOG");
  EXPECT_FALSE(dir.Exists("PCULLIS.ERR")) << dir.Read("PCULLIS.ERR");
}

// The caller hangs up once the sender has started: the relay ends, ONP.BAT
// is hung up, and the door ends as on any hang-up, at once.
TEST_F(MercadorRun, AHangUpDuringTheTelnetDownloadEndsTheDoor) {
  auto started = StartOnDoor32Socket();
  line_harness::LineDoor& door = *started;
  ASSERT_TRUE(door.started());
  mercador_call::Caller<line_harness::LineDoor> caller(door, door.callerOutput(), true);
  UpToTheDownload(caller);
  const std::size_t download = door.output().rfind("BEGIN YOUR DOWNLOAD NOW!");
  ASSERT_TRUE(door.WaitFor("rz\r**\x18" "B00", 10000, download))
      << mercador_call::Printable(door.output().substr(download));
  door.CloseLine();
  EXPECT_EQ(door.WaitExit(5000, false), 0);
  EXPECT_FALSE(dir.Exists("received/REGISTER.KEY"));
  // The sender was hung up with its shell and had gone before the door
  // set the paid packet aside for the sysop.
  EXPECT_TRUE(fs::is_empty(dir.path() + "/PACKET"));
  ASSERT_TRUE(dir.Exists("UNDELIVERED"));
  const std::vector<fs::path> kept = UndeliveredFolders();
  for (const fs::path& folder : kept) {
    EXPECT_TRUE(fs::exists(folder / "REGISTER.KEY"));
    EXPECT_TRUE(fs::exists(folder / "RECEIPT.TXT"));
  }
  EXPECT_EQ(kept.size(), 1u);
  EXPECT_FALSE(dir.Exists("CUSTOM.LST"));
  EXPECT_FALSE(dir.Exists("PCULLIS.ERR")) << dir.Read("PCULLIS.ERR");
}

// On a pseudo-terminal standard error is the caller's screen as well: what
// ONP.BAT's shell says of a program it cannot find never reaches him.
TEST_F(MercadorRun, TheShellsNotFoundNeverReachesTheCaller) {
  dir.Write("ONP.BAT", "#!/bin/sh\necho ran > RAN.TXT\nno-such-sender-here \"$@\"\n");
  PtyDoor door({kDoor, "MERCADOR.CFG", "/FD"}, dir.path());
  ASSERT_TRUE(door.started());
  mercador_call::Caller<PtyDoor> caller(door, door.master(), false);
  UpToTheDownload(caller);
  const std::size_t download = door.output().rfind("BEGIN YOUR DOWNLOAD NOW!");
  // The sender was not found: the transfer failed, and the caller leaves
  // his packet to the sysop.
  caller.Answer("Any other key: the sysop keeps your order", "n");
  caller.Answer("Do you wish to make an additional purchase? [y/n] ", "n");
  caller.Answer("Press Any Key to Continue", "x");
  caller.Answer("Press Any Key to Continue", "x");
  EXPECT_EQ(door.WaitExit(20000), 0);
  EXPECT_EQ(dir.Read("RAN.TXT"), "ran\n") << "ONP.BAT ran";
  // ONP.BAT failed and the caller gave up: his packet and receipt are kept
  // for the sysop, for the owner's eyes only, and the log says where.
  ASSERT_TRUE(dir.Exists("UNDELIVERED"));
  const std::vector<fs::path> folders = UndeliveredFolders();
  ASSERT_EQ(folders.size(), 1u);
  const std::string kept = "UNDELIVERED/" + folders[0].filename().string();
  EXPECT_EQ(Line(kept + "/REGISTER.KEY", 2), "Registered to: ALICE CALLER");
  EXPECT_NE(dir.Read(kept + "/RECEIPT.TXT").find("NAME: ALICE CALLER"), std::string::npos);
  EXPECT_NE(dir.Read(kept + "/PURCHASE.TXT").find("caller=ALICE CALLER\r\n"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat((dir.path() + "/" + kept + "/REGISTER.KEY").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(folders[0].c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::is_empty(dir.path() + "/PACKET"));
  EXPECT_NE(dir.Read("ONLINE.LOG").find("did not complete"), std::string::npos);
  const std::string after = door.output().substr(download);
  EXPECT_EQ(after.find("not found"), std::string::npos) << mercador_call::Printable(after);
  EXPECT_EQ(after.find("no-such-sender-here"), std::string::npos)
      << mercador_call::Printable(after);
}

// A node killed with kill -9 at the protocol menu runs no clean-up at all:
// the key and the receipt it made stay in the packet directory, and so does
// its note in the lock file. The next start of the door sets them aside for
// the sysop, so no other caller's download ever carries them.
TEST_F(MercadorRun, WhatANodeKilledMidDeliveryLeftIsSetAsideAtTheNextStart) {
  {
    PtyDoor door({kDoor, "MERCADOR.CFG", "/FD"}, dir.path());
    ASSERT_TRUE(door.started());
    mercador_call::Caller<PtyDoor> caller(door, door.master(), false);
    caller.Choose(4);
    caller.Pay();
    caller.Answer("Enter your BBS name then press Enter: ", "\r");
    caller.Answer("Would you like a Receipt [y/N]", "y");
    ASSERT_TRUE(door.WaitFor("Please select A, B, or C. ", 10000, caller.mark));
    door.Signal(SIGKILL);
    EXPECT_EQ(door.WaitExit(5000), -1);
  }
  ASSERT_TRUE(dir.Exists("PACKET/REGISTER.KEY"));
  ASSERT_TRUE(dir.Exists("PACKET/RECEIPT.TXT"));
  PtyDoor next({kDoor, "MERCADOR.CFG", "/FD"}, dir.path());
  ASSERT_TRUE(next.started());
  ASSERT_TRUE(pty_harness::AnswerAsCp437Terminal(next));
  ASSERT_TRUE(next.WaitFor("Press Any Key to Continue", 10000));
  next.Type("x");
  ASSERT_TRUE(next.WaitFor("ENTER: ", 10000));
  next.Type("0\r");  // buys nothing
  EXPECT_EQ(next.WaitExit(20000), 0);
  EXPECT_TRUE(fs::is_empty(dir.path() + "/PACKET"));
  EXPECT_FALSE(dir.Exists("CUSTOM.LST"));
  const std::vector<fs::path> folders = UndeliveredFolders();
  ASSERT_EQ(folders.size(), 1u);
  const std::string kept = "UNDELIVERED/" + folders[0].filename().string();
  EXPECT_EQ(Line(kept + "/REGISTER.KEY", 2), "Registered to: ALICE CALLER");
  EXPECT_NE(dir.Read(kept + "/RECEIPT.TXT").find("NAME: ALICE CALLER"), std::string::npos);
  EXPECT_NE(dir.Read(kept + "/PURCHASE.TXT").find("item=Registered Door Key\r\n"),
            std::string::npos);
  EXPECT_EQ(dir.Read("PACKET.LCK"), "");
}

// Several nodes of one door directory sell the packet item at the same
// moment: one configuration for all (line 1 names the node's drop file by
// %PCBNODE%), one packet directory, one CUSTOM.LST. Each caller gets his own
// key and his own receipt, and nothing of anyone else's.
TEST_F(MercadorRun, NodesBuyingThePacketAtOnceEachGetOnlyTheirOwn) {
  // Six in the suite; MERCADOR_NODES=20 tries more by hand.
  const char* asked = std::getenv("MERCADOR_NODES");
  const int kNodes = asked != nullptr && std::atoi(asked) > 0 ? std::min(std::atoi(asked), 26) : 6;
  std::vector<std::string> config = Lines(dir.Read("MERCADOR.CFG"));
  config[0] = "NODE%PCBNODE%/SFDOORS.DAT";
  std::string text;
  for (const std::string& line : config) text += line + "\n";
  dir.Write("MERCADOR.CFG", text);
  // A user record for every caller.
  dir.Write("BBS/SFUSERS.DAT", originalUsers + std::string(315 * kNodes, '\0'));
  const std::vector<std::string> sfDoors = Lines(dir.Read("SFDOORS.DAT"));
  struct Node {
    std::unique_ptr<PtyDoor> door;
    std::unique_ptr<mercador_call::Caller<PtyDoor>> caller;
    std::string name;
    int step = 0;
  };
  std::vector<Node> nodes(kNodes);
  for (int n = 1; n <= kNodes; ++n) {
    Node& node = nodes[n - 1];
    node.name = "CALLER " + std::string(1, char('A' + n - 1));
    std::vector<std::string> lines = sfDoors;
    const std::string nodeDir = "NODE" + std::to_string(n);
    lines[0] = std::to_string(3 + n);  // records 5 on
    lines[1] = node.name;
    lines[8] = nodeDir + "/BBS";  // the BBS's DOOR.SYS of this node's call
    std::string drop;
    for (const std::string& line : lines) drop += line + "\n";
    fs::create_directories(dir.path() + "/" + nodeDir + "/received");
    fs::create_directories(dir.path() + "/" + nodeDir + "/BBS");
    std::vector<std::string> doorSys = Lines(dir.Read("BBS/DOOR.SYS"));
    doorSys[9] = node.name;
    std::string doorSysText;
    for (const std::string& line : doorSys) doorSysText += line + "\r\n";
    dir.Write(nodeDir + "/BBS/DOOR.SYS", doorSysText);
    dir.Write("NODE" + std::to_string(n) + "/SFDOORS.DAT", drop);
    node.door = std::make_unique<PtyDoor>(
        std::vector<std::string>{kDoor, "MERCADOR.CFG", "/FD"}, dir.path(),
        std::map<std::string, std::string>{{"PCBNODE", std::to_string(n)}});
    ASSERT_TRUE(node.door->started());
    node.caller = std::make_unique<mercador_call::Caller<PtyDoor>>(*node.door,
                                                                  node.door->master(), false);
    // Each caller pays, one node after the other; their doors then wait
    // for the lock together.
    mercador_call::Caller<PtyDoor>& caller = *node.caller;
    caller.Choose(4);
    caller.Pay();
  }
  // Then each answers whatever his door asks as it comes.
  const std::vector<mercador_call::Step> steps = mercador_call::PacketSteps("\r");
  const int kSteps = static_cast<int>(steps.size());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int done = 0;
  while (done < kNodes && std::chrono::steady_clock::now() < deadline) {
    for (int n = 0; n < kNodes; ++n) {
      Node& node = nodes[n];
      if (node.step == kSteps) continue;
      mercador_call::Caller<PtyDoor>& caller = *node.caller;
      if (!node.door->WaitFor(steps[node.step].prompt, 20, caller.mark)) continue;
      if (steps[node.step].keys != nullptr) {
        caller.Answer(steps[node.step].prompt, steps[node.step].keys);
      } else {
        caller.Answer(steps[node.step].prompt, "");
        const std::string where = dir.path() + "/NODE" + std::to_string(n + 1);
        EXPECT_EQ(caller.Receive(where + "/received", where + "/rz.log"), 0)
            << node.name << ": " << dir.Read("NODE" + std::to_string(n + 1) + "/rz.log");
      }
      if (++node.step == kSteps) ++done;
    }
  }
  ASSERT_EQ(done, kNodes) << "calls left unfinished";
  int waited = 0;
  for (int n = 0; n < kNodes; ++n) {
    Node& node = nodes[n];
    EXPECT_EQ(node.door->WaitExit(20000), 0) << node.name;
    if (node.door->output().find("Please wait: another caller's order") != std::string::npos)
      ++waited;
    const std::string received = "NODE" + std::to_string(n + 1) + "/received/";
    EXPECT_EQ(Line(received + "REGISTER.KEY", 2), "Registered to: " + node.name);
    const std::string receipt = dir.Read(received + "RECEIPT.TXT");
    EXPECT_EQ(mercador_call::Count(receipt, "NAME: "), 1u) << node.name << ": " << receipt;
    EXPECT_NE(receipt.find("NAME: " + node.name + "\r\n"), std::string::npos) << receipt;
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path() + "/" + received))
      ++files;
    EXPECT_EQ(files, 2u) << node.name;
  }
  EXPECT_GT(waited, 0) << "no node ever waited for another";
  EXPECT_EQ(Lines(dir.Read("SYSOP.CHG")).size(), std::size_t(kNodes));
  EXPECT_TRUE(fs::is_empty(dir.path() + "/PACKET"));
  EXPECT_FALSE(dir.Exists("CUSTOM.LST"));
  EXPECT_FALSE(dir.Exists("UNDELIVERED"));
  EXPECT_FALSE(dir.Exists("PCULLIS.ERR")) << dir.Read("PCULLIS.ERR");
}

}  // namespace
