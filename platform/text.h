// Small text helpers every layer uses: blanks trimmed, ASCII upper case.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Removes leading and trailing space characters (only the space; a tab stays).
std::string Trim(std::string_view text);

// ASCII letters in upper case; every other byte (CP437's accented and
// box-drawing characters) stays as it is.
std::string Upper(std::string_view text);

// Upper(Trim(text)): an answer or a name as the door compares it.
std::string TrimUpper(std::string_view text);

}  // namespace platform
