// The telnet decoder: one byte at a time through a small state machine, so
// a chunk may end anywhere and the next one carries on. Negotiation follows
// the "no answer to the state already in force" rule of RFC 1143, without its
// queue (the door never changes its mind), and with a budget of answers.
#include "platform/telnet.h"

namespace platform {
namespace {

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;
constexpr std::uint8_t kNul = 0;

void Put(std::string& out, std::uint8_t byte) {
  out.push_back(static_cast<char>(byte));
}

void Command(std::string& out, std::uint8_t verb, std::uint8_t option) {
  Put(out, kTelnetIac);
  Put(out, verb);
  Put(out, option);
}

// The options the door performs when asked: echo and no go-aheads.
bool DoorWillPerform(std::uint8_t option) {
  return option == kTelnetOptionEcho || option == kTelnetOptionSga;
}

// The client may suppress its go-aheads; a client that echoes as well as the
// door would show every key twice, and the door knows no other option.
bool DoorLetsClientPerform(std::uint8_t option) {
  return option == kTelnetOptionSga;
}

}  // namespace

std::string TelnetOpening() {
  std::string out;
  Command(out, kTelnetWill, kTelnetOptionEcho);
  Command(out, kTelnetWill, kTelnetOptionSga);
  return out;
}

TelnetDecoder::TelnetDecoder() {
  ours_[kTelnetOptionEcho].pending = true;
  ours_[kTelnetOptionSga].pending = true;
}

void TelnetDecoder::Feed(std::string_view chunk, std::string& data,
                         std::string& replies) {
  for (char ch : chunk) Byte(static_cast<std::uint8_t>(ch), data, replies);
}

void TelnetDecoder::Byte(std::uint8_t byte, std::string& data,
                         std::string& replies) {
  switch (state_) {
    case State::kCr:
      state_ = State::kData;
      if (byte == kNul) return;  // CR NUL: the CR alone
      if (byte == kLf && !byteStream_) return;  // the rest of one Enter
      [[fallthrough]];
    case State::kData:
      if (byte == kTelnetIac) {
        state_ = State::kIac;
      } else if (byte == kCr) {
        Put(data, kCr);
        state_ = State::kCr;
      } else if (byte != kNul || byteStream_) {
        Put(data, byte);
      }
      return;
    case State::kIac:
      if (byte == kTelnetIac) {
        Put(data, kTelnetIac);
        state_ = State::kData;
      } else if (byte >= kTelnetWill) {
        verb_ = byte;
        state_ = State::kVerb;
      } else if (byte == kTelnetSb) {
        state_ = State::kSub;
      } else {
        state_ = State::kData;  // a two-byte command (NOP, GA, AYT, ...)
      }
      return;
    case State::kVerb:
      Negotiate(verb_, byte, replies);
      state_ = State::kData;
      return;
    case State::kSub:
      if (byte == kTelnetIac) state_ = State::kSubIac;
      return;
    case State::kSubIac:
      if (byte == kTelnetSe) {
        state_ = State::kData;
      } else if (byte == kTelnetIac) {
        state_ = State::kSub;  // a 255 inside the sub-negotiation
      } else {
        // A command where SE belonged: the sub-negotiation was cut short,
        // and the byte is read as the command it is.
        state_ = State::kIac;
        Byte(byte, data, replies);
      }
      return;
  }
}

void TelnetDecoder::Negotiate(std::uint8_t verb, std::uint8_t option,
                              std::string& replies) {
  if (verb == kTelnetDo || verb == kTelnetDont) {
    OnOurs(verb == kTelnetDo, option, replies);
  } else {
    OnTheirs(verb == kTelnetWill, option, replies);
  }
}

// Whether the door still answers about `side`: a refusal is given once, and
// every side has a budget of answers (spent here when there is one left).
bool TelnetDecoder::Answerable(Side& side, bool accept) {
  if (!accept && side.refused) return false;
  if (side.answers >= kTelnetMaxAnswers) return false;
  ++side.answers;
  if (!accept) side.refused = true;
  return true;
}

// DO or DONT: the client asks the door to perform an option or to stop.
void TelnetDecoder::OnOurs(bool asked, std::uint8_t option,
                           std::string& replies) {
  Side& side = ours_[option];
  const bool wasPending = side.pending;
  side.pending = false;
  if (asked == side.on) return;  // already so: nothing to answer
  if (asked && wasPending) {
    side.on = true;  // the answer to the door's own offer
    return;
  }
  if (!asked) side.on = false;  // a DONT is obeyed, answered or not
  const bool accept = !asked || DoorWillPerform(option);
  if (!Answerable(side, accept)) return;
  side.on = asked && accept;
  Command(replies, side.on ? kTelnetWill : kTelnetWont, option);
}

// WILL or WONT: the client offers to perform an option or says it stops.
void TelnetDecoder::OnTheirs(bool offered, std::uint8_t option,
                             std::string& replies) {
  Side& side = theirs_[option];
  const bool wasPending = side.pending;
  side.pending = false;
  if (offered == side.on) return;
  if (offered && wasPending) {
    side.on = true;
    return;
  }
  if (!offered) side.on = false;
  const bool accept = !offered || DoorLetsClientPerform(option);
  if (!Answerable(side, accept)) return;
  side.on = offered && accept;
  Command(replies, side.on ? kTelnetDo : kTelnetDont, option);
}

std::string TelnetEncode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    out.push_back(ch);
    if (static_cast<std::uint8_t>(ch) == kTelnetIac) out.push_back(ch);
  }
  return out;
}

}  // namespace platform
