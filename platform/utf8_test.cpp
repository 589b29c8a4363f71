// The UTF-8 key decoder as a table of byte strings and the CP437 keys they
// give (every class of malformed input among them), fed whole, cut at every
// position and byte by byte; the output translation as a table, and its
// one-character-one-column rule.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Drives the two key decoders and the output translation from tables of literal bytes. A KeyCase
// row goes through a new decoder for each way of splitting its input, and the keys collected over
// all feeds must equal the expected string, so the result may not depend on where the input was
// cut. OutputCase rows take a single call each. The round-trip tests join both directions by
// feeding translated glyphs back into each decoder, and the Holds tests look at what a decoder
// keeps between feeds.
struct KeyCase {
  const char* name;
  // A std::string and not a pointer, so that a row can hold a NUL byte; a plain literal would end
  // at it.
  std::string in;
  std::string keys;
};

// clang-format off
const KeyCase kKeyCases[] = {
    {"ASCII is itself", "abc", "abc"},
    {"controls and escape sequences are themselves",
     "\r\x1b[A\x08\t\x1b" "OP\x7f", "\r\x1b[A\x08\t\x1b" "OP\x7f"},
    {"NUL is itself", std::string(1, '\0'), std::string(1, '\0')},
    {"two-byte letters", "\xC3\xA9\xC3\x87\xC3\xB1\xC3\x9F",
     "\x82\x80\xA4\xE1"},
    {"signs", "\xC2\xA3\xC2\xBD\xC2\xB0", "\x9C\xAB\xF8"},
    {"no-break space", "\xC2\xA0", "\xFF"},
    {"shades and blocks", "\xE2\x96\x91\xE2\x96\x88", "\xB0\xDB"},
    {"box drawing", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", "\xC9\xCD\xBB"},
    {"Greek", "\xCF\x80\xCE\xA3", "\xE3\xE4"},
    {"between ASCII", "a\xC3\xA9z", "a\x82z"},
    {"not in CP437: euro, CJK, emoji",
     "\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80", ""},
    {"glyphs CP437 keeps among its controls",
     "\xE2\x98\xBA\xE2\x99\xAA\xE2\x86\x90\xE2\x8C\x82\xE2\x97\x98", ""},
    {"stray continuation bytes", "\x80" "a\xBF", "a"},
    {"C0 and C1 start nothing", "\xC0\xAF\xC1\x81\xC0\x80", ""},
    {"overlong three-byte", "\xE0\x80\xAF\xE0\x9F\xBF", ""},
    {"overlong four-byte", "\xF0\x80\x80\xAF\xF0\x8F\xBF\xBF", ""},
    {"overlong forms of a letter and a box corner",
     "\xE0\x83\xA9\xF0\x80\x83\xA9\xF0\x82\x95\x94", ""},
    {"surrogates", "\xED\xA0\x80\xED\xBF\xBF\xED\xB0\x80", ""},
    {"past U+10FFFF", "\xF4\x90\x80\x80\xF5\x80\x80\x80", ""},
    {"bytes that start nothing", "\xF8\xFC\xFE\xFF", ""},
    {"the highest code point", "\xF4\x8F\xBF\xBF" "a", "a"},
    {"cut short by ASCII", "\xC3" "a\xE2\x96" "b\xF0\x9F\x98" "c", "abc"},
    {"cut short by an escape sequence", "\xE2\x95\x1b[B", "\x1b[B"},
    {"cut short by another character", "\xC3\xC3\xA9\xE2\xC3\xA9",
     "\x82\x82"},
    {"a good character after a bad one", "\xED\xA0\x80\xC3\xA9", "\x82"},
    {"a good character after a bad second byte", "\xE0\x80\xC3\xA9", "\x82"},
    {"cut short at the end", "x\xE2\x96", "x"},
};
// clang-format on

TEST(Utf8KeyDecoder, TableFedWholeCutEverywhereAndByteByByte) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    // The cut runs up to and including the size, so an empty first feed and an empty second feed
    // are tried too: the two bytes C2 A0 are cut at 0, 1 and 2.
    for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
      // Each cut needs a new decoder. The row that ends in E2 96 leaves a begun character behind,
      // which would otherwise run into the next pass.
      Utf8KeyDecoder decoder;
      std::string keys;
      decoder.Feed(std::string_view(c.in).substr(0, cut), keys);
      decoder.Feed(std::string_view(c.in).substr(cut), keys);
      EXPECT_EQ(keys, c.keys) << "cut at " << cut;
    }
    Utf8KeyDecoder decoder;
    std::string keys;
    // The view covers the loop's own copy of one byte, which is gone after the pass, so a decoder
    // has to keep the bytes it still needs and not the view.
    for (char ch : c.in) decoder.Feed(std::string_view(&ch, 1), keys);
    EXPECT_EQ(keys, c.keys) << "byte by byte";
  }
}

TEST(Utf8KeyDecoder, HoldsABegunCharacterUntilItEnds) {
  Utf8KeyDecoder decoder;
  std::string keys;
  // E2 95 94 carries the bits 2, 15 and 14 in hex, which make U+2554, the double top left corner.
  // Two of the three bytes give no key yet; the third completes the character as the single byte
  // C9.
  decoder.Feed("\xE2\x95", keys);
  EXPECT_TRUE(decoder.Partial());
  EXPECT_EQ(keys, "");
  decoder.Feed("\x94", keys);
  EXPECT_FALSE(decoder.Partial());
  EXPECT_EQ(keys, "\xC9");
}

TEST(Utf8KeyDecoder, EveryGlyphSentComesBackAsItsByte) {
  for (int ch = 0x80; ch < 0x100; ++ch) {
    // Parentheses matter here: they ask for one character of this value, while braces would build
    // a two-character string from the 1 and the byte.
    const std::string byte(1, static_cast<char>(ch));
    Utf8KeyDecoder decoder;
    std::string keys;
    // This decoder drops what it can't map, so a glyph known to the output side alone would show
    // up as empty keys.
    decoder.Feed(Utf8Output(byte), keys);
    EXPECT_EQ(keys, byte) << "CP437 " << ch;
  }
}

// A caller taken as CP437: the UTF-8 of a character CP437 has is that
// character; every other byte is the CP437 byte it is.
// clang-format off
const KeyCase kCp437KeyCases[] = {
    {"ASCII and controls are themselves", "ab\r\x1b[A\x08\x7f",
     "ab\r\x1b[A\x08\x7f"},
    {"e acute typed in UTF-8", "JOS\xC3\xA9", "JOS\x82"},
    {"letters and signs", "\xC3\x87\xC3\xB1\xC3\x9F\xC2\xA3", "\x80\xA4\xE1\x9C"},
    {"box drawing and blocks", "\xE2\x95\x94\xE2\x96\x88", "\xC9\xDB"},
    {"CP437 bytes that form no UTF-8", "\x82\xC9\xCD\xBB\xB0\xDB!",
     "\x82\xC9\xCD\xBB\xB0\xDB!"},
    {"a CP437 lead byte before ASCII", "\xC3" "a\xE1" "b", "\xC3" "a\xE1" "b"},
    {"a CP437 lead byte before another", "\xC3\xC3\xA9", "\xC3\x82"},
    {"a character CP437 lacks stays as its bytes", "\xE2\x82\xAC",
     "\xE2\x82\xAC"},
    {"a glyph CP437 keeps among its controls stays as its bytes",
     "\xE2\x98\xBA", "\xE2\x98\xBA"},
    {"an overlong form stays as its bytes", "\xC0\xAF\xE0\x80\xAF",
     "\xC0\xAF\xE0\x80\xAF"},
    {"a surrogate stays as its bytes", "\xED\xA0\x80", "\xED\xA0\x80"},
    {"bytes that start nothing", "\x80\xBF\xF5\xFF", "\x80\xBF\xF5\xFF"},
    {"cut short by Enter", "\xE2\x95\r", "\xE2\x95\r"},
};
// clang-format on

TEST(Cp437KeyDecoder, TableFedWholeCutEverywhereAndByteByByte) {
  for (const KeyCase& c : kCp437KeyCases) {
    SCOPED_TRACE(c.name);
    for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
      Cp437KeyDecoder decoder;
      std::string keys;
      // Bytes that turn out not to be UTF-8 must come out in their old order, wherever the cut
      // falls. In C3 C3 A9 the second C3 can't continue the first, so the first comes out as
      // itself and C3 A9 then becomes 82.
      decoder.Feed(std::string_view(c.in).substr(0, cut), keys);
      decoder.Feed(std::string_view(c.in).substr(cut), keys);
      EXPECT_EQ(keys, c.keys) << "cut at " << cut;
      // This holds because every row ends in a byte that settles the sequence. A new row ending in
      // a lone lead byte such as C3 would still be held here, and its keys would fall short; that
      // case belongs in the test with Flush.
      EXPECT_FALSE(decoder.Partial()) << "cut at " << cut;
    }
    Cp437KeyDecoder decoder;
    std::string keys;
    for (char ch : c.in) decoder.Feed(std::string_view(&ch, 1), keys);
    EXPECT_EQ(keys, c.keys) << "byte by byte";
  }
}

// A begun sequence waits for the byte that settles it, or for Flush: a
// UTF-8 letter cut between two feeds is one key, a CP437 caller's lone lead
// byte comes with his next key or when flushed.
TEST(Cp437KeyDecoder, HoldsABegunSequenceUntilTheNextByte) {
  // One decoder and one key string serve the whole test, so each expectation lists everything
  // given so far and would also catch a byte given twice.
  Cp437KeyDecoder decoder;
  std::string keys;
  decoder.Feed("\xC3", keys);
  EXPECT_TRUE(decoder.Partial());
  EXPECT_EQ(keys, "");
  decoder.Feed("\xA9", keys);
  EXPECT_FALSE(decoder.Partial());
  EXPECT_EQ(keys, "\x82");
  decoder.Feed("\xE1", keys);
  EXPECT_TRUE(decoder.Partial());
  // Enter can't continue the sequence that E1 began, so both come out at once: first the held E1
  // as a key of its own, then the Enter.
  decoder.Feed("\r", keys);
  EXPECT_EQ(keys, "\x82\xE1\r");
  decoder.Feed("\xE2\x95", keys);
  // Flush hands over the held bytes unchanged and in order, here E2 95, where the UTF-8 decoder's
  // table expects a character cut short to vanish.
  decoder.Flush(keys);
  EXPECT_FALSE(decoder.Partial());
  EXPECT_EQ(keys, "\x82\xE1\r\xE2\x95");
  decoder.Flush(keys);
  EXPECT_EQ(keys, "\x82\xE1\r\xE2\x95") << "nothing held, nothing added";
}

TEST(Cp437KeyDecoder, EveryGlyphTypedInUtf8ComesBackAsItsByte) {
  for (int ch = 0x80; ch < 0x100; ++ch) {
    const std::string byte(1, static_cast<char>(ch));
    Cp437KeyDecoder decoder;
    std::string keys;
    // A glyph this decoder failed to recognise would come back as its two or three UTF-8 bytes,
    // not as nothing, so the comparison with a single byte catches it.
    decoder.Feed(Utf8Output(byte), keys);
    EXPECT_EQ(keys, byte) << "CP437 " << ch;
  }
}

// One call of the output translation. The kind decides what becomes of control bytes: 01 stays a
// control in kStream but is drawn as E2 98 BA in kGlyphs and kScreen, while 07 stays a control in
// kScreen as well.
struct OutputCase {
  const char* name;
  // Rows with a NUL give the length explicitly, since the string would otherwise stop at that byte
  // and the row would test less than it shows.
  std::string in;
  Cp437Bytes kind;
  std::string out;
};

// clang-format off
const OutputCase kOutputCases[] = {
    {"ASCII", "Hello, 1!", Cp437Bytes::kStream, "Hello, 1!"},
    {"colour and cursor sequences",
     "\x1b[1;33mA\x1b[2;5H\x1b[K\r\n", Cp437Bytes::kStream,
     "\x1b[1;33mA\x1b[2;5H\x1b[K\r\n"},
    {"controls act", std::string("\x07\x08\t\x0c\x01\x7f\0", 7),
     Cp437Bytes::kStream, std::string("\x07\x08\t\x0c\x01\x7f\0", 7)},
    {"box drawing", "\xC9\xCD\xBB\xBA\xC8\xBC", Cp437Bytes::kStream,
     "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x95\x91\xE2\x95\x9A"
     "\xE2\x95\x9D"},
    {"shades and blocks", "\xB0\xB1\xB2\xDB\xDC\xDF", Cp437Bytes::kStream,
     "\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88\xE2\x96\x84"
     "\xE2\x96\x80"},
    {"letters and the no-break space", "\x82\x9C\xFF", Cp437Bytes::kStream,
     "\xC3\xA9\xC2\xA3\xC2\xA0"},
    {"a box in colour", "\x1b[1;37m\xDA\xC4\xBF", Cp437Bytes::kStream,
     "\x1b[1;37m\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90"},
    {"control glyphs", "\x01\x02\x03\x04", Cp437Bytes::kGlyphs,
     "\xE2\x98\xBA\xE2\x98\xBB\xE2\x99\xA5\xE2\x99\xA6"},
    {"arrows and the note", "\x18\x19\x1a\x1b\x0d", Cp437Bytes::kGlyphs,
     "\xE2\x86\x91\xE2\x86\x93\xE2\x86\x92\xE2\x86\x90\xE2\x99\xAA"},
    {"house and blank", std::string("\x7f\0", 2), Cp437Bytes::kGlyphs,
     "\xE2\x8C\x82 "},
    {"glyph text with letters", "A\x10" "B\xC9", Cp437Bytes::kGlyphs,
     "A\xE2\x96\xBA" "B\xE2\x95\x94"},
    {"screen: the controls a screen acts on act",
     std::string("\0\x07\x08\t\n\x0c\r", 7), Cp437Bytes::kScreen,
     std::string("\0\x07\x08\t\n\x0c\r", 7)},
    {"screen: escape sequences around a double box",
     "\x1b[10;8H\x1b[1;36;44m\xC9\xCD\xBB\x1b[0m\r\n", Cp437Bytes::kScreen,
     "\x1b[10;8H\x1b[1;36;44m\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"
     "\x1b[0m\r\n"},
    {"screen: the other controls are drawn",
     "\x01\x03\x0e\x10\x11\x18\x1f\x7f", Cp437Bytes::kScreen,
     "\xE2\x98\xBA\xE2\x99\xA5\xE2\x99\xAB\xE2\x96\xBA\xE2\x97\x84"
     "\xE2\x86\x91\xE2\x96\xBC\xE2\x8C\x82"},
    {"screen: letters, blocks and the no-break space", "caf\x82 \xDB\xFF",
     Cp437Bytes::kScreen, "caf\xC3\xA9 \xE2\x96\x88\xC2\xA0"},
};
// clang-format on

TEST(Utf8Output, Table) {
  for (const OutputCase& c : kOutputCases) {
    EXPECT_EQ(Utf8Output(c.in, c.kind), c.out) << c.name;
  }
}

TEST(Utf8Output, AppendsToWhatIsThere) {
  std::string out = "\xE2\x95\x94";
  AppendUtf8Output(out, "\x1b[");
  // The escape sequence is split over two calls and must still arrive whole. The corner already in
  // the string must stay as it is: translating its three bytes a second time would turn each into
  // a glyph.
  AppendUtf8Output(out, "2J\xCD");
  EXPECT_EQ(out, "\xE2\x95\x94\x1b[2J\xE2\x95\x90");
}

// The number of characters a UTF-8 text holds: its bytes that are not
// continuation bytes.
std::size_t Characters(const std::string& utf8) {
  std::size_t count = 0;
  // Continuation bytes have 10 as their top two bits, and the comparison adds 0 or 1. For E2 95 94
  // the masked values are C0, 80 and 80, so the count is 1. This relies on well-formed text.
  for (char ch : utf8) count += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return count;
}

TEST(Utf8Output, OneByteIsOneCharacter) {
  std::string all;
  // The counter is an int because an 8-bit one would wrap before reaching 256 and the loop would
  // not end.
  for (int ch = 0; ch < 256; ++ch) all.push_back(static_cast<char>(ch));
  EXPECT_EQ(Characters(Utf8Output(all, Cp437Bytes::kStream)), 256u);
  EXPECT_EQ(Characters(Utf8Output(all, Cp437Bytes::kGlyphs)), 256u);
  EXPECT_EQ(Characters(Utf8Output(all, Cp437Bytes::kScreen)), 256u);
}

}  // namespace
}  // namespace platform
