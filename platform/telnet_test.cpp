// The telnet decoder as a table of byte strings and the data and answers
// they give, fed whole, cut in two at every position and fed byte by byte;
// negotiation floods; the encoder.
#include "platform/telnet.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace platform {
namespace {

// Bytes by value, so that no hex escape runs into the next character.
std::string B(std::initializer_list<int> bytes) {
  std::string out;
  // A 0 stays an ordinary byte of the string, where a C string literal would end at it, and 255
  // becomes the char that casts back to 255 as std::uint8_t.
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250,
              SE = 240, NOP = 241, AYT = 246, GA = 249;
// On POSIX systems termios.h defines ECHO as a macro, so a header that pulls it in above would
// break this line. BINARY is 0, so its cases check that a zero after a verb is read as an option
// and not dropped as a NUL.
constexpr int ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31, BINARY = 0;

// The cases assume a new decoder, which counts the door's two offers as made: IAC DO ECHO
// therefore expects no reply, while IAC DO TTYPE, never offered, expects IAC WONT TTYPE.
struct TelnetCase {
  const char* name;
  std::string in;
  std::string data;
  std::string replies;
};

// clang-format off
const TelnetCase kCases[] = {
    {"plain text", "abc", "abc", ""},
    {"IAC IAC is one 255", B({IAC, IAC}), B({255}), ""},
    {"255 between text", "a" + B({IAC, IAC}) + "b", "a" + B({255}) + "b", ""},
    {"CR NUL is one Enter", "a" + B({13, 0}) + "b", "a\rb", ""},
    {"CR LF is one Enter", "a\r\nb", "a\rb", ""},
    {"CR CR LF is two", "\r\r\n", "\r\r", ""},
    {"a last CR comes out", "x\r", "x\r", ""},
    {"bare LF stays", "\n", "\n", ""},
    {"CR then a key", "\rq", "\rq", ""},
    {"NUL alone is dropped", "a" + B({0}) + "b", "ab", ""},
    {"CR then IAC IAC", "\r" + B({IAC, IAC}), "\r" + B({255}), ""},
    {"two-byte commands vanish",
     B({IAC, NOP, IAC, GA, IAC, AYT, IAC, SE}) + "k", "k", ""},
    {"answers to the door's offers",
     B({IAC, DO, ECHO, IAC, DO, SGA}), "", ""},
    {"the same request again is not answered",
     B({IAC, DO, ECHO, IAC, DO, ECHO, IAC, DO, SGA, IAC, DO, SGA}), "", ""},
    {"refused offer, then asked for",
     B({IAC, DONT, ECHO, IAC, DO, ECHO}), "", B({IAC, WILL, ECHO})},
    {"echo stopped after it began",
     B({IAC, DO, ECHO, IAC, DONT, ECHO}), "", B({IAC, WONT, ECHO})},
    {"other options the door is asked for are refused once",
     B({IAC, DO, TTYPE, IAC, DO, TTYPE, IAC, DO, BINARY}), "",
     B({IAC, WONT, TTYPE, IAC, WONT, BINARY})},
    {"the client's options are refused once",
     B({IAC, WILL, NAWS, IAC, WILL, NAWS, IAC, WILL, TTYPE}), "",
     B({IAC, DONT, NAWS, IAC, DONT, TTYPE})},
    {"the client may not echo", B({IAC, WILL, ECHO}), "",
     B({IAC, DONT, ECHO})},
    {"the client may suppress go-ahead",
     B({IAC, WILL, SGA, IAC, WILL, SGA}), "", B({IAC, DO, SGA})},
    {"client's go-ahead back on", B({IAC, WILL, SGA, IAC, WONT, SGA}), "",
     B({IAC, DO, SGA, IAC, DONT, SGA})},
    {"WONT and DONT of what is off", B({IAC, WONT, NAWS, IAC, DONT, BINARY}),
     "", ""},
    {"a sub-negotiation is dropped",
     B({IAC, SB, TTYPE, 0}) + "xterm" + B({IAC, SE}) + "y", "y", ""},
    {"window size", B({IAC, SB, NAWS, 0, 80, 0, 24, IAC, SE}), "", ""},
    {"255 inside a sub-negotiation",
     B({IAC, SB, TTYPE, 0}) + "a" + B({IAC, IAC}) + "b" + B({IAC, SE}) + "c",
     "c", ""},
    {"CR and LF inside a sub-negotiation",
     B({IAC, SB, TTYPE}) + "\r\n" + B({IAC, SE}) + "d", "d", ""},
    {"a sub-negotiation cut short by a command",
     B({IAC, SB, TTYPE}) + "ab" + B({IAC, DO, TTYPE}) + "z", "z",
     B({IAC, WONT, TTYPE})},
    {"a Linux telnet client's first answer",
     B({IAC, DO, ECHO, IAC, DO, SGA, IAC, WILL, TTYPE, IAC, WILL, NAWS}) +
         "hi\r" + B({0}),
     "hi\r", B({IAC, DONT, TTYPE, IAC, DONT, NAWS})},
};
// clang-format on

struct Decoded {
  std::string data;
  std::string replies;
};

// Gives one decoder the input in two pieces. With a, CR, LF, b cut at 2, the second call must
// still know of the CR to drop the LF and add only b. A cut of 0 or the full length leaves one
// piece empty; past that, substr throws.
Decoded FeedChunks(const std::string& in, std::size_t cut) {
  TelnetDecoder decoder;
  Decoded out;
  decoder.Feed(std::string_view(in).substr(0, cut), out.data, out.replies);
  decoder.Feed(std::string_view(in).substr(cut), out.data, out.replies);
  return out;
}

TEST(TelnetDecoder, TableFedWholeAndCutEverywhere) {
  for (const TelnetCase& c : kCases) {
    SCOPED_TRACE(c.name);
    for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      const Decoded out = FeedChunks(c.in, cut);
      EXPECT_EQ(out.data, c.data);
      EXPECT_EQ(out.replies, c.replies);
    }
    // One cut splits IAC DO ECHO into two pieces at most; here it comes in three, so the decoder
    // has to carry both the IAC and the verb from call to call.
    TelnetDecoder decoder;
    Decoded bytewise;
    for (char ch : c.in) {
      decoder.Feed(std::string_view(&ch, 1), bytewise.data, bytewise.replies);
    }
    EXPECT_EQ(bytewise.data, c.data) << "byte by byte";
    EXPECT_EQ(bytewise.replies, c.replies) << "byte by byte";
  }
}

// A program's byte stream (a file transfer): only IAC IAC and CR NUL are
// changed, cut anywhere; the keys' rules come back when it ends.
TEST(TelnetDecoder, AByteStreamKeepsEverythingButIacIacAndCrNul) {
  // The 0 in 13, 13, 0, 10 goes because a CR stands right before it, and the 10 stays. In a, 0, 0,
  // b both zeros stay, where the key rules would give just ab.
  const TelnetCase cases[] = {
      {"CR LF stays", "a\r\nb", "a\r\nb", ""},
      {"CR NUL is CR", B({13, 0, 'x'}), "\rx", ""},
      {"a lone NUL stays", B({'a', 0, 0, 'b'}), B({'a', 0, 0, 'b'}), ""},
      {"CR CR NUL LF", B({13, 13, 0, 10}), B({13, 13, 10}), ""},
      {"IAC IAC is 255", B({IAC, IAC, 13, IAC, IAC}), B({255, 13, 255}), ""},
      {"commands still vanish and are answered",
       B({'z', IAC, NOP, IAC, DO, TTYPE, 0}), B({'z', 0}), B({IAC, WONT, TTYPE})},
  };
  for (const TelnetCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
      // A new decoder for every cut, since a decoder remembers what it has refused: used again, it
      // would owe no second WONT TTYPE and the last case would fail from the second cut on.
      TelnetDecoder decoder;
      decoder.SetByteStream(true);
      Decoded out;
      decoder.Feed(std::string_view(c.in).substr(0, cut), out.data, out.replies);
      decoder.Feed(std::string_view(c.in).substr(cut), out.data, out.replies);
      EXPECT_EQ(out.data, c.data) << "cut at " << cut;
      EXPECT_EQ(out.replies, c.replies) << "cut at " << cut;
    }
  }
  TelnetDecoder decoder;
  Decoded out;
  decoder.SetByteStream(true);
  decoder.Feed(B({13, 10}), out.data, out.replies);
  // In stream mode 13, 10 came through whole. Under the key rules the next 13, 10, 0, k loses the
  // 10 as the second half of an Enter and the 0 as a lone NUL, which leaves 13, k.
  decoder.SetByteStream(false);
  decoder.Feed(B({13, 10, 0, 'k'}), out.data, out.replies);
  EXPECT_EQ(out.data, B({13, 10, 13, 'k'}));
}

TEST(TelnetDecoder, KnowsWhichOptionsAreInForce) {
  TelnetDecoder decoder;
  std::string data, replies;
  // An offer sent is not yet an option in force; it takes the client's DO to turn it on.
  EXPECT_FALSE(decoder.DoorEchoes());
  decoder.Feed(B({IAC, DO, ECHO, IAC, DO, SGA}), data, replies);
  EXPECT_TRUE(decoder.DoorEchoes());
  EXPECT_TRUE(decoder.DoorSuppressesGoAhead());
  decoder.Feed(B({IAC, DONT, ECHO}), data, replies);
  EXPECT_FALSE(decoder.DoorEchoes());
  EXPECT_TRUE(decoder.DoorSuppressesGoAhead());
}

std::string Repeat(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

TEST(TelnetDecoder, TheSameRequestInAFloodIsAnsweredOnce) {
  TelnetDecoder decoder;
  std::string data, replies;
  // 60,000 bytes in, six out. One request is about the door's side and the other about the
  // client's, so each gets its own refusal.
  decoder.Feed(Repeat(B({IAC, DO, TTYPE, IAC, WILL, NAWS}), 10000), data,
               replies);
  EXPECT_EQ(replies, B({IAC, WONT, TTYPE, IAC, DONT, NAWS}));
  EXPECT_EQ(data, "");
}

TEST(TelnetDecoder, AnOptionTurnedOnAndOffForeverGetsEightAnswers) {
  TelnetDecoder decoder;
  std::string data, replies;
  // The first DO accepts the standing offer in silence, so the answers start with a WONT and the
  // eighth is a WILL, 24 bytes in all.
  decoder.Feed(Repeat(B({IAC, DO, ECHO, IAC, DONT, ECHO}), 10000), data,
               replies);
  // The first DO answers the door's offer; then each change is answered
  // until the budget of eight is spent.
  EXPECT_EQ(replies, Repeat(B({IAC, WONT, ECHO, IAC, WILL, ECHO}), 4));
  EXPECT_EQ(data, "");
  std::string more;
  decoder.Feed(B({IAC, DO, ECHO}), data, more);
  EXPECT_EQ(more, "") << "no answers after the budget";
}

TEST(TelnetDecoder, EveryOptionAskedTwiceIsAnsweredOnce) {
  std::string flood;
  // The last option is 255, the value of IAC itself. Right after a verb it has to be read as an
  // option, or the 510 answers expected below, 1,530 bytes, would not come out.
  for (int option = 0; option < 256; ++option) {
    flood += B({IAC, DO, option, IAC, WILL, option});
  }
  TelnetDecoder decoder;
  std::string data, replies;
  decoder.Feed(flood, data, replies);
  // DO: 254 refusals (echo and go-ahead were offered); WILL: the client's
  // go-ahead is welcome, 255 others refused. Three bytes each.
  EXPECT_EQ(replies.size(), (254u + 256u) * 3u);
  std::string again;
  // The same decoder again: the accepted options are already on and the refusals are remembered,
  // so nothing is owed.
  decoder.Feed(flood, data, again);
  EXPECT_EQ(again, "");
  EXPECT_EQ(data, "");
}

TEST(TelnetOpening, OffersEchoAndSuppressGoAhead) {
  EXPECT_EQ(TelnetOpening(), B({IAC, WILL, ECHO, IAC, WILL, SGA}));
}

TEST(TelnetEncode, DoublesEvery255AndNothingElse) {
  // 254 and 251 are command values, but only after an IAC, so they pass single. Two 255 bytes
  // become four: a pair in the input is not taken for one already encoded.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"plain\r\n", "plain\r\n"},
      {"a" + B({255}) + "b", "a" + B({255, 255}) + "b"},
      {B({255, 255}), B({255, 255, 255, 255})},
      {B({0, 13, 254, 251}), B({0, 13, 254, 251})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TelnetEncode(c.in), c.out) << testing::PrintToString(c.in);
  }
}

TEST(TelnetEncode, WhatItSendsDecodesBackToTheSameBytes) {
  std::string all;
  // 0 and 13 are left out because the key rules drop a lone NUL and let a CR take a following LF
  // or NUL with it. That leaves 254 bytes, which encode to 255.
  for (int b = 1; b < 256; ++b) {
    if (b != 13) all.push_back(static_cast<char>(b));
  }
  TelnetDecoder decoder;
  std::string data, replies;
  decoder.Feed(TelnetEncode(all), data, replies);
  EXPECT_EQ(data, all);
  EXPECT_EQ(replies, "");
}

}  // namespace
}  // namespace platform
