// The drop files of today's Linux hosts, each as its host writes it (made
// from the hosts' public writers: dropfile/testdata/hosts/<host>/; or
// captured on a real run: hosts/captured/<host>/), taken
// through the door's whole start-up in virtual time with the command line
// the host's recipe gives: the caller, his time, level, line and encoding
// as the door then has them. 14:00 on 22 December 2026 at the door's start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "door/display.h"
#include "door/door_core.h"
#include "dropfile/exitinfo.h"
#include "platform/local_time.h"
#include "testing/scripted_call.h"

namespace {

using testing_fakes::ConfigText;
using testing_fakes::ScriptedCall;

std::string HostFile(const std::string& path) {
  std::ifstream in(std::string(SOURCE_DIR) + "/dropfile/testdata/hosts/" + path,
                   std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What start-up made of the caller and his line.
struct Taken {
  std::string name;
  std::string alias;
  int level = 0;
  int minutesLeft = 0;
  int minutesOn = 0;
  std::string line;  // "local", "stdio", "socket n" or "COMn"
  int utf8 = -1;     // as settled without asking: 1 UTF-8, 0 CP437, -1 asked
  int columns = 0;
  int rows = 0;
};

std::string LineOf(const door::DoorState& s) {
  if (s.localMode) return "local";
  if (!s.useFossil) return "COM" + std::to_string(s.comPort);
  return s.lineHandle >= 0 ? "socket " + std::to_string(s.lineHandle) : "stdio";
}

struct HostCase {
  const char* name;
  const char* file;     // under hosts/, copied into the node as its last name
  const char* switches;  // after the configuration file
  const char* bbsDevDrp;  // a BBSDEV.DRP named in BBSDEV_DRP beside it, or null
  Taken expected;
};

// Minutes from the door's start (14:00 local) to 15:30 UTC that day, as the
// machine's zone makes it.
int MinutesToHalfPastThreeUtc() {
  const std::int64_t start = platform::LocalDayStartUnixTime(2026, 12, 22) + 14 * 3600;
  const std::int64_t logoff = 1797953400;  // 2026-12-22T15:30:00Z
  return static_cast<int>(std::max<std::int64_t>(0, (logoff - start) / 60));
}

Taken Start(const HostCase& c) {
  ScriptedCall call;
  const std::string file = c.file;
  const std::string name = file.substr(file.rfind('/') + 1);
  call.WriteFile(name, HostFile(file));
  // What lies beside it in the host's directory (DORINFO1.DEF's EXITINFO.BBS).
  const std::string dir = file.substr(0, file.rfind('/'));
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(SOURCE_DIR) + "/dropfile/testdata/hosts/" + dir))
    if (entry.path().filename() != name)
      call.WriteFile(entry.path().filename().string(), HostFile(dir + "/" + entry.path().filename().string()));
  if (c.bbsDevDrp != nullptr) {
    call.WriteFile("BBSDEV.DRP", HostFile(c.bbsDevDrp));
    call.system.env["BBSDEV_DRP"] = "BBSDEV.DRP";
  }
  call.WriteFile("DOOR.CFG", ConfigText(name));
  Taken t;
  const std::string switches = c.switches;
  call.Run("DOOR.CFG" + (switches.empty() ? "" : " " + switches),
           testing_fakes::DoorEndingIn("N", [&t] {
             const door::DoorState& s = door::State();
             const dropfile::CallerRecord& caller = door::Caller();
             t.name = caller.userFullName;
             t.alias = caller.alias;
             t.level = caller.securityLevel;
             t.minutesLeft = s.minutesLeft;
             t.minutesOn = s.timeOnMinutes;
             t.line = LineOf(s);
             t.utf8 = door::ForcedUtf8();
             t.columns = s.screenColumns;
             t.rows = s.screenRows;
           }));
  EXPECT_FALSE(call.Exists("PCULLIS.ERR")) << c.name << ": " << call.ReadFile("PCULLIS.ERR");
  return t;
}

TEST(HostDropFiles, EachIsReadToTheRightCallerTimeLevelLineAndEncoding) {
  const int toLogoff = MinutesToHalfPastThreeUtc();
  const HostCase cases[] = {
      // Synchronet 3.22a, native standard-I/O doors.
      {"Synchronet DOOR.SYS", "synchronet/door.sys", "/FD", nullptr,
       {"ALICE", "alice", 10, 59, 10, "stdio", -1, 0, 0}},
      {"Synchronet DOOR32.SYS", "synchronet/door32.sys", "", nullptr,
       {"Alice Caller", "alice", 10, 59, 0, "stdio", -1, 0, 0}},
      {"Synchronet CHAIN.TXT", "synchronet/chain.txt", "/FD", nullptr,
       {"ALICE CALLER", "ALICE", 10, 59, 10, "stdio", -1, 80, 24}},
      {"Synchronet DORINFO1.DEF with EXITINFO.BBS", "synchronet-rbbs/DORINFO1.DEF", "/FD",
       nullptr, {"ALICE ", "", 10, 59, 0, "stdio", -1, 0, 0}},
      {"Synchronet's EXITINFO.BBS read alone", "synchronet-rbbs/EXITINFO.BBS", "/FD", nullptr,
       {"ALICE", "", 10, 59, 10, "stdio", -1, 0, 24}},
      {"RemoteAccess 2 EXITINFO.BBS", "remoteaccess2/EXITINFO.BBS", "/FD", nullptr,
       {"Frank Real", "frank", 40, 75, 40, "stdio", -1, 100, 30}},
      // ENiGMA½ 0.5: COM1: in DOOR.SYS, comm type 2 and no handle in DOOR32.SYS.
      {"ENiGMA 0.5 DOOR.SYS", "enigma-0.5/DOOR.SYS", "/FD", nullptr,
       {"Bob Real", "bob", 30, 256, 10, "stdio", -1, 0, 0}},
      {"ENiGMA 0.5 DOOR32.SYS", "enigma-0.5/door32.sys", "", nullptr,
       {"Bob Real", "bob", 30, 546, 0, "stdio", -1, 0, 0}},
      // ENiGMA½ since its change: COM0: and comm type 0 for a caller on the
      // door's standard I/O, and BBSDEV.DRP.
      {"ENiGMA 2026 DOOR.SYS", "enigma-2026/DOOR.SYS", "/FD", nullptr,
       {"Bob Real", "bob", 30, 256, 10, "stdio", -1, 0, 0}},
      {"ENiGMA 2026 DOOR32.SYS", "enigma-2026/door32.sys", "", nullptr,
       {"Bob Real", "bob", 30, 546, 0, "stdio", -1, 0, 0}},
      {"ENiGMA 2026 BBSDEV.DRP", "enigma-2026/BBSDEV.DRP", "", nullptr,
       {"bob", "bob", 30, toLogoff, 0, "stdio", 1, 132, 50}},
      {"ENiGMA 2026 DOOR.SYS with BBSDEV.DRP beside", "enigma-2026/DOOR.SYS", "/FD",
       "enigma-2026/BBSDEV.DRP", {"Bob Real", "bob", 30, toLogoff, 10, "stdio", 1, 132, 50}},
      // WWIV 5: lower-case names, bare LF, seconds in DOOR32.SYS, its socket
      // on the command line.
      {"WWIV door.sys", "wwiv/door.sys", "/FD", nullptr,
       {"Carol Real", "CAROL", 20, 59, 10, "stdio", -1, 0, 0}},
      {"WWIV door32.sys with its socket", "wwiv/door32.sys", "/SOCKET:7", nullptr,
       {"Carol Real", "CAROL", 20, 59, 0, "socket 7", -1, 0, 0}},
      {"WWIV chain.txt", "wwiv/chain.txt", "/FD", nullptr,
       {"Carol Real", "CAROL", 20, 59, 10, "stdio", -1, 80, 25}},
      // Envy: COM0:, LOCAL and 00:00 for a remote caller; a 30-line CHAIN.TXT
      // of placeholders.
      {"Envy door.sys", "envy/door.sys", "/FD", nullptr,
       {"Dave Real", "dave", 25, 60, 0, "stdio", -1, 0, 0}},
      {"Envy door32.sys", "envy/door32.sys", "", nullptr,
       {"Dave Real", "dave", 25, 60, 0, "stdio", -1, 0, 0}},
      {"Envy chain.txt", "envy/chain.txt", "/FD", nullptr,
       {"Dave Real", "dave", 25, 60, 0, "stdio", -1, 80, 24}},
      // Envy 0.1 as it wrote them on a real call (captured/envy/README.md):
      // COM1: and 38400 for the caller on its pseudo-terminal, 00:00 and a
      // CHAIN.TXT logon time of 0, DOOR32.SYS comm type 0 naming its socket.
      {"Envy door.sys, captured", "captured/envy/door.sys", "/FD", nullptr,
       {"Alice Caller", "alice", 30, 120, 0, "stdio", -1, 0, 0}},
      {"Envy door32.sys, captured", "captured/envy/door32.sys", "/FD", nullptr,
       {"Alice Caller", "alice", 30, 120, 0, "stdio", -1, 0, 0}},
      {"Envy chain.txt, captured", "captured/envy/chain.txt", "/FD", nullptr,
       {"Alice Caller", "alice", 30, 120, 0, "stdio", -1, 80, 25}},
      {"Envy dorinfo1.def, captured", "captured/envy/dorinfo1.def", "/FD", nullptr,
       {"Alice Caller", "", 30, 120, 0, "stdio", -1, 0, 0}},
      // Magicka: COM1: in DOOR.SYS, its telnet socket in DOOR32.SYS.
      {"Magicka door.sys", "magicka/door.sys", "/FD", nullptr,
       {"Erin Real", "erin", 20, 45, 0, "stdio", -1, 0, 0}},
      {"Magicka door32.sys", "magicka/door32.sys", "", nullptr,
       {"Erin Real", "erin", 20, 45, 0, "socket 9", -1, 0, 0}},
      // Without "/FD" a local drop file is a local call.
      {"ENiGMA 2026 DOOR.SYS without /FD", "enigma-2026/DOOR.SYS", "", nullptr,
       {"Bob Real", "bob", 30, 256, 10, "local", -1, 0, 0}},
      {"Synchronet CHAIN.TXT without /FD (no port)", "synchronet/chain.txt", "", nullptr,
       {"ALICE CALLER", "ALICE", 10, 59, 10, "local", -1, 80, 24}},
  };
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Taken t = Start(c);
    const Taken& e = c.expected;
    EXPECT_EQ(t.name, e.name);
    EXPECT_EQ(t.alias, e.alias);
    EXPECT_EQ(t.level, e.level);
    EXPECT_EQ(t.minutesLeft, e.minutesLeft);
    EXPECT_EQ(t.minutesOn, e.minutesOn);
    EXPECT_EQ(t.line, e.line);
    EXPECT_EQ(t.utf8, e.utf8);
    EXPECT_EQ(t.columns, e.columns);
    EXPECT_EQ(t.rows, e.rows);
  }
}

// A purchase's grants go where each host reads them: Synchronet reads the
// level of its RBBS drop types back from EXITINFO.BBS (offset 373, 16 bits),
// so a raised level goes in there with every other byte as it wrote them;
// nothing reads CHAIN.TXT back, so its grants go to MODUSER.DAT.
TEST(HostDropFiles, ARaisedLevelGoesIntoTheExitInfoBbsBesideTheDropFile) {
  for (const bool raised : {true, false}) {
    ScriptedCall call;
    const std::string exitInfo = HostFile("synchronet-rbbs/EXITINFO.BBS");
    ASSERT_EQ(exitInfo.size(), 903u);
    call.WriteFile("dorinfo1.def", HostFile("synchronet-rbbs/DORINFO1.DEF"));
    call.WriteFile("exitinfo.bbs", exitInfo);
    call.WriteFile("DOOR.CFG", ConfigText("DORINFO1.DEF"));
    EXPECT_EQ(call.Run("DOOR.CFG /FD", testing_fakes::DoorEndingIn("Y", [raised] {
                if (!raised) return;
                door::State().levelGranted = true;
                door::Caller().securityLevel = 50;
              })),
              0);
    const std::string out = call.ReadFile("exitinfo.bbs");
    ASSERT_EQ(out.size(), exitInfo.size());
    const int level = static_cast<unsigned char>(out[373]) | static_cast<unsigned char>(out[374]) << 8;
    EXPECT_EQ(level, raised ? 50 : 10);
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (i != 373 && i != 374) {
        ASSERT_EQ(out[i], exitInfo[i]) << "byte " << i;
      }
    }
    EXPECT_FALSE(call.Exists("PCULLIS.ERR")) << call.ReadFile("PCULLIS.ERR");
  }
}

// EXITINFO.BBS read as the drop file goes back as its level alone; its
// RemoteAccess 2 form keeps the level at 691.
TEST(HostDropFiles, AnExitInfoBbsDropFileGoesBackAsItsLevelAlone) {
  const struct {
    const char* file;
    std::size_t at;
  } cases[] = {{"synchronet-rbbs/EXITINFO.BBS", 373}, {"remoteaccess2/EXITINFO.BBS", 691}};
  for (const auto& c : cases) {
    ScriptedCall call;
    const std::string before = HostFile(c.file);
    call.WriteFile("EXITINFO.BBS", before);
    call.WriteFile("DOOR.CFG", ConfigText("EXITINFO.BBS"));
    EXPECT_EQ(call.Run("DOOR.CFG /FD", testing_fakes::DoorEndingIn("G", [] {
                door::State().levelGranted = true;
                door::Caller().securityLevel = 77;
              })),
              62);
    std::string expected = before;
    expected[c.at] = 77;
    expected[c.at + 1] = 0;
    EXPECT_EQ(call.ReadFile("EXITINFO.BBS"), expected) << c.file;
    EXPECT_FALSE(call.Exists("MODUSER.DAT")) << "the BBS reads the level from EXITINFO.BBS";
  }
}

TEST(HostDropFiles, ChainTxtIsNotHandedBackItsGrantsGoToModUserDatOnSynchronet) {
  ScriptedCall call;
  std::filesystem::create_directory(call.dir() / "node1");
  call.system.env["SBBSNODE"] = (call.dir() / "node1").string() + "/";
  const std::string chain = HostFile("synchronet/chain.txt");
  call.WriteFile("node1/chain.txt", chain);
  call.WriteFile("DOOR.CFG", ConfigText("%SBBSNODE%CHAIN.TXT"));
  EXPECT_EQ(call.Run("DOOR.CFG /FD", testing_fakes::DoorEndingIn("G", [] {
              door::State().levelGranted = true;
              door::Caller().securityLevel = 50;
              door::State().purchaseTimeAdjust = -30;
            })),
            62);
  EXPECT_EQ(call.ReadFile("node1/chain.txt"), chain) << "not handed back";
  EXPECT_EQ(call.ReadFile("node1/MODUSER.DAT"), "\n50\n\n\n\n\n\n\n30\n");
  EXPECT_FALSE(call.Exists("PCULLIS.ERR")) << call.ReadFile("PCULLIS.ERR");
}

// A door whose only drop file is BBSDEV.DRP finds it where BBSDEV_DRP says,
// named so on the configuration file's first line.
TEST(HostDropFiles, TheConfigurationMayNameBbsDevDrpByItsVariable) {
  ScriptedCall call;
  std::filesystem::create_directory(call.dir() / "node1");
  call.WriteFile("node1/BBSDEV.DRP", HostFile("enigma-2026/BBSDEV.DRP"));
  call.system.env["BBSDEV_DRP"] = (call.dir() / "node1" / "BBSDEV.DRP").string();
  call.WriteFile("DOOR.CFG", ConfigText("%BBSDEV_DRP%"));
  std::string alias;
  int kind = 0;
  EXPECT_EQ(call.Run("DOOR.CFG", testing_fakes::DoorEndingIn("N", [&] {
              alias = door::Caller().alias;
              kind = static_cast<int>(door::State().dropFileKind);
            })),
            0);
  EXPECT_EQ(alias, "bob");
  EXPECT_EQ(kind, 14);
  EXPECT_FALSE(call.Exists("PCULLIS.ERR")) << call.ReadFile("PCULLIS.ERR");
}

// A BBSDEV.DRP the door cannot use is told to the sysop and left out; the
// drop file beside it still describes the caller.
TEST(HostDropFiles, AnUnusableBbsDevDrpBesideIsLeftOut) {
  ScriptedCall call;
  call.WriteFile("DOOR.SYS", HostFile("enigma-2026/DOOR.SYS"));
  call.WriteFile("BBSDEV.DRP", "2.0\r\nstdio\r\n\r\nbob\r\n");
  call.system.env["BBSDEV_DRP"] = "BBSDEV.DRP";
  call.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
  int utf8 = 7;
  int left = 0;
  EXPECT_EQ(call.Run("DOOR.CFG /FD", testing_fakes::DoorEndingIn("N", [&] {
              utf8 = door::ForcedUtf8();
              left = door::State().minutesLeft;
            })),
            0);
  EXPECT_EQ(utf8, -1);
  EXPECT_EQ(left, 256);
  EXPECT_FALSE(call.Exists("PCULLIS.ERR"));
}

}  // namespace
