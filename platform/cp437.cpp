// Code page 437 as Unicode. The PC shows every byte as a glyph, the control
// characters included, so the table has all 256 entries; the door's local
// console and a UTF-8 caller both see the same picture through it.
#include "platform/cp437.h"

#include <array>

namespace platform {
namespace {

// Eight characters a line, two lines to each row of the code page chart.
// clang-format off
constexpr std::array<char32_t, 256> kTable = {
    U' ',  U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•',  // 0 shows as a blank
    U'◘',  U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►',  U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨',
    U'↑',  U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    U' ',  U'!', U'"', U'#', U'$', U'%', U'&', U'\'',
    U'(',  U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0',  U'1', U'2', U'3', U'4', U'5', U'6', U'7',
    U'8',  U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@',  U'A', U'B', U'C', U'D', U'E', U'F', U'G',
    U'H',  U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P',  U'Q', U'R', U'S', U'T', U'U', U'V', U'W',
    U'X',  U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`',  U'a', U'b', U'c', U'd', U'e', U'f', U'g',
    U'h',  U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p',  U'q', U'r', U's', U't', U'u', U'v', U'w',
    U'x',  U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    U'Ç',  U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',  // 128: Western letters
    U'ê',  U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É',  U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù',
    U'ÿ',  U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á',  U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º',
    U'¿',  U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░',  U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖',  // 176: shades, boxes
    U'╕',  U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└',  U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟',
    U'╚',  U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨',  U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫',
    U'╪',  U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α',  U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ',  // 224: Greek, maths
    U'Φ',  U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡',  U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈',
    U'°',  U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',  // 255: no-break
};
// clang-format on

// Appends the UTF-8 bytes of `cp` (any code point up to U+10FFFF).
void AppendUtf8(std::string& out, char32_t cp) {
  auto put = [&out](unsigned value) {
    out.push_back(static_cast<char>(value));
  };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t ch) { return kTable[ch]; }

std::string Cp437ToUtf8(std::uint8_t ch) {
  std::string out;
  AppendUtf8(out, kTable[ch]);
  return out;
}

std::string Cp437StringToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char ch : cp437) AppendUtf8(out, kTable[static_cast<std::uint8_t>(ch)]);
  return out;
}

// Typed text is plain ASCII far more often than not, so that is answered
// first; the rest is a search through the 129 glyphs that are not ASCII.
int UnicodeToCp437(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (int ch = 1; ch < 256; ++ch) {
    if (kTable[ch] == cp) return ch;
  }
  return -1;
}

namespace {

// Lower and upper case of each CP437 letter that has both.
constexpr unsigned char kCasePairs[][2] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80},
    {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0xE5, 0xE4}, {0xED, 0xE8},
};

}  // namespace

char Cp437Upper(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  for (const auto& pair : kCasePairs)
    if (c == pair[0]) return static_cast<char>(pair[1]);
  return ch;
}

char Cp437Lower(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  for (const auto& pair : kCasePairs)
    if (c == pair[1]) return static_cast<char>(pair[0]);
  return ch;
}

std::string Cp437Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Cp437Upper(c);
  return out;
}

std::string Cp437Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Cp437Lower(c);
  return out;
}

}  // namespace platform
