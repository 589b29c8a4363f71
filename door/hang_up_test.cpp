// The caller's line at its edges, in virtual time: a hang-up that only a
// read finds, bytes that came in behind a NUL, a device that vanished before
// a port reset, and the goodbye on a BBS's channel.
#include <gtest/gtest.h>

#include <filesystem>

#include "door/door_core.h"
#include "examples/hello/hello_door.h"
#include "platform/text_lines.h"
#include "testing/scripted_call.h"

namespace {

using namespace std::string_literals;
using testing_fakes::ConfigText;
using testing_fakes::DoorSysText;
using testing_fakes::ScriptedCall;

// A call on the example files; DOOR.SYS line 17 comes back as "12-21-26"
// once the drop file has been handed back.
struct Call {
  Call() {
    call.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
    call.WriteFile("DOOR.SYS", DoorSysText());
  }
  std::string DropLine(int number) const {
    std::vector<std::string> lines = platform::SplitLines(call.ReadFile("DOOR.SYS"));
    return number <= static_cast<int>(lines.size()) ? lines[number - 1] : "<none>";
  }
  int RunSample(const std::string& commandLine) {
    return call.Run(commandLine, examples::RunSampleDoor);
  }
  ScriptedCall call;
};

const std::string kCarrierLost = std::string(19, ' ') + "Carrier lost ... Loading Test BBS";

TEST(LineHangUp, TheLineClosingWithoutASignalEndsTheDoorAtOnce) {
  for (const char* commandLine : {"DOOR.CFG /FD", "DOOR.CFG"}) {
    Call c;
    c.call.LineClosesAt(10000);
    EXPECT_EQ(c.RunSample(commandLine), 0) << commandLine;
    EXPECT_LT(c.call.elapsed(), 10100) << commandLine << ": no sleep after the read";
    EXPECT_EQ(c.call.ConsoleRow(10), kCarrierLost) << commandLine;
    EXPECT_EQ(c.DropLine(17), "12-21-26") << commandLine << ": drop file handed back";
    EXPECT_FALSE(c.call.Exists("PCULLIS.ERR")) << commandLine;
  }
}

// Telnet sends Enter as CR NUL; whatever follows the NUL in the same read is
// the next field's at once, not after the loop's next timed wake.
TEST(LineHangUp, BytesBehindANulAreReadWithoutWaiting) {
  for (const std::string& typed : {"ab\r\0cd\r"s, "ab\r\0\0\0cd\r"s}) {
    Call c;
    std::string first, second;
    c.call.CallerTypes(3000, typed);
    c.call.Run("DOOR.CFG /FD", [&] {
      testing_fakes::StartDoor("TEST DOOR");
      door::InputField({.timeout = 10, .prompt = "1: "});
      first = door::State().answer;
      door::InputField({.timeout = 1, .prompt = "2: "});
      second = door::State().answer;
      door::DoorExit("N");
    });
    EXPECT_EQ(first, "ab");
    EXPECT_EQ(second, "cd");
  }
}

// The hang-up happens while the port is closed for its reset; the device
// has gone with the caller, so opening it again fails. That is the lost
// carrier, and the drop file goes back.
TEST(LineHangUp, ADeviceThatVanishedDuringAPortResetEndsTheDoorInOrder) {
  Call c;
  c.call.system.fakeLine().vanishesOnDrop = true;
  c.call.CarrierDropsAt(51000);  // inside the 2 s of the reset at 50 s idle
  EXPECT_EQ(c.RunSample("DOOR.CFG"), 0);
  EXPECT_FALSE(c.call.Exists("PCULLIS.ERR")) << c.call.ReadFile("PCULLIS.ERR");
  EXPECT_EQ(c.DropLine(17), "12-21-26");
  EXPECT_EQ(c.call.ConsoleRow(10), kCarrierLost);
  EXPECT_LT(c.call.elapsed(), 53500);
}

struct ChannelGoodbye {
  bool lineEndsCall;      // a socket ends the call; a pseudo-terminal does not
  const char* nodeDir;    // SBBSNODE, relative to the BBS directory
  bool askedForHangUp;    // node1/hangup.now is there afterwards
};

TEST(LineHangUp, GoodbyeOnAChannelEndsTheCallWithoutModemCommands) {
  const ChannelGoodbye cases[] = {
      {true, "node1/", false},
      {false, "node1/", true},
      {false, "node1", true},
      {false, nullptr, false},
  };
  for (const ChannelGoodbye& each : cases) {
    Call c;
    std::filesystem::create_directory(c.call.dir() / "node1");
    c.call.system.fakeLine().callEnds = each.lineEndsCall;
    if (each.nodeDir != nullptr)
      c.call.system.env["SBBSNODE"] = (c.call.dir() / each.nodeDir).string();
    std::string label = std::string(each.lineEndsCall ? "socket" : "pty") +
                        (each.nodeDir ? std::string(" SBBSNODE=") + each.nodeDir : "");
    c.call.CallerTypes(5000, "g");
    EXPECT_EQ(c.RunSample("DOOR.CFG /FD"), 62) << label;
    EXPECT_NE(c.call.sent().find("Thanks for calling, JOHN!"), std::string::npos) << label;
    EXPECT_EQ(c.call.sent().find("ATH1"), std::string::npos) << label;
    EXPECT_EQ(c.call.system.fakeLine().events,
              (std::vector<std::string>{"open", "end call", "close"}))
        << label;
    EXPECT_LT(c.call.elapsed(), 6000) << label << ": no DTR steps";
    EXPECT_EQ(c.call.Exists("node1/hangup.now"), each.askedForHangUp) << label;
    EXPECT_EQ(c.DropLine(17), "12-21-26") << label;
  }
}

// The drop file cannot be written back (its directory is gone): the error
// trap reports it, and the caller who said goodbye is still hung up.
TEST(LineHangUp, GoodbyeStillHangsUpWhenTheDropFileCannotBeWritten) {
  for (bool channel : {true, false}) {
    Call c;
    std::filesystem::create_directory(c.call.dir() / "node1");
    c.call.system.fakeLine().callEnds = false;
    c.call.system.env["SBBSNODE"] = (c.call.dir() / "node1").string();
    c.call.Run(channel ? "DOOR.CFG /FD" : "DOOR.CFG",
               testing_fakes::DoorEndingIn("G", [] {
                 door::State().dropFilePath = "GONE/DOOR.SYS";
               }));
    const char* label = channel ? "channel" : "device";
    EXPECT_NE(c.call.ReadFile("PCULLIS.ERR").find("Portcullis: ERROR #  76 "),
              std::string::npos)
        << label << ": " << c.call.ReadFile("PCULLIS.ERR");
    EXPECT_NE(c.call.sent().find("Thanks for calling, JOHN!"), std::string::npos) << label;
    const auto& events = c.call.system.fakeLine().events;
    if (channel) {
      EXPECT_NE(std::find(events.begin(), events.end(), "end call"), events.end());
      EXPECT_TRUE(c.call.Exists("node1/hangup.now"));
    } else {
      EXPECT_NE(std::find(events.begin(), events.end(), "dtr 0"), events.end());
      std::string sent = c.call.sent();
      EXPECT_EQ(sent.substr(sent.size() - 6), "ATH1\r\n");
    }
  }
}

}  // namespace
