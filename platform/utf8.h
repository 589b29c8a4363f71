// A caller on a UTF-8 terminal: the keys it types, turned into the CP437
// bytes the door reads, and the CP437 bytes the door sends, turned into the
// UTF-8 text its terminal shows. One CP437 character is one column either
// way, so cursor positions and field widths do not change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The caller's bytes, fed as they arrive, in chunks cut anywhere (inside a
// character too). A character whose glyph is in CP437 arrives as that byte;
// ASCII is itself, the control keys and escape sequences included. Nothing
// else makes a key: a character CP437 lacks, and a glyph CP437 keeps among
// its control codes (the smiling face is 1, the note 13), which would
// arrive as Ctrl-A or Enter. Malformed input invents no key and holds up no
// later byte: a stray continuation byte, a byte that starts nothing (C0,
// C1, F5-FF), an overlong form, a surrogate, a code point past U+10FFFF and
// a sequence cut short by the next character are all dropped, and the byte
// that cut it short is read afresh.
class Utf8KeyDecoder {
 public:
  // Appends the keys in `chunk` to `keys`.
  void Feed(std::string_view chunk, std::string& keys);

  // Whether a character is begun and not finished (its bytes are held).
  bool Partial() const { return needed_ > 0; }

 private:
  void Byte(std::uint8_t byte, std::string& keys);
  void Start(std::uint8_t byte, std::string& keys);

  char32_t cp_ = 0;
  int needed_ = 0;         // continuation bytes still to come
  std::uint8_t low_ = 0;   // the range the next continuation byte must be
  std::uint8_t high_ = 0;  // in (narrower after E0, ED, F0 and F4)
};

// The keys of a caller whose terminal is taken as CP437 but may type UTF-8
// all the same (a BBS that translates the door's output for a UTF-8 caller
// passes his keys on as they came). A well-formed UTF-8 sequence of a
// character CP437 has above its control codes becomes that byte, so "é"
// arrives as 130 and not as the two characters of its bytes; every other
// byte stays the CP437 byte it is, a sequence of a character CP437 lacks
// included. A sequence begun is held until the byte that completes or breaks
// it, or until Flush.
class Cp437KeyDecoder {
 public:
  // Appends the keys in `chunk` to `keys`.
  void Feed(std::string_view chunk, std::string& keys);

  // Appends the bytes held for a sequence not finished, as they came: a
  // terminal sends a character's bytes together, so a sequence cut at the
  // end of what has arrived is most likely a CP437 caller's key (a lone 195,
  // a box-drawing piece), which must not wait for the next one.
  void Flush(std::string& keys);

  // Whether bytes are held for a sequence not finished yet.
  bool Partial() const { return !held_.empty(); }

 private:
  void Byte(std::uint8_t byte, std::string& keys);

  std::string held_;  // the sequence so far, as it came
  char32_t cp_ = 0;
  int needed_ = 0;
  std::uint8_t low_ = 0;
  std::uint8_t high_ = 0;
};

// How the bytes given to Utf8Output are meant.
enum class Cp437Bytes {
  // What the door sends to a caller's screen, taken as the PC's ANSI screen
  // takes it (the door's local console, a CP437 terminal): NUL, BEL, BS, HT,
  // LF, FF, CR and ESC act and go out unchanged, and so does every escape
  // sequence, which is ASCII throughout; every other byte is drawn, and
  // goes out as its glyph (1 a smiling face, 16 a pointer, 127 a house,
  // 128-255 letters, signs, blocks and box drawing). The caller's screen
  // then shows what the console shows, and the door need not say which of
  // its bytes are text.
  kScreen,
  // The bytes below 32 and 127 act as controls (ESC and its sequences, CR,
  // LF, BS, BEL, FF, TAB, ...) and go out unchanged; 32-126 are ASCII and
  // unchanged; 128-255 go out as their Unicode glyphs.
  kStream,
  // Text known to be glyphs only, such as the 1-31 characters a screen
  // prints as pictures: every byte goes out as its glyph (1 a smiling face,
  // 27 a left arrow, 127 a house, 0 a blank).
  kGlyphs,
};

// Appends the UTF-8 form of `cp437` to `out`. Stateless, so a stream may be
// translated chunk by chunk, and an escape sequence cut between chunks comes
// out whole (all its bytes are ASCII).
void AppendUtf8Output(std::string& out, std::string_view cp437,
                      Cp437Bytes kind = Cp437Bytes::kScreen);

// The same, as a new string.
std::string Utf8Output(std::string_view cp437,
                       Cp437Bytes kind = Cp437Bytes::kScreen);

}  // namespace platform
