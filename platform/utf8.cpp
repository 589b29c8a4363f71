// UTF-8 for a caller's terminal. The key decoder follows the well-formed
// byte sequences of the Unicode standard (its table 3-7): each lead byte
// fixes how many continuation bytes follow and the range the first of them
// must lie in, which rules out overlong forms, surrogates and code points
// past U+10FFFF as soon as their second byte arrives.
#include "platform/utf8.h"

#include <array>

#include "platform/cp437.h"

namespace platform {
namespace {

// The UTF-8 form of each CP437 glyph, made once.
const std::array<std::string, 256>& GlyphTable() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int ch = 0; ch < 256; ++ch) {
      t[ch] = Cp437ToUtf8(static_cast<std::uint8_t>(ch));
    }
    return t;
  }();
  return table;
}

// A byte a terminal acts on rather than shows.
bool IsControl(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// A byte the PC's ANSI screen acts on: padding, bell, backspace, tab, line
// feed, form feed, carriage return and the escape that starts a sequence.
bool ScreenActsOn(std::uint8_t byte) {
  switch (byte) {
    case 0: case 7: case 8: case 9: case 10: case 12: case 13: case 27:
      return true;
    default:
      return false;
  }
}

bool SentAsItIs(std::uint8_t byte, Cp437Bytes kind) {
  switch (kind) {
    case Cp437Bytes::kScreen:
      return ScreenActsOn(byte) || (byte >= 0x20 && byte < 0x7F);
    case Cp437Bytes::kStream:
      return byte < 0x80;
    case Cp437Bytes::kGlyphs:
      return byte < 0x80 && !IsControl(byte);
  }
  return false;
}

}  // namespace

void Utf8KeyDecoder::Feed(std::string_view chunk, std::string& keys) {
  for (char ch : chunk) Byte(static_cast<std::uint8_t>(ch), keys);
}

void Utf8KeyDecoder::Byte(std::uint8_t byte, std::string& keys) {
  if (needed_ == 0) {
    Start(byte, keys);
    return;
  }
  if (byte < low_ || byte > high_) {
    needed_ = 0;  // the character is dropped; this byte starts afresh
    Start(byte, keys);
    return;
  }
  cp_ = (cp_ << 6) | (byte & 0x3F);
  low_ = 0x80;
  high_ = 0xBF;
  if (--needed_ > 0) return;
  // Only glyphs CP437 has above its control codes become keys.
  const int ch = UnicodeToCp437(cp_);
  if (ch >= 0x80) keys.push_back(static_cast<char>(ch));
}

void Utf8KeyDecoder::Start(std::uint8_t byte, std::string& keys) {
  low_ = 0x80;
  high_ = 0xBF;
  if (byte < 0x80) {
    keys.push_back(static_cast<char>(byte));
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    cp_ = byte & 0x1F;
    needed_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    cp_ = byte & 0x0F;
    needed_ = 2;
    if (byte == 0xE0) low_ = 0xA0;   // below is overlong
    if (byte == 0xED) high_ = 0x9F;  // above are the surrogates
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    cp_ = byte & 0x07;
    needed_ = 3;
    if (byte == 0xF0) low_ = 0x90;   // below is overlong
    if (byte == 0xF4) high_ = 0x8F;  // above is past U+10FFFF
  }
  // Anything else starts no character: a continuation byte on its own, C0
  // and C1 (only ever overlong) and F5-FF.
}

void Cp437KeyDecoder::Feed(std::string_view chunk, std::string& keys) {
  for (char ch : chunk) Byte(static_cast<std::uint8_t>(ch), keys);
}

void Cp437KeyDecoder::Flush(std::string& keys) {
  keys += held_;
  held_.clear();
}

void Cp437KeyDecoder::Byte(std::uint8_t byte, std::string& keys) {
  if (!held_.empty()) {
    if (byte >= low_ && byte <= high_) {
      held_.push_back(static_cast<char>(byte));
      cp_ = (cp_ << 6) | (byte & 0x3F);
      low_ = 0x80;
      high_ = 0xBF;
      if (--needed_ > 0) return;
      const int ch = UnicodeToCp437(cp_);
      if (ch >= 0x80) {
        keys.push_back(static_cast<char>(ch));
      } else {
        keys += held_;
      }
      held_.clear();
      return;
    }
    // Broken off: what was held was CP437 after all, and this byte starts
    // afresh.
    keys += held_;
    held_.clear();
  }
  low_ = 0x80;
  high_ = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    cp_ = byte & 0x1F;
    needed_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    cp_ = byte & 0x0F;
    needed_ = 2;
    if (byte == 0xE0) low_ = 0xA0;
    if (byte == 0xED) high_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    cp_ = byte & 0x07;
    needed_ = 3;
    if (byte == 0xF0) low_ = 0x90;
    if (byte == 0xF4) high_ = 0x8F;
  } else {
    keys.push_back(static_cast<char>(byte));
    return;
  }
  held_.push_back(static_cast<char>(byte));
}

void AppendUtf8Output(std::string& out, std::string_view cp437,
                      Cp437Bytes kind) {
  const auto& glyphs = GlyphTable();
  for (char ch : cp437) {
    const auto byte = static_cast<std::uint8_t>(ch);
    if (SentAsItIs(byte, kind)) {
      out.push_back(ch);
    } else {
      out += glyphs[byte];
    }
  }
}

std::string Utf8Output(std::string_view cp437, Cp437Bytes kind) {
  std::string out;
  out.reserve(cp437.size());
  AppendUtf8Output(out, cp437, kind);
  return out;
}

}  // namespace platform
