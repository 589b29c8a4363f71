// Fuzz target for the UTF-8 key decoder and the output translation. The
// first byte picks where the rest is cut into chunks. The chunks must decode
// as the whole does; every ASCII byte of the input must come out, in order,
// and nothing else but CP437 letters and signs; and the door's bytes sent as
// UTF-8 must read back as the door's bytes, one character each. The CP437
// caller's decoder, flushed, loses no byte that is not part of a character
// it made: its keys never outnumber the input, chunks cut anywhere give the
// same keys, and the UTF-8 of any CP437 text comes back as that text (but
// for the controls, which are themselves). Built by fuzz/ with
// -DDOOR_FUZZ=ON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

std::string Decode(std::string_view in, std::size_t step) {
  platform::Utf8KeyDecoder decoder;
  std::string keys;
  for (std::size_t at = 0; at < in.size(); at += step) {
    decoder.Feed(in.substr(at, step), keys);
  }
  return keys;
}

std::string DecodeCp437(std::string_view in, std::size_t step) {
  platform::Cp437KeyDecoder decoder;
  std::string keys;
  for (std::size_t at = 0; at < in.size(); at += step) {
    decoder.Feed(in.substr(at, step), keys);
  }
  decoder.Flush(keys);
  Require(!decoder.Partial());
  return keys;
}

std::string Ascii(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (static_cast<std::uint8_t>(ch) < 0x80) out.push_back(ch);
  }
  return out;
}

std::size_t Characters(const std::string& utf8) {
  std::size_t count = 0;
  for (char ch : utf8) count += (static_cast<std::uint8_t>(ch) & 0xC0) != 0x80;
  return count;
}

// What a glyph text reads back as: NUL shows as a blank, and the glyphs
// CP437 keeps among its controls make no key.
std::string GlyphsReadBack(std::string_view cp437) {
  std::string out;
  for (char ch : cp437) {
    const auto byte = static_cast<std::uint8_t>(ch);
    if (byte == 0) {
      out.push_back(' ');
    } else if (byte >= 0x20 && byte != 0x7F) {
      out.push_back(ch);
    }
  }
  return out;
}

// What a screen text reads back as: the controls a screen acts on come
// back as themselves, the other glyphs below 32 (and the house, 127) make
// no key, everything else is itself.
std::string ScreenReadBack(std::string_view cp437) {
  std::string out;
  for (char ch : cp437) {
    const auto byte = static_cast<std::uint8_t>(ch);
    const bool acts = byte == 0 || byte == 7 || byte == 8 || byte == 9 ||
                      byte == 10 || byte == 12 || byte == 13 || byte == 27;
    if (acts || (byte >= 0x20 && byte != 0x7F)) out.push_back(ch);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = data[0] % 8 + 1;
  const std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string keys = Decode(in, in.size() + 1);
  Require(Decode(in, step) == keys);
  Require(keys.size() <= in.size());
  Require(Ascii(keys) == Ascii(in));

  const std::string cp437Keys = DecodeCp437(in, in.size() + 1);
  Require(DecodeCp437(in, step) == cp437Keys);
  Require(cp437Keys.size() <= in.size());
  Require(Ascii(cp437Keys) == Ascii(in));

  const std::string stream =
      platform::Utf8Output(in, platform::Cp437Bytes::kStream);
  Require(Characters(stream) == in.size());
  Require(Decode(stream, step) == in);
  Require(DecodeCp437(stream, stream.size() + 1) == in);

  const std::string glyphs =
      platform::Utf8Output(in, platform::Cp437Bytes::kGlyphs);
  Require(Characters(glyphs) == in.size());
  Require(Decode(glyphs, step) == GlyphsReadBack(in));

  const std::string screen =
      platform::Utf8Output(in, platform::Cp437Bytes::kScreen);
  Require(Characters(screen) == in.size());
  Require(Decode(screen, step) == ScreenReadBack(in));
  return 0;
}
