// A program run on a socket the BBS named (DOOR32.SYS), for real: a TCP
// connection on 127.0.0.1 with the test as the caller's client. On a raw
// socket the program has the socket itself; on telnet it talks to a relay
// that speaks the protocol for it. A caller who hangs up meanwhile ends the
// program and is gone afterwards.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/linux/channel_line.h"
#include "platform/linux/process_runner.h"
#include "platform/linux/signals.h"
#include "platform/linux/test_support.h"

namespace platform::posix {
namespace {

using test_support::ReadUntil;
using test_support::ScopedEnv;
using test_support::Slurp;
using test_support::TcpPair;
using test_support::TempDir;

const std::string kOpening = "\xff\xfb\x01\xff\xfb\x03";  // WILL ECHO, SGA

std::string B(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

void Send(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// The door's side: the line on the named socket, telnet on or off, lent to
// a program for the length of one Run.
class LineRelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearStopSignal();
    ASSERT_GE(tcp.door, 0);
  }
  void TearDown() override { ClearStopSignal(); }

  void OpenLine(bool telnet) {
    env.emplace("DOOR_TELNET", telnet ? "on" : "off");
    line.UseHandle(tcp.door);
    ASSERT_EQ(line.Open({.channel = true}), kChannelReady);
    if (telnet) {
      ASSERT_EQ(ReadUntil(tcp.caller, kOpening), kOpening);
    }
  }

  int RunOnLine(const std::string& commandLine) {
    line.Lend();
    Command command{.line = commandLine, .directory = dir.path()};
    command.callerLine = line.ForProgram();
    int status = runner.Run(command);
    line.Reclaim();
    return status;
  }

  std::optional<ScopedEnv> env;
  TcpPair tcp;
  TempDir dir;
  ChannelLine line;
  PosixProcessRunner runner;
};

// Without telnet the program has the socket as its standard input and
// output: every byte passes both ways as it is.
TEST_F(LineRelayTest, OnARawSocketTheProgramHasTheSocketItself) {
  OpenLine(false);
  const std::string in = B({0xFF, 13, 0, 10, 'z'});
  std::string seen;
  std::thread caller([&] {
    seen = ReadUntil(tcp.caller, "ready");
    Send(tcp.caller, in);
  });
  const std::string program =
      "printf 'ready\\377\\r\\000'; head -c 5 > in.bin; printf done";
  EXPECT_EQ(RunOnLine(program), 0);
  caller.join();
  EXPECT_EQ(Slurp(dir / "in.bin"), in);
  seen += ReadUntil(tcp.caller, "done");
  EXPECT_EQ(seen, "ready" + B({0xFF, 13, 0}) + "done");
  EXPECT_TRUE(line.Carrier());
}

// On telnet the caller's data reaches the program as a byte stream: IAC
// IAC is 255, CR NUL (a CR from a client not in binary mode) is CR, CR LF
// and a lone NUL stay as they are, and commands are answered and dropped.
// The program's 255 goes out doubled, its CR NUL as it is.
TEST_F(LineRelayTest, OnTelnetTheProgramIsRelayedThroughTheProtocol) {
  OpenLine(true);
  struct Case {
    const char* what;
    std::string sent;
    std::string arrives;
  };
  const Case cases[] = {
      {"IAC IAC", B({0xFF, 0xFF}), B({0xFF})},
      {"CR NUL", B({13, 0}), B({13})},
      {"CR LF", B({13, 10}), B({13, 10})},
      {"lone NUL and LF", B({0, 10}), B({0, 10})},
      {"DO TTYPE", B({0xFF, 0xFD, 24}), ""},
      {"NOP", B({0xFF, 0xF1}), ""},
      {"a sub-negotiation", B({0xFF, 0xFA, 31, 0, 80, 0, 25, 0xFF, 0xF0}), ""},
      {"plain bytes", "zm\x18" "B", "zm\x18" "B"},
  };
  std::string sent, expected;
  for (const Case& c : cases) {
    sent += c.sent;
    expected += c.arrives;
  }
  std::string seen;
  std::thread caller([&] {
    seen = ReadUntil(tcp.caller, "C");
    Send(tcp.caller, sent);
  });
  const std::string program = "printf 'A\\377B\\r\\000C'; head -c " +
                              std::to_string(expected.size()) +
                              " > in.bin; printf done";
  EXPECT_EQ(RunOnLine(program), 0);
  caller.join();
  const std::string got = Slurp(dir / "in.bin");
  EXPECT_EQ(got, expected);
  // The refusal of TTYPE comes back between the program's bytes.
  seen += ReadUntil(tcp.caller, "done");
  EXPECT_EQ(seen,
            "A" + B({0xFF, 0xFF}) + "B" + B({13, 0}) + "C" + B({0xFF, 0xFC, 24}) + "done");
  EXPECT_TRUE(line.Carrier());
  // The door's own keys afterwards: CR NUL is one Enter again.
  Send(tcp.caller, B({'k', 13, 0, 'j'}));
  std::string keys;
  for (int i = 0; i < 200 && keys.size() < 3; ++i) {
    std::uint8_t buffer[16];
    std::size_t n = line.Read(buffer);
    keys.append(reinterpret_cast<char*>(buffer), n);
    if (keys.size() < 3) usleep(5000);
  }
  EXPECT_EQ(keys, "k\rj");
}

// Far more than the relay holds, every byte value, both ways at once: the
// program echoes what it reads, and the caller gets back what it sent.
TEST_F(LineRelayTest, ABulkStreamRoundTripsThroughTheRelay) {
  OpenLine(true);
  constexpr std::size_t kSize = 300000;
  std::string data;
  for (std::size_t i = 0; i < kSize; ++i) data.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
  std::string encoded;
  for (char ch : data) {
    encoded.push_back(ch);
    if (ch == '\xff') encoded.push_back(ch);
    if (ch == '\r') encoded.push_back('\0');
  }
  std::thread caller([&] { Send(tcp.caller, encoded); });
  std::string received;
  std::thread reader([&] {
    std::string raw = ReadUntil(tcp.caller, "END");
    for (std::size_t i = 0; i < raw.size(); ++i) {
      received.push_back(raw[i]);
      if (raw[i] == '\xff' && i + 1 < raw.size() && raw[i + 1] == '\xff') ++i;
    }
  });
  EXPECT_EQ(RunOnLine("head -c " + std::to_string(kSize) + "; printf END"), 0);
  caller.join();
  reader.join();
  ASSERT_EQ(received.size(), kSize + 3);
  EXPECT_TRUE(received == data + "END") << "the stream came back altered";
}

// The caller hangs up while the program runs: on either kind of socket the
// program gets SIGHUP, and the line has no carrier once it is back.
TEST_F(LineRelayTest, AHangUpDuringTheProgramEndsItAndIsNoticed) {
  for (bool telnet : {true, false}) {
    SCOPED_TRACE(telnet ? "telnet" : "raw");
    TcpPair pair;
    ASSERT_GE(pair.door, 0);
    ScopedEnv mode("DOOR_TELNET", telnet ? "on" : "off");
    ChannelLine callLine;
    callLine.UseHandle(pair.door);
    ASSERT_EQ(callLine.Open({.channel = true}), kChannelReady);
    std::thread caller([&] {
      ReadUntil(pair.caller, "ready");
      pair.HangUp();
    });
    callLine.Lend();
    Command command{.line = "trap 'kill $!; echo hup > hup.txt; exit 3' HUP; "
                            "printf ready; sleep 30 & wait",
                    .directory = dir.path()};
    command.callerLine = callLine.ForProgram();
    EXPECT_EQ(runner.Run(command), 3);
    caller.join();
    callLine.Reclaim();
    EXPECT_EQ(Slurp(dir / "hup.txt"), "hup\n");
    EXPECT_FALSE(callLine.Carrier());
    std::remove((dir / "hup.txt").c_str());
  }
}

// Standard input and output are not lent as descriptors: the program
// inherits them as it always did.
TEST_F(LineRelayTest, StandardInputAndOutputAreInherited) {
  ScopedEnv mode("DOOR_TELNET", "off");
  ChannelLine stdio;
  ASSERT_EQ(stdio.Open({.channel = true}), kChannelReady);
  stdio.Lend();
  ProgramLine given = stdio.ForProgram();
  stdio.Reclaim();
  EXPECT_EQ(given.in, -1);
  EXPECT_EQ(given.out, -1);
  EXPECT_EQ(given.codec, nullptr);
}

}  // namespace
}  // namespace platform::posix
