// The channel on a socket the BBS names by its descriptor, and telnet on a
// TCP socket: a real connection on 127.0.0.1, the test playing the caller's
// client at the other end.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/linux/channel_line.h"
#include "platform/linux/signals.h"
#include "platform/linux/test_support.h"

namespace platform::posix {
namespace {

using test_support::ReadAll;
using test_support::ReadAvailable;
using test_support::ReadUntil;
using test_support::ScopedEnv;
using test_support::TcpPair;
using test_support::WithStdio;

const std::string kOpening = "\xff\xfb\x01\xff\xfb\x03";  // WILL ECHO, SGA

void Send(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
}

// What the line reads once `bytes` have arrived from the caller.
std::string Arrived(ChannelLine& line, int caller, const std::string& bytes) {
  Send(caller, bytes);
  std::string got;
  for (int i = 0; i < 200 && got.empty(); ++i) {
    got = ReadAll(line);
    if (got.empty()) usleep(5000);
  }
  return got + ReadAll(line);
}

class TelnetLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearStopSignal();
    ASSERT_GE(tcp_.door, 0);
    line_.UseHandle(tcp_.door);
    ASSERT_EQ(line_.Open({.channel = true}), kChannelReady);
    ASSERT_EQ(ReadUntil(tcp_.caller, kOpening), kOpening);
  }
  void TearDown() override { ClearStopSignal(); }

  ScopedEnv auto_{"DOOR_TELNET", std::nullopt};
  TcpPair tcp_;
  ChannelLine line_;
};

TEST_F(TelnetLineTest, OffersEchoAndSuppressGoAheadFirst) {
  EXPECT_TRUE(line_.telnet());
  EXPECT_TRUE(line_.Carrier());
}

// The client's keys as the door must see them, each with what the client
// sent around them.
TEST_F(TelnetLineTest, KeysArriveWithoutTheProtocol) {
  struct KeyCase {
    const char* name;
    std::string sent, keys;
  };
  const KeyCase cases[] = {
      {"plain", "abc", "abc"},
      {"IAC IAC is 255", std::string("a\xff\xff") + "b", "a\xff" "b"},
      {"CR NUL is one Enter", std::string("y\r\0", 3) + "n", "y\rn"},
      {"CR LF is one Enter", "y\r\nn", "y\rn"},
      {"the answers to the offers", "\xff\xfd\x01\xff\xfd\x03q", "q"},
      {"a two-byte command", "\xff\xf1x", "x"},  // NOP
      {"a sub-negotiation",
       std::string("\xff\xfa\x18\0VT100\xff\xf0z", 12), "z"},
      {"a CP437 byte", "\xdb", "\xdb"},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Arrived(line_, tcp_.caller, c.sent), c.keys) << c.name;
  }
  EXPECT_EQ(ReadAvailable(tcp_.caller, 0), "") << "nothing owed";
}

TEST_F(TelnetLineTest, OtherOptionsAreRefusedOnTheLine) {
  // DO TERMINAL-TYPE, WILL NAWS: the door performs neither and lets the
  // client perform neither.
  EXPECT_EQ(Arrived(line_, tcp_.caller, "\xff\xfd\x18\xff\xfb\x1fk"), "k");
  EXPECT_EQ(ReadUntil(tcp_.caller, "\xff\xfe\x1f"), "\xff\xfc\x18\xff\xfe\x1f");
}

TEST_F(TelnetLineTest, ACommandCutBetweenTwoReadsIsStillNoKey) {
  EXPECT_EQ(Arrived(line_, tcp_.caller, "a\xff"), "a");
  EXPECT_EQ(Arrived(line_, tcp_.caller, "\xfd"), "");
  EXPECT_EQ(Arrived(line_, tcp_.caller, "\x18" "b"), "b");
  EXPECT_EQ(ReadUntil(tcp_.caller, "\xff\xfc\x18"), "\xff\xfc\x18");
}

TEST_F(TelnetLineTest, A255SentToTheCallerIsDoubled) {
  EXPECT_TRUE(line_.Write("x\xffy"));
  EXPECT_EQ(ReadUntil(tcp_.caller, "y"), "x\xff\xffy");
}

// A client that keeps negotiating gets a few answers, and the keys after
// the flood still come through.
TEST_F(TelnetLineTest, AFloodOfNegotiationsGetsFewAnswersAndNoKeys) {
  std::string flood;
  for (int i = 0; i < 5000; ++i) flood += "\xff\xfd\x18\xff\xfe\x18\xff\xfb\x18";
  Send(tcp_.caller, flood);
  EXPECT_EQ(Arrived(line_, tcp_.caller, "k"), "k");
  std::string answers = ReadAvailable(tcp_.caller, 200);
  EXPECT_LE(answers.size(), 3u * 2 * kTelnetMaxAnswers) << answers.size();
}

TEST_F(TelnetLineTest, AHangUpLosesTheCarrier) {
  tcp_.HangUp();
  for (int i = 0; i < 200 && line_.Carrier(); ++i) {
    ReadAll(line_);
    usleep(5000);
  }
  EXPECT_FALSE(line_.Carrier());
}

// The port reset of the input loop closes and reopens the line: the client
// is not asked again.
TEST_F(TelnetLineTest, AReopenedLineDoesNotOfferAgain) {
  line_.Close();
  ASSERT_EQ(line_.Open({.channel = true}), kChannelReady);
  EXPECT_TRUE(line_.Write("after"));
  EXPECT_EQ(ReadUntil(tcp_.caller, "after"), "after");
}

TEST(TelnetChoice, OnlyATcpSocketSpeaksTelnetUnlessForced) {
  struct ChoiceCase {
    const char* name;
    bool tcp;
    std::optional<std::string> env;
    bool telnet;
    bool passThrough = false;  // the BBS says the socket is its relay
  };
  const ChoiceCase cases[] = {
      {"TCP", true, std::nullopt, true},
      {"TCP from a BBS's pass-through on the loopback", true, std::nullopt,
       false, true},
      {"a pass-through, forced on", true, "on", true, true},
      {"a local socket the BBS calls a pass-through", false, std::nullopt,
       false, true},
      {"TCP, forced off", true, "off", false},
      {"TCP, forced off by 0", true, "0", false},
      {"TCP, not understood", true, "maybe", true},
      {"local socket", false, std::nullopt, false},
      {"local socket, forced on", false, "ON", true},
      {"local socket, forced on by yes", false, "yes", true},
  };
  for (const ChoiceCase& c : cases) {
    ClearStopSignal();
    ScopedEnv env("DOOR_TELNET", c.env);
    TcpPair tcp;
    int pair[2] = {-1, -1};
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    int door = c.tcp ? tcp.door : pair[0];
    int caller = c.tcp ? tcp.caller : pair[1];
    ChannelLine line;
    line.UseHandle(door);
    line.UsePassThrough(c.passThrough);
    ASSERT_EQ(line.Open({.channel = true}), kChannelReady) << c.name;
    EXPECT_EQ(line.telnet(), c.telnet) << c.name;
    EXPECT_TRUE(line.Write("!"));
    EXPECT_EQ(ReadUntil(caller, "!"), (c.telnet ? kOpening : "") + "!")
        << c.name;
    close(pair[0]);
    close(pair[1]);
  }
}

// Only a connection from this machine's own loopback can be a BBS's
// pass-through; a caller's address anywhere else keeps telnet on.
TEST(TelnetChoice, LoopbackAddresses) {
  struct AddressCase {
    const char* text;
    bool loopback;
  };
  const AddressCase cases[] = {
      {"127.0.0.1", true},     {"127.1.2.3", true},
      {"10.0.0.1", false},     {"192.0.2.7", false},
      {"::1", true},           {"::ffff:127.0.0.1", true},
      {"::ffff:192.0.2.7", false}, {"2001:db8::1", false},
  };
  for (const AddressCase& c : cases) {
    sockaddr_storage address{};
    std::string text = c.text;
    if (text.find(':') == std::string::npos) {
      auto& v4 = reinterpret_cast<sockaddr_in&>(address);
      v4.sin_family = AF_INET;
      ASSERT_EQ(inet_pton(AF_INET, c.text, &v4.sin_addr), 1) << c.text;
    } else {
      auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
      v6.sin6_family = AF_INET6;
      ASSERT_EQ(inet_pton(AF_INET6, c.text, &v6.sin6_addr), 1) << c.text;
    }
    EXPECT_EQ(IsLoopbackAddress(address), c.loopback) << c.text;
  }
}

// A BBS that names no socket (-1), a descriptor that is closed, or one that
// is no socket at all (a BBS's "0" for standard input) leaves the caller
// on standard input and output.
TEST(NamedHandle, AnythingButAnOpenSocketIsStandardInputAndOutput) {
  ClearStopSignal();
  ScopedEnv env("DOOR_TELNET", std::nullopt);
  int stdio[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stdio), 0);
  int closed = dup(stdio[0]);
  close(closed);
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  for (int handle : {-1, closed, pipeFds[0], 0}) {
    ChannelLine line;
    line.UseHandle(handle);
    std::string got = WithStdio(stdio[0], stdio[0], [&] {
      line.Open({.channel = true});
      line.Write("here");
      return ReadAll(line);
    });
    EXPECT_EQ(ReadUntil(stdio[1], "here"), "here") << handle;
    EXPECT_EQ(got, "") << handle;
  }
  for (int fd : {stdio[0], stdio[1], pipeFds[0], pipeFds[1]}) close(fd);
}

// A socket named by its descriptor is the whole line: standard input and
// output are left alone.
TEST(NamedHandle, AnOpenSocketIsTheLineBothWays) {
  ClearStopSignal();
  ScopedEnv env("DOOR_TELNET", std::nullopt);
  int caller[2], stdio[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, caller), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stdio), 0);
  ChannelLine line;
  line.UseHandle(caller[0]);
  std::string got = WithStdio(stdio[0], stdio[0], [&] {
    line.Open({.channel = true});
    line.Write("to the socket");
    Send(caller[1], "from it");
    Send(stdio[1], "not this");
    std::string read;
    for (int i = 0; i < 200 && read.size() < 7; ++i) {
      read += ReadAll(line);
      if (read.size() < 7) usleep(5000);
    }
    return read;
  });
  EXPECT_EQ(got, "from it");
  EXPECT_EQ(ReadUntil(caller[1], "socket"), "to the socket");
  EXPECT_EQ(ReadAvailable(stdio[1], 0), "") << "standard output untouched";
  // Lowering DTR ends the socket's call.
  line.SetDtr(false);
  char byte;
  EXPECT_EQ(read(caller[1], &byte, 1), 0);
  for (int fd : {caller[0], caller[1], stdio[0], stdio[1]}) close(fd);
}

}  // namespace
}  // namespace platform::posix
