// Code page 437, the PC's character set, shown on a UTF-8 terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Unicode code point that shows CP437 character `ch` (0-255), including
// the graphic forms of the control characters (1 is a smiling face, 24 an
// up arrow, and so on) and a blank for 0.
char32_t Cp437ToUnicode(std::uint8_t ch);

// The UTF-8 form of `ch`.
std::string Cp437ToUtf8(std::uint8_t ch);

// A CP437 byte string as UTF-8 text.
std::string Cp437StringToUtf8(std::string_view cp437);

// The CP437 character that shows code point `cp`, or -1 when the code page
// has none. ASCII maps to itself; a blank is 32, never 0.
int UnicodeToCp437(char32_t cp);

// Case in CP437: a-z and the letters the code page has in both cases
// (ü/Ü, é/É, ä/Ä, å/Å, ç/Ç, æ/Æ, ö/Ö, ñ/Ñ, σ/Σ, φ/Φ). Every other byte
// (box drawing, letters with one case only) stays as it is.
char Cp437Upper(char ch);
char Cp437Lower(char ch);
std::string Cp437Upper(std::string_view text);
std::string Cp437Lower(std::string_view text);

}  // namespace platform
