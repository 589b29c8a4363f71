// Telnet on a TCP socket: what the caller's client sends, split into the
// caller's data bytes and the door's answers to its negotiations, and what
// the door sends, made safe for the protocol.
//
// The door wants the client in character mode without local echo, so it
// offers to echo itself (WILL ECHO) and to drop go-aheads (WILL
// SUPPRESS-GO-AHEAD). It agrees to those two and to the client's own
// SUPPRESS-GO-AHEAD, and refuses every other option. A request for the state
// an option is already in gets no answer, and each side of each option gets
// a bounded number of answers, so a client that keeps negotiating gets no
// storm back and the decoder keeps no buffer that could grow.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Telnet command bytes.
inline constexpr std::uint8_t kTelnetSe = 240;    // end of sub-negotiation
inline constexpr std::uint8_t kTelnetSb = 250;    // sub-negotiation begins
inline constexpr std::uint8_t kTelnetWill = 251;  // sender will use option
inline constexpr std::uint8_t kTelnetWont = 252;  // sender will not
inline constexpr std::uint8_t kTelnetDo = 253;    // sender asks to use it
inline constexpr std::uint8_t kTelnetDont = 254;  // sender asks not to
inline constexpr std::uint8_t kTelnetIac = 255;   // interpret as command

// Telnet options the door takes part in.
inline constexpr std::uint8_t kTelnetOptionEcho = 1;
inline constexpr std::uint8_t kTelnetOptionSga = 3;  // suppress go-ahead

// How many answers the door gives about one side of one option before it
// stops answering about it. A client that means it settles in one or two.
inline constexpr int kTelnetMaxAnswers = 8;

// The bytes the door sends first: IAC WILL ECHO, IAC WILL SUPPRESS-GO-AHEAD.
// A decoder expects them sent (it counts both offers as made).
std::string TelnetOpening();

// The bytes from the caller, fed as they arrive, in chunks cut anywhere
// (inside a command, a sub-negotiation or a CR NUL pair as well).
class TelnetDecoder {
 public:
  TelnetDecoder();

  // Appends the caller's data bytes in `chunk` to `data` and the answers the
  // door owes to `replies` (send them as they are). IAC IAC is one 255 byte;
  // CR NUL and CR LF are one CR (the CR comes out at once, the byte after it
  // is dropped when it arrives); a NUL on its own is dropped (a no-op in
  // telnet); commands and sub-negotiations never reach `data`.
  void Feed(std::string_view chunk, std::string& data, std::string& replies);

  // While a program the door runs has the line (a file transfer), the data
  // is a byte stream, not keys: CR LF and a NUL on their own come through
  // as they are, and only IAC IAC (255) and CR NUL (CR, as a client that is
  // not in binary mode sends a CR byte) are changed. Negotiation goes on
  // as before.
  void SetByteStream(bool on) { byteStream_ = on; }

  // Whether the options are in force now (for tests and diagnostics).
  bool DoorEchoes() const { return ours_[kTelnetOptionEcho].on; }
  bool DoorSuppressesGoAhead() const { return ours_[kTelnetOptionSga].on; }

 private:
  enum class State { kData, kCr, kIac, kVerb, kSub, kSubIac };

  // One side of one option: in force, offered or asked for by the door and
  // not yet answered, and how many answers the door has given about it.
  struct Side {
    bool on = false;
    bool pending = false;
    bool refused = false;  // a request for it was refused once
    int answers = 0;
  };

  void Byte(std::uint8_t byte, std::string& data, std::string& replies);
  void Negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies);
  void OnOurs(bool asked, std::uint8_t option, std::string& replies);
  void OnTheirs(bool offered, std::uint8_t option, std::string& replies);
  static bool Answerable(Side& side, bool accept);

  State state_ = State::kData;
  bool byteStream_ = false;
  std::uint8_t verb_ = 0;
  std::array<Side, 256> ours_{};    // options the door performs
  std::array<Side, 256> theirs_{};  // options the client performs
};

// The door's bytes for the caller: every 255 byte doubled, nothing else
// changed (the door's line ends are CR LF already). Stateless, so chunks may
// be encoded one by one.
std::string TelnetEncode(std::string_view bytes);

}  // namespace platform
